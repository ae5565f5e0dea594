// The simulated transmitter on the bus: appearing and leaving (restarts,
// unplug and plug), the bytes it receives and sends, and its trace lines. Its
// commands, transfers, flash state and faults have files of their own.
#include "SimDevice.h"

#include <QDir>

#include "device/TimeScale.h"

namespace {

constexpr int cTraceMs = 3000;
constexpr int cFormatStepMs = 100;
constexpr int cUpdateRestartMs = 500;  // an installed main program starts by itself after this
constexpr int cDrainStepMs = 10;
constexpr int cDrainLimit = 100;       // steps; a peer that reads nothing does not hold the restart
constexpr int cCrcWireBlock = 1029;    // one 1024-byte block with its header and CRC
constexpr int cMaxLine = 4096;         // a longer command line is cut, not stored whole

const char* const cTraceLines[] = {"#GSM:REG HOME CSQ=21", "#PWR:EXT 12.3V", "#ZONES:1111"};
constexpr char cAck = 0x06;

}  // namespace

TSimDevice::TSimDevice(const TSimOptions& options, QObject* parent)
    : QObject(parent), FOptions(options), FLink(options.LinkPath), FProgram(options.StartInBoot ? pgBoot : pgMain) {
  FLink.SetBaud(options.Baud, options.TimeScale);
  connect(&FLink, &TSimLink::Received, this, &TSimDevice::OnReceived);

  ApplyEngineTimings(false);
  FEngine.SetWriter([this](const QByteArray& bytes) { SendNow(bytes); });
  connect(&FEngine, &TXModemEngine::Finished, this, [this] { OnTransferEnd(true); });
  connect(&FEngine, &TXModemEngine::Error, this, [this] { OnTransferEnd(false); });

  FTraceTimer.setInterval(Ms(cTraceMs));
  connect(&FTraceTimer, &QTimer::timeout, this, &TSimDevice::OnTrace);
  FFormatTimer.setInterval(Ms(cFormatStepMs));
  connect(&FFormatTimer, &QTimer::timeout, this, &TSimDevice::OnFormatStep);
  FRestartTimer.setSingleShot(true);
  connect(&FRestartTimer, &QTimer::timeout, this, &TSimDevice::ComeBack);
  FDrainTimer.setInterval(cDrainStepMs);
  connect(&FDrainTimer, &QTimer::timeout, this, &TSimDevice::OnDrainTick);
  FUpdateRestartTimer.setSingleShot(true);
  FUpdateRestartTimer.setInterval(Ms(cUpdateRestartMs));
  connect(&FUpdateRestartTimer, &QTimer::timeout, this, [this] { Restart(pgMain); });
  FHoldTimer.setSingleShot(true);
  connect(&FHoldTimer, &QTimer::timeout, this, &TSimDevice::OnHoldTimer);
}

int TSimDevice::Ms(int ms) const { return ScaledMs(ms, FOptions.TimeScale); }

bool TSimDevice::Start(QString* error) {
  if (!QDir().mkpath(FOptions.StateDir)) {
    if (error) *error = "cannot create " + FOptions.StateDir;
    return false;
  }
  if (!FLink.Open(error)) return false;
  FAway = false;
  ++FGeneration;
  FTrace = true;
  FTraceTimer.start();
  emit Log(QString("on the bus at %1 (%2), %3").arg(FOptions.LinkPath, FLink.TerminalName(),
                                                     FProgram == pgMain ? "main program" : "bootloader"));
  return true;
}

void TSimDevice::Stop() {
  FDrainTimer.stop();
  FRestartTimer.stop();
  FUpdateRestartTimer.stop();
  FEngine.Abort();
  FLink.Close();
}

bool TSimDevice::Control(const QString& word) {
  if (word == "unplug") {
    if (!FAway) {
      FNextProgram = FProgram;
      GoAway(false);
    }
    return true;
  }
  if (word == "plug") {
    if (FAway) {
      FRestartTimer.stop();
      ComeBack();
    }
    return true;
  }
  if (word == "clear") {
    FFaults = TSimFaults();
    return true;
  }
  if (word.startsWith("clear ")) return FFaults.Clear(word.mid(6).trimmed());
  return FFaults.Add(word);
}

// ---- lines and answers ----

void TSimDevice::OnReceived(const QByteArray& bytes) {
  if (FTransfer != trNone) {
    QByteArray data = bytes;
    if (FTransfer == trUpload && FFaults.CorruptBlock) {
      // Damage one data byte of the chosen block as it arrives.
      const qint64 at = (*FFaults.CorruptBlock - 1) * qint64(cCrcWireBlock) + 100;
      if (at >= FTransferBytes && at < FTransferBytes + data.size()) {
        data[at - FTransferBytes] = static_cast<char>(data[at - FTransferBytes] ^ 0x55);
        FFaults.CorruptBlock.reset();
        emit Log("fault: damaged a received block");
      }
    }
    FEngine.Feed(data);
    CountTransferBytes(data.size());
    // What came after the end of the transfer is the next command.
    if (FTransfer == trNone) {
      const QByteArray rest = FEngine.TakeRest();
      if (!rest.isEmpty()) OnReceived(rest);
    }
    return;
  }
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (!FLine.isEmpty()) {
        const QByteArray line = FLine;
        FLine.clear();
        if (FFaults.SlowMs > 0) {
          const int generation = FGeneration;
          QTimer::singleShot(Ms(FFaults.SlowMs), this, [this, line, generation] {
            if (generation == FGeneration && !FAway) OnCommand(line);
          });
        } else {
          OnCommand(line);
        }
      }
    } else if (FLine.size() < cMaxLine) {
      FLine.append(c);
    }
    // A command that started a transfer: what follows it belongs to the transfer.
    if (FTransfer != trNone) {
      if (i + 1 < bytes.size()) OnReceived(bytes.mid(i + 1));
      return;
    }
  }
}

void TSimDevice::Answer(const QByteArray& line) {
  emit Log("> " + QString::fromLatin1(line));
  SendNow(line + "\r\n");
}

void TSimDevice::SendNow(const QByteArray& bytes) {
  // A slow flash write holds the acknowledgement back, and everything the
  // device says after it waits behind it.
  if (!FHeld.isEmpty() || (FTransfer == trUpload && FFaults.AckDelayMs > 0 && bytes == QByteArray(1, cAck))) {
    FHeld.append(bytes);
    if (!FHoldTimer.isActive()) FHoldTimer.start(Ms(FFaults.AckDelayMs));
    return;
  }
  if (FTransfer != trDownload) {
    FLink.Write(bytes);
    return;
  }
  QByteArray data = bytes;
  // The engine writes a block at a time: count them for corrupt-block.
  if (!data.isEmpty() && (data[0] == 0x01 || data[0] == 0x02) && ++FBlocksSeen == FFaults.CorruptBlock.value_or(0)) {
    data[100] = static_cast<char>(data[100] ^ 0x55);
    FFaults.CorruptBlock.reset();
    emit Log("fault: damaged a sent block");
  }
  FLink.Write(data);
  CountTransferBytes(data.size());
}

void TSimDevice::OnHoldTimer() {
  if (FAway) return FHeld.clear();
  FLink.Write(std::exchange(FHeld, QByteArray()));
}

void TSimDevice::OnTrace() {
  if (!FTrace || FAway || FProgram != pgMain || FTransfer != trNone || FFormatTimer.isActive()) return;
  SendNow(QByteArray(cTraceLines[FTraceCount++ % std::size(cTraceLines)]) + "\r\n");
}

// ---- restarts ----

void TSimDevice::Restart(TProgram program) {
  FNextProgram = program;
  FUpdateRestartTimer.stop();
  FDrainWaits = 0;
  FDrainTimer.start();
}

void TSimDevice::OnDrainTick() {
  if (FLink.Unread() > 0 && ++FDrainWaits < cDrainLimit) return;
  FDrainTimer.stop();
  GoAway(true);
}

void TSimDevice::GoAway(bool comeBack) {
  FDrainTimer.stop();
  FUpdateRestartTimer.stop();
  FFormatTimer.stop();
  FTraceTimer.stop();
  FHoldTimer.stop();
  FHeld.clear();
  FEngine.Abort();
  FTransfer = trNone;
  FLine.clear();
  FLink.Close();
  FAway = true;
  ++FGeneration;
  if (comeBack && !FFaults.StayAway) {
    emit Log(QString("off the bus for %1 ms").arg(FOptions.RestartMs));
    FRestartTimer.start(Ms(FOptions.RestartMs));
  } else {
    emit Log("off the bus until plug");
  }
}

void TSimDevice::ComeBack() {
  FProgram = FNextProgram;
  QString error;
  if (!Start(&error)) emit Log("cannot come back: " + error);
}
