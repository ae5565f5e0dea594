#include "SimDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>

#include "common/FileUtils.h"
#include "common/ProgramFiles.h"
#include "config/CMLDecode.h"
#include "config/SettingsFile.h"
#include "config/SettingsXml.h"
#include "device/TimeScale.h"

namespace {

// Files of the state folder: what the device keeps in its flash.
constexpr const char* cSettings = "settings.KorvanCnf";              // the configuration in use
constexpr const char* cSettingsUploaded = "settings-uploaded.KorvanCnf"; // received, applied by SETTINGS_RESTORE
constexpr const char* cTables = "tables.KorvanCid";
constexpr const char* cMainImage = "main.bin";
constexpr const char* cMainUploaded = "main-uploaded.bin";            // installed by UPDATE_MAIN
constexpr const char* cBootImage = "boot.bin";
constexpr const char* cBootUploaded = "boot-uploaded.bin";            // installed by update_boot
constexpr const char* cFactorySettings = "factory.KorvanCnf";         // served while nothing is stored
constexpr const char* cFactoryTables = "factory.KorvanCid";
// The default tables shipped with the programs, used as the factory tables.
constexpr const char* cDefaultTablesFile = "KorvanGsm3Config.KorvanCid";

constexpr int cStartWaitMs = 60000;    // how long a transfer waits for the other side to start
constexpr int cBlockWaitMs = 10000;    // how long a transfer waits for the next block or its acknowledgement
constexpr int cTraceMs = 3000;
constexpr int cFormatStepMs = 100;
constexpr int cUpdateRestartMs = 500;  // an installed main program starts by itself after this
constexpr int cDrainStepMs = 10;
constexpr int cDrainLimit = 100;       // steps; a peer that reads nothing does not hold the restart
constexpr int cCrcWireBlock = 1029;    // one 1024-byte block with its header and CRC
constexpr int cMaxLine = 4096;         // a longer command line is cut, not stored whole

const char* const cTraceLines[] = {"#GSM:REG HOME CSQ=21", "#PWR:EXT 12.3V", "#ZONES:1111"};
const char* const cUploadTraceBefore = "#FLASH:ERASE DONE";
const char* const cUploadTraceAfter = "#FLASH:WRITE DONE";
constexpr char cAck = 0x06;

// The version in an image's version block; empty when it has none.
std::string ImageVersion(const TByteArray& image) {
  try {
    return SoftVersionOfImage(image);
  } catch (const std::exception&) {
    return {};
  }
}

bool Milliseconds(const QString& value, int& ms) {
  bool ok = false;
  const int n = value.toInt(&ok);
  if (!ok || n < 0) return false;
  ms = n;
  return true;
}

}  // namespace

bool TSimFaults::Add(const QString& word) {
  const QString name = word.section('=', 0, 0);
  const QString value = word.section('=', 1);
  bool ok = false;
  if (word == "refuse-upload") {
    ok = RefuseUpload = true;
  } else if (word == "no-ok-after-transfer") {
    ok = NoOkAfterTransfer = true;
  } else if (word == "stay-away") {
    ok = StayAway = true;
  } else if (name == "silent") {
    ok = !value.isEmpty();
    if (ok) Silent << value;
  } else if (name == "corrupt-block") {
    const int n = value.toInt(&ok);
    ok = ok && n > 0;
    if (ok) CorruptBlock = n;
  } else if (name == "unplug-after") {
    const qint64 n = value.toLongLong(&ok);
    ok = ok && n >= 0;
    if (ok) UnplugAfter = n;
  } else if (name == "slow") {
    ok = Milliseconds(value, SlowMs);
  } else if (name == "ack-delay") {
    ok = Milliseconds(value, AckDelayMs);
  } else if (name == "update-delay") {
    ok = Milliseconds(value, UpdateDelayMs);
  } else if (word == "upload-traces") {
    ok = UploadTraces = true;
  } else if (name == "c-interval") {
    int ms = 0;
    ok = Milliseconds(value, ms) && ms > 0;
    if (ok) RequestMs = ms;
  } else if (name == "late-sender") {
    int ms = 0;
    ok = Milliseconds(value, ms);
    if (ok) LateSenderMs = ms;
  } else if (name == "main-unknown" || name == "boot-unknown") {
    ok = !value.isEmpty();
    if (ok) (name == "main-unknown" ? MainUnknown : BootUnknown) << value;
  } else if (name == "hardware") {
    // Two numeric fields: the hardware part of a version.
    const QStringList fields = value.split('.');
    ok = fields.size() == 2;
    for (const QString& field : fields) {
      bool number = false;
      field.toUInt(&number);
      ok = ok && number;
    }
    if (ok) Hardware = value;
  }
  return ok;
}

bool TSimFaults::Clear(const QString& name) {
  const TSimFaults none;
  if (name == "refuse-upload") RefuseUpload = none.RefuseUpload;
  else if (name == "silent") Silent.clear();
  else if (name == "main-unknown") MainUnknown.clear();
  else if (name == "boot-unknown") BootUnknown.clear();
  else if (name == "corrupt-block") CorruptBlock.reset();
  else if (name == "unplug-after") UnplugAfter.reset();
  else if (name == "no-ok-after-transfer") NoOkAfterTransfer = none.NoOkAfterTransfer;
  else if (name == "stay-away") StayAway = none.StayAway;
  else if (name == "hardware") Hardware.clear();
  else if (name == "slow") SlowMs = none.SlowMs;
  else if (name == "ack-delay") AckDelayMs = none.AckDelayMs;
  else if (name == "update-delay") UpdateDelayMs = none.UpdateDelayMs;
  else if (name == "upload-traces") UploadTraces = none.UploadTraces;
  else if (name == "c-interval") RequestMs = none.RequestMs;
  else if (name == "late-sender") LateSenderMs.reset();
  else return false;
  return true;
}

QString SimFaultsHelp() {
  return QStringLiteral(
      "Faults (--fault WORD, or WORD on standard input; \"clear\" takes all back,\n"
      "\"clear NAME\" one of them). Waits are milliseconds on the time scale.\n"
      "  once:\n"
      "    corrupt-block=N        damages block N of the next transfer (either way)\n"
      "    unplug-after=BYTES     leaves the bus after BYTES of the next transfer\n"
      "  stay until cleared:\n"
      "    refuse-upload          answers ERROR to every upload command\n"
      "    silent=COMMAND         never answers COMMAND (repeatable)\n"
      "    main-unknown=COMMAND   the main program answers UNKNOWN_COMMAND to COMMAND\n"
      "    boot-unknown=COMMAND   the bootloader answers UNKNOWN_COMMAND to COMMAND\n"
      "    no-ok-after-transfer   no closing OK after a finished transfer\n"
      "    stay-away              a restart or an unplug leaves the bus until \"plug\"\n"
      "    hardware=X.Y           reports hardware X.Y in every version\n"
      "    slow=MS                every answer comes MS late\n"
      "    ack-delay=MS           each upload block is acknowledged MS late (slow flash)\n"
      "    update-delay=MS        UPDATE_MAIN is answered MS late (slow installation)\n"
      "    upload-traces          trace lines before the \"C\" requests and after an upload\n"
      "    c-interval=MS          an upload's \"C\" requests come every MS (default 500;\n"
      "                           real receivers use about 3000)\n"
      "    late-sender=MS         downloads: a CRC-only sender that starts MS late\n"
      "Other words on standard input: unplug, plug, quit.");
}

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

// The device speaks XModem-1K and asks only with "C".
void TSimDevice::ApplyEngineTimings(bool crcOnly) {
  TXModemTimings timings;
  timings.HandshakeMs = Ms(cStartWaitMs);
  timings.BlockMs = Ms(cBlockWaitMs);
  timings.RequestIntervalMs = Ms(FFaults.RequestMs);
  timings.CrcRequests = std::numeric_limits<int>::max();
  timings.CrcOnly = crcOnly;
  FEngine.SetTimings(timings);
}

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

void TSimDevice::OnCommand(const QByteArray& line) {
  if (FTransfer != trNone || FAway) return;
  emit Log("< " + QString::fromLatin1(line));
  const QString key = QString::fromLatin1(line.contains('=') ? line.left(line.indexOf('=')) : line);
  if (FFaults.Silent.contains(key) || FFaults.Silent.contains(QString::fromLatin1(line))) {
    emit Log("fault: silent");
    return;
  }
  if ((FProgram == pgMain ? FFaults.MainUnknown : FFaults.BootUnknown).contains(QString::fromLatin1(line))) {
    emit Log(FProgram == pgMain ? "fault: unknown to this main program" : "fault: unknown to this bootloader");
    Answer("UNKNOWN_COMMAND");
    return;
  }
  // Whatever the state folder holds, the device answers and keeps running.
  try {
    const bool known = FProgram == pgMain ? MainCommand(line) : BootCommand(line);
    if (!known) Answer("UNKNOWN_COMMAND");
  } catch (const std::exception& e) {
    emit Log(QString("failed: %1").arg(QString::fromLocal8Bit(e.what())));
    Answer("ERROR");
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

bool TSimDevice::MainCommand(const QByteArray& line) {
  if (line == "VERSION?") {
    const std::optional<QString> version = MainVersion();
    Answer(version ? ("Vexa Main ver=" + *version).toLatin1() : QByteArray("ERROR"));
  } else if (line == "ACCOUNT?") {
    Answer("ACCOUNT=" + QByteArray::number(Account()));
  } else if (line == "TRACE_LVL_OFF") {
    FTrace = false;
    Answer("OK");
  } else if (line == "SETTINGS_RESTORE") {
    // Only a whole block with a matching checksum replaces the configuration in use.
    TByteArray block;
    bool ok = ReadFileBytes(StatePath(cSettingsUploaded).toStdString(), block) && IsSettingsBlock(block);
    if (ok) {
      QFile::remove(StatePath(cSettings));
      ok = QFile::rename(StatePath(cSettingsUploaded), StatePath(cSettings));
    }
    Answer(ok ? "OK" : "ERROR");
  } else if (line.startsWith("TIME=")) {
    bool number = false;
    line.mid(5).toULongLong(&number);
    Answer(number ? "OK" : "ERROR");
  } else if (line == "storage_format") {
    StartFormat();
  } else if (line == "UPLOAD_SETTINGS") {
    StartUpload(StatePath(cSettingsUploaded));
  } else if (line == "UPLOAD_CID2EPAF") {
    StartUpload(StatePath(cTables));
  } else if (line == "UPLOAD_BOOT") {
    StartUpload(StatePath(cBootUploaded));
  } else if (line == "DOWNLOAD_SETTINGS") {
    QString source = StatePath(cSettings);
    TByteArray stored;
    if (!ReadState(source, stored)) {
      source = StatePath(cFactorySettings);
      const TByteArray factory = FactorySettings();
      if (factory.empty() || !SaveFileAtomic(source.toStdString(), factory)) {
        Answer("ERROR");
        return true;
      }
    }
    StartDownload(source);
  } else if (line == "DOWNLOAD_CID2EPAF") {
    QString source = StatePath(cTables);
    TByteArray stored;
    if (!ReadState(source, stored)) {
      source = QFile::decodeName(ProgramDataFile(cDefaultTablesFile).c_str());
      if (!QFileInfo::exists(source)) {
        source = StatePath(cFactoryTables);
        SaveFileAtomic(source.toStdString(), {});
      }
    }
    StartDownload(source);
  } else if (line == "update_boot") {
    Answer(Install(StatePath(cBootUploaded), StatePath(cBootImage)) ? "OK" : "ERROR");
  } else if (line == "FIRMWARE?") {
    AnswerVersions();
  } else if (line == "RESET") {
    Answer("OK");
    Restart(pgBoot);
  } else if (line == "START_MAIN") {
    Answer("OK");
    Restart(pgMain);
  } else {
    return false;
  }
  return true;
}

bool TSimDevice::BootCommand(const QByteArray& line) {
  if (line == "VERSION?") {
    const std::optional<QString> version = BootVersion();
    Answer(version ? ("Vexa Bootloader ver=" + *version).toLatin1() : QByteArray("ERROR"));
  } else if (line == "UPLOAD_MAIN") {
    StartUpload(StatePath(cMainUploaded));
  } else if (line == "UPDATE_MAIN") {
    if (FFaults.UpdateDelayMs > 0) {
      emit Log("fault: installing slowly");
      const int generation = FGeneration;
      QTimer::singleShot(Ms(FFaults.UpdateDelayMs), this, [this, generation] {
        if (generation == FGeneration && !FAway) InstallMain();
      });
    } else {
      InstallMain();
    }
  } else if (line == "FIRMWARE?") {
    AnswerVersions();
  } else if (line == "START_MAIN" || line == "RESET") {
    Answer("OK");
    Restart(pgMain);
  } else {
    return false;
  }
  return true;
}

void TSimDevice::InstallMain() {
  if (Install(StatePath(cMainUploaded), StatePath(cMainImage))) {
    Answer("OK");
    FUpdateRestartTimer.start();
  } else {
    Answer("ERROR");
  }
}

void TSimDevice::AnswerVersions() {
  const std::optional<QString> main = MainVersion();
  const std::optional<QString> boot = BootVersion();
  if (!main || !boot) return Answer("ERROR");
  Answer(("\"Vexa Main ver=" + *main + " \"").toLatin1());
  Answer(("\"Vexa Bootloader ver=" + *boot + " \"").toLatin1());
}

// ---- transfers ----

void TSimDevice::StartUpload(const QString& target) {
  if (FFaults.RefuseUpload) {
    emit Log("fault: upload refused");
    Answer("ERROR");
    return;
  }
  FTransfer = trUpload;
  FTransferBytes = 0;
  FLine.clear();
  emit Log("upload: receiving " + QFileInfo(target).fileName());
  if (FFaults.UploadTraces) SendNow(QByteArray(cUploadTraceBefore) + "\r\n");
  // The engine asks with "C" (every 500 ms unless told otherwise) until the first block arrives.
  ApplyEngineTimings(false);
  FEngine.StartReceive(target);
}

void TSimDevice::StartDownload(const QString& source) {
  FTransfer = trDownload;
  FTransferBytes = 0;
  FBlocksSeen = 0;
  FLine.clear();
  emit Log("download: sending " + QFileInfo(source).fileName());
  ApplyEngineTimings(FFaults.LateSenderMs.has_value());
  if (!FFaults.LateSenderMs) {
    FEngine.StartSend(source);
    return;
  }
  // Requests that come before the sender has started are lost.
  emit Log("fault: the sender starts late and listens only to \"C\"");
  const int generation = FGeneration;
  QTimer::singleShot(Ms(*FFaults.LateSenderMs), this, [this, source, generation] {
    if (generation == FGeneration && !FAway && FTransfer == trDownload) FEngine.StartSend(source);
  });
}

void TSimDevice::CountTransferBytes(qint64 count) {
  FTransferBytes += count;
  if (FFaults.UnplugAfter && FTransferBytes >= *FFaults.UnplugAfter && FTransfer != trNone) {
    FFaults.UnplugAfter.reset();
    emit Log("fault: unplugged in the middle of the transfer");
    FNextProgram = FProgram;
    // Not from inside the engine's own call.
    const int generation = FGeneration;
    QTimer::singleShot(0, this, [this, generation] {
      if (generation == FGeneration && !FAway) GoAway(true);
    });
  }
}

void TSimDevice::OnTransferEnd(bool ok) {
  const bool upload = FTransfer == trUpload;
  FTransfer = trNone;
  FLine.clear();
  emit Log(QString("transfer %1, %2 bytes").arg(ok ? "done" : "failed").arg(FEngine.BytesTransferred()));
  if (ok && FFaults.NoOkAfterTransfer) {
    emit Log("fault: no OK after the transfer");
    return;
  }
  if (FFaults.UploadTraces && upload) SendNow(QByteArray(cUploadTraceAfter) + "\r\n");
  Answer(ok ? "OK" : "ERROR");
}

// ---- storage and trace ----

void TSimDevice::StartFormat() {
  FFormatPercent = 0;
  FFormatTimer.start();
}

void TSimDevice::OnFormatStep() {
  if (FAway) return FFormatTimer.stop();
  SendNow("#STORAGE:FORMAT " + QByteArray::number(FFormatPercent) + "%\r\n");
  FFormatPercent += 10;
  if (FFormatPercent > 100) {
    FFormatTimer.stop();
    Answer("OK");
  }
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

// ---- state ----

QString TSimDevice::StatePath(const char* name) const { return QDir(FOptions.StateDir).filePath(name); }

QString TSimDevice::Reported(const QString& version) const {
  if (FFaults.Hardware.isEmpty()) return version;
  return FFaults.Hardware + "." + version.section('.', 2);
}

bool TSimDevice::ReadState(const QString& path, TByteArray& bytes) {
  const QFileInfo info(path);
  if (!info.exists()) return false;
  std::string error = "not a file";
  try {
    if (info.isFile() && ReadFileBytes(path.toStdString(), bytes, &error)) return true;
  } catch (const std::exception& e) {
    error = e.what();
  }
  emit Log(QString("warning: %1 cannot be read (%2); factory state").arg(path, QString::fromStdString(error)));
  return false;
}

std::optional<QString> TSimDevice::InstalledVersion(const char* name, const QString& fallback) {
  TByteArray image;
  if (!ReadState(StatePath(name), image)) return Reported(fallback);
  const std::string version = ImageVersion(image);
  if (version.empty()) {
    emit Log(QString("%1 has no readable version block").arg(name));
    return std::nullopt;
  }
  return Reported(QString::fromStdString(version));
}

std::optional<QString> TSimDevice::MainVersion() { return InstalledVersion(cMainImage, FOptions.MainVersion); }

std::optional<QString> TSimDevice::BootVersion() { return InstalledVersion(cBootImage, FOptions.BootVersion); }

bool TSimDevice::Install(const QString& pending, const QString& installed) {
  TByteArray image;
  // An image without a readable version block is not installed.
  if (!ReadFileBytes(pending.toStdString(), image) || ImageVersion(image).empty()) return false;
  QFile::remove(installed);
  return QFile::rename(pending, installed);
}

uint32_t TSimDevice::Account() {
  TByteArray block;
  if (!ReadState(StatePath(cSettings), block)) return FOptions.Account;
  TByteSpan stream(block);
  uint8_t tag = 0;
  int len = 0;
  TByteSpan value;
  while (GetTag(stream, tag, len, value) == cmlOk) {
    if (tag == 1) return static_cast<uint32_t>(GetUIntValue(value));
  }
  return FOptions.Account;
}

TByteArray TSimDevice::FactorySettings() const {
  // The factory configuration: every setting at its default, with the account.
  TSettingsList settings;
  TByteArray block;
  if (!BuildDefaultSettings(settings)) return block;
  if (TSetting* account = settings.GetSetting(0, 1, -1, -1, -1)) account->SetIntValue(FOptions.Account);
  BuildSettingsBlock(&settings, block);
  return block;
}
