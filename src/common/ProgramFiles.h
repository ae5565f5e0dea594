#pragma once
// Where the programs find the files they ship with. A copy run from its build
// folder, or copied with its files, keeps them next to the executable (the
// program folder); an installed copy keeps them in the product's data folder, which
// lies at a fixed place relative to the executable's folder (bin/../share/
// korvan-gsm3 for the standard layout), so a package unpacked under any root
// finds its own data.
#include <string>

// The folder of the running executable, without a trailing separator.
std::string ProgramFolder();

// The installed data folder that belongs to ProgramFolder (it need not exist).
std::string ProgramDataFolder(const std::string& programFolder);

// The file Name as the program in ProgramFolder finds it: in that folder when
// it is there, else in the installed data folder when it is there. When
// neither holds it, the program folder's path, so that the caller reports the
// file missing under its usual name.
std::string ProgramDataFile(const std::string& programFolder, const std::string& name);
// The same for the running executable.
std::string ProgramDataFile(const std::string& name);
