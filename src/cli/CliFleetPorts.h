#pragma once
// Where the devices of korvan-cli devices and fleet come from: the ports the
// user names (--port, repeatable), the ports a pattern matches (--ports), or
// every transmitter udev finds on USB by the identity the device watcher
// uses. Each port carries a stable name: the /dev/serial/by-path link of its
// USB socket, which survives the device's restarts and re-plugging.
#include <QCommandLineOption>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <vector>

class TCliArguments;
class TUdevPortWatcher;

struct TFleetPort {
  QString Port;    // the terminal node (/dev/ttyACM0), or the path the user named
  QString ByPath;  // the by-path link, or for a named path without one the path itself
  // What the device's controller opens: the by-path link, which follows the
  // device when a restart gives it another node.
  const QString& OpenPath() const { return ByPath.isEmpty() ? Port : ByPath; }
  // "/dev/ttyACM0 (pci-0000:00:14.0-usb-0:1.2:1.0)", or the one name when both are the same.
  QString Label() const;
  bool operator==(const TFleetPort&) const = default;
};

// The stable name of a path the user named: the link under
// /dev/serial/by-path that leads to the same terminal, else the path itself
// (a simulator's link is stable by itself).
QString FleetByPathName(const QString& path);

class TFleetPortSource : public QObject {
  Q_OBJECT
public:
  // Named ports and a pattern (wildcards in its last part: /tmp/fleet/port*);
  // with neither, the transmitters on USB.
  TFleetPortSource(const QStringList& ports, const QString& pattern, QObject* parent = nullptr);
  ~TFleetPortSource() override;

  // The devices present now: named ports in the order given, then the
  // pattern's matches and the USB ports in name order (port2 before port10).
  std::vector<TFleetPort> Present();
  // Starts reporting arrivals and removals, compared with what Present saw last.
  void Watch();
  // Whether Port is present now (looked at again, not taken from the last report).
  bool IsPresent(const TFleetPort& port);

signals:
  void Arrived(const TFleetPort& port);
  void Removed(const TFleetPort& port);

private:
  void Look();

  QStringList FPorts;
  QString FPattern;
  std::unique_ptr<TUdevPortWatcher> FUdev;
  std::vector<TFleetPort> FKnown;
  QTimer FPoll;
};

// The --ports option of the commands that work on many devices.
QCommandLineOption FleetPortsOption();
// The ports named on the command line: every --port, else (without --ports)
// KORVAN_PORT; empty for USB discovery or the --ports pattern alone.
QStringList FleetNamedPorts(const TCliArguments& arguments);
