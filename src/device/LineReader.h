#pragma once
// Cuts the bytes received from the device into answer lines. A line ends with
// the end string (matched without regard to case, kept in the delivered text).
// The answer time-out counts from the moment the reader is enabled and starts
// again whenever a line is delivered while the reader re-enables itself.
#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <string>

class TLineReader : public QObject {
  Q_OBJECT
public:
  explicit TLineReader(QObject* parent = nullptr);

  // Enabling a disabled reader drops any partial line; enabling an enabled one
  // only restarts the time-out. A disabled reader ignores received bytes.
  void SetEnabled(bool enabled);
  bool Enabled() const { return FEnabled; }
  // Whether the reader stays enabled after delivering a line.
  void SetAutoEnable(bool autoEnable) { FAutoEnable = autoEnable; }
  bool AutoEnable() const { return FAutoEnable; }
  void SetEndString(const std::string& endString);
  const std::string& EndString() const { return FEndString; }
  // Answer time-out in ticks of 1/18.2 s, 0 = none. Changing it while the
  // reader is enabled restarts the count with the new value.
  void SetTimeoutTicks(int ticks);
  int TimeoutTicks() const { return FTimeoutTicks; }
  void SetTimeScale(double scale) { FTimeScale = scale; }
  // Starts the answer time-out again (an enabled reader only): the device is
  // busy with something that shows progress, such as a file transfer.
  void RestartTimeout() {
    if (FEnabled) RestartTimer();
  }
  // The partial line collected so far.
  const std::string& Pending() const { return FBuffer; }

  void Feed(const QByteArray& bytes);

signals:
  void Packet(const std::string& data);
  void Timeout();

private:
  void RestartTimer();
  void OnTimer();
  size_t FindEnd(size_t from) const;

  bool FEnabled = false;
  bool FAutoEnable = false;
  std::string FEndString = "\r";
  int FTimeoutTicks = 500;
  double FTimeScale = 1.0;
  std::string FBuffer;
  QTimer FTimer;
};
