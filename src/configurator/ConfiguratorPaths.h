#pragma once
// Where the configurator finds and keeps its files. The program folder holds
// the data files (the default conversion tables); the INI and the logs live
// there too unless it is not writable (an installed copy), in which case they
// go to the per-user configuration folder and the transfer files to a private
// temporary folder.
#include <QString>

// The folder of the running executable.
QString ConfiguratorProgramFolder();
// A data file the configurator ships with ("KorvanGsm3Config.KorvanCid").
QString ConfiguratorDataFile(const QString& name);
// The folder for the INI and the logs.
QString ConfiguratorIniFolder(const QString& programFolder);
// Whether Folder may take the temporary transfer files.
bool ConfiguratorFolderWritable(const QString& folder);
