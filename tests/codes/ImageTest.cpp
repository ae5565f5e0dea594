// The conversion-table image, its file, the device size limit, the default
// tables and the companion copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CodesTestUtil.h"
#include "TestLog.h"
#include "codes/CidEpafImage.h"
#include "codes/CodesMessages.h"
#include "common/FileUtils.h"
#include "config/CMLEncode.h"

namespace {

// Every image the writer makes starts with these 15 bytes; a decode without them returns nonzero
// and leaves the set and table empty, but they may also follow other tags.
const char* const kVersionTag = "64 0D 43 69 64 32 45 70 61 66 20 76 32 2E 30";

// The three lists that one image holds, with decode and encode as single calls; Empty checks the
// object numbers through their encoding, since a fresh list already has 256 entries.
struct TLists {
  TCidEpafTypesList Set;
  TEpafCidList Table;
  TPartObjNumberList Objects;

  uint8_t Decode(const TByteArray& image) { return CidEpaf_DecodeCidToEpaf(image, &Set, &Table, &Objects); }
  TByteArray Encode() const { return CidEpaf_EncodeImage(&Set, &Objects, &Table); }
  bool Empty() const {
    return Set.GetCount() == 0 && Table.Count() == 0 && Objects.EncodeList().empty();
  }
};

void WriteFile(const std::string& name, const TByteArray& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TByteArray ReadFile(const std::string& name) {
  TByteArray data;
  ReadFileBytes(name, data);
  return data;
}

}  // namespace

TEST(CidEpafImage, EmptyListsGiveTheSmallestImage) {
  TTempDir dir;
  TLists lists;
  const std::string file = dir.File("empty.KorvanCid");
  ASSERT_TRUE(SaveCidEpafToCmlFile(file, &lists.Set, &lists.Objects, &lists.Table));
  // The 15 tag bytes plus tag 1 with length 0: an empty CID-to-EPAF set is still written, while
  // tags 2 and 4 are left out when empty.
  EXPECT_EQ(Hex(ReadFile(file)), std::string(kVersionTag) + " 01 00");
  EXPECT_EQ(ReadFile(file).size(), 17u);
  TLists loaded;
  loaded.Set.Add("1130", "5", "AB");
  // The entry added before loading is gone, so a load replaces the lists rather than merging into
  // them.
  EXPECT_TRUE(LoadCidEpafFromCmlFile(file, &loaded.Set, &loaded.Objects, &loaded.Table));
  EXPECT_TRUE(loaded.Empty());
}

TEST(CidEpafImage, RoundTripOfAllThreeLists) {
  TTempDir dir;
  TLists lists;
  lists.Set.Add("1130", "5", "AB");
  lists.Table.Add("1130", "5", "AB");
  lists.Objects.SetObjNumber(0x01, 5);
  lists.Objects.SetObjNumber(0x12, 300);
  const TByteArray image = lists.Encode();
  // Tags come in the order 1, 2, 4; tag 2 holds the empty slot 0 and then 1130/5, and tag 4 holds
  // index 1 with value 5 and index 0x12 with value 300.
  EXPECT_EQ(Hex(image), std::string(kVersionTag) +
                            " 01 09 01 07 13 05 00 03 00 50 01"
                            " 02 06 FF FF FF 11 30 05"
                            " 04 07 01 01 05 12 02 2C 01");
  const std::string file = dir.File("t.KorvanCid");
  ASSERT_TRUE(SaveCidEpafToCmlFile(file, &lists.Set, &lists.Objects, &lists.Table));
  TLists loaded;
  ASSERT_TRUE(LoadCidEpafFromCmlFile(file, &loaded.Set, &loaded.Objects, &loaded.Table));
  EXPECT_EQ(loaded.Encode(), image);
  EXPECT_EQ(loaded.Table.ActiveCount(), 1);
  EXPECT_EQ(loaded.Objects.GetObjNumber(0x12), 300);
  // No temporary file is left next to the saved one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path), {}), 1);
}

TEST(CidEpafImage, DecodingRules) {
  const std::string v = kVersionTag;
  struct Case {
    const char* name;
    std::string image;
    uint8_t result;
    const char* reencoded;  // the decoded lists' image, empty for "lists empty"
  } cases[] = {
      {"version after the tables", "01 09 01 07 13 05 00 03 00 50 01 " + v, 0,
       "01 09 01 07 13 05 00 03 00 50 01"},
      {"no version tag", "01 09 01 07 13 05 00 03 00 50 01", 8, ""},
      {"other version number", "64 0D 43 69 64 32 45 70 61 66 20 76 32 2E 31 01 09 01 07 13 05 00 03 00 50 01", 8, ""},
      {"version in other letter case", "64 0D 63 69 64 32 45 70 61 66 20 76 32 2E 30 02 03 11 30 05", 8, ""},
      {"version text longer", "64 0E 43 69 64 32 45 70 61 66 20 76 32 2E 30 20", 8, ""},
      {"unknown tags skipped", v + " 07 02 AA BB 01 00 63 00", 0, "01 00"},
      {"qualifiers other than 1 3 6 skipped", v + " 01 09 02 07 13 05 00 03 00 50 01", 0, "01 00"},
      {"tag 2 with a remainder", v + " 02 07 11 30 05 31 30 06 FF", 0, "01 00 02 06 11 30 05 31 30 06"},
      {"record remainder ignored", v + " 01 0A 01 08 13 06 00 04 00 50 01 77", 0, "01 09 01 07 13 05 00 03 00 50 01"},
      {"truncated tail keeps what came before", v + " 01 09 01 07 13 05 00 03 00 50 01 02 06 FF FF", 0,
       "01 09 01 07 13 05 00 03 00 50 01"},
      {"truncated before the version", "01 00 64 0D 43 69", 8, ""},
      {"duplicate records keep the first", v + " 01 0C 01 0A 13 08 00 06 00 50 01 00 50 02", 0,
       "01 09 01 07 13 05 00 03 00 50 01"},
      {"empty records leave slots empty", v + " 02 09 FF FF FF 3F FF FF 11 30 05", 0,
       "01 00 02 09 FF FF FF FF FF FF 11 30 05"},
      {"object numbers, long values cut to 16 bits", v + " 04 08 01 00 02 03 01 00 01 01", 0,
       "01 00 04 03 02 01 01"},
      {"empty input", "", 8, ""},
  };
  // Each case starts from non-empty lists; result 8 comes with every image whose tag is missing,
  // differs in a byte or is cut off. An accepted image replaces all three lists with what it
  // holds, skipping unknown tags and qualifiers and ignoring a tag's bytes past its last whole
  // record.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLists lists;
    lists.Set.Add("1999", "1", "AA");
    lists.Objects.SetObjNumber(0x99, 1);
    EXPECT_EQ(lists.Decode(Bytes(c.image)), c.result);
    if (std::string(c.reencoded).empty())
      EXPECT_TRUE(lists.Set.GetCount() == 0 && lists.Table.Count() == 0);
    else
      EXPECT_EQ(Hex(lists.Encode()), v + " " + c.reencoded);
  }
}

TEST(CidEpafImage, NoVersionKeepsTheDecodedObjectNumbers) {
  TLists lists;
  // Object numbers decoded before the version tag turns out to be missing are kept: 04 03 02 01 07
  // sets index 2 to 7, while the EPAF-to-CID table ends up empty.
  EXPECT_EQ(lists.Decode(Bytes("04 03 02 01 07 02 03 11 30 05")), cidEpafDecodeNoVersion);
  EXPECT_EQ(lists.Objects.GetObjNumber(2), 7);
  EXPECT_EQ(lists.Table.Count(), 0);
}

TEST(CidEpafImage, FilesThatDoNotLoad) {
  TTempDir dir;
  WriteFile(dir.File("empty.KorvanCid"), {});
  WriteFile(dir.File("noversion.KorvanCid"), Bytes("01 09 01 07 13 05 00 03 00 50 01"));
  for (const char* name : {"missing.KorvanCid", "empty.KorvanCid", "noversion.KorvanCid", ""}) {
    SCOPED_TRACE(name);
    TLists lists;
    lists.Set.Add("1130", "5", "AB");
    lists.Table.Add("1130", "5", "AB");
    lists.Objects.SetObjNumber(1, 1);
    // An empty name passes the folder itself, which is not a loadable file either.
    EXPECT_FALSE(LoadCidEpafFromCmlFile(*name ? dir.File(name) : dir.Path.string(), &lists.Set, &lists.Objects,
                                        &lists.Table));
    EXPECT_TRUE(lists.Empty());  // emptied even when the load fails
  }
  TLists lists;
  // A null list pointer fails both calls, and the failed save writes no file.
  EXPECT_FALSE(LoadCidEpafFromCmlFile(dir.File("x"), nullptr, &lists.Objects, &lists.Table));
  EXPECT_FALSE(SaveCidEpafToCmlFile(dir.File("x"), &lists.Set, nullptr, &lists.Table));
  EXPECT_FALSE(std::filesystem::exists(dir.File("x")));
}

TEST(CidEpafImage, SaveFailuresLeaveTheFileAlone) {
  TTestLog log;
  TTempDir dir;
  const std::string file = dir.File("t.KorvanCid");
  WriteFile(file, Bytes("01 02 03"));
  TLists lists;
  {
    TCidEpafUpdateScope update(lists.Set);
    // 16 × 700 = 11200 records, more than one tag's length can hold.
    for (int number = 0; number < 16; ++number)
      for (int zone = 0; zone < 700; ++zone) {
        const TByteArray record{static_cast<uint8_t>(zone >> 4), static_cast<uint8_t>((zone & 0xF) << 4), 1};
        lists.Set.Add(1, 0x13, static_cast<uint8_t>(number), record.data());
      }
  }
  EXPECT_FALSE(SaveCidEpafToCmlFile(file, &lists.Set, &lists.Objects, &lists.Table));
  EXPECT_EQ(Hex(ReadFile(file)), "01 02 03");
  // Tables past a tag's length are too large for the device like an image
  // past its limit: the size message, not the one of an unwritable file.
  EXPECT_EQ(CidEpaf_SaveDeviceFile(file, &lists.Set, &lists.Objects, &lists.Table), TCidEpafDeviceFile::TooLarge);
  EXPECT_EQ(Hex(ReadFile(file)), "01 02 03");

  TLists small;
  EXPECT_FALSE(SaveCidEpafToCmlFile(dir.File("no/such/folder/t.KorvanCid"), &small.Set, &small.Objects, &small.Table));
  // A folder that does not exist gives NotCreated, the result for an unwritable file.
  EXPECT_EQ(CidEpaf_SaveDeviceFile(dir.File("no/such/folder/t.KorvanCid"), &small.Set, &small.Objects, &small.Table),
            TCidEpafDeviceFile::NotCreated);
  // The failure is logged under the save function's name.
  EXPECT_NE(log.Text().find("TKorvanGsm3ConfigMainForm.SaveCidEpafToCmlFile"), std::string::npos);
}

// The device takes 10240 bytes; build images of exactly that size and one more.
TEST(CidEpafImage, DeviceSizeLimit) {
  TTempDir dir;
  const std::string file = dir.File(tempTablesFileName);
  // CID-to-EPAF entries (up to 8 bytes each) until 8 to 15 bytes remain, then
  // object numbers: tag 4 takes 2 bytes, each number 3 (below 256) or 4 bytes.
  auto fill = [](TLists& lists, size_t target) {
    const TByteArray record{0x00, 0x10, 0x01};
    // Entries come in table order, so bulk mode may encode before it ends.
    TCidEpafUpdateScope update(lists.Set);
    int i = 0;
    auto add = [&] {
      // Entry i passes i / 16 and i % 16 as its second and third arguments, so each group of 16
      // shares the first and entries arrive in rising order.
      lists.Set.Add(1, static_cast<uint8_t>(i / 16), static_cast<uint8_t>(i % 16), record.data());
      ++i;
    };
    while (lists.Encode().size() + 100 <= target)  // a whole group at a time: at most 84 bytes
      for (int n = 0; n < 16; ++n) add();
    while (lists.Encode().size() + 16 <= target) add();
    // The bytes left for tag 4 once its two header bytes are counted.
    const size_t content = target - lists.Encode().size() - 2;
    // Choose how many 4-byte values make the rest divisible by 3: content 10 gives one 300 and two
    // 5s (4 + 3 + 3), and content 11 gives two 300s and one 5 (4 + 4 + 3).
    const size_t fours = content % 3 == 0 ? 0 : content % 3 == 1 ? 1 : 2;
    const size_t threes = (content - 4 * fours) / 3;
    // Partition indexes start at 1, because entry 0 is never encoded.
    int part = 1;
    for (size_t i = 0; i < fours; ++i) lists.Objects.SetObjNumber(part++, 300);
    for (size_t i = 0; i < threes; ++i) lists.Objects.SetObjNumber(part++, 5);
    return lists.Encode().size();
  };
  TLists exact, larger;
  // Both sizes are hit exactly, so the limit check is tested right at its edge.
  ASSERT_EQ(fill(exact, 10240), 10240u);
  ASSERT_EQ(fill(larger, 10241), 10241u);
  int64_t size = 0;
  // The size out-parameter reports the image size whether or not the image fits.
  EXPECT_EQ(CidEpaf_SaveDeviceFile(file, &exact.Set, &exact.Objects, &exact.Table, &size), TCidEpafDeviceFile::Ok);
  EXPECT_EQ(size, 10240);
  EXPECT_EQ(CidEpaf_SaveDeviceFile(file, &larger.Set, &larger.Objects, &larger.Table, &size),
            TCidEpafDeviceFile::TooLarge);
  EXPECT_EQ(size, 10241);
  EXPECT_EQ(CidEpaf_DeviceFileMessage(TCidEpafDeviceFile::TooLarge),
            "Размер таблицы CID -> EPAF слишком большой. Преобразование не записано. Удалите неиспользуемые связки.");
  EXPECT_EQ(CidEpaf_DeviceFileMessage(TCidEpafDeviceFile::NotCreated),
            "Не могу создать временный файл преобразования. Конфигурация не записана.");
  EXPECT_EQ(CidEpaf_DeviceFileMessage(TCidEpafDeviceFile::Ok), "");
}

// EPAF numbers end at 775: records past it (tag 2 is three bytes a number)
// are not EPAF-to-CID conversions and are dropped with a log line.
TEST(CidEpafImage, RecordsPastTheLastEpafNumberAreIgnored) {
  TTestLog log;
  TByteArray slots;
  // 780 three-byte records with k % 200 as the last byte, so records 776 to 779 lie past EPAF
  // number 775.
  for (int k = 0; k < 780; ++k) slots.insert(slots.end(), {0x11, 0x30, static_cast<uint8_t>(k % 200)});
  TByteArray image = Bytes(kVersionTag), element;
  // GetDataTag wraps the 2340 record bytes in a tag-2 header.
  ASSERT_EQ(GetDataTag(2, slots, element), cmlOk);
  image.insert(image.end(), element.begin(), element.end());
  TLists lists;
  ASSERT_EQ(lists.Decode(image), cidEpafDecodeOk);
  // Slots 0 to 775 are kept, 776 of them.
  EXPECT_EQ(lists.Table.ActiveCount(), 776);
  EXPECT_NE(log.Text().find("4 EPAF-to-CID records beyond EPAF number 775 ignored"), std::string::npos) << log.Text();
  // What is kept encodes back to the same table.
  TLists again;
  ASSERT_EQ(again.Decode(lists.Encode()), cidEpafDecodeOk);
  EXPECT_EQ(again.Table.EncodeList(), lists.Table.EncodeList());
}

// A file larger than any table image is refused before it is read.
TEST(CidEpafImage, FilesLargerThanAnyImageAreRefusedUnread) {
  TTestLog log;
  TTempDir dir;
  TByteArray huge = Bytes(kVersionTag);
  // The tag followed by 0x01 bytes up to one byte past cidEpafMaxImageSize; the content does not
  // matter, because the size alone refuses the file.
  huge.resize(static_cast<size_t>(cidEpafMaxImageSize) + 1, 0x01);
  WriteFile(dir.File("huge.KorvanCid"), huge);
  TLists lists;
  lists.Set.Add("1130", "5", "AB");
  EXPECT_FALSE(LoadCidEpafFromCmlFile(dir.File("huge.KorvanCid"), &lists.Set, &lists.Objects, &lists.Table));
  EXPECT_TRUE(lists.Empty());
  EXPECT_NE(log.Text().find("larger than any table image"), std::string::npos) << log.Text();
  // Every image the writer makes stays below the limit.
  EXPECT_GE(cidEpafMaxImageSize, 15 + 3 * (3 + cmlMaxLength));
}

TEST(CidEpafImage, CompanionFileName) {
  // Only the last extension of the file name is replaced, or one is added when there is none; dots
  // in folder names stay.
  EXPECT_EQ(CidEpaf_CompanionFileName("/a/b/site.KorvanCnf"), "/a/b/site.KorvanCid");
  EXPECT_EQ(CidEpaf_CompanionFileName("site"), "site.KorvanCid");
  EXPECT_EQ(CidEpaf_CompanionFileName("/a/b.c/site.x.KorvanCnf"), "/a/b.c/site.x.KorvanCid");
}

TEST(CidEpafImage, LoadingATablesFileOnItsOwn) {
  TTempDir dir;
  TLists only;
  only.Table.Add("1130", "5", "AB");
  only.Objects.SetObjNumber(1, 9);
  const std::string onlyEpafCid = dir.File("only.KorvanCid");
  ASSERT_TRUE(SaveCidEpafToCmlFile(onlyEpafCid, &only.Set, &only.Objects, &only.Table));
  TLists empty;
  const std::string emptyFile = dir.File("empty.KorvanCid");
  ASSERT_TRUE(SaveCidEpafToCmlFile(emptyFile, &empty.Set, &empty.Objects, &empty.Table));

  TLists live;
  live.Set.Add("3130", "1", "AA");
  live.Objects.SetObjNumber(2, 4);
  // Only the EPAF-to-CID table is in the file: it replaces the live one, the
  // live CID-to-EPAF tables and object numbers stay.
  EXPECT_EQ(CidEpaf_LoadTablesFile(onlyEpafCid, &live.Set, &live.Table),
            std::vector<std::string>{CodesMessage::EmptyCidEpafInFile(onlyEpafCid)});
  // The returned vector holds one message per notice; here the only notice is that the file's
  // CID-to-EPAF tables are empty and were not loaded.
  EXPECT_EQ(live.Table.EncodeList(), only.Table.EncodeList());
  EXPECT_EQ(live.Set.GetCount(), 1);
  EXPECT_EQ(live.Objects.GetObjNumber(2), 4);
  EXPECT_EQ(CodesMessage::EmptyCidEpafInFile("x"), "Таблица преобразования CID <-> EPAF (x) пустая. Преобразование не загружено.");

  // A file with every table empty loads nothing and gives its own message.
  EXPECT_EQ(CidEpaf_LoadTablesFile(emptyFile, &live.Set, &live.Table),
            std::vector<std::string>{"Файл преобразования CID <-> EPAF (" + emptyFile + ") пустой. Преобразование не загружено."});
  EXPECT_EQ(CidEpaf_LoadTablesFile(dir.File("missing"), &live.Set, &live.Table),
            std::vector<std::string>{CodesMessage::WrongTablesFile(dir.File("missing"))});
  // After the empty file and the missing file, the live tables are still the ones loaded from the
  // first file.
  EXPECT_EQ(live.Set.GetCount(), 1);
  EXPECT_EQ(live.Table.ActiveCount(), 1);
}
