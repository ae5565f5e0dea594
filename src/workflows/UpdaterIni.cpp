/*
 * Builds the updater's settings and checks its firmware images. UpdaterReadIni first sets default
 * paths, then opens the INI inside GuardedCall and overrides only the values it finds. A failure
 * to read the INI therefore leaves the defaults in place. Relative paths in the INI are resolved
 * against the INI folder. UpdaterCheckImages reads the versions of the main image and then the
 * boot image, and stops at the first one that has none.
 */
#include "workflows/UpdaterIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "common/CommonUtils.h"
#include "workflows/IniFile.h"
#include "workflows/MessageBoxes.h"
#include "workflows/ProgramPaths.h"
#include "workflows/UpdaterTexts.h"

namespace {

// INI files are edited by hand, so section and key names match in any case.
QString IniValue(QSettings& settings, const QString& section, const QString& key) {
  // KorvanIniFormat stores keys as "section/key". The scan goes through every key and returns the
  // first one that matches, ignoring case.
  const QString wanted = section + QChar('/') + key;
  for (const QString& k : settings.allKeys())
    if (k.compare(wanted, Qt::CaseInsensitive) == 0) return settings.value(k).toString().trimmed();
  return {};
}

QString InFolder(const QString& folder, const QString& path) {
  // Relative values resolve against the INI folder, not the working directory.
  return QFileInfo(path).isAbsolute() ? path : QDir(folder).filePath(path);
}

// A configured image, or the default one of the program folder (else of the
// installed data folder) when the value is empty or names no existing file.
QString ImageFile(const QString& iniFolder, const QString& programFolder, const QString& value,
                  const QString& defaultName) {
  if (!value.isEmpty()) {
    const QString path = InFolder(iniFolder, value);
    // A value naming a file that does not exist falls back to the default without any message.
    if (QFileInfo(path).isFile()) return path;
  }
  return ProgramDataPath(programFolder, defaultName);
}

// The protocol log is written only when the folder part of the value exists;
// its file is that folder + the value's name without extension + today's date.
QString ControllerLogFile(const QString& iniFolder, const QString& value) {
  const qsizetype slash = value.lastIndexOf(QChar('/'));
  // Only a forward slash counts: "ctrl.log" alone turns the protocol log off.
  if (slash < 0) return {};
  const QString folder = InFolder(iniFolder, value.left(slash + 1));
  if (!QFileInfo(folder).isDir()) return {};
  // For example, "logs/ctrl.txt" gives the file "ctrl" + date + ".log" in INI folder/logs/.
  // completeBaseName drops only the last extension, so "a.b.txt" gives "a.b".
  const QString stem = QFileInfo(value.mid(slash + 1)).completeBaseName();
  return QDir(folder).filePath(stem + QString::fromStdString(GetDateStr()) + QStringLiteral(".log"));
}

}  // namespace

TUpdaterIni UpdaterReadIni(const QString& programFolder, const QString& iniFolder) {
  TUpdaterIni ini;
  ini.ProgramFolder = programFolder;
  ini.IniFolder = iniFolder;
  // The defaults are set before the INI is opened, so a throw below still leaves usable paths.
  ini.ErrorLogFileName = QDir(iniFolder).filePath(UpdaterText::ErrorLogFileName);
  ini.BootBinFile = ProgramDataPath(programFolder, UpdaterText::BootBinFileName);
  ini.MainBinFile = ProgramDataPath(programFolder, UpdaterText::MainBinFileName);
  ini.Cid2EpafFile = ProgramDataPath(programFolder, UpdaterText::Cid2EpafFileName);
  GuardedCall("TKorvanGsm3UpdaterMainForm.GetSoftFileVersion", [&] {
    QSettings settings(QDir(iniFolder).filePath(UpdaterText::IniFileName), KorvanIniFormat());
    if (settings.status() != QSettings::NoError) throw EFileError("The updater's INI file cannot be read");
    auto value = [&](const char* key) { return IniValue(settings, UpdaterText::IniSection, QString::fromLatin1(key)); };
    ini.ControllerLogFileName = ControllerLogFile(iniFolder, value("ControllerLogFileName"));
    // An empty value keeps the default error log in the INI folder.
    if (const QString errorLog = value("ErrorLogFileName"); !errorLog.isEmpty())
      ini.ErrorLogFileName = InFolder(iniFolder, errorLog);
    ini.BootBinFile = ImageFile(iniFolder, programFolder, value("BootBinFile"), UpdaterText::BootBinFileName);
    ini.MainBinFile = ImageFile(iniFolder, programFolder, value("MainBinFile"), UpdaterText::MainBinFileName);
    ini.Cid2EpafFile = ImageFile(iniFolder, programFolder, value("cid2epafBinFile"), UpdaterText::Cid2EpafFileName);
    ini.PortName = value("PortName");
  });
  return ini;
}

QString UpdaterImageVersion(const QString& fileName) {
  // A missing file returns an empty string, and UpdaterCheckImages reads an empty string as a
  // missing image.
  if (!QFileInfo(fileName).isFile()) return {};
  std::string version;
  GetSoftFileVersion(QFile::encodeName(fileName).toStdString(), version);
  return QString::fromStdString(version);
}

bool UpdaterCheckImages(const TUpdaterIni& ini, IMessageBoxes& messages, QString& newMainVersion,
                        QString& newBootVersion) {
  newMainVersion = UpdaterImageVersion(ini.MainBinFile);
  // The main image is checked first. If both images are missing, only the main image's message
  // appears, and newBootVersion is left as it was.
  if (newMainVersion.isEmpty()) {
    messages.Show(UpdaterText::MessageCaption, UpdaterText::FileMissing.arg(UpdaterText::MainBinFileName),
                  TMsgIcon::Error, TMsgButton::Ok);
    return false;
  }
  newBootVersion = UpdaterImageVersion(ini.BootBinFile);
  if (newBootVersion.isEmpty()) {
    messages.Show(UpdaterText::MessageCaption, UpdaterText::FileMissing.arg(UpdaterText::BootBinFileName),
                  TMsgIcon::Error, TMsgButton::Ok);
    return false;
  }
  return true;
}
