/*
 * Finds the program folder, decides whether that folder takes the INI and logs, and locates
 * shipped data files, using LocalPath to turn Qt strings into the core's file-system encoding.
 */
#include "workflows/ProgramPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/ProgramFiles.h"
#include "workflows/LocalPath.h"

namespace {


}  // namespace

QString ProgramFolderPath() { return QFile::decodeName(ProgramFolder().c_str()); }

bool ProgramFolderTakesFiles(const QString& folder) {
  const QFileInfo info(folder);
  if (!info.isDir() || !info.isWritable()) return false;
  // Being writable is not enough: if the installed data folder exists for this folder, the program
  // is an installed copy.
  return !QFileInfo(QFile::decodeName(ProgramDataFolder(LocalPath(folder)).c_str())).isDir();
}

QString ProgramIniFolder(const QString& programFolder) {
  if (ProgramFolderTakesFiles(programFolder)) return programFolder;
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  // Creates the folder, so the INI and logs can be written there.
  QDir().mkpath(folder);
  return folder;
}

QString ProgramDataPath(const QString& programFolder, const QString& name) {
  return QFile::decodeName(ProgramDataFile(LocalPath(programFolder), LocalPath(name)).c_str());
}
