#pragma once
// Where the desktop programs and korvan-cli find and keep their files. The
// program folder (the executable's) holds the data files they ship with, the
// INI, the logs and the temporary transfer files. An installed copy never
// writes there, also when it could (run by root): its INI and logs live in
// the per-user configuration folder, its transfer files in a private
// temporary folder, and its data files in the installed data folder.
#include <QString>

// The folder of the running executable.
QString ProgramFolderPath();
// Whether the program folder Folder takes the INI, the logs and the temporary
// transfer files: it is writable and not an installed copy's (one with the
// installed data folder beside it).
bool ProgramFolderTakesFiles(const QString& folder);
// The folder for the INI and the logs: ProgramFolder when it takes them, else
// the per-user configuration folder of the running program (created).
QString ProgramIniFolder(const QString& programFolder);
// A data file the program in ProgramFolder ships with: in that folder, else in
// the installed data folder; the program folder's path when neither has it.
QString ProgramDataPath(const QString& programFolder, const QString& name);
