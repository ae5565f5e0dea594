/*
 * Checks where ProgramDataFile looks for a data file. It tries the program folder first, then the
 * installed data folder that ProgramDataFolder derives from it. When neither holds the file, it
 * reports the path under the program folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/ProgramFiles.h"

namespace fs = std::filesystem;

// A program folder and its installed data folder in a temporary tree; each
// case puts the file in one, both or neither.
TEST(ProgramDataFile, ProgramFolderFirstThenInstalledDataFolder) {
  // Rebuilt from scratch for each case, so files from one case cannot leak into the next.
  const fs::path tree = fs::temp_directory_path() / ("korvan-program-files-" + std::to_string(::getpid()));
  const std::string bin = (tree / "usr" / "bin").string();
  const fs::path data = ProgramDataFolder(bin);
  const std::string name = "KorvanGsm3Config.KorvanCid";
  const std::string local = (fs::path(bin) / name).string();
  const std::string installed = (data / name).string();
  struct TCase {
    const char* Name;
    bool InProgramFolder;
    bool InDataFolder;
    std::string Expected;
  };
  const TCase cases[] = {
      {"build tree or unpacked copy", true, false, local},
      {"installed copy", false, true, installed},
      {"both: the program folder wins", true, true, local},
      {"neither: reported under the program folder", false, false, local},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(tree);
    fs::create_directories(bin);
    fs::create_directories(data);
    if (c.InProgramFolder) std::ofstream(local) << "local";
    if (c.InDataFolder) std::ofstream(installed) << "installed";
    EXPECT_EQ(ProgramDataFile(bin, name), c.Expected);
  }
  // A folder of that name is not the file.
  fs::remove_all(tree);
  fs::create_directories(fs::path(local));
  fs::create_directories(data);
  std::ofstream(installed) << "installed";
  // A directory with the file's name does not count, so the lookup goes on to the installed copy.
  EXPECT_EQ(ProgramDataFile(bin, name), installed);
  fs::remove_all(tree);
}

TEST(ProgramDataFile, DataFolderLiesBesideTheProgramFolder) {
  // The data folder is named korvan-gsm3, sits under the program folder's parent and has no ".."
  // left in its path.
  const fs::path data = ProgramDataFolder("/opt/korvan/bin");
  EXPECT_EQ(data.filename(), "korvan-gsm3");
  EXPECT_EQ(data.string().find(".."), std::string::npos) << data;
  EXPECT_EQ(data.string().rfind("/opt/korvan/", 0), 0u) << data;
  // ProgramFolder is the folder of the running executable.
  EXPECT_EQ(fs::path(ProgramFolder()), fs::read_symlink("/proc/self/exe").parent_path());
}
