#pragma once
// The updater's own settings: "KorvanGsm3Updater.ini", section "ProgrammSet",
// and the start-up check of the two firmware images it names.
#include <QString>

class IMessageBoxes;

struct TUpdaterIni {
  QString ProgramFolder;          // the executable's folder: default images live here or in the data folder
  QString IniFolder;              // holds the INI and the logs; relative INI paths start here
  QString ControllerLogFileName;  // dated protocol log; empty = protocol log off
  QString ErrorLogFileName;
  QString BootBinFile;
  QString MainBinFile;
  QString Cid2EpafFile;
  QString PortName;  // fixed serial device instead of USB discovery; empty = discover
};

// Reads the INI in IniFolder (ProgramIniFolder). Missing keys, empty values
// and image files that do not exist fall back to the defaults in the program
// folder, else in the installed data folder (ProgramDataPath); a failure
// leaves the defaults and writes one error-log line.
TUpdaterIni UpdaterReadIni(const QString& programFolder, const QString& iniFolder);

// The version stored in a firmware image; empty when the file is missing or has none.
QString UpdaterImageVersion(const QString& fileName);

// Reads the versions of both images. When one has none, shows the product's
// message naming its default file name and returns false: the program ends.
bool UpdaterCheckImages(const TUpdaterIni& ini, IMessageBoxes& messages, QString& newMainVersion,
                        QString& newBootVersion);
