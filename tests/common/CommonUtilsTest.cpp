/*
 * Checks the error log and the shared helpers that report through it. Each log test first points
 * ErrLogFileName at a fresh file through TTestLog and reads the text back, because WriteErrLog
 * only writes to that global file. The remaining tests cover version strings, firmware files, CRC
 * and the code page conversion. Several of those tests also check for the log line left by a
 * failed call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "TestLog.h"
#include "common/CommonUtils.h"
#include "common/Cp1251.h"

namespace fs = std::filesystem;

TEST(ErrLog, LineHoldsTimeOperationTypeAndMessage) {
  TTestLog log;
  WriteErrLog(EConvertError("'x' is not a valid integer value"), "TSettingsXml.LoadDefaultSettings");
  // The whole file must be exactly one line: a dd.mm.yyyy hh:mm:ss stamp, the operation, the
  // exception class and its message, ended by CR LF.
  const std::regex line(
      R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d: TSettingsXml\.LoadDefaultSettings\. Exception EConvertError\. )"
      R"(Exception message: 'x' is not a valid integer value\r\n$)");
  EXPECT_TRUE(std::regex_match(log.Text(), line)) << log.Text();
}

TEST(ErrLog, DefaultNameIsErrLogTxtInCurrentFolderAndAppends) {
  // The process id keeps parallel runs from sharing a folder.
  const fs::path dir = fs::temp_directory_path() / ("korvan-errlog-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  const std::string saved = ErrLogFileName;
  // An empty name makes WriteErrLog fall back to ErrLog.txt in the current folder, which was just
  // changed to the temporary one.
  ErrLogFileName.clear();
  WriteErrLog(std::runtime_error("first"), "A.B");
  WriteErrLog(std::runtime_error("second"), "C.D");
  // The name and the folder are restored before any check, so a failing expectation cannot leave
  // them changed for later tests.
  ErrLogFileName = saved;
  fs::current_path(old);
  std::ifstream in(dir / "ErrLog.txt", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // Both entries must be present, so the second write appended to the file and did not replace it.
  EXPECT_NE(text.find("A.B. Exception std::runtime_error. Exception message: first\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("C.D. Exception std::runtime_error. Exception message: second\r\n"), std::string::npos);
  fs::remove_all(dir);
}

TEST(ErrLog, MissingFolderIsSilentlyLost) {
  const std::string saved = ErrLogFileName;
  ErrLogFileName = "/nonexistent-korvan-folder/sub/ErrLog.txt";
  // A log that cannot be opened must not raise, and must not create the missing folders.
  EXPECT_NO_THROW(WriteErrLog(std::runtime_error("lost"), "X.Y"));
  EXPECT_FALSE(fs::exists(ErrLogFileName));
  ErrLogFileName = saved;
}

// A program that tells the user about files it cannot read or write keeps
// them out of the log; every other failure still goes in.
TEST(ErrLog, UserErrorsStayOutWhenTheProgramReportsThem) {
  TTestLog log;
  ErrLogSkipsUserErrors = true;
  WriteErrLog(EFileError("x.KorvanCnf: No such file or directory"), "TSettingsList.Save");
  WriteErrLog(EConvertError("'x' is not a valid integer value"), "TSettingsXml.LoadDefaultSettings");
  ErrLogSkipsUserErrors = false;
  WriteErrLog(EFileError("y.KorvanCnf: Permission denied"), "TSettingsList.Save");
  // Only the EFileError written while the flag was on is dropped; the EConvertError written under
  // the flag and the later EFileError both reach the log.
  EXPECT_EQ(log.Lines(), 2) << log.Text();
  EXPECT_EQ(log.Text().find("x.KorvanCnf"), std::string::npos) << log.Text();
  EXPECT_NE(log.Text().find("EConvertError"), std::string::npos) << log.Text();
  EXPECT_NE(log.Text().find("y.KorvanCnf"), std::string::npos) << log.Text();
}

TEST(GuardedCall, ReturnsNeutralAndLogsOperation) {
  TTestLog log;
  // The lambda throws, so GuardedCall logs it under the operation name and returns the fallback of
  // -1.
  const int r = GuardedCall("TThing.Do", -1, []() -> int { throw EListError("boom"); });
  EXPECT_EQ(r, -1);
  EXPECT_NE(log.Text().find(": TThing.Do. Exception EListError. Exception message: boom\r\n"), std::string::npos);
  EXPECT_EQ(GuardedCall("TThing.Do", -1, [] { return 7; }), 7);
  // A call that returns normally passes its value through and writes nothing, so the count stays
  // at one.
  EXPECT_EQ(log.Lines(), 1);
}

struct FieldCase {
  const char* s;
  const char* sep;
  int n;
  const char* expected;
};

// Fields are numbered from 1. Field 0 or a number past the end gives an empty string, empty fields
// between adjacent separators are kept, and text without a separator is field 1.
TEST(Versions, GetField) {
  const FieldCase cases[] = {
      {"1.10.0.55", ".", 1, "1"}, {"1.10.0.55", ".", 2, "10"}, {"1.10.0.55", ".", 4, "55"},
      {"1.10.0.55", ".", 5, ""},  {"1.10.0.55", ".", 0, ""},   {"", ".", 1, ""},
      {"a;;b", ";", 2, ""},       {"a;;b", ";", 3, "b"},       {"abc", ".", 1, "abc"},
      {"a.", ".", 2, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetField(c.s, c.sep, c.n), c.expected) << c.s << " #" << c.n;
}

TEST(Versions, ShortFileVersionAndHardware) {
  EXPECT_EQ(ShortFileVersion("1.10.0.55"), "1.10.55");
  EXPECT_EQ(ShortFileVersion("1.2"), "1.2.");
  EXPECT_TRUE(CheckHardVersion("1.4.0.14", "1.4.2.3"));
  EXPECT_FALSE(CheckHardVersion("1.4.0.14", "1.5.0.14"));
  // The first two fields must match as a whole, so "3.1" is not taken as a prefix of "3.10".
  EXPECT_FALSE(CheckHardVersion("3.1.0.7", "3.10.0.7"));
  EXPECT_TRUE(CheckHardVersion("", ""));
}

// Result codes as these cases show: 0 when the first version is older, 1 when newer, 2 when equal,
// 3 when the first is empty, 4 when the second has too few fields.
TEST(Versions, CompareSoftVersion) {
  struct {
    const char *a, *b;
    int expected;
  } cases[] = {
      {"1.0.0.2", "1.0.0.3", 0}, {"1.0.1.0", "1.0.0.9", 1}, {"1.0.0.2", "1.0.0.2", 2},
      {"", "1.0.0.2", 3},        {"1.0.0.2", "1.0", 4},     {"1.0.2.0", "1.0.10.0", 0},
      {"1.0.x.5", "1.0.0.5", 2}, {"3.1.0.7", "3.1.0.10", 0},
  };
  // Fields compare as numbers, not text, so 2 is older than 10.
  for (const auto& c : cases) EXPECT_EQ(CompareSoftVersion(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(Versions, ProgramVersionForTitles) {
  std::string v = "stale";
  // An empty or missing file clears the output rather than keeping the old "stale" text.
  GetFileVersion("", v);
  EXPECT_EQ(v, "");
  GetFileVersion("/nonexistent/korvan", v);
  EXPECT_EQ(v, "");
  GetFileVersion("/proc/self/exe", v);
  // For the running executable, the result is the short form of the product's own version.
  EXPECT_EQ(v, ShortFileVersion(ProductFileVersion()));
  EXPECT_EQ(GetField(ProductFileVersion(), ".", 4).empty(), false);
}

TEST(Crc32, CheckValuesAndChaining) {
  const std::string nine = "123456789";
  // The standard CRC-32 check value for the nine ASCII digits.
  EXPECT_EQ(GetCrc32(reinterpret_cast<const uint8_t*>(nine.data()), 9, 0), 0xCBF43926u);
  const uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(GetCrc32(abc, 3, 0), 0x352441C2u);
  // Passing the CRC of "ab" as the seed and then adding "c" gives the same result as one pass over
  // "abc".
  EXPECT_EQ(GetCrc32(abc + 2, 1, GetCrc32(abc, 2, 0)), 0x352441C2u);
  // With zero bytes, the seed comes back unchanged.
  EXPECT_EQ(GetCrc32(abc, 0, 0x12345678u), 0x12345678u);
}

// Each test writes one temporary firmware image, and TearDown deletes it; the log member catches
// what the calls report.
class FirmwareFile : public ::testing::Test {
protected:
  std::string Write(const TByteArray& bytes) {
    // Every call reuses the same path, so a later Write replaces the earlier image.
    path = (fs::temp_directory_path() / ("korvan-fw-" + std::to_string(::getpid()) + ".bin")).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  void TearDown() override { fs::remove(path); }
  std::string path;
  TTestLog log;
};

TEST_F(FirmwareFile, VersionBlock) {
  TByteArray image(64, 0);
  // Byte 36 holds the offset of the version block.
  image[36] = 48;  // block at 48
  const uint16_t fields[] = {3, 1, 0, 7};
  for (int i = 0; i < 4; ++i) image[48 + 2 * i] = static_cast<uint8_t>(fields[i]);
  image[48 + 6] = 0x2C;
  // The block holds four little-endian 16-bit fields; 0x2C plus 0x01 times 256 gives 300.
  image[48 + 7] = 0x01;  // 300
  std::string v;
  GetSoftFileVersion(Write(image), v);
  EXPECT_EQ(v, "3.1.0.300");
  EXPECT_EQ(GetSoftFileLength(path), 64);
}

TEST_F(FirmwareFile, ShortOrOutsideBlockLeavesVersionEmpty) {
  std::string v = "x";
  // A 39-byte file is too short to contain the header.
  GetSoftFileVersion(Write(TByteArray(39, 0)), v);
  EXPECT_EQ(v, "");
  TByteArray image(64, 0);
  // The 8-byte block starting at 57 would need 65 bytes, one more than the file has.
  image[36] = 57;  // block would end at 65
  GetSoftFileVersion(Write(image), v);
  EXPECT_EQ(v, "");
  image[36] = 56;  // ends exactly at 64
  GetSoftFileVersion(Write(image), v);
  EXPECT_EQ(v, "0.0.0.0");
  // Each of the two rejected images logs one line; the image that fits logs nothing.
  EXPECT_EQ(log.Lines(), 2);
  EXPECT_NE(log.Text().find(": GetSoftFileVersion. Exception"), std::string::npos);
}

TEST_F(FirmwareFile, MissingFileHasLengthZero) {
  EXPECT_EQ(GetSoftFileLength("/nonexistent/file.bin"), 0);
  // A missing file gives length 0 and logs an EFileError.
  EXPECT_NE(log.Text().find(": GetSoftFileLength. Exception EFileError"), std::string::npos);
  std::string v = "x";
  GetSoftFileVersion("/nonexistent/file.bin", v);
  EXPECT_EQ(v, "");
}

TEST(Cp1251, RoundTripAndUnmappable) {
  const std::string utf8 = "Тревога Зона 1 ёЁ №\xC2\xA0";
  const std::string cp = Utf8ToCp1251(utf8);
  EXPECT_EQ(cp, "\xD2\xF0\xE5\xE2\xEE\xE3\xE0 \xC7\xEE\xED\xE0 1 \xB8\xA8 \xB9\xA0");
  EXPECT_EQ(Cp1251ToUtf8(cp), utf8);
  bool ok = true;
  // A character with no byte in the code page becomes '?' and sets ok to false.
  EXPECT_EQ(Utf8ToCp1251("a\xE2\x82\xAC\xE4\xB8\xAD", &ok), "a\x88?");
  EXPECT_FALSE(ok);
  // Each byte that is not valid UTF-8 becomes its own '?'.
  EXPECT_EQ(Utf8ToCp1251("\xFF\xC3", &ok), "??");
}
