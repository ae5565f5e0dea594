#pragma once
// A configuration on disk: the 4096-byte configuration block (.KorvanCnf) and
// its companion conversion-table file of the same base name (.KorvanCid),
// always opened and saved as a pair. Messages go through IMessageBoxes.
#include <QString>
#include <functional>

class TSettingsList;
class TCidEpafTypesList;
class TEpafCidList;
class TPartObjNumberList;
class IMessageBoxes;

// The companion of a configuration file: its name with the extension ".KorvanCid".
QString CompanionFileName(const QString& configFile);

// Why FileName is not a configuration block (4096 bytes whose last four hold
// the CRC-32 of the others): "файл … не является блоком конфигурации: …".
// Empty when it is one, and for a file that is empty or cannot be read
// (opening it reports those). Such a file still opens: it may hold settings.
QString NotConfigurationBlockReason(const QString& fileName);
// The warning the programs give for such a file.
QString NotConfigurationBlockWarning(const QString& reason);

// A configuration named like its own companion (extension ".KorvanCid") would
// have the tables written over it: the message that refuses such a name, empty
// for a name that can be used.
QString ConfigurationNameClash(const QString& fileName);

// Opens FileName and its companion into the live configuration. Settings absent
// from the file keep their values; a table part that is empty in the companion
// leaves the live table as it was (with its message). LoadPanels, when given,
// reloads the editors after the settings were decoded. False, after the
// message, when the settings or the companion do not load.
bool OpenConfigurationFiles(const QString& fileName, TSettingsList* settings, TCidEpafTypesList* cidEpaf,
                            TEpafCidList* epafCid, TPartObjNumberList* objects, IMessageBoxes* messages,
                            const std::function<bool()>& loadPanels = {});

// The settings half of the above: FileName alone, its companion untouched.
bool OpenConfigurationSettings(const QString& fileName, TSettingsList* settings, IMessageBoxes* messages,
                               const std::function<bool()>& loadPanels = {});

// Saves the live configuration as FileName and its companion; false after the
// message. Nothing is written under a name that clashes with its companion.
bool SaveConfigurationFiles(const QString& fileName, TSettingsList* settings, TCidEpafTypesList* cidEpaf,
                            TEpafCidList* epafCid, TPartObjNumberList* objects, IMessageBoxes* messages);
// Saves the settings as FileName alone; its companion stays as it is.
bool SaveConfigurationSettings(const QString& fileName, TSettingsList* settings, IMessageBoxes* messages);
