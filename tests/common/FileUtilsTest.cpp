#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/FileUtils.h"

namespace fs = std::filesystem;

TEST(SaveFileAtomic, ReplacesWholeFileAndLeavesNoTemporary) {
  const fs::path dir = fs::temp_directory_path() / ("korvan-atomic-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / "a.KorvanCnf").string();
  ASSERT_TRUE(SaveFileAtomic(file, TByteArray(100, 0xAA)));
  ASSERT_TRUE(SaveFileAtomic(file, TByteArray{1, 2, 3}));
  TByteArray back;
  ASSERT_TRUE(ReadFileBytes(file, back));
  EXPECT_EQ(back, (TByteArray{1, 2, 3}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(SaveFileAtomic, MissingFolderFailsWithReason) {
  std::string error;
  EXPECT_FALSE(SaveFileAtomic("/nonexistent-korvan/x.bin", TByteArray{1}, &error));
  EXPECT_FALSE(error.empty());
  TByteArray data{9};
  EXPECT_FALSE(ReadFileBytes("/nonexistent-korvan/x.bin", data, &error));
  EXPECT_TRUE(data.empty());
}
