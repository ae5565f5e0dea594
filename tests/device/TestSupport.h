#pragma once
// Helpers shared by the device and simulator tests: an application object for
// the event loop, waiting for a condition while events run, and a serial port
// on a pseudo-terminal path.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QString>
#include <QTimer>
#include <functional>

inline void EnsureCoreApp() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "korvan-test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

// Runs the event loop until Condition holds or TimeoutMs pass; true when it held.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  QTimer wake;  // the condition may change without an event of its own
  wake.start(5);
  while (!condition()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// A file of Size bytes whose content changes from byte to byte.
inline QByteArray PatternBytes(qsizetype size) {
  QByteArray data(size, Qt::Uninitialized);
  uint32_t x = 2463534242u;
  for (qsizetype i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    data[i] = static_cast<char>(x);
  }
  return data;
}

// Opens a pseudo-terminal (or any tty) path the way the device link does.
inline bool OpenTty(QSerialPort& port, const QString& path) {
  port.setPortName(QFileInfo(path).canonicalFilePath());
  if (!port.open(QIODevice::ReadWrite)) return false;
  port.setBaudRate(38400);
  port.setDataBits(QSerialPort::Data8);
  port.setParity(QSerialPort::NoParity);
  port.setStopBits(QSerialPort::OneStop);
  port.setFlowControl(QSerialPort::NoFlowControl);
  return true;
}
