#pragma once
// Files of the simulated device's state folder: what the device keeps in its
// flash across restarts. Its commands and its firmware installation share them.

namespace SimState {

inline constexpr const char* cSettings = "settings.KorvanCnf";              // the configuration in use
inline constexpr const char* cSettingsUploaded = "settings-uploaded.KorvanCnf"; // received, applied by SETTINGS_RESTORE
inline constexpr const char* cTables = "tables.KorvanCid";
inline constexpr const char* cMainImage = "main.bin";
inline constexpr const char* cMainUploaded = "main-uploaded.bin";            // installed by UPDATE_MAIN
inline constexpr const char* cBootImage = "boot.bin";
inline constexpr const char* cBootUploaded = "boot-uploaded.bin";            // installed by update_boot
inline constexpr const char* cFactorySettings = "factory.KorvanCnf";         // served while nothing is stored
inline constexpr const char* cFactoryTables = "factory.KorvanCid";
// The default tables shipped with the programs, used as the factory tables.
inline constexpr const char* cDefaultTablesFile = "KorvanGsm3Config.KorvanCid";

}  // namespace SimState
