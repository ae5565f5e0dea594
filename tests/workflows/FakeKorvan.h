#pragma once
// A Korvan GSM III inside the test process: it stands behind the controller as
// its serial link, answers the configurator's commands, moves files with its
// own XModem engine and leaves and comes back on "RESET". Faults are set per
// command line. Everything is queued on the event loop, like a real port.
#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <optional>

#include "device/DeviceErrors.h"
#include "device/PortWatcher.h"
#include "device/SerialLink.h"
#include "device/XModem.h"

// The watcher of the fake device's port: the device decides when it is there.
class TFakeKorvanWatcher : public TPortWatcher {
  Q_OBJECT
public:
  std::optional<QStringList> Enumerate() override { return Present ? QStringList{Port} : QStringList{}; }
  void Start() override {}
  void Stop() override {}
  void PortLost(const QString&) override {}

  void Arrive() {
    Present = true;
    emit DeviceChange(TDeviceChange{dbtDeviceArrival, dbtDevTypDeviceInterface, Port});
  }
  void Leave() { Present = false; }

  QString Port = "/dev/ttyACM7";
  bool Present = true;
};

// What the device does with one command line instead of its normal answer.
enum class TFakeFault {
  Refuse,  // answers "ERROR"
  Silent,  // answers nothing
  Unplug,  // a transfer starts, and the device is unplugged at its first block
};

class TFakeKorvan : public TSerialLink {
  Q_OBJECT
public:
  explicit TFakeKorvan(TFakeKorvanWatcher* watcher) : Watcher(watcher) {}

  // ---- the serial link the controller sees
  bool Open(const QString&) override {
    if (!Watcher->Present) return false;
    PortOpen = true;
    Line.clear();
    emit Opened();
    return true;
  }
  void Close() override { PortOpen = false; }
  bool IsOpen() const override { return PortOpen; }
  void Write(const QByteArray& bytes) override {
    if (!PortOpen) throw EDeviceError("The serial port is not open");
    QTimer::singleShot(0, this, [this, bytes] { Receive(bytes); });
  }
  void SetDTR(bool) override {}
  void SetRTS(bool) override {}
  void Discard() override {}
  qint64 BytesToWrite() const override { return 0; }

  // ---- the device
  QString MainVersion = "3.1.7.12";
  int Account = 1234;
  // What the device holds: the configuration block and the table file, as received.
  QByteArray StoredSettings;
  QByteArray StoredTables;
  // How long the device is away after "RESET"; negative: it never comes back.
  int RestartMs = 20;
  QStringList StorageProgress = {"#STORAGE:FORMAT 25%", "#STORAGE:FORMAT 50%", "#STORAGE:FORMAT 75%"};
  int StorageStepMs = 0;  // before each progress line and the final "OK"
  QMap<QString, TFakeFault> Faults;  // by command line
  QStringList Commands;              // every command line received

  // Unplugs the device: the port hangs up and the path is gone.
  void Unplug() {
    if (Engine) Engine->Abort();
    Watcher->Leave();
    if (PortOpen) emit Lost();
    PortOpen = false;
  }

private:
  void Send(const QByteArray& bytes) {
    QTimer::singleShot(0, this, [this, bytes] {
      if (PortOpen) emit DataReceived(bytes);
    });
  }
  void Answer(const QString& line) { Send(line.toLatin1() + "\r"); }

  void Receive(const QByteArray& bytes) {
    if (!PortOpen) return;
    if (Engine && Engine->IsActive()) return Engine->Feed(bytes);
    Line += bytes;
    for (int end = Line.indexOf("\r\n"); end >= 0; end = Line.indexOf("\r\n")) {
      const QString command = QString::fromLatin1(Line.left(end));
      Line.remove(0, end + 2);
      Command(command);
    }
  }

  void Command(const QString& line) {
    Commands << line;
    const auto fault = Faults.find(line.startsWith("TIME=") ? QString("TIME=") : line);
    if (fault != Faults.end() && *fault == TFakeFault::Refuse) return Answer("ERROR");
    if (fault != Faults.end() && *fault == TFakeFault::Silent) return;
    const bool unplug = fault != Faults.end() && *fault == TFakeFault::Unplug;
    if (line == "VERSION?") return Answer("Vexa Main ver=" + MainVersion);
    if (line == "TRACE_LVL_OFF" || line == "SETTINGS_RESTORE" || line.startsWith("TIME=")) return Answer("OK");
    if (line == "ACCOUNT?") return Answer("ACCOUNT=" + QString::number(Account));
    if (line == "RESET") return Restart();
    if (line == "storage_format") {
      int at = 0;
      for (const QString& p : StorageProgress + QStringList{"OK"})
        QTimer::singleShot(at += StorageStepMs, this, [this, p] { Answer(p); });
      return;
    }
    if (line == "UPLOAD_SETTINGS") return StartReceive(&StoredSettings, unplug);
    if (line == "UPLOAD_CID2EPAF") return StartReceive(&StoredTables, unplug);
    if (line == "DOWNLOAD_SETTINGS") return StartSend(StoredSettings, unplug);
    if (line == "DOWNLOAD_CID2EPAF") return StartSend(StoredTables, unplug);
    Answer("UNKNOWN_COMMAND");
  }

  void Restart() {
    Answer("OK");
    QTimer::singleShot(5, this, [this] {
      Unplug();
      if (RestartMs >= 0) QTimer::singleShot(RestartMs, this, [this] { Watcher->Arrive(); });
    });
  }

  TXModemEngine& NewEngine(bool unplug) {
    Engine = std::make_unique<TXModemEngine>();
    TXModemTimings t;
    t.HandshakeMs = 5000;
    t.BlockMs = 2000;
    t.RequestIntervalMs = 20;
    Engine->SetTimings(t);
    Engine->SetWriter([this](const QByteArray& bytes) { Send(bytes); });
    if (unplug)
      connect(Engine.get(), &TXModemEngine::Progress, this, [this](qint64 bytes) {
        if (bytes > 0) QTimer::singleShot(0, this, [this] { Unplug(); });
      });
    return *Engine;
  }

  void StartReceive(QByteArray* target, bool unplug) {
    Send("CCCCCC");
    TXModemEngine& engine = NewEngine(unplug);
    const QString file = Folder.filePath("received.bin");
    QFile::remove(file);
    connect(&engine, &TXModemEngine::Finished, this, [this, target, file] {
      QFile f(file);
      if (f.open(QIODevice::ReadOnly)) *target = f.readAll();
      Answer("OK");
    });
    // The go-ahead is answered first; the requests then follow.
    QTimer::singleShot(5, this, [this, file] {
      if (Engine) Engine->StartReceive(file);
    });
  }

  void StartSend(const QByteArray& content, bool unplug) {
    const QString file = Folder.filePath("sent.bin");
    QFile f(file);
    if (f.open(QIODevice::WriteOnly)) f.write(content);
    f.close();
    TXModemEngine& engine = NewEngine(unplug);
    connect(&engine, &TXModemEngine::Finished, this, [this] { Answer("OK"); });
    engine.StartSend(file);
  }

  TFakeKorvanWatcher* Watcher;
  bool PortOpen = false;
  QByteArray Line;
  QTemporaryDir Folder;
  std::unique_ptr<TXModemEngine> Engine;
};
