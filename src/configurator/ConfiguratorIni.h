#pragma once
// The configurator's own settings: "KorvanGsm3Config.ini", section
// "ProgrammSet". The window's placement lives in section "FormStorage" of the
// same file.
#include <QString>

inline constexpr const char* ConfiguratorIniName = "KorvanGsm3Config.ini";

struct TConfiguratorIni {
  bool IsControllerLog = false;
  QString ControllerLogFileName;  // dated protocol log; empty when off
  QString ErrorLogFileName;
  bool ExtendView = false;
  QString PortName;  // fixed serial device instead of USB discovery; empty = discover
};

// Reads the INI of IniFolder. Missing file or keys give the defaults: no
// protocol log, "ErrorLog.log" in IniFolder, no extended view. Relative paths
// start from IniFolder.
TConfiguratorIni ConfiguratorReadIni(const QString& iniFolder);
