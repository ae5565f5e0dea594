/*
 * Tests the 4096-byte settings block: how it is built from the tree's image, saved and loaded
 * again, and which files and trees it refuses, with each test working in its own temporary folder.
 * The 4096 bytes are the image, then 0xFF filler up to byte 4092, then a little-endian CRC-32 of
 * those first 4092 bytes. Loading reads whatever elements the bytes hold, without checking length
 * or checksum. Any value not found in the file keeps its old value.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestLog.h"
#include "common/FileUtils.h"
#include "config/SettingsFile.h"
#include "config/SettingsXml.h"

namespace fs = std::filesystem;

namespace {

// Every test starts from the built-in default tree and a folder that no other test or process
// touches.
struct SettingsFile : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(BuildDefaultSettings(Root));
    // The process id and the test name keep parallel runs and sibling tests apart.
    Dir = fs::temp_directory_path() / ("korvan-settings-file-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything a crashed earlier run left behind, so the directory count checked later is
    // exact.
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  std::string PathOf(const char* name) const { return (Dir / name).string(); }
  size_t ImageSize() const {
    TByteArray image;
    Root.EncodeList(image);
    return image.size();
  }
  // Lengthens CSP element 4's name until the image has exactly Size bytes.
  void GrowImageTo(size_t size) {
    // CSP element 4's name string is the one value the tests lengthen to set the image size.
    TSetting* name = Root.GetSetting(2, 2, 4, 0, -1);
    std::string text;
    // Each added byte adds one to the image, except where a length field widens.
    for (int i = 0; i < 8 && ImageSize() != size; ++i) {
      // The next length is the current text plus the bytes still missing. Example: an image of 959
      // bytes aimed at 4092 first grows the name by 3133 characters. If a length field widens and
      // overshoots by a byte, the next pass takes that byte back, with at most 8 passes.
      const int64_t length = static_cast<int64_t>(text.size()) + static_cast<int64_t>(size) -
                             static_cast<int64_t>(ImageSize());
      text.assign(static_cast<size_t>(std::max<int64_t>(length, 0)), 'n');
      name->SetStrValue(text);
    }
    ASSERT_EQ(ImageSize(), size);
  }
  TSettingsList Root;
  fs::path Dir;
};

// Reassembles the last four block bytes low byte first.
uint32_t StoredCrc(const TByteArray& block) {
  return block[4092] | (block[4093] << 8) | (block[4094] << 16) | (static_cast<uint32_t>(block[4095]) << 24);
}

}  // namespace

TEST_F(SettingsFile, SavedBlockLayout) {
  const std::string path = PathOf("a.KorvanCnf");
  ASSERT_TRUE(SaveSettingsToCmlFile(path, &Root));
  TByteArray block;
  ASSERT_TRUE(ReadFileBytes(path, block));
  // The block is always 4096 bytes, whatever the image size.
  ASSERT_EQ(block.size(), 4096u);
  EXPECT_EQ(block[0], 0x01);
  // The default image is 959 bytes, so index 958 is its last byte and filler starts at 959.
  EXPECT_EQ(block[958], 0x01);  // CRYPT's ENABLED closes the image
  for (size_t i = 959; i < 4092; ++i) ASSERT_EQ(block[i], 0xFF) << i;
  // The checksum covers exactly the 4092 bytes before it.
  EXPECT_EQ(StoredCrc(block), GetCrc32(block.data(), 4092, 0));
  // Only the block is left in the folder: the temporary file was renamed.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1);
}

TEST_F(SettingsFile, ImageSizeLimits) {
  // At 4092 bytes the image fills the data area exactly, leaving room only for the checksum.
  GrowImageTo(4092);
  TByteArray block;
  ASSERT_TRUE(BuildSettingsBlock(&Root, block));
  EXPECT_EQ(block.size(), 4096u);
  EXPECT_EQ(std::count(block.begin(), block.begin() + 4092, 0xFF), 0);  // no filler at all

  // Whatever the checksum bytes are, they are not read as settings.
  block[4092] = 0x01;
  block[4093] = 0x01;
  block[4094] = 0x07;
  const std::string full = PathOf("full.KorvanCnf");
  ASSERT_TRUE(SaveFileAtomic(full, block));
  TSettingsList loaded;
  loaded.Assign(Root);
  // The account is set to 3 so that the load has to overwrite it. It ends as 0, the image's value,
  // and the bad checksum does not stop the load.
  loaded.GetSetting(0, 1, -1, -1, -1)->IntValue = 3;
  ASSERT_TRUE(LoadSettingsFromCmlFile(full, &loaded));
  EXPECT_EQ(loaded.GetSetting(0, 1, -1, -1, -1)->IntValue, 0);
  EXPECT_EQ(loaded.GetSetting(2, 2, 4, 0, -1)->StrValue, Root.GetSetting(2, 2, 4, 0, -1)->StrValue);

  // One byte more than the data area is refused by both the builder and the save, and the save
  // creates no file.
  GrowImageTo(4093);
  EXPECT_FALSE(BuildSettingsBlock(&Root, block));
  const std::string refused = PathOf("big.KorvanCnf");
  EXPECT_FALSE(SaveSettingsToCmlFile(refused, &Root));
  EXPECT_FALSE(fs::exists(refused));
  EXPECT_FALSE(SaveSettingsToCmlFile(refused, nullptr));
}

TEST_F(SettingsFile, LoadRules) {
  const std::string empty = PathOf("empty.KorvanCnf");
  // A zero-byte file fails, and so do a missing path, a folder and a null tree.
  ASSERT_TRUE(SaveFileAtomic(empty, {}));
  EXPECT_FALSE(LoadSettingsFromCmlFile(empty, &Root));
  EXPECT_FALSE(LoadSettingsFromCmlFile(PathOf("missing.KorvanCnf"), &Root));
  EXPECT_FALSE(LoadSettingsFromCmlFile(Dir.string(), &Root));
  EXPECT_FALSE(LoadSettingsFromCmlFile(empty, nullptr));

  // A short file with only some settings: the rest keep their values; no length or checksum check.
  const std::string part = PathOf("part.KorvanCnf");
  ASSERT_TRUE(SaveFileAtomic(part, {0x01, 0x02, 0x0F, 0x27, 0x13, 0x03, 0x04, 0x01, 0x09}));
  // A value absent from the short file, set beforehand to show that the load leaves it alone.
  Root.GetSetting(1, 26, 2, -1, -1)->SetStrValue("5555");
  ASSERT_TRUE(LoadSettingsFromCmlFile(part, &Root));
  EXPECT_EQ(Root.GetSetting(0, 1, -1, -1, -1)->IntValue, 9999);
  EXPECT_EQ(Root.GetSetting(1, 19, 4, -1, -1)->IntValue, 9);
  EXPECT_EQ(Root.GetSetting(1, 26, 2, -1, -1)->StrValue, "5555");
  // Only the two values present in the nine bytes count as loaded.
  EXPECT_EQ(Root.GetLoadCount(0), 2);

  // Foreign bytes load (nothing matches) and report success.
  const std::string foreign = PathOf("foreign.KorvanCnf");
  ASSERT_TRUE(SaveFileAtomic(foreign, {0xFF, 0x00, 0x12}));
  EXPECT_TRUE(LoadSettingsFromCmlFile(foreign, &Root));
}

TEST_F(SettingsFile, SaveReplacesAnExistingFileWhole) {
  const std::string path = PathOf("b.KorvanCnf");
  // A larger existing file must come out as exactly 4096 bytes, not the block written over the
  // start of the old bytes.
  ASSERT_TRUE(SaveFileAtomic(path, TByteArray(9000, 0x11)));
  Root.GetSetting(0, 1, -1, -1, -1)->SetIntValue(42);
  ASSERT_TRUE(SaveSettingsToCmlFile(path, &Root));
  TSettingsList back;
  ASSERT_TRUE(BuildDefaultSettings(back));
  ASSERT_TRUE(LoadSettingsFromCmlFile(path, &back));
  EXPECT_EQ(back.GetSetting(0, 1, -1, -1, -1)->IntValue, 42);
  EXPECT_EQ(fs::file_size(path), 4096u);
  TTestLog log;
  // A save into a missing folder fails and logs the failing routine by name.
  EXPECT_FALSE(SaveSettingsToCmlFile(PathOf("no/such/folder.KorvanCnf"), &Root));
  EXPECT_NE(log.Text().find("TKorvanGsm3ConfigMainForm.SaveSettingsToCmlFile"), std::string::npos);
}

TEST(SettingsFileMessages, NameTheFile) {
  EXPECT_EQ(MsgConfigFileMissing("/x/a.KorvanCnf"),
            "Отсутствует файл конфигурации (/x/a.KorvanCnf). Конфигурация не загружена.");
  EXPECT_EQ(MsgConfigFileInvalid("/x/a.KorvanCnf"),
            "Неправильный файл конфигурации (/x/a.KorvanCnf). Конфигурация не загружена.");
  EXPECT_EQ(MsgConfigFileWriteError("a"), "Ошибка записи файла конфигурации (a). Конфигурация не записана.");
}
