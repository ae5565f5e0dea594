/*
 * Checks that SaveFileAtomic replaces a file whole and reports failure instead of damaging the old
 * file. It must keep the replaced file's mode and ownership, write through symbolic links, and
 * remove temporaries left by dead processes. ReadFileBytes reads the results back. Most cases get
 * a private folder from TSaveFolder, so counting directory entries shows whether any temporary
 * file was left behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/FileUtils.h"

namespace fs = std::filesystem;

TEST(SaveFileAtomic, ReplacesWholeFileAndLeavesNoTemporary) {
  const fs::path dir = fs::temp_directory_path() / ("korvan-atomic-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / "a.KorvanCnf").string();
  // The first file is longer than the second, so any leftover byte of the old content would show
  // up in the read-back.
  ASSERT_TRUE(SaveFileAtomic(file, TByteArray(100, 0xAA)));
  ASSERT_TRUE(SaveFileAtomic(file, TByteArray{1, 2, 3}));
  TByteArray back;
  ASSERT_TRUE(ReadFileBytes(file, back));
  EXPECT_EQ(back, (TByteArray{1, 2, 3}));
  // Only the target remains in the folder; the temporary was renamed or removed.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(SaveFileAtomic, MissingFolderFailsWithReason) {
  std::string error;
  // With a missing folder the save fails, and the optional error text is filled in.
  EXPECT_FALSE(SaveFileAtomic("/nonexistent-korvan/x.bin", TByteArray{1}, &error));
  EXPECT_FALSE(error.empty());
  TByteArray data{9};
  EXPECT_FALSE(ReadFileBytes("/nonexistent-korvan/x.bin", data, &error));
  // A failed read leaves the output buffer empty, not holding its old content.
  EXPECT_TRUE(data.empty());
}

namespace {

// A fresh folder of one test.
struct TSaveFolder {
  // The pid and the test name together keep each test's folder apart from other tests and other
  // runs.
  fs::path Dir = fs::temp_directory_path() / ("korvan-save-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TSaveFolder() {
    // Removing first clears anything a crashed earlier run left behind.
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  ~TSaveFolder() { fs::remove_all(Dir); }
  std::string operator/(const char* name) const { return (Dir / name).string(); }
};

TByteArray Content(const std::string& file) {
  TByteArray data;
  ReadFileBytes(file, data);
  return data;
}

mode_t ModeOf(const std::string& file) {
  struct stat st {};
  ::stat(file.c_str(), &st);
  // Only permission and special bits are compared; if stat fails, the zeroed struct gives 0.
  return st.st_mode & 07777;
}

}  // namespace

TEST(SaveFileAtomic, KeepsTheModeOfTheFileItReplaces) {
  TSaveFolder folder;
  for (mode_t mode : {0600, 0640, 0664, 0755}) {
    const std::string file = folder / "kept.KorvanCnf";
    ASSERT_TRUE(SaveFileAtomic(file, TByteArray{1}));
    // The mode is changed between the two saves, so the second save must copy it from the file it
    // replaces.
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    ASSERT_TRUE(SaveFileAtomic(file, TByteArray{2}));
    EXPECT_EQ(ModeOf(file), mode) << std::oct << mode;
    EXPECT_EQ(Content(file), TByteArray{2});
  }
}

TEST(SaveFileAtomic, KeepsOwnerAndGroupWherePermitted) {
  // Giving a file to another uid and gid needs a privileged user, so the test is skipped for
  // anyone else.
  if (::geteuid() != 0) GTEST_SKIP() << "only a privileged user can give a file away";
  TSaveFolder folder;
  const std::string file = folder / "owned.KorvanCid";
  ASSERT_TRUE(SaveFileAtomic(file, TByteArray{1}));
  ASSERT_EQ(::chown(file.c_str(), 4321, 4322), 0);
  ASSERT_TRUE(SaveFileAtomic(file, TByteArray{2}));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
}

// A relative link must resolve against its own folder, a dangling link must create its target, and
// a link that points to itself must fail.
TEST(SaveFileAtomic, WritesThroughSymbolicLinksToTheirTarget) {
  TSaveFolder folder;
  fs::create_directories(folder.Dir / "real");
  const std::string target = folder / "real/config.KorvanCnf";
  ASSERT_TRUE(SaveFileAtomic(target, TByteArray{1}));
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  // A relative link, and a link to a file that does not exist yet.
  fs::create_symlink("real/config.KorvanCnf", folder.Dir / "link.KorvanCnf");
  fs::create_symlink("real/new.KorvanCid", folder.Dir / "dangling.KorvanCid");

  ASSERT_TRUE(SaveFileAtomic(folder / "link.KorvanCnf", TByteArray{7, 7}));
  // The link itself stays a link, and the target keeps its mode 0600.
  EXPECT_TRUE(fs::is_symlink(folder.Dir / "link.KorvanCnf"));
  EXPECT_EQ(Content(target), (TByteArray{7, 7}));
  EXPECT_EQ(ModeOf(target), 0600u);

  ASSERT_TRUE(SaveFileAtomic(folder / "dangling.KorvanCid", TByteArray{8}));
  EXPECT_TRUE(fs::is_symlink(folder.Dir / "dangling.KorvanCid"));
  EXPECT_EQ(Content(folder / "real/new.KorvanCid"), TByteArray{8});

  fs::create_symlink("loop.bin", folder.Dir / "loop.bin");
  std::string error;
  // Resolving the self-referencing link fails, so the save returns false with a reason.
  EXPECT_FALSE(SaveFileAtomic(folder / "loop.bin", TByteArray{1}, &error));
  EXPECT_FALSE(error.empty());
}

TEST(SaveFileAtomic, RefusesATargetWithoutWritePermission) {
  TSaveFolder folder;
  const std::string file = folder / "locked.KorvanCnf";
  ASSERT_TRUE(SaveFileAtomic(file, TByteArray{1, 2}));
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  std::string error;
  // The save refuses instead of replacing the read-only file through its folder. The content, the
  // mode and the single directory entry all stay as they were.
  EXPECT_FALSE(SaveFileAtomic(file, TByteArray{3}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Content(file), (TByteArray{1, 2}));
  EXPECT_EQ(ModeOf(file), 0444u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Dir), fs::directory_iterator()), 1);
}

TEST(SaveFileAtomic, CleansTemporariesThatAnInterruptedSaveLeft) {
  TSaveFolder folder;
  // A process id above the system's limit belongs to no running process.
  long pidMax = 4194304;
  // The fallback value is used only when pid_max cannot be read.
  if (std::ifstream in("/proc/sys/kernel/pid_max"); in) in >> pidMax;
  // A temporary is named: dot, target name, saveTempMark, pid, a dot and a random suffix.
  const std::string stray = folder / (".a.KorvanCnf" + std::string(saveTempMark) + std::to_string(pidMax + 1) + ".Ab12Cd").c_str();
  // A save of a live process (this one) may be under way: it stays.
  const std::string live = folder / (".b.KorvanCnf" + std::string(saveTempMark) + std::to_string(::getpid()) + ".Xy34Zw").c_str();
  // This name lacks the mark, so it is not taken for a temporary of SaveFileAtomic.
  const std::string foreign = folder / ".c.KorvanCnf.tmp";
  for (const std::string& f : {stray, live, foreign}) std::ofstream(f) << "x";

  // Saving a.KorvanCnf sweeps the folder; only the stray temporary, whose pid cannot be running,
  // is deleted.
  ASSERT_TRUE(SaveFileAtomic(folder / "a.KorvanCnf", TByteArray{1}));
  EXPECT_FALSE(fs::exists(stray));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(foreign));
}
