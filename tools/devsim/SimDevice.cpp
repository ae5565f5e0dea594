#include "SimDevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/FileUtils.h"
#include "config/CMLDecode.h"
#include "config/SettingsFile.h"
#include "config/SettingsXml.h"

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

constexpr int cRequestMs = 500;        // "C" while an upload waits for its first block
constexpr int cStartWaitMs = 60000;    // how long a transfer waits for the other side to start
constexpr int cTraceMs = 3000;
constexpr int cFormatStepMs = 100;
constexpr int cUpdateRestartMs = 500;  // an installed main program starts by itself after this
constexpr int cDrainStepMs = 10;
constexpr int cDrainLimit = 100;       // steps; a peer that reads nothing does not hold the restart
constexpr int cCrcWireBlock = 1029;    // one 1024-byte block with its header and CRC
constexpr int cMaxLine = 4096;         // a longer command line is cut, not stored whole

const char* const cTraceLines[] = {"#GSM:REG HOME CSQ=21", "#PWR:EXT 12.3V", "#ZONES:1111"};

bool ValidConfigurationBlock(const TByteArray& block) {
  if (block.size() != settingsBlockSize) return false;
  const uint32_t stored = block[4092] | (block[4093] << 8) | (block[4094] << 16) | (uint32_t(block[4095]) << 24);
  return GetCrc32(block.data(), 4092, 0) == stored;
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
    const int n = value.toInt(&ok);
    ok = ok && n >= 0;
    if (ok) SlowMs = n;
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

TSimDevice::TSimDevice(const TSimOptions& options, QObject* parent)
    : QObject(parent), FOptions(options), FLink(options.LinkPath), FProgram(options.StartInBoot ? pgBoot : pgMain) {
  FLink.SetBaud(options.Baud);
  connect(&FLink, &TSimLink::Received, this, &TSimDevice::OnReceived);

  TXModemTimings timings;
  timings.HandshakeMs = cStartWaitMs;
  timings.RequestIntervalMs = cRequestMs;
  timings.CrcRequests = cStartWaitMs / cRequestMs;  // the device only ever asks with "C"
  FEngine.SetTimings(timings);
  FEngine.SetWriter([this](const QByteArray& bytes) { SendNow(bytes); });
  connect(&FEngine, &TXModemEngine::Finished, this, [this] { OnTransferEnd(true); });
  connect(&FEngine, &TXModemEngine::Error, this, [this] { OnTransferEnd(false); });

  FTraceTimer.setInterval(cTraceMs);
  connect(&FTraceTimer, &QTimer::timeout, this, &TSimDevice::OnTrace);
  FFormatTimer.setInterval(cFormatStepMs);
  connect(&FFormatTimer, &QTimer::timeout, this, &TSimDevice::OnFormatStep);
  FRestartTimer.setSingleShot(true);
  connect(&FRestartTimer, &QTimer::timeout, this, &TSimDevice::ComeBack);
  FDrainTimer.setInterval(cDrainStepMs);
  connect(&FDrainTimer, &QTimer::timeout, this, &TSimDevice::OnDrainTick);
  FUpdateRestartTimer.setSingleShot(true);
  FUpdateRestartTimer.setInterval(cUpdateRestartMs);
  connect(&FUpdateRestartTimer, &QTimer::timeout, this, [this] { Restart(pgMain); });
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
          QTimer::singleShot(FFaults.SlowMs, this, [this, line, generation] {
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
  const bool known = FProgram == pgMain ? MainCommand(line) : BootCommand(line);
  if (!known) Answer("UNKNOWN_COMMAND");
}

void TSimDevice::Answer(const QByteArray& line) {
  emit Log("> " + QString::fromLatin1(line));
  SendNow(line + "\r\n");
}

void TSimDevice::SendNow(const QByteArray& bytes) {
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

bool TSimDevice::MainCommand(const QByteArray& line) {
  if (line == "VERSION?") {
    Answer(("Vexa Main ver=" + MainVersion()).toLatin1());
  } else if (line == "ACCOUNT?") {
    Answer("ACCOUNT=" + QByteArray::number(Account()));
  } else if (line == "TRACE_LVL_OFF") {
    FTrace = false;
    Answer("OK");
  } else if (line == "SETTINGS_RESTORE") {
    // Only a whole block with a matching checksum replaces the configuration in use.
    TByteArray block;
    bool ok = ReadFileBytes(StatePath(cSettingsUploaded).toStdString(), block) && ValidConfigurationBlock(block);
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
    if (!QFileInfo::exists(source)) {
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
    if (!QFileInfo::exists(source)) {
      source = QCoreApplication::applicationDirPath() + "/" + cDefaultTablesFile;
      if (!QFileInfo::exists(source)) {
        source = StatePath(cFactoryTables);
        SaveFileAtomic(source.toStdString(), {});
      }
    }
    StartDownload(source);
  } else if (line == "update_boot") {
    Answer(Install(StatePath(cBootUploaded), StatePath(cBootImage)) ? "OK" : "ERROR");
  } else if (line == "FIRMWARE?") {
    Answer(("\"Vexa Main ver=" + MainVersion() + " \"").toLatin1());
    Answer(("\"Vexa Bootloader ver=" + BootVersion() + " \"").toLatin1());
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
    Answer(("Vexa Bootloader ver=" + BootVersion()).toLatin1());
  } else if (line == "UPLOAD_MAIN") {
    StartUpload(StatePath(cMainUploaded));
  } else if (line == "UPDATE_MAIN") {
    if (Install(StatePath(cMainUploaded), StatePath(cMainImage))) {
      Answer("OK");
      FUpdateRestartTimer.start();
    } else {
      Answer("ERROR");
    }
  } else if (line == "FIRMWARE?") {
    Answer(("\"Vexa Main ver=" + MainVersion() + " \"").toLatin1());
    Answer(("\"Vexa Bootloader ver=" + BootVersion() + " \"").toLatin1());
  } else if (line == "START_MAIN" || line == "RESET") {
    Answer("OK");
    Restart(pgMain);
  } else {
    return false;
  }
  return true;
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
  // The engine asks with "C" every 500 ms until the first block arrives.
  FEngine.StartReceive(target);
}

void TSimDevice::StartDownload(const QString& source) {
  FTransfer = trDownload;
  FTransferBytes = 0;
  FBlocksSeen = 0;
  FLine.clear();
  emit Log("download: sending " + QFileInfo(source).fileName());
  FEngine.StartSend(source);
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
  FTransfer = trNone;
  FLine.clear();
  emit Log(QString("transfer %1, %2 bytes").arg(ok ? "done" : "failed").arg(FEngine.BytesTransferred()));
  if (ok && FFaults.NoOkAfterTransfer) {
    emit Log("fault: no OK after the transfer");
    return;
  }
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
  FEngine.Abort();
  FTransfer = trNone;
  FLine.clear();
  FLink.Close();
  FAway = true;
  ++FGeneration;
  if (comeBack && !FFaults.StayAway) {
    emit Log(QString("off the bus for %1 ms").arg(FOptions.RestartMs));
    FRestartTimer.start(FOptions.RestartMs);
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

QString TSimDevice::MainVersion() const {
  TByteArray image;
  std::string version;
  if (ReadFileBytes(StatePath(cMainImage).toStdString(), image)) version = SoftVersionOfImage(image);
  return Reported(version.empty() ? FOptions.MainVersion : QString::fromStdString(version));
}

QString TSimDevice::BootVersion() const {
  TByteArray image;
  std::string version;
  if (ReadFileBytes(StatePath(cBootImage).toStdString(), image)) version = SoftVersionOfImage(image);
  return Reported(version.empty() ? FOptions.BootVersion : QString::fromStdString(version));
}

bool TSimDevice::Install(const QString& pending, const QString& installed) {
  TByteArray image;
  // An image without a readable version block is not installed.
  if (!ReadFileBytes(pending.toStdString(), image) || SoftVersionOfImage(image).empty()) return false;
  QFile::remove(installed);
  return QFile::rename(pending, installed);
}

uint32_t TSimDevice::Account() const {
  TByteArray block;
  if (!ReadFileBytes(StatePath(cSettings).toStdString(), block)) return FOptions.Account;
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
