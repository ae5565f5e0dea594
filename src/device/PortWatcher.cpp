/*
 * Helpers that read a port name's trailing number and the USB identity in an instance identifier,
 * and a watcher that polls one path and turns its appearing and vanishing into device-change
 * messages. Start records whether the path exists and starts the poll timer. Each poll sends a
 * message only when presence has changed since the last look. PortLost marks the path absent, so
 * the next poll that finds it reports an arrival.
 */
#include "device/PortWatcher.h"

#include <QFileInfo>
#include <QRegularExpression>

int PortNumberOfName(const QString& portName) {
  // Walks back over the trailing digits: "ttyUSB12" stops at 6 and gives 12, while "ttyS" has no
  // digits and gives -1, as does a digit run too long for toInt.
  qsizetype start = portName.size();
  while (start > 0 && portName[start - 1].isDigit()) --start;
  if (start == portName.size()) return -1;
  bool ok = false;
  const int number = portName.mid(start).toInt(&ok);
  return ok ? number : -1;
}

std::optional<TUsbIdentity> ParseUsbInstanceId(const QString& instanceId) {
  // The whole string must match: "USB\", VID_ and PID_ with exactly four hex digits each, another
  // "\", then a non-empty serial; anything else gives no value.
  static const QRegularExpression pattern(
      QStringLiteral("^USB\\\\VID_([0-9A-Fa-f]{4})&PID_([0-9A-Fa-f]{4})\\\\(.+)$"));
  const QRegularExpressionMatch match = pattern.match(instanceId);
  if (!match.hasMatch()) return std::nullopt;
  return TUsbIdentity{match.captured(1).toLower(), match.captured(2).toLower(), match.captured(3)};
}

bool UsbIdentityMatches(const TUsbIdentity& identity, const QString& vendorId, const QString& productId,
                        const QString& serial) {
  return identity.VendorId.compare(vendorId, Qt::CaseInsensitive) == 0 &&
         identity.ProductId.compare(productId, Qt::CaseInsensitive) == 0 &&
         identity.Serial.compare(serial, Qt::CaseInsensitive) == 0;
}

TFixedPathWatcher::TFixedPathWatcher(const QString& path, int pollMs, QObject* parent)
    : TPortWatcher(parent), FPath(path) {
  FPollTimer.setInterval(pollMs);
  connect(&FPollTimer, &QTimer::timeout, this, &TFixedPathWatcher::Poll);
}

std::optional<QStringList> TFixedPathWatcher::Enumerate() {
  if (QFileInfo::exists(FPath)) return QStringList{FPath};
  return QStringList{};
}

void TFixedPathWatcher::Start() {
  // A running watcher keeps its recorded presence rather than reading it again.
  if (FPollTimer.isActive()) return;
  FPresent = QFileInfo::exists(FPath);
  FPollTimer.start();
}

void TFixedPathWatcher::Stop() { FPollTimer.stop(); }

void TFixedPathWatcher::PortLost(const QString& portName) {
  // Once the path counts as absent, its vanishing brings no removal, and the poll that finds it
  // again reports an arrival.
  if (portName == FPath) FPresent = false;
}

void TFixedPathWatcher::Poll() {
  const bool present = QFileInfo::exists(FPath);
  if (present == FPresent) return;
  FPresent = present;
  emit DeviceChange(TDeviceChange{present ? dbtDeviceArrival : dbtDeviceRemoveComplete,
                                  dbtDevTypDeviceInterface, FPath});
}
