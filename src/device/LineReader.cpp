#include "device/LineReader.h"

#include <algorithm>

#include "device/TimeScale.h"

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

TLineReader::TLineReader(QObject* parent) : QObject(parent) {
  FTimer.setSingleShot(true);
  connect(&FTimer, &QTimer::timeout, this, &TLineReader::OnTimer);
}

void TLineReader::SetEnabled(bool enabled) {
  if (enabled && !FEnabled) FBuffer.clear();
  FEnabled = enabled;
  if (enabled)
    RestartTimer();
  else
    FTimer.stop();
}

void TLineReader::SetEndString(const std::string& endString) { FEndString = endString; }

void TLineReader::SetTimeoutTicks(int ticks) {
  FTimeoutTicks = ticks;
  if (FEnabled) RestartTimer();
}

void TLineReader::RestartTimer() {
  FTimer.stop();
  if (FTimeoutTicks > 0) FTimer.start(ScaledMs(TicksToMs(FTimeoutTicks), FTimeScale));
}

size_t TLineReader::FindEnd(size_t from) const {
  const size_t n = FEndString.size();
  if (n == 0 || FBuffer.size() < n) return std::string::npos;
  for (size_t i = from; i + n <= FBuffer.size(); ++i) {
    size_t k = 0;
    while (k < n && Lower(FBuffer[i + k]) == Lower(FEndString[k])) ++k;
    if (k == n) return i;
  }
  return std::string::npos;
}

void TLineReader::Feed(const QByteArray& bytes) {
  if (!FEnabled || bytes.isEmpty()) return;
  // Only the tail that can complete the end string together with the new
  // bytes needs to be searched again.
  size_t from = FBuffer.size() >= FEndString.size() ? FBuffer.size() - FEndString.size() + 1 : 0;
  FBuffer.append(bytes.constData(), static_cast<size_t>(bytes.size()));
  for (size_t end = FindEnd(from); end != std::string::npos && FEnabled; end = FindEnd(0)) {
    const size_t length = end + FEndString.size();
    const std::string packet = FBuffer.substr(0, length);
    FBuffer.erase(0, length);
    if (FAutoEnable)
      RestartTimer();
    else {
      FEnabled = false;
      FTimer.stop();
    }
    emit Packet(packet);
    // The receiver of the line may have switched the reader off, or off and
    // on again for a new command: what was left over is then stale.
    if (!FEnabled) FBuffer.clear();
  }
}

void TLineReader::OnTimer() {
  FBuffer.clear();
  if (FAutoEnable)
    RestartTimer();
  else
    FEnabled = false;
  emit Timeout();
}
