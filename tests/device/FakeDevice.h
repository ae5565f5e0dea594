#pragma once
// A recorded device behind the controller: a serial link that keeps what the
// controller sends and lets the test play the device's bytes, and a port
// watcher whose ports, arrivals and removals the test decides.
#include <QByteArray>
#include <QStringList>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

#include "TestSupport.h"
#include "device/DeviceErrors.h"
#include "device/PortWatcher.h"
#include "device/SerialLink.h"
#include "device/VexaController.h"

class TFakeLink : public TSerialLink {
  Q_OBJECT
public:
  bool Open(const QString& portName) override {
    ++Opens;
    if (!CanOpen) return false;
    PortOpen = true;
    OpenedName = portName;
    emit Opened();
    return true;
  }
  QString OpenError() const override { return CanOpen ? QString() : OpenErrorText; }
  void Close() override { PortOpen = false; }
  bool IsOpen() const override { return PortOpen; }
  void Write(const QByteArray& bytes) override {
    if (!PortOpen) throw EDeviceError("The serial port is not open");
    Written += bytes;
  }
  void SetDTR(bool value) override { DTR = value; }
  void SetRTS(bool value) override { RTS = value; }
  void Discard() override { ++Discards; }
  qint64 BytesToWrite() const override { return Unsent; }

  // The device sends Bytes.
  void Play(const QByteArray& bytes) { emit DataReceived(bytes); }
  void HangUp() { emit Lost(); }
  // What the controller sent since the last call.
  QByteArray TakeWritten() {
    QByteArray w = Written;
    Written.clear();
    return w;
  }

  bool CanOpen = true;
  QString OpenErrorText;
  bool PortOpen = false;
  QString OpenedName;
  QByteArray Written;
  bool DTR = false;
  bool RTS = false;
  int Opens = 0;
  int Discards = 0;
  qint64 Unsent = 0;
};

class TFakeWatcher : public TPortWatcher {
  Q_OBJECT
public:
  std::optional<QStringList> Enumerate() override {
    ++Enumerations;
    if (Refuse) return std::nullopt;
    return Ports;
  }
  void Start() override { Watching = true; }
  void Stop() override { Watching = false; }
  void PortLost(const QString& portName) override { LostPorts << portName; }

  void Arrive(unsigned deviceType = dbtDevTypDeviceInterface) {
    emit DeviceChange(TDeviceChange{dbtDeviceArrival, deviceType, Ports.value(0)});
  }
  void Remove(unsigned deviceType = dbtDevTypDeviceInterface) {
    emit DeviceChange(TDeviceChange{dbtDeviceRemoveComplete, deviceType, Ports.value(0)});
  }

  QStringList Ports;
  bool Refuse = false;
  bool Watching = false;
  int Enumerations = 0;
  QStringList LostPorts;
};

// Counts every event of a controller and keeps the LastCommand and AnswerOk
// each OnPortStringPacket carried.
struct TEventLog {
  explicit TEventLog(TVexaController& c) {
    QObject::connect(&c, &TVexaController::OnPortStringPacket, [this](TVexaController* s) {
      Packets.push_back({s->LastCommand(), s->AnswerOk()});
    });
    QObject::connect(&c, &TVexaController::OnDeviceStateChange, [this](TVexaController*) { ++StateChanges; });
    QObject::connect(&c, &TVexaController::OnPortPacketTimeout, [this](TVexaController*) { ++Timeouts; });
    QObject::connect(&c, &TVexaController::OnTraceMessage,
                     [this](TVexaController* s) { Traces.push_back(s->Answer()); });
    QObject::connect(&c, &TVexaController::OnPortOpen, [this](TVexaController*) { ++PortOpens; });
    QObject::connect(&c, &TVexaController::OnXmodemStatus, [this](TVexaController*) { ++XmodemStatus; });
    QObject::connect(&c, &TVexaController::OnXmodemError, [this](TVexaController*) { ++XmodemErrors; });
  }
  struct TPacket {
    uint8_t LastCommand;
    bool AnswerOk;
  };
  std::vector<TPacket> Packets;
  std::vector<std::string> Traces;
  int StateChanges = 0;
  int Timeouts = 0;
  int PortOpens = 0;
  int XmodemStatus = 0;
  int XmodemErrors = 0;
};

// A controller wired to a fake link and watcher, with every timer shortened.
struct TControllerRig {
  explicit TControllerRig(double timeScale = 0.001) : Controller("Vexa", "USB\\VID_FFFF&PID_2331\\VEXA") {
    Controller.SetTimeScale(timeScale);
    auto watcher = std::make_unique<TFakeWatcher>();
    Watcher = watcher.get();
    Watcher->Ports = {"/dev/ttyACM0"};
    Controller.SetPortWatcher(std::move(watcher));
    Controller.SetLinkFactory([this] {
      auto link = std::make_unique<TFakeLink>();
      Link = link.get();
      return link;
    });
    Events = std::make_unique<TEventLog>(Controller);
  }

  // Activates in Mode and answers "VERSION?" as the main program does, so the
  // controller ends up identified and ready.
  void ConnectMain(TControllerMode mode = cmCommand) {
    Controller.SetControllerMode(mode);
    Controller.SetActive(true);
    Link->TakeWritten();
    Link->Play("Vexa Main ver=3.1.7\r");
  }
  void ConnectBootLoader() {
    Controller.SetControllerMode(cmBootLoader);
    Controller.SetActive(true);
    Link->TakeWritten();
    Link->Play("Vexa Bootloader ver=1.2\r");
  }

  TVexaController Controller;
  TFakeWatcher* Watcher = nullptr;
  TFakeLink* Link = nullptr;
  std::unique_ptr<TEventLog> Events;
};

inline bool WaitFor(const std::function<bool()>& condition) { return WaitFor(condition, 3000); }
