/*
 * Builds the list of fleet ports from one of two sources, chosen in the constructor. With neither
 * named ports nor a pattern, a udev watcher enumerates USB transmitters; otherwise the named paths
 * and the pattern's matches are looked up as files, polled by a timer. Present computes the list
 * and stores it in FKnown. Look is driven by the watcher's DeviceChange or the timer; it compares
 * a fresh Present with that stored list and emits Removed and Arrived. Without an earlier Present,
 * the first Look reports every present port as arrived.
 */
#include "cli/CliFleetPorts.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "cli/CliCommand.h"
#include "device/PortWatcher.h"
#include "device/VexaController.h"

namespace {

// FleetByPathName searches this folder for the link that resolves to the same node as a named
// path.
const char* const byPathFolder = "/dev/serial/by-path";
// Named ports are looked at this often: a plugged device is seen within a
// tenth of a second, and a few file lookups cost nothing.
constexpr int msLook = 100;

void SortByName(std::vector<TFleetPort>& ports) {
  QCollator collator;
  // Numeric mode compares runs of digits as numbers; stable_sort keeps the input order of ports
  // whose paths compare equal.
  collator.setNumericMode(true);
  std::stable_sort(ports.begin(), ports.end(), [&](const TFleetPort& a, const TFleetPort& b) {
    return collator.compare(a.OpenPath(), b.OpenPath()) < 0;
  });
}

// The defaulted comparison needs both Port and ByPath to match, so one node reached through
// another link counts as a different port.
bool Contains(const std::vector<TFleetPort>& ports, const TFleetPort& port) {
  return std::find(ports.begin(), ports.end(), port) != ports.end();
}

// Whether Port leads to a terminal one of Ports leads to already: two names
// of one device (the package's /dev/korvan-gsm3 and /dev/ttyACM0, or a link
// named and matched by a pattern) would give it two controllers.
bool SameTerminalListed(const std::vector<TFleetPort>& ports, const TFleetPort& port) {
  // A path that does not resolve gives an empty canonical path, and such a port is never counted
  // as a duplicate.
  const QString terminal = QFileInfo(port.OpenPath()).canonicalFilePath();
  return !terminal.isEmpty() && std::any_of(ports.begin(), ports.end(), [&](const TFleetPort& p) {
           return QFileInfo(p.OpenPath()).canonicalFilePath() == terminal;
         });
}

}  // namespace

QString TFleetPort::Label() const {
  // Without a link, or when the link is the named path itself, the label is the port alone;
  // otherwise the link's file name follows in brackets.
  if (ByPath.isEmpty() || ByPath == QFileInfo(Port).absoluteFilePath()) return Port;
  return QStringLiteral("%1 (%2)").arg(Port, QFileInfo(ByPath).fileName());
}

QString FleetByPathName(const QString& path) {
  const QString terminal = QFileInfo(path).canonicalFilePath();
  if (!terminal.isEmpty()) {
    const QDir folder(QString::fromLatin1(byPathFolder));
    // QDir::System is included because the links lead to device nodes, which QDir::Files alone
    // does not list.
    for (const QFileInfo& link : folder.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
      if (link.canonicalFilePath() == terminal) return link.absoluteFilePath();
  }
  // A path with no matching link keeps its absolute form, so Label shows just the port when the
  // user named an absolute path.
  return QFileInfo(path).absoluteFilePath();
}

TFleetPortSource::TFleetPortSource(const QStringList& ports, const QString& pattern, QObject* parent)
    : QObject(parent), FPorts(ports), FPattern(pattern) {
  // Udev is used only without named ports and a pattern; then Watch starts the watcher and the
  // poll timer stays idle.
  if (FPorts.isEmpty() && FPattern.isEmpty()) {
    FUdev = std::make_unique<TUdevPortWatcher>(QString::fromLatin1(vexaInstanceId));
    connect(FUdev.get(), &TPortWatcher::DeviceChange, this, &TFleetPortSource::Look);
  }
  FPoll.setInterval(msLook);
  connect(&FPoll, &QTimer::timeout, this, &TFleetPortSource::Look);
}

TFleetPortSource::~TFleetPortSource() = default;

std::vector<TFleetPort> TFleetPortSource::Present() {
  std::vector<TFleetPort> present;
  if (FUdev) {
    // When enumeration returns nothing, the list stays empty.
    if (const auto usb = FUdev->EnumerateUsbPorts())
      for (const TUsbPort& port : *usb) present.push_back({port.Node, port.ByPath});
    SortByName(present);
  } else {
    for (const QString& port : FPorts) {
      const TFleetPort named{port, FleetByPathName(port)};
      // A named port that does not exist now is left out, as is one whose node is reached through
      // a port listed earlier.
      if (QFileInfo::exists(port) && !SameTerminalListed(present, named)) present.push_back(named);
    }
    if (!FPattern.isEmpty()) {
      const QFileInfo pattern(FPattern);
      std::vector<TFleetPort> matches;
      // Wildcards apply to the last part only: the pattern's directory is listed with its file
      // name as the name filter.
      for (const QFileInfo& match : pattern.dir().entryInfoList({pattern.fileName()}, QDir::System | QDir::Files))
        matches.push_back({match.filePath(), FleetByPathName(match.filePath())});
      SortByName(matches);
      for (const TFleetPort& port : matches)
        if (!SameTerminalListed(present, port)) present.push_back(port);
    }
  }
  // Every call moves the baseline the next Look compares against.
  FKnown = present;
  return present;
}

void TFleetPortSource::Watch() {
  if (FUdev)
    FUdev->Start();
  else
    FPoll.start();
}

bool TFleetPortSource::IsPresent(const TFleetPort& port) {
  // Without udev the path is looked up directly; with udev a fresh enumeration is compared by open
  // path.
  if (!FUdev) return QFileInfo::exists(port.OpenPath());
  const auto usb = FUdev->EnumerateUsbPorts();
  return usb && std::any_of(usb->begin(), usb->end(), [&](const TUsbPort& p) {
           return TFleetPort{p.Node, p.ByPath}.OpenPath() == port.OpenPath();
         });
}

void TFleetPortSource::Look() {
  // Removals are emitted before arrivals, so a port whose by-path name changed is first reported
  // gone, then new.
  const std::vector<TFleetPort> before = FKnown;
  const std::vector<TFleetPort> now = Present();
  for (const TFleetPort& port : before)
    if (!Contains(now, port)) emit Removed(port);
  for (const TFleetPort& port : now)
    if (!Contains(before, port)) emit Arrived(port);
}

QCommandLineOption FleetPortsOption() {
  return QCommandLineOption(
      "ports", QStringLiteral("порты по шаблону (* и ? в последней части пути: /tmp/fleet/port*), как --port"),
      QStringLiteral("ШАБЛОН"));
}

QStringList FleetNamedPorts(const TCliArguments& arguments) {
  const QStringList ports = arguments.Values(QStringLiteral("port"));
  if (!ports.isEmpty() || arguments.IsSet(FleetPortsOption())) return ports;
  // Only when neither --port nor --ports is given is the controller asked to resolve a port from
  // empty arguments; an empty answer means USB discovery.
  const QString fromEnvironment = TVexaController::ResolvePortName(QString(), QString());
  return fromEnvironment.isEmpty() ? QStringList{} : QStringList{fromEnvironment};
}
