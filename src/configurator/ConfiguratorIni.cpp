#include "configurator/ConfiguratorIni.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "common/CommonUtils.h"
#include "workflows/IniFile.h"

namespace {

// INI files are edited by hand, so section and key names match in any case.
QString IniValue(QSettings& settings, const QString& key) {
  const QString wanted = QStringLiteral("ProgrammSet/") + key;
  for (const QString& k : settings.allKeys())
    if (k.compare(wanted, Qt::CaseInsensitive) == 0) return settings.value(k).toString().trimmed();
  return {};
}

QString InFolder(const QString& folder, const QString& path) {
  return QFileInfo(path).isAbsolute() ? path : QDir(folder).filePath(path);
}

// The folder part of a configured file name ("" for a bare name).
QString FolderOf(const QString& value) {
  const QString normal = QDir::fromNativeSeparators(value);
  const qsizetype slash = normal.lastIndexOf(QChar('/'));
  return slash < 0 ? QString() : normal.left(slash + 1);
}

QString NameOf(const QString& value) {
  const QString normal = QDir::fromNativeSeparators(value);
  return normal.mid(normal.lastIndexOf(QChar('/')) + 1);
}

bool IsTrue(const QString& value) {
  return value.compare(QStringLiteral("1")) == 0 || value.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
         value.compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0;
}

}  // namespace

TConfiguratorIni ConfiguratorReadIni(const QString& iniFolder) {
  TConfiguratorIni ini;
  ini.ErrorLogFileName = QDir(iniFolder).filePath(QStringLiteral("ErrorLog.log"));
  GuardedCall("TKorvanGsm3ConfigMainForm.ReadIniFile", [&] {
    QSettings settings(QDir(iniFolder).filePath(QString::fromLatin1(ConfiguratorIniName)), KorvanIniFormat());
    // The protocol log is written only when the folder of the value exists:
    // that folder + the name without extension + today's date + ".log".
    const QString log = IniValue(settings, QStringLiteral("ControllerLogFileName"));
    const QString logFolder = FolderOf(log);
    if (!log.isEmpty() && !logFolder.isEmpty() && QFileInfo(InFolder(iniFolder, logFolder)).isDir()) {
      ini.IsControllerLog = true;
      ini.ControllerLogFileName = QDir(InFolder(iniFolder, logFolder))
                                      .filePath(QFileInfo(NameOf(log)).completeBaseName() +
                                                QString::fromStdString(GetDateStr()) + QStringLiteral(".log"));
    }
    // The error log: the value itself when its folder exists, else its file
    // name in the INI's folder; empty: "ErrorLog.log" there.
    const QString errorLog = IniValue(settings, QStringLiteral("ErrorLogFileName"));
    if (!errorLog.isEmpty()) {
      const QString folder = FolderOf(errorLog);
      if (!folder.isEmpty() && QFileInfo(InFolder(iniFolder, folder)).isDir())
        ini.ErrorLogFileName = InFolder(iniFolder, QDir::fromNativeSeparators(errorLog));
      else
        ini.ErrorLogFileName = QDir(iniFolder).filePath(NameOf(errorLog));
    }
    ini.ExtendView = IsTrue(IniValue(settings, QStringLiteral("ExtendView")));
    ini.PortName = IniValue(settings, QStringLiteral("PortName"));
  });
  return ini;
}
