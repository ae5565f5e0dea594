#include "device/VexaController.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <charconv>
#include <limits>

#include "common/CommonUtils.h"
#include "device/DeviceErrors.h"
#include "device/TimeScale.h"

namespace {

// Answer time-outs of the line reader, in ticks of 1/18.2 s.
constexpr int ticksDefault = 500;
constexpr int ticksTransfer = 1500;
constexpr int ticksStorage = 1000;
constexpr int ticksUpdate = 5000;
constexpr int ticksKept = -1;
constexpr int ticksHandshake = 1000;

constexpr int msSearch = 2000;
constexpr int msArrival = 2000;
constexpr int msAnswer = 20000;
constexpr int msDrainStep = 10;
constexpr int msDownloadPause = 1000;
constexpr int ticksStatus = 2;
constexpr int msFixedPathPoll = 500;
constexpr int msRequest = 3000;  // the receiver repeats its "C" while the device has not started

constexpr uint32_t portIdle = 0x1;

const char* const lineEnd = "\r";
const char* const uploadEnd = "CCCCCC";
const char* const logOut = " OUT: ";
const char* const logIn = " IN:  ";

// Blanks and control characters at both ends go; bytes of Cyrillic letters
// (0x80 and above) stay.
std::string TrimLine(const std::string& s) {
  size_t first = 0, last = s.size();
  while (first < last && static_cast<unsigned char>(s[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ') --last;
  return s.substr(first, last - first);
}

bool Contains(const std::string& s, const std::string& what) {
  return !what.empty() && s.find(what) != std::string::npos;
}

// Text found at the first character or right after a line break.
bool StartsALine(const std::string& s, size_t pos) {
  return pos == 0 || s[pos - 1] == '\r' || s[pos - 1] == '\n';
}

// The codes whose answer is the raw request characters of an upload or the
// closing line of a download: their lines are taken untrimmed.
bool WaitsForTransferStart(uint8_t code) {
  return code == dcUploadMain || code == dcUploadBoot || code == dcUploadCid2Epaf ||
         code == dcDownloadCid2Epaf || code == dcUploadSettings || code == dcDownloadSettings;
}

int32_t NumberOrMinusOne(const std::string& text) {
  int32_t value = -1;
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (begin == end || ec != std::errc() || ptr != end) return -1;
  return value;
}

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

// ---------------------------------------------------------------- discovery

void TVexaController::SetActive(bool value) {
  GuardedCall("TVexaController.SetActive", [&] {
    if (value == FActive) return;
    FActive = value;
    if (value) {
      if (FWatcher) FWatcher->Start();
      CheckDevice();
      return;
    }
    if (FWatcher) FWatcher->Stop();
    if (FComPort) {
      ClosePort();
      if (FDataPacket) {
        FDataPacket->SetEnabled(false);
        FDataPacket->SetAutoEnable(false);
      }
      FTraceMode = false;
    }
    FDeviceState = dsInactive;
    FSearchTimer.stop();
    FArrivalTimer.stop();
  });
}

void TVexaController::CheckDevice() {
  GuardedCall("TVexaController.CheckDevice", [&] {
    if (FEnumerator.isEmpty() || !FWatcher) return;
    const std::optional<QStringList> ports = FWatcher->Enumerate();
    if (!ports) return;
    FDeviceState = dsSearching;
    for (const QString& port : *ports) {
      FDeviceState = dsFound;
      FPortName = port;
    }
    if (FDeviceState & dsFound) {
      try {
        CheckComponents();
        FComNumber = PortNumberOfName(FPortName);
        if (!FComPort->Open(FPortName)) {
          FPortOpenDenied = FComPort->OpenDenied();
          ReportOpenError(FComPort->OpenError());
          throw EDeviceError("Cannot open " + FPortName.toStdString());
        }
        FPortOpenError.clear();
        FPortOpenDenied = false;
        FComPort->SetRTS(true);
        FComPort->SetDTR(false);
      } catch (...) {
        // Retried every 2000 ms by the search timer until the port opens.
        ClosePort();
        FDeviceState = dsSearching;
        FSearchTimer.start();
      }
    }
    emit OnDeviceStateChange(this);
    if (FComPort && FComPort->IsOpen()) {
      ConnectDevice();
      FSearchTimer.start();
    }
  });
}

// The reason is logged once while it stays the same, not at every retry.
void TVexaController::ReportOpenError(const QString& reason) {
  const QString text = FPortName + ": " + (reason.isEmpty() ? QStringLiteral("the port cannot be opened") : reason);
  if (text == FPortOpenError) return;
  FPortOpenError = text;
  if (!ErrLogSkipsUserErrors) WriteErrLog("EDeviceError", text.toStdString(), "TVexaController.CheckDevice");
}

void TVexaController::OnSearchTimer() {
  if (FDeviceState & dsSearching) CheckDevice();
}

void TVexaController::OnDeviceArrivalTimer() {
  FArrivalTimer.stop();
  CheckDevice();
}

void TVexaController::OnDeviceChange(const TDeviceChange& message) {
  GuardedCall("TVexaController.OnDeviceChange", [&] {
    if (message.DeviceType != dbtDevTypDeviceInterface) return;
    if (message.Event == dbtDeviceArrival) {
      if (!FArrivalTimer.isActive()) FArrivalTimer.start();
    } else if (message.Event == dbtDeviceRemoveComplete) {
      DeviceRemoved();
    }
  });
}

void TVexaController::DeviceRemoved() {
  // One unplug may be reported twice (the port hangs up, then the platform
  // removes the node, with a re-check in between that can still see it): a
  // removal while the port is already closed and the device searched for
  // changes nothing, and drops the search the stale re-check asked for.
  if ((FDeviceState & dsSearching) && !(FComPort && FComPort->IsOpen())) {
    FArrivalTimer.stop();
    return;
  }
  FAnswerTimer.stop();
  FDownloadPause.stop();
  FDownloadPending = false;
  ClosePort();
  FDeviceState = dsSearching;
  FPortState = portIdle;
  SetPortPacketDefault();
  FMainVersion.clear();
  FBootVersion.clear();
  FAccount = -1;
  SetPortDefault();
  SetPortPacketDefault();
  SetProtocolDefault();
  emit OnDeviceStateChange(this);
}

void TVexaController::OnComPortLost() {
  GuardedCall("TVexaController.OnComPortLost", [&] {
    if (!FComPort || !FComPort->IsOpen()) return;
    if (FWatcher) FWatcher->PortLost(FPortName);
    DeviceRemoved();
  });
}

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

// ---------------------------------------------------------------- byte path

void TVexaController::OnComPortData(const QByteArray& bytes) {
  GuardedCall("TVexaController.OnComPortData", [&] {
    QByteArray rest = bytes;
    if (FProtocol && FProtocol->IsActive()) {
      FProtocol->Feed(bytes);
      // The device's closing line often follows its last acknowledgement in
      // the same read; what the engine did not need goes to the reader.
      rest = FProtocol->IsActive() ? QByteArray() : FProtocol->TakeRest();
    }
    // Between a download command and the engine's start the device's bytes
    // are thrown away anyway.
    if (!rest.isEmpty() && !FDownloadPending && FDataPacket) FDataPacket->Feed(rest);
  });
}

// ---------------------------------------------------------------- commands

void TVexaController::SendString(const std::string& line, const std::string& ok, const std::string& error) {
  GuardedCall("TVexaController.SendString", [&] {
    if (!(FDeviceState & dsFound)) return;
    FOkAnswer = ok;
    FErrorAnswer = error;
    FPortState = (FPortState & ~psAnswered) | psWaiting;
    CheckComponents();
    FDataPacket->SetAutoEnable(true);
    FDataPacket->SetEnabled(true);
    const std::string wire = line + "\r\n";
    FComPort->Write(QByteArray(wire.data(), static_cast<qsizetype>(wire.size())));
    if (FIsControllerLog && !line.empty()) WriteControllerLog(logOut, line);
  });
}

void TVexaController::ConnectDevice() {
  GuardedCall("TVexaController.ConnectDevice", [&] {
    FCommand = FLastCommand = dcSoftVersion;
    if (FComPort) FComPort->SetDTR(false);
    FMainVersion.clear();
    FBootVersion.clear();
    SendString("VERSION?", "Vexa", "ERROR");
  });
}

bool TVexaController::StartCommand(uint8_t code, const std::string& line, const std::string& ok,
                                   const std::string& error, int timeoutTicks) {
  if (FPortState & psWaiting) return false;
  FCommand = FLastCommand = code;
  if (timeoutTicks != ticksKept && FDataPacket) FDataPacket->SetTimeoutTicks(timeoutTicks);
  SendString(line, ok, error);
  return true;
}

bool TVexaController::GetAccount() {
  return GuardedCall("TVexaController.GetAccount", false, [&] {
    if (FPortState & psWaiting) return false;
    FAccount = -1;
    return StartCommand(dcAccount, "ACCOUNT?", "ACCOUNT=", "ERROR", ticksKept);
  });
}

bool TVexaController::StartTraceLvlOff() {
  return GuardedCall("TVexaController.StartTraceLvlOff", false, [&] {
    return StartCommand(dcTrace_Lvl_Off, "TRACE_LVL_OFF", "OK", "ERROR", ticksKept);
  });
}

bool TVexaController::SetSettingsRestore() {
  return GuardedCall("TVexaController.SetSettingsRestore", false, [&] {
    return StartCommand(dcSettingsRestore, "SETTINGS_RESTORE", "OK", "ERROR", ticksKept);
  });
}

bool TVexaController::StartMakeFS() {
  return GuardedCall("TVexaController.StartMakeFS", false, [&] {
    return StartCommand(dcStorageFormat, "storage_format", "OK", "ERROR", ticksStorage);
  });
}

bool TVexaController::GetFirmware() {
  return GuardedCall("TVexaController.GetFirmware", false, [&] {
    return StartCommand(dcFirmware, "FIRMWARE?", "\"Vexa Bootloader", "UNKNOWN_COMMAND", ticksKept);
  });
}

bool TVexaController::StartUpdateBoot() {
  return GuardedCall("TVexaController.StartUpdateBoot", false, [&] {
    return StartCommand(dcUpdateBoot, "update_boot", "OK", "ERROR", ticksUpdate);
  });
}

bool TVexaController::SaveParameter(const std::string& name, const std::string& value) {
  return GuardedCall("TVexaController.SaveParameter", false, [&] {
    if (FPortState & psWaiting) return false;
    FParameterName = name;
    return StartCommand(dcSetParameter, name + "=" + value, "OK", "ERROR", ticksKept);
  });
}

void TVexaController::SendReset() {
  GuardedCall("TVexaController.SendReset", [&] { SendRestart(dcReset, "RESET"); });
}

void TVexaController::SendStart_Main() {
  GuardedCall("TVexaController.SendStart_Main", [&] { SendRestart(dcStartMain, "START_MAIN"); });
}

// The device restarts into its other program once the command has left the
// port; until the transmit buffer is empty the event loop keeps running.
void TVexaController::SendRestart(uint8_t code, const std::string& line) {
  FArrivalTimer.stop();
  FCommand = FLastCommand = code;
  FSearchTimer.stop();
  SendString(line, "OK", "ERROR");
  if (code == dcReset) FRestartSetsResetTimeout = true;
  if (FComPort && FComPort->IsOpen() && FComPort->BytesToWrite() > 0) {
    if (!FDrainTimer.isActive()) FDrainTimer.start();
    return;
  }
  FinishRestart();
}

void TVexaController::OnDrainTimer() {
  GuardedCall("TVexaController.OnDrainTimer", [&] {
    if (FComPort && FComPort->IsOpen() && FComPort->BytesToWrite() > 0) return;
    FinishRestart();
  });
}

void TVexaController::FinishRestart() {
  FDrainTimer.stop();
  if (FRestartSetsResetTimeout && FDataPacket) FDataPacket->SetTimeoutTicks(ticksTransfer);
  FRestartSetsResetTimeout = false;
  FPortState = portIdle;
}

void TVexaController::SetControllerMode(TControllerMode value) {
  GuardedCall("TVexaController.SetControllerMode", [&] {
    if (value == FMode) return;
    const TControllerMode old = FMode;
    FMode = value;
    if (old == cmUnknown && value == cmCommand) {
      if (FDeviceState & dsMain) {
        FDeviceState |= dsIdentified;
        emit OnDeviceStateChange(this);
      } else {
        SendStart_Main();
      }
    } else if (old == cmUnknown && value == cmBootLoader) {
      if (FDeviceState & dsBootLoader) {
        FDeviceState |= dsIdentified;
        emit OnDeviceStateChange(this);
      } else {
        SendReset();
      }
    } else if (old == cmCommand && value == cmBootLoader) {
      FDeviceState &= ~dsIdentified;
      SendReset();
    } else if (old == cmBootLoader && value == cmCommand) {
      FDeviceState &= ~dsIdentified;
      SendStart_Main();
    }
  });
}

void TVexaController::SetTraceMode(bool value) {
  GuardedCall("TVexaController.SetTraceMode", [&] {
    if (value == FTraceMode) return;
    FTraceMode = value;
    if (!FDataPacket) return;
    if (value) {
      FDataPacket->SetAutoEnable(true);
      FDataPacket->SetEnabled(true);
      FDataPacket->SetTimeoutTicks(0);
    } else {
      FDataPacket->SetEnabled(false);
    }
  });
}

// ---------------------------------------------------------------- answers

void TVexaController::OnComPortStringPacket(const std::string& data) {
  GuardedCall("TVexaController.OnComPortStringPacket", [&] {
    FAnswer = WaitsForTransferStart(FCommand) ? data : TrimLine(data);
    if (FIsControllerLog && !FAnswer.empty()) WriteControllerLog(logIn, FAnswer);
    if (FAnswer.empty()) return;
    // The request characters of an upload arrive as one packet with whatever
    // the device sent before them; trace lines ahead of them must not hide
    // the go-ahead.
    if (FAnswer[0] == '#' && WaitsForTransferStart(FCommand)) TakeLeadingTraceLines();
    if (FAnswer.empty()) return;
    if (FAnswer[0] != '#') {
      switch (FMode) {
        case cmUnknown:
          InUnknownAnswer();
          break;
        case cmCommand:
          InCommandAnswer();
          break;
        case cmBootLoader:
          InBootLoaderAnswer();
          break;
        case cmEmulator:
          break;
      }
      return;
    }
    if (!FTraceMode) return;
    emit OnTraceMessage(this);
    FDataPacket->SetAutoEnable(true);
    FDataPacket->SetEnabled(true);
  });
}

void TVexaController::TakeLeadingTraceLines() {
  const std::string packet = FAnswer;
  size_t start = 0;
  size_t rest = packet.size();
  while (start < packet.size() && packet[start] == '#') {
    const size_t end = packet.find_first_of("\r\n", start);
    if (FTraceMode) {
      FAnswer = TrimLine(packet.substr(start, end == std::string::npos ? std::string::npos : end - start));
      emit OnTraceMessage(this);
    }
    if (end == std::string::npos) {
      rest = packet.size();
      break;
    }
    // The line break before the rest stays: the request characters then
    // start a line.
    rest = end;
    start = packet.find_first_not_of("\r\n", end);
    if (start == std::string::npos) start = packet.size();
  }
  FAnswer = packet.substr(rest);
}

void TVexaController::OnComPortPacketTimeout() {
  GuardedCall("TVexaController.OnComPortPacketTimeout", [&] {
    if (FTraceMode) return;
    FDataPacket->SetAutoEnable(false);
    FDataPacket->SetEnabled(false);
    emit OnPortPacketTimeout(this);
  });
}

void TVexaController::SetAnswered(bool ok) {
  FPortState = (FPortState & ~psWaiting) | psAnswered;
  FDataPacket->SetAutoEnable(false);
  FDataPacket->SetEnabled(false);
  FTraceMode = false;
  FAnswerOk = ok;
}

bool TVexaController::CheckOkAnswer() {
  if (FOkAnswer.empty()) return false;
  const size_t pos = FAnswer.find(FOkAnswer);
  if (pos == std::string::npos || !StartsALine(FAnswer, pos)) return false;
  SetAnswered(true);
  return true;
}

bool TVexaController::CheckErrorAnswer() {
  size_t pos = FErrorAnswer.empty() ? std::string::npos : FAnswer.find(FErrorAnswer);
  if (pos == std::string::npos) pos = FAnswer.find("UNKNOWN_COMMAND");
  if (pos == std::string::npos || !StartsALine(FAnswer, pos)) return false;
  SetAnswered(false);
  return true;
}

bool TVexaController::CheckVersionAnswer(bool& inBootLoader) {
  if (!Contains(FAnswer, FOkAnswer)) return false;
  if (Contains(FAnswer, "Bootloader")) {
    FBootVersion = GetAnswerValue();
    inBootLoader = true;
  } else if (Contains(FAnswer, "Main")) {
    FMainVersion = GetAnswerValue();
    inBootLoader = false;
  } else {
    return false;
  }
  SetAnswered(true);
  FArrivalTimer.stop();
  FSearchTimer.stop();
  return true;
}

bool TVexaController::CheckFirmwareAnswer() {
  if (!Contains(FAnswer, "Vexa")) return false;
  if (Contains(FAnswer, "Main")) {
    FMainVersion = GetFirmwareValue();
    return false;
  }
  if (!Contains(FAnswer, "Bootloader")) return false;
  FBootVersion = GetFirmwareValue();
  SetAnswered(true);
  return true;
}

std::string TVexaController::GetAnswerValue() const {
  const size_t pos = FAnswer.find("ver=");
  return pos == std::string::npos ? std::string() : FAnswer.substr(pos + 4);
}

std::string TVexaController::GetFirmwareValue() const {
  const size_t pos = FAnswer.find("ver=");
  if (pos == std::string::npos) return {};
  const size_t blank = FAnswer.find(' ', pos + 4);
  return blank == std::string::npos ? std::string() : FAnswer.substr(pos + 4, blank - pos - 4);
}

void TVexaController::Complete() {
  FCommand = dcNone;
  emit OnPortStringPacket(this);
}

void TVexaController::CompleteWithResetTimeout() {
  FDataPacket->SetTimeoutTicks(ticksDefault);
  Complete();
}

void TVexaController::InCommandAnswer() {
  bool inBootLoader = false;
  if (!(FDeviceState & dsIdentified)) {
    if (FCommand != dcSoftVersion || !CheckVersionAnswer(inBootLoader)) return;
    if (inBootLoader) {
      FDeviceState |= dsBootLoader;
      SendStart_Main();
    } else {
      FDeviceState |= dsIdentified | dsMain;
      emit OnDeviceStateChange(this);
      Complete();
    }
    return;
  }
  if (CheckErrorAnswer()) {
    switch (FCommand) {
      case dcUploadBoot:
        FAnswerTimer.stop();
        CompleteWithResetTimeout();
        break;
      case dcSoftVersion:
      case dcAccount:
      case dcTrace_Lvl_Off:
      case dcSettingsRestore:
      case dcFirmware:
      case dcStorageFormat:
      case dcSetParameter:
        CompleteWithResetTimeout();
        break;
      default:
        break;
    }
    return;
  }
  if (CheckOkAnswer()) {
    switch (FCommand) {
      case dcAccount:
        FCommand = dcNone;
        FAccount = NumberOrMinusOne(FAnswer.substr(std::min<size_t>(8, FAnswer.size())));
        emit OnPortStringPacket(this);
        break;
      case dcSoftVersion:
        if (CheckVersionAnswer(inBootLoader)) {
          FCommand = dcNone;
          if (inBootLoader) {
            FDeviceState = (FDeviceState & ~(dsIdentified | dsMain)) | dsBootLoader;
            emit OnDeviceStateChange(this);
          }
        }
        break;
      case dcUploadBoot:
      case dcUploadCid2Epaf:
      case dcUploadSettings:
        StartTransmission();
        break;
      case dcDownloadCid2Epaf:
      case dcDownloadSettings:
        FAnswerTimer.stop();
        FCommand = FLastCommand = FCommand + 1;
        emit OnPortStringPacket(this);
        break;
      case dcUploadBootData:
      case dcUploadCid2EpafData:
      case dcDownloadCid2EpafData:
      case dcUploadSettingsData:
      case dcDownloadSettingsData:
      case dcUpdateBoot:
      case dcTrace_Lvl_Off:
      case dcSettingsRestore:
      case dcStorageFormat:
      case dcSetParameter:
        CompleteWithResetTimeout();
        break;
      case dcFirmware:
        if (CheckFirmwareAnswer()) Complete();
        break;
      default:
        break;
    }
    return;
  }
  if (FCommand == dcFirmware) CheckFirmwareAnswer();
}

void TVexaController::InBootLoaderAnswer() {
  bool inBootLoader = false;
  if (!(FDeviceState & dsIdentified)) {
    if (FCommand != dcSoftVersion || !CheckVersionAnswer(inBootLoader)) return;
    if (inBootLoader) {
      FDeviceState |= dsIdentified | dsBootLoader;
      emit OnDeviceStateChange(this);
      Complete();
    } else {
      FDeviceState |= dsMain;
      SendReset();
    }
    return;
  }
  if (CheckErrorAnswer()) {
    switch (FCommand) {
      case dcUploadMain:
      case dcUploadBoot:
        FAnswerTimer.stop();
        CompleteWithResetTimeout();
        break;
      case dcTrace_Lvl_Off:
      case dcFirmware:
      case dcStorageFormat:
        CompleteWithResetTimeout();
        break;
      default:
        break;
    }
    return;
  }
  if (CheckOkAnswer()) {
    switch (FCommand) {
      case dcSoftVersion:
        if (CheckVersionAnswer(inBootLoader)) {
          FCommand = dcNone;
          if (!inBootLoader) {
            FDeviceState = (FDeviceState & ~(dsIdentified | dsBootLoader)) | dsMain;
            emit OnDeviceStateChange(this);
          }
        }
        break;
      case dcUploadMain:
        StartTransmission();
        break;
      case dcUploadMainData:
        FDataPacket->SetTimeoutTicks(ticksUpdate);
        FCommand = FLastCommand = dcUpdateMain;
        SendString("UPDATE_MAIN", "OK", "ERROR");
        emit OnPortStringPacket(this);
        break;
      case dcUpdateMain:
        FDataPacket->SetTimeoutTicks(ticksDefault);
        Complete();
        SendStart_Main();
        FMode = cmCommand;
        emit OnPortStringPacket(this);
        break;
      case dcTrace_Lvl_Off:
      case dcStorageFormat:
        CompleteWithResetTimeout();
        break;
      case dcFirmware:
        if (CheckFirmwareAnswer()) Complete();
        break;
      default:
        break;
    }
    return;
  }
  if (FCommand == dcFirmware) CheckFirmwareAnswer();
}

void TVexaController::InUnknownAnswer() {
  if (!(FDeviceState & dsFound)) return;
  if (FCommand == dcSoftVersion) {
    bool inBootLoader = false;
    if (!CheckVersionAnswer(inBootLoader)) return;
    FCommand = dcNone;
    FDeviceState |= inBootLoader ? dsBootLoader : dsMain;
    emit OnDeviceStateChange(this);
    return;
  }
  if (CheckErrorAnswer()) {
    // A main program too old to know "FIRMWARE?" refuses it: the owner must
    // hear that, or it waits for the versions for ever.
    if (FCommand == dcTrace_Lvl_Off || FCommand == dcFirmware) Complete();
    return;
  }
  if (CheckOkAnswer()) {
    if (FCommand == dcTrace_Lvl_Off || (FCommand == dcFirmware && CheckFirmwareAnswer())) Complete();
    return;
  }
  if (FCommand == dcFirmware) CheckFirmwareAnswer();
}

void TVexaController::OnAnswerTimer() {
  GuardedCall("TVexaController.OnAnswerTimer", [&] {
    FAnswerTimer.stop();
    FDeviceState &= ~dsIdentified;
    emit OnDeviceStateChange(this);
    ConnectDevice();
  });
}

// ---------------------------------------------------------------- transfers

void TVexaController::SetFileMask(const QString& fileName) {
  if (FProtocol) FFileMask = fileName;
}

void TVexaController::StartAnswerTimer() {
  FAnswerTimer.stop();
  FAnswerTimer.start();
}

bool TVexaController::UploadFile(const QString& fileName, uint8_t code, const std::string& commandLine) {
  return GuardedCall("TVexaController.UploadFile", false, [&] {
    if (!IsReady() || (FPortState & psWaiting)) return false;
    FPortState |= psWaiting;
    FCommand = FLastCommand = code;
    CheckComponents();
    FDataPacket->SetEnabled(false);
    FDataPacket->SetTimeoutTicks(ticksDefault);
    FDataPacket->SetEndString(uploadEnd);
    SendString(commandLine, "CCC", "ERROR");
    FFileMask = fileName;
    StartAnswerTimer();
    return true;
  });
}

void TVexaController::StartTransmission() {
  if (!FProtocol) return;
  FAnswerTimer.stop();
  FCommand = FLastCommand = FCommand + 1;
  FDataPacket->SetEndString(lineEnd);
  FDataPacket->SetTimeoutTicks(ticksTransfer);
  FDataPacket->SetAutoEnable(true);
  FDataPacket->SetEnabled(true);
  FOkAnswer = "OK";
  FErrorAnswer = "ERROR";
  FComPort->Discard();
  FPortState |= psWaiting;
  FProtocol->StartSend(FFileMask);
  if (FMode == cmBootLoader) emit OnPortStringPacket(this);
}

bool TVexaController::DownloadFile(const QString& fileName, uint8_t code, const std::string& commandLine) {
  return GuardedCall("TVexaController.DownloadFile", false, [&] {
    if (!IsReady() || (FPortState & psWaiting)) return false;
    FCommand = FLastCommand = code;
    CheckComponents();
    FReceiveFile = fileName;
    if (FDeviceState & dsFound) {
      FPortState = (FPortState & ~psAnswered) | psWaiting;
      const std::string wire = commandLine + "\r\n";
      FComPort->Write(QByteArray(wire.data(), static_cast<qsizetype>(wire.size())));
      if (FIsControllerLog && !commandLine.empty()) WriteControllerLog(logOut, commandLine);
    }
    // The device needs a second before it listens for the receiver's "C".
    FDownloadPending = true;
    FDownloadPause.start();
    return true;
  });
}

void TVexaController::OnDownloadPause() {
  GuardedCall("TVexaController.DownloadFile", [&] {
    FDownloadPending = false;
    FComPort->Discard();
    FProtocol->StartReceive(FReceiveFile);
    StartAnswerTimer();
  });
}

bool TVexaController::UploadSettings(const QString& fileName) {
  return UploadFile(fileName, dcUploadSettings, "UPLOAD_SETTINGS");
}
bool TVexaController::UploadCid2Epaf(const QString& fileName) {
  return UploadFile(fileName, dcUploadCid2Epaf, "UPLOAD_CID2EPAF");
}
bool TVexaController::DownloadSettings(const QString& fileName) {
  return DownloadFile(fileName, dcDownloadSettings, "DOWNLOAD_SETTINGS");
}
bool TVexaController::DownloadCid2Epaf(const QString& fileName) {
  return DownloadFile(fileName, dcDownloadCid2Epaf, "DOWNLOAD_CID2EPAF");
}
bool TVexaController::UploadMain(const QString& fileName) { return UploadFile(fileName, dcUploadMain, "UPLOAD_MAIN"); }
bool TVexaController::UploadBoot(const QString& fileName) { return UploadFile(fileName, dcUploadBoot, "UPLOAD_BOOT"); }

bool TVexaController::CancelTransfer() {
  return GuardedCall("TVexaController.CancelTransfer", false, [&] {
    const bool starting = (FPortState & psWaiting) &&
                          (FCommand == dcUploadMain || FCommand == dcUploadBoot || FCommand == dcUploadCid2Epaf ||
                           FCommand == dcDownloadCid2Epaf || FCommand == dcUploadSettings ||
                           FCommand == dcDownloadSettings);
    const bool running = FProtocol && FProtocol->IsActive();
    if (!starting && !running && !FDownloadPending) return false;
    FAnswerTimer.stop();
    FDownloadPause.stop();
    FDownloadPending = false;
    if (FProtocol) FProtocol->Abort();
    // Back to lines, with nothing outstanding. The reader stays off until the
    // next command: what the device says about the ended transfer is no
    // answer to that command.
    FCommand = dcNone;
    FPortState = (FPortState & ~psWaiting) | psAnswered;
    if (FDataPacket) {
      FDataPacket->SetAutoEnable(false);
      FDataPacket->SetEnabled(false);
      FDataPacket->SetEndString(lineEnd);
      FDataPacket->SetTimeoutTicks(ticksDefault);
    }
    // A device that refused or ignored the transfer command has taken the
    // receiver's "C" requests (and the CAN CAN) into its command line: the
    // line end closes that line, so the next command arrives on its own.
    if (FComPort && FComPort->IsOpen()) FComPort->Write(QByteArray(2, '\x18') + "\r\n");
    if (FIsControllerLog) WriteControllerLog(logOut, "CAN CAN");
    return true;
  });
}

void TVexaController::OnProtocolStatus() {
  GuardedCall("TVexaController.OnProtocolStatus", [&] {
    FAnswerTimer.stop();
    // A transfer that moves is no silent device: the answer time-out of the
    // closing line counts from the last progress, and a transfer that stops
    // moving ends through the engine's own block time-outs.
    if (FDataPacket) FDataPacket->RestartTimeout();
    emit OnXmodemStatus(this);
  });
}

void TVexaController::OnProtocolFinish(int errorCode) {
  GuardedCall("TVexaController.OnProtocolFinish", [&] {
    FAnswerTimer.stop();
    FProtocolResult = errorCode;
    FPortState = (FPortState & ~psWaiting) | psAnswered;
    FDataPacket->SetEndString(lineEnd);
    FDataPacket->SetTimeoutTicks(ticksDefault);
    FDataPacket->SetAutoEnable(true);
    FDataPacket->SetEnabled(true);
    FOkAnswer = "OK";
    FErrorAnswer = "ERROR";
  });
}

void TVexaController::OnProtocolError(int errorCode) {
  GuardedCall("TVexaController.OnProtocolError", [&] {
    FAnswerTimer.stop();
    FProtocolResult = errorCode;
    FPortState = (FPortState & ~psWaiting) | psAnswered;
    emit OnXmodemError(this);
  });
}

// ---------------------------------------------------------------- protocol log

void TVexaController::CheckLogFile() {
  QFile file(FControllerLogFileName);
  if (!file.open(QIODevice::Append)) throw EFileError("Cannot open the protocol log " + FControllerLogFileName.toStdString());
}

void TVexaController::SetIsControllerLog(bool value) {
  GuardedCall("TVexaController.SetIsControllerLog", [&] {
    if (value == FIsControllerLog) return;
    FIsControllerLog = value && !FControllerLogFileName.isEmpty();
    if (FIsControllerLog) CheckLogFile();
  });
}

void TVexaController::SetControllerLogFileName(const QString& name) {
  GuardedCall("TVexaController.SetControllerLogFileName", [&] {
    if (name == FControllerLogFileName) return;
    FControllerLogFileName = name;
    if (name.isEmpty())
      FIsControllerLog = false;
    else if (FIsControllerLog)
      CheckLogFile();
  });
}

void TVexaController::WriteControllerLog(const char* direction, const std::string& text) {
  GuardedCall("TVexaController.WriteControllerLog", [&] {
    const QByteArray stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    QByteArray line = stamp + direction;
    line.append(text.data(), static_cast<qsizetype>(text.size()));
    line.append("\r\n");
    QFile file(FControllerLogFileName);
    if (!file.open(QIODevice::Append) || file.write(line) != line.size())
      throw EFileError("Cannot append to the protocol log " + FControllerLogFileName.toStdString());
  });
}
