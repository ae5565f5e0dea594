/*
 * Finds the transmitter's tty nodes through libudev and follows them with a udev netlink monitor
 * that a QSocketNotifier reads. Enumeration scans the tty subsystem, keeps the nodes whose USB
 * identifiers match the identity parsed from the instance identifier, and pairs each one with its
 * by-path link. Start fills FPresent from that enumeration before monitoring, so the removal of an
 * already plugged device is recognised. An add event of a matching node sends an arrival; a remove
 * event sends a removal only for a node in FPresent.
 */
#include <libudev.h>

#include <QSocketNotifier>
#include <QTimer>
#include <memory>

#include "device/PortWatcher.h"

// The watcher owns these handles; the destructor stops first, freeing the notifier and monitor,
// and only then releases the context.
struct TUdevPortWatcher::TImpl {
  udev* Udev = nullptr;
  udev_monitor* Monitor = nullptr;
  std::unique_ptr<QSocketNotifier> Notifier;
};

namespace {

QString Text(const char* value) { return value ? QString::fromUtf8(value) : QString(); }

// The USB strings of a tty: the properties udev's rules attach to it, else
// the attributes of the USB device it hangs off.
bool DeviceMatches(udev_device* device, const TUsbIdentity& identity) {
  QString vendor = Text(udev_device_get_property_value(device, "ID_VENDOR_ID"));
  QString product = Text(udev_device_get_property_value(device, "ID_MODEL_ID"));
  QString serial = Text(udev_device_get_property_value(device, "ID_SERIAL_SHORT"));
  // When udev's rules attached no identifiers, all three strings come from the parent USB device's
  // attributes; a tty with no such parent never matches.
  if (vendor.isEmpty() || product.isEmpty()) {
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
    if (!usb) return false;
    vendor = Text(udev_device_get_sysattr_value(usb, "idVendor"));
    product = Text(udev_device_get_sysattr_value(usb, "idProduct"));
    serial = Text(udev_device_get_sysattr_value(usb, "serial"));
  }
  return UsbIdentityMatches(identity, vendor, product, serial);
}

// The device's link under /dev/serial/by-path, from the links udev made for it.
QString ByPathLink(udev_device* device) {
  udev_list_entry* link = nullptr;
  udev_list_entry_foreach(link, udev_device_get_devlinks_list_entry(device)) {
    const QString name = Text(udev_list_entry_get_name(link));
    // The first link under the prefix is used; with none, the name is empty.
    if (name.startsWith(QLatin1String("/dev/serial/by-path/"))) return name;
  }
  return {};
}

}  // namespace

TUdevPortWatcher::TUdevPortWatcher(const QString& instanceId, QObject* parent)
    : TPortWatcher(parent), FIdentity(ParseUsbInstanceId(instanceId)), FImpl(new TImpl) {
  // If udev_new fails, Enumerate gives no value and Start does nothing.
  FImpl->Udev = udev_new();
}

TUdevPortWatcher::~TUdevPortWatcher() {
  Stop();
  if (FImpl->Udev) udev_unref(FImpl->Udev);
  delete FImpl;
}

std::optional<QStringList> TUdevPortWatcher::Enumerate() {
  const auto usbPorts = EnumerateUsbPorts();
  if (!usbPorts) return std::nullopt;
  QStringList ports;
  for (const TUsbPort& port : *usbPorts) ports << port.Node;
  return ports;
}

std::optional<std::vector<TUsbPort>> TUdevPortWatcher::EnumerateUsbPorts() {
  if (!FImpl->Udev) return std::nullopt;
  std::vector<TUsbPort> ports;
  // Without a parsed identity, the enumeration succeeds with an empty list instead of failing.
  if (!FIdentity) return ports;
  udev_enumerate* enumeration = udev_enumerate_new(FImpl->Udev);
  if (!enumeration) return std::nullopt;
  udev_enumerate_add_match_subsystem(enumeration, "tty");
  if (udev_enumerate_scan_devices(enumeration) < 0) {
    udev_enumerate_unref(enumeration);
    return std::nullopt;
  }
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration)) {
    udev_device* device = udev_device_new_from_syspath(FImpl->Udev, udev_list_entry_get_name(entry));
    if (!device) continue;
    const char* node = udev_device_get_devnode(device);
    if (node && DeviceMatches(device, *FIdentity)) ports.push_back({QString::fromUtf8(node), ByPathLink(device)});
    udev_device_unref(device);
  }
  udev_enumerate_unref(enumeration);
  return ports;
}

void TUdevPortWatcher::Start() {
  if (FImpl->Monitor || !FImpl->Udev) return;
  FPresent.clear();
  if (const auto ports = Enumerate())
    for (const QString& port : *ports) FPresent.insert(port);
  FImpl->Monitor = udev_monitor_new_from_netlink(FImpl->Udev, "udev");
  // A failed monitor leaves Monitor null, so a later Start can try again.
  if (!FImpl->Monitor) return;
  udev_monitor_filter_add_match_subsystem_devtype(FImpl->Monitor, "tty", nullptr);
  if (udev_monitor_enable_receiving(FImpl->Monitor) < 0) {
    udev_monitor_unref(FImpl->Monitor);
    FImpl->Monitor = nullptr;
    return;
  }
  FImpl->Notifier =
      std::make_unique<QSocketNotifier>(udev_monitor_get_fd(FImpl->Monitor), QSocketNotifier::Read);
  connect(FImpl->Notifier.get(), &QSocketNotifier::activated, this, &TUdevPortWatcher::OnMonitorReadable);
}

void TUdevPortWatcher::Stop() {
  // The notifier goes before the monitor, so no activation can read from a released monitor.
  FImpl->Notifier.reset();
  if (FImpl->Monitor) udev_monitor_unref(FImpl->Monitor);
  FImpl->Monitor = nullptr;
}

void TUdevPortWatcher::PortLost(const QString& portName) {
  // A port that is not in FPresent, for example one already reported as removed, is ignored.
  if (FPresent.erase(portName) == 0) return;
  // The port may have hung up while the device stays plugged in; then it
  // arrives again at once and is opened anew.
  QTimer::singleShot(0, this, [this, portName] { Recheck(portName); });
}

void TUdevPortWatcher::Recheck(const QString& portName) {
  const auto ports = Enumerate();
  // Nothing happens if enumeration fails, if the node is gone (its later udev removal then finds
  // no entry and sends no message), or if an add event already reported it.
  if (!ports || !ports->contains(portName) || FPresent.count(portName)) return;
  FPresent.insert(portName);
  emit DeviceChange(TDeviceChange{dbtDeviceArrival, dbtDevTypDeviceInterface, portName});
}

void TUdevPortWatcher::OnMonitorReadable() {
  udev_device* device = udev_monitor_receive_device(FImpl->Monitor);
  if (!device) return;
  const QString action = Text(udev_device_get_action(device));
  const QString node = Text(udev_device_get_devnode(device));
  if (!node.isEmpty() && FIdentity) {
    // Every matching add sends an arrival, even for a node already present; actions other than add
    // and remove are ignored.
    if (action == QLatin1String("add") && DeviceMatches(device, *FIdentity)) {
      FPresent.insert(node);
      emit DeviceChange(TDeviceChange{dbtDeviceArrival, dbtDevTypDeviceInterface, node});
    } else if (action == QLatin1String("remove") && FPresent.erase(node) > 0) {
      emit DeviceChange(TDeviceChange{dbtDeviceRemoveComplete, dbtDevTypDeviceInterface, node});
    }
  }
  udev_device_unref(device);
}
