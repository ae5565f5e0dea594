// The simulated transmitter's commands: what its main program and its
// bootloader answer to each line, and the storage clearing with its progress
// lines.
#include "SimDevice.h"

#include <QFile>
#include <QFileInfo>

#include "SimStateFiles.h"
#include "common/FileUtils.h"
#include "common/ProgramFiles.h"
#include "config/SettingsFile.h"

using namespace SimState;

// Lines are ignored while a transfer runs or the device is off the bus. Otherwise a line is
// logged, checked against the silent and unknown faults, then handed to the program that is
// running.
void TSimDevice::OnCommand(const QByteArray& line) {
  if (FTransfer != trNone || FAway) return;
  emit Log("< " + QString::fromLatin1(line));
  // The key is the text before the first '='. silent=TIME silences every TIME=... line, while
  // matching the whole line lets silent=TIME=5 hit only that exact line.
  const QString key = QString::fromLatin1(line.contains('=') ? line.left(line.indexOf('=')) : line);
  if (FFaults.Silent.contains(key) || FFaults.Silent.contains(QString::fromLatin1(line))) {
    emit Log("fault: silent");
    return;
  }
  // The unknown lists match whole lines only, and the list is chosen by the running program, so
  // main-unknown has no effect while the bootloader runs.
  if ((FProgram == pgMain ? FFaults.MainUnknown : FFaults.BootUnknown).contains(QString::fromLatin1(line))) {
    emit Log(FProgram == pgMain ? "fault: unknown to this main program" : "fault: unknown to this bootloader");
    Answer("UNKNOWN_COMMAND");
    return;
  }
  // Whatever the state folder holds, the device answers and keeps running.
  try {
    // Each handler returns false for a line it does not recognise. An exception from reading or
    // writing state becomes ERROR.
    const bool known = FProgram == pgMain ? MainCommand(line) : BootCommand(line);
    if (!known) Answer("UNKNOWN_COMMAND");
  } catch (const std::exception& e) {
    emit Log(QString("failed: %1").arg(QString::fromLocal8Bit(e.what())));
    Answer("ERROR");
  }
}

bool TSimDevice::MainCommand(const QByteArray& line) {
  if (line == "VERSION?") {
    const std::optional<QString> version = MainVersion();
    // No value, meaning an installed image without a readable version block, answers ERROR instead
    // of a version line.
    Answer(version ? ("Vexa Main ver=" + *version).toLatin1() : QByteArray("ERROR"));
  } else if (line == "ACCOUNT?") {
    Answer("ACCOUNT=" + QByteArray::number(Account()));
  } else if (line == "TRACE_LVL_OFF") {
    FTrace = false;
    Answer("OK");
  } else if (line == "SETTINGS_RESTORE") {
    // Only a whole block with a matching checksum replaces the configuration in use.
    TByteArray block;
    // The configuration in use is left alone when the uploaded file is unreadable or is not a
    // settings block. QFile::rename does not overwrite, so the old file is removed first.
    bool ok = ReadFileBytes(StatePath(cSettingsUploaded).toStdString(), block) && IsSettingsBlock(block);
    if (ok) {
      QFile::remove(StatePath(cSettings));
      ok = QFile::rename(StatePath(cSettingsUploaded), StatePath(cSettings));
    }
    Answer(ok ? "OK" : "ERROR");
  } else if (line.startsWith("TIME=")) {
    bool number = false;
    // Only checks that the text after TIME= parses as an unsigned 64-bit number and discards the
    // value. A bare TIME= answers ERROR.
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
    // Without stored settings, the factory block is written to its own file and sent from there.
    // If that block is empty or cannot be saved, the answer is ERROR, and returning true keeps
    // OnCommand from adding UNKNOWN_COMMAND.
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
    // The source is chosen in this order: stored tables, then the program's default tables file,
    // then an empty file saved as the factory tables.
    if (!ReadState(source, stored)) {
      source = QFile::decodeName(ProgramDataFile(cDefaultTablesFile).c_str());
      if (!QFileInfo::exists(source)) {
        source = StatePath(cFactoryTables);
        SaveFileAtomic(source.toStdString(), {});
      }
    }
    StartDownload(source);
  } else if (line == "update_boot") {
    // The uploaded bootloader image replaces the installed one only if it has a readable version
    // block. The main program keeps running afterwards.
    Answer(Install(StatePath(cBootUploaded), StatePath(cBootImage)) ? "OK" : "ERROR");
  } else if (line == "FIRMWARE?") {
    AnswerVersions();
  } else if (line == "RESET") {
    Answer("OK");
    // OK is sent before Restart, which waits for the peer to read it before leaving the bus. RESET
    // from the main program comes back in the bootloader.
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
    // The delayed install remembers the generation it was scheduled in. If a restart or an unplug
    // happens meanwhile, the stale timer does nothing and no answer is sent.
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

void TSimDevice::AnswerVersions() {
  const std::optional<QString> main = MainVersion();
  const std::optional<QString> boot = BootVersion();
  // If either version is missing, one ERROR is sent and no version lines. Otherwise two quoted
  // lines follow, main first.
  if (!main || !boot) return Answer("ERROR");
  Answer(("\"Vexa Main ver=" + *main + " \"").toLatin1());
  Answer(("\"Vexa Bootloader ver=" + *boot + " \"").toLatin1());
}

void TSimDevice::StartFormat() {
  // Every storage_format starts again at 0%. The timer then calls OnFormatStep at each scaled
  // step, and no answer is given until the last step.
  FFormatPercent = 0;
  FFormatTimer.start();
}

void TSimDevice::OnFormatStep() {
  if (FAway) return FFormatTimer.stop();
  SendNow("#STORAGE:FORMAT " + QByteArray::number(FFormatPercent) + "%\r\n");
  FFormatPercent += 10;
  // The lines run 0%, 10% … 100%, eleven in all. After 100% the percentage becomes 110, the timer
  // stops and OK follows.
  if (FFormatPercent > 100) {
    FFormatTimer.stop();
    Answer("OK");
  }
}
