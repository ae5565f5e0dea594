// TVexaController: construction, its components (serial link, line reader,
// XModem engine, port watcher) and their settings, the time scale, and the
// connection predicates. Discovery, commands, received data, answers per mode,
// transfers and the protocol log each have a file of their own.
#include "device/VexaController.h"

#include <algorithm>
#include <limits>

#include "common/CommonUtils.h"
#include "device/TimeScale.h"
#include "device/VexaControllerInternal.h"

using namespace VexaLink;

namespace {

constexpr int msSearch = 2000;
constexpr int msArrival = 2000;
constexpr int msAnswer = 20000;
constexpr int msDrainStep = 10;
constexpr int msDownloadPause = 1000;
constexpr int msFixedPathPoll = 500;

// XModem engine: how long a transfer waits for the other side to start (in
// ticks), how often it reports progress (in ticks), and how often the
// receiver repeats its "C" while the device has not started.
constexpr int ticksHandshake = 1000;
constexpr int ticksStatus = 2;
constexpr int msRequest = 3000;

}  // namespace

TVexaController::TVexaController(const QString& deviceMatch, const QString& enumerator, QObject* parent)
    : QObject(parent), FDeviceMatch(deviceMatch), FEnumerator(enumerator), FTimeScale(KorvanTimeScale()) {
  FLinkFactory = [] { return std::make_unique<TQtSerialLink>(); };
  SetFixedPort(ResolvePortName(QString(), QString()));
  GuardedCall("TVexaController.Create", [&] { CheckComponents(); });
  FSearchTimer.setSingleShot(false);
  FArrivalTimer.setSingleShot(true);
  FAnswerTimer.setSingleShot(true);
  FDrainTimer.setSingleShot(false);
  FDownloadPause.setSingleShot(true);
  SetTimeScale(FTimeScale);
  connect(&FSearchTimer, &QTimer::timeout, this, &TVexaController::OnSearchTimer);
  connect(&FArrivalTimer, &QTimer::timeout, this, &TVexaController::OnDeviceArrivalTimer);
  connect(&FAnswerTimer, &QTimer::timeout, this, &TVexaController::OnAnswerTimer);
  connect(&FDrainTimer, &QTimer::timeout, this, &TVexaController::OnDrainTimer);
  connect(&FDownloadPause, &QTimer::timeout, this, &TVexaController::OnDownloadPause);
}

TVexaController::~TVexaController() {
  GuardedCall("TVexaController.Destroy", [&] {
    if (FWatcher) FWatcher->Stop();
    DestroyComponents();
  });
}

QString TVexaController::ResolvePortName(const QString& optionValue, const QString& iniValue) {
  if (!optionValue.isEmpty()) return optionValue;
  const QString fromEnvironment = qEnvironmentVariable("KORVAN_PORT");
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  return iniValue;
}

void TVexaController::SetFixedPort(const QString& path) {
  GuardedCall("TVexaController.SetFixedPort", [&] {
    if (path.isEmpty())
      SetPortWatcher(std::make_unique<TUdevPortWatcher>(FEnumerator));
    else
      SetPortWatcher(std::make_unique<TFixedPathWatcher>(path, FixedPathPollMs()));
  });
}

void TVexaController::SetPortWatcher(std::unique_ptr<TPortWatcher> watcher) {
  if (FWatcher) FWatcher->Stop();
  FWatcher = std::move(watcher);
  if (!FWatcher) return;
  connect(FWatcher.get(), &TPortWatcher::DeviceChange, this, &TVexaController::OnDeviceChange);
  if (FActive) FWatcher->Start();
}

void TVexaController::SetLinkFactory(std::function<std::unique_ptr<TSerialLink>()> factory) {
  GuardedCall("TVexaController.SetLinkFactory", [&] {
    FLinkFactory = std::move(factory);
    if (FComPort) FComPort->Close();
    FComPort.reset();
    CheckComponents();
  });
}

void TVexaController::SetTimeScale(double scale) {
  FTimeScale = scale > 0 ? scale : 1.0;
  FSearchTimer.setInterval(Scaled(msSearch));
  FArrivalTimer.setInterval(Scaled(msArrival));
  FAnswerTimer.setInterval(Scaled(msAnswer));
  FDrainTimer.setInterval(Scaled(msDrainStep));
  FDownloadPause.setInterval(Scaled(msDownloadPause));
  if (FDataPacket) FDataPacket->SetTimeScale(FTimeScale);
  if (auto* fixed = dynamic_cast<TFixedPathWatcher*>(FWatcher.get())) fixed->SetPollMs(FixedPathPollMs());
  if (FProtocol) SetProtocolDefault();
}

int TVexaController::Scaled(double ms) const { return ScaledMs(ms, FTimeScale); }

// The path is looked at every 500 ms, but never more often than every 10 ms.
int TVexaController::FixedPathPollMs() const { return std::max(10, Scaled(msFixedPathPoll)); }

// ---------------------------------------------------------------- components

void TVexaController::CheckComponents() {
  if (!FComPort) {
    FComPort = FLinkFactory();
    connect(FComPort.get(), &TSerialLink::Opened, this, &TVexaController::OnComPortOpen);
    connect(FComPort.get(), &TSerialLink::DataReceived, this, &TVexaController::OnComPortData);
    connect(FComPort.get(), &TSerialLink::Lost, this, &TVexaController::OnComPortLost);
    SetPortDefault();
    FDataPacket.reset();
  }
  if (!FDataPacket) {
    FDataPacket = std::make_unique<TLineReader>();
    connect(FDataPacket.get(), &TLineReader::Packet, this, &TVexaController::OnComPortStringPacket);
    connect(FDataPacket.get(), &TLineReader::Timeout, this, &TVexaController::OnComPortPacketTimeout);
    SetPortPacketDefault();
  }
  if (!FProtocol) {
    FProtocol = std::make_unique<TXModemEngine>();
    connect(FProtocol.get(), &TXModemEngine::Progress, this, &TVexaController::OnProtocolStatus);
    connect(FProtocol.get(), &TXModemEngine::Finished, this, &TVexaController::OnProtocolFinish);
    connect(FProtocol.get(), &TXModemEngine::Error, this, &TVexaController::OnProtocolError);
    SetProtocolDefault();
  }
}

void TVexaController::DestroyComponents() {
  if (FComPort) {
    ClosePort();
    FComPort.reset();
  }
  FDataPacket.reset();
  if (FProtocol) FProtocol->Abort();
  FProtocol.reset();
}

// The line settings (38400 8N1, no flow control) are fixed inside the link;
// the modem lines start off.
void TVexaController::SetPortDefault() {
  if (!FComPort) return;
  FComPort->SetDTR(false);
  FComPort->SetRTS(false);
}

void TVexaController::SetPortPacketDefault() {
  if (!FDataPacket) return;
  FDataPacket->SetAutoEnable(false);
  FDataPacket->SetEnabled(false);
  FTraceMode = false;
  FDataPacket->SetTimeScale(FTimeScale);
  FDataPacket->SetEndString(lineEnd);
  FDataPacket->SetTimeoutTicks(ticksDefault);
}

void TVexaController::SetProtocolDefault() {
  if (!FProtocol) return;
  FProtocol->Abort();
  FProtocol->SetWriter([this](const QByteArray& bytes) {
    // A port that vanished mid-transfer takes the bytes with it; the engine
    // then ends on its own time-out or is aborted by the removal.
    if (FComPort && FComPort->IsOpen()) FComPort->Write(bytes);
  });
  TXModemTimings timings = FProtocol->Timings();
  timings.HandshakeMs = Scaled(TicksToMs(ticksHandshake));
  timings.ProgressIntervalMs = Scaled(TicksToMs(ticksStatus));
  // The device sends with CRC-16 only: a receiver that fell back to checksum
  // requests would never get an answer from a device slow to start, so every
  // request within the handshake time asks for CRC.
  timings.RequestIntervalMs = Scaled(msRequest);
  timings.CrcRequests = std::numeric_limits<int>::max();
  FProtocol->SetTimings(timings);
}

void TVexaController::ClosePort() {
  try {
    while (FComPort && FComPort->IsOpen()) {
      FComPort->SetRTS(false);
      FComPort->SetDTR(false);
      FComPort->Close();
    }
  } catch (...) {
    // The port is gone with the device; there is nothing left to close.
  }
}

// ---------------------------------------------------------------- connection

void TVexaController::OnComPortOpen() {
  try {
    emit OnPortOpen(this);
  } catch (...) {
    // The owner's handler has no say in whether the port is open.
  }
}

bool TVexaController::IsConnected() const {
  switch (FMode) {
    case cmCommand:
    case cmEmulator:
      return (FDeviceState & dsIdentified) && (FDeviceState & dsMain);
    case cmBootLoader:
      return (FDeviceState & dsIdentified) && (FDeviceState & dsBootLoader);
    default:
      return false;
  }
}

bool TVexaController::IsReady() const { return IsConnected() && (FPortState & psAnswered); }

void TVexaController::SetDTR(bool value) {
  GuardedCall("TVexaController.SetDTR", [&] {
    if (FComPort) FComPort->SetDTR(value);
  });
}

void TVexaController::SetRTS(bool value) {
  GuardedCall("TVexaController.SetRTS", [&] {
    if (FComPort) FComPort->SetRTS(value);
  });
}
