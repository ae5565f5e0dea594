#pragma once
// Where the device's port comes from and when it comes and goes. On this
// platform a udev watcher follows the USB identity of the transmitter, and a
// fixed-path watcher serves a port named by the user (other adapters, the
// simulator). Both report arrivals and removals as device-change messages.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <optional>
#include <set>
#include <vector>

// Device-change event codes and the device type of a port's interface.
constexpr unsigned dbtDeviceArrival = 0x8000;
constexpr unsigned dbtDeviceRemoveComplete = 0x8004;
constexpr unsigned dbtDevTypDeviceInterface = 5;

struct TDeviceChange {
  unsigned Event = 0;
  unsigned DeviceType = dbtDevTypDeviceInterface;
  QString DevicePath;  // the port's device node
};

class TPortWatcher : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  // Port names of the matching devices present now, in enumeration order;
  // no value when the platform refuses to enumerate.
  virtual std::optional<QStringList> Enumerate() = 0;
  // Starts and stops the arrival and removal messages.
  virtual void Start() = 0;
  virtual void Stop() = 0;
  // The open port hung up: the device counts as gone until it is seen again,
  // and the platform's own removal for it then brings no second message.
  virtual void PortLost(const QString& portName) = 0;

signals:
  void DeviceChange(const TDeviceChange& change);
};

// The number a port name ends with (ttyACM3 -> 3); -1 when it has none.
int PortNumberOfName(const QString& portName);

// The USB identity inside an instance identifier such as
// USB\VID_FFFF&PID_2331\VEXA: vendor and product in lower-case hexadecimal and
// the serial number.
struct TUsbIdentity {
  QString VendorId;
  QString ProductId;
  QString Serial;
};
std::optional<TUsbIdentity> ParseUsbInstanceId(const QString& instanceId);
// Hexadecimal identifiers and the serial number are compared without regard
// to case (the instance identifier carries the serial number in capitals).
bool UsbIdentityMatches(const TUsbIdentity& identity, const QString& vendorId, const QString& productId,
                        const QString& serial);

// A port named by the user: the path appearing is an arrival, vanishing a removal.
class TFixedPathWatcher : public TPortWatcher {
  Q_OBJECT
public:
  // PollMs: how often the path is looked at while watching.
  explicit TFixedPathWatcher(const QString& path, int pollMs = 500, QObject* parent = nullptr);

  std::optional<QStringList> Enumerate() override;
  void Start() override;
  void Stop() override;
  void PortLost(const QString& portName) override;
  const QString& Path() const { return FPath; }
  void SetPollMs(int pollMs) { FPollTimer.setInterval(pollMs); }

private:
  void Poll();

  QString FPath;
  bool FPresent = false;
  QTimer FPollTimer;
};

// A port of a transmitter on USB: its device node (/dev/ttyACM0) and the name
// udev links to it under /dev/serial/by-path, which depends on the USB socket
// only and so stays the same across restarts and re-plugging (empty when udev
// made no such link).
struct TUsbPort {
  QString Node;
  QString ByPath;
};

// The transmitter on USB, found and followed through udev.
class TUdevPortWatcher : public TPortWatcher {
  Q_OBJECT
public:
  explicit TUdevPortWatcher(const QString& instanceId, QObject* parent = nullptr);
  ~TUdevPortWatcher() override;

  std::optional<QStringList> Enumerate() override;
  // The same enumeration with each port's by-path name.
  std::optional<std::vector<TUsbPort>> EnumerateUsbPorts();
  void Start() override;
  void Stop() override;
  void PortLost(const QString& portName) override;

private:
  struct TImpl;
  void OnMonitorReadable();
  void Recheck(const QString& portName);

  std::optional<TUsbIdentity> FIdentity;
  std::set<QString> FPresent;
  TImpl* FImpl;
};
