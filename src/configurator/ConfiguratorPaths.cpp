/*
 * Finds the configurator's folders from the executable's location: data files sit beside it. The
 * INI folder is that same folder when it is a writable directory, else the per-user configuration
 * location, created when absent.
 */
#include "configurator/ConfiguratorPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString ConfiguratorProgramFolder() { return QCoreApplication::applicationDirPath(); }

QString ConfiguratorDataFile(const QString& name) { return QDir(ConfiguratorProgramFolder()).filePath(name); }

bool ConfiguratorFolderWritable(const QString& folder) {
  const QFileInfo info(folder);
  return info.isDir() && info.isWritable();
}

QString ConfiguratorIniFolder(const QString& programFolder) {
  if (ConfiguratorFolderWritable(programFolder)) return programFolder;
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  QDir().mkpath(folder);
  return folder;
}
