// CID-to-EPAF entries, the per-qualifier tables and their CML encoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "CodesTestUtil.h"
#include "TestLog.h"
#include "codes/CidEpaf.h"

namespace {

// Flattens a set into "code/zone/EPAF" strings in index order, going only through GetCount and
// GetAt. A single EXPECT_EQ then checks both the order and the content of the whole set.
std::vector<std::string> Rows(const TCidEpafTypesList& set) {
  std::vector<std::string> rows;
  for (int i = 0; i < set.GetCount(); ++i) {
    const TCidEpaf* e = set.GetAt(i);
    rows.push_back(e->CidCodeStr() + "/" + e->ZoneNumberStr() + "/" + e->EpafCodeStr());
  }
  return rows;
}

}  // namespace

// Each case gives the text inputs, the three packed bytes and the zone as read back. For
// "123"/"SN", zone 0x123 fills the high 12 bits and SN (18*26+13 = 481 = 0x1E1) fills the low 12
// bits, which gives 12 31 E1. Both "xx" and an empty zone pack as 0xAAA, "--" packs as 0x800 and
// "05" reads back as "5".
TEST(CidEpafEntry, PacksZoneAndEpafNumber) {
  struct Case {
    const char* cid;
    const char* zone;
    const char* epaf;
    const char* packed;
    int16_t zoneNumber;
    const char* zoneText;
  } cases[] = {
      {"1130", "123", "SN", "12 31 E1", 0x123, "123"},
      {"1130", "xx", "--", "AA A8 00", 0xAAA, "xx"},
      {"1130", "", "AB", "AA A0 01", 0xAAA, "xx"},
      {"1130", "05", "AB", "00 50 01", 5, "5"},
      {"1130", "G", "AB", "FF F0 01", -1, ""},     // invalid zone packs as FFF
      {"1130", "5", "ab", "00 54 00", 5, "5"},     // invalid EPAF packs as 400
      {"1130", "aaa", "AB", "FF F0 01", -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + "/" + c.epaf);
    TCidEpaf e(nullptr, c.cid, c.zone, c.epaf);
    // The packed form is copied into a TByteArray so that Hex can print it as spaced byte pairs.
    EXPECT_EQ(Hex(TByteArray(e.GetZoneEpafNumber().begin(), e.GetZoneEpafNumber().end())), c.packed);
    EXPECT_EQ(e.ZoneNumber(), c.zoneNumber);
    EXPECT_EQ(e.ZoneNumberStr(), c.zoneText);
    EXPECT_EQ(e.EpafCodeStr(), c.epaf);  // kept as written
  }
}

// The record constructor takes the qualifier, group and number apart from the three packed bytes.
// The code text is built from them: (3, 0x13, 0) gives "3130" and (1, 0x05, 0xF) gives "105F". The
// bytes unpack the same way the text constructor packs them.
TEST(CidEpafEntry, RecordFormUnpacks) {
  const TByteArray record = Bytes("12 31 E1");
  TCidEpaf e(nullptr, 3, 0x13, 0, record.data());
  EXPECT_EQ(e.CidCodeStr(), "3130");
  EXPECT_EQ(e.ZoneNumber(), 0x123);
  EXPECT_EQ(e.ZoneNumberStr(), "123");
  EXPECT_EQ(e.EpafNumber(), 481);
  EXPECT_EQ(e.EpafCodeStr(), "SN");
  const TByteArray any = Bytes("AA A8 00");
  TCidEpaf excluded(nullptr, 1, 0x05, 0xF, any.data());
  EXPECT_EQ(excluded.CidCodeStr(), "105F");
  EXPECT_EQ(excluded.ZoneNumberStr(), "xx");
  EXPECT_EQ(excluded.EpafCodeStr(), "--");
}

// "1b3c" is upper-cased and split into type 1, group 0xB3 and number 0xC. A three-character code
// is stored as text only, so group and number keep their earlier values.
TEST(CidEpafEntry, CodeTextNormalisedOnlyAtFourCharacters) {
  TCidEpaf e(nullptr, "1b3c", "5", "AB");
  EXPECT_EQ(e.CidCodeStr(), "1B3C");
  EXPECT_EQ(e.CidCodeType(), 1);
  EXPECT_EQ(e.CidCodeGroupe(), 0xB3);
  EXPECT_EQ(e.CidCodeNumber(), 0xC);
  e.SetCidCode("113");
  EXPECT_EQ(e.CidCodeStr(), "113");
  EXPECT_EQ(e.CidCodeGroupe(), 0xB3);
  EXPECT_EQ(e.CidCodeNumber(), 0xC);
  e.SetCidCode("XG3Z");  // unreadable parts fall back to type 1, group 0, number 0
  EXPECT_EQ(e.CidCodeStr(), "1000");
  // Changing the EPAF code repacks at once.
  e.SetEpafCode("SN");
  // Zone 5 is kept and SN is 0x1E1, so the bytes are 005 followed by 1E1.
  EXPECT_EQ(Hex(TByteArray(e.GetZoneEpafNumber().begin(), e.GetZoneEpafNumber().end())), "00 51 E1");
}

// "05" converts to the same zone as "5", so the second Add is dropped rather than replacing the
// first. The encoding nests tag and length pairs: 01 0C is the whole image, 01 0A is qualifier 1,
// 13 08 is group 0x13 and 00 06 is number 0. Then come two 3-byte records, 00 50 01 and AA A0 37,
// where CD = 2*26+3 = 55 = 0x37.
TEST(CidEpafTypesList, FirstConversionOfCodeAndZoneWins) {
  TCidEpafTypesList set;
  set.Add("1130", "5", "AB");
  set.Add("1130", "05", "CD");
  set.Add("2130", "5", "AB");   // no table for qualifier 2
  set.Add("130", "5", "AB");    // not four characters
  set.Add("1130", "xx", "CD");  // the any-zone entry coexists with zone 5
  EXPECT_EQ(Rows(set), (std::vector<std::string>{"1130/5/AB", "1130/xx/CD"}));
  EXPECT_EQ(Hex(set.EncodeLists()), "01 0C 01 0A 13 08 00 06 00 50 01 AA A0 37");

  // The record form drops a record equal in code and zone, whatever its EPAF number.
  set.Add(1, 0x13, 0, Bytes("00 50 02").data());
  ASSERT_EQ(set.GetCount(), 2);
  EXPECT_EQ(set.GetAt(0)->EpafCodeStr(), "AB");
}

// The qualifier sorts first, so 1... rows come before 3120 and 6130 whatever order they were added
// in. Within code 1120 the expected zone order is 0, FFF, xx, so the key is not the numeric zone,
// since 0xFFF would then follow 0xAAA.
TEST(CidEpafTypesList, IndexOrderIsQualifierThenSortKey) {
  TCidEpafTypesList set;
  for (const char* code : {"6130", "3120", "1130"}) set.Add(code, "5", "AB");
  set.Add("1120", "xx", "AA");
  set.Add("1120", "FFF", "AA");
  set.Add("1120", "0", "ZZ");
  set.Add("1121", "1", "AA");
  set.Add("1011", "1", "AA");
  EXPECT_EQ(Rows(set), (std::vector<std::string>{"1011/1/AA", "1120/0/ZZ", "1120/FFF/AA", "1120/xx/AA", "1121/1/AA",
                                                 "1130/5/AB", "3120/5/AB", "6130/5/AB"}));
  // Out-of-range indexes on either side return nullptr rather than failing.
  EXPECT_EQ(set.GetAt(-1), nullptr);
  EXPECT_EQ(set.GetAt(set.GetCount()), nullptr);
  // Index 6 is 3120/5 in the order checked above.
  EXPECT_EQ(set.GetByCidCodeZoneNumber("3120", "5"), set.GetAt(6));
  EXPECT_EQ(set.GetCidEpaf("6130", "5", "AB"), set.GetAt(7));
  EXPECT_EQ(set.GetCidEpaf("6130", "5", "AC"), nullptr);
  EXPECT_EQ(set.GetByCidCodeZoneNumber("1130", "05"), nullptr);  // look-ups are exact
}

// Lengths are single bytes and count everything after them. Groups within a qualifier come in
// ascending order, for example 0x13 before 0x14, and numbers within a group too, for example 0
// before 1. Each qualifier that has entries gets its own block, as 01 and 06 do in the last case.
TEST(CidEpafTypesList, Encodings) {
  struct Case {
    std::vector<std::array<const char*, 3>> entries;
    const char* encoded;
  } cases[] = {
      {{}, "01 00"},
      {{{{"1130", "5", "AB"}}}, "01 09 01 07 13 05 00 03 00 50 01"},
      {{{{"3130", "1F", "SN"}}}, "01 09 03 07 13 05 00 03 01 F1 E1"},
      {{{{"1131", "1", "AA"}}, {{"1130", "1", "AA"}}, {{"1140", "1", "AA"}}},
       "01 15 01 13 13 0A 00 03 00 10 00 01 03 00 10 00 14 05 00 03 00 10 00"},
      {{{{"1130", "5", "AB"}}, {{"6130", "5", "AB"}}}, "01 12 01 07 13 05 00 03 00 50 01 06 07 13 05 00 03 00 50 01"},
  };
  for (const auto& c : cases) {
    TCidEpafTypesList set;
    for (const auto& e : c.entries) set.Add(e[0], e[1], e[2]);
    EXPECT_EQ(Hex(set.EncodeLists()), c.encoded);
  }
}

// The three entries cover qualifiers 1, 3 and 6, so deleting index 1 removes 3130.
TEST(CidEpafTypesList, DeleteAssignClear) {
  TCidEpafTypesList set;
  set.Add("1130", "5", "AB");
  set.Add("3130", "5", "AB");
  set.Add("6130", "xx", "--");
  TCidEpafTypesList other;
  other.Add("1140", "1", "AA");
  TCidEpaf* foreign = other.GetAt(0);
  // A pointer owned by another set leaves this one unchanged.
  set.Delete(foreign);  // not in this set: ignored
  EXPECT_EQ(set.GetCount(), 3);
  set.Delete(set.GetAt(1));
  EXPECT_EQ(Rows(set), (std::vector<std::string>{"1130/5/AB", "6130/xx/--"}));

  TCidEpafTypesList copy;
  copy.Add("1999", "1", "AA");
  // Assign replaces the contents, so the earlier 1999 entry is gone.
  copy.Assign(&set);
  EXPECT_EQ(Rows(copy), Rows(set));
  EXPECT_EQ(copy.EncodeLists(), set.EncodeLists());
  // A null source and self-assignment both leave the two entries in place.
  copy.Assign(nullptr);
  EXPECT_EQ(copy.GetCount(), 2);
  copy.Assign(&copy);
  EXPECT_EQ(copy.GetCount(), 2);
  copy.Clear();
  EXPECT_EQ(copy.GetCount(), 0);
  // A cleared set encodes as the same two bytes as a new one.
  EXPECT_EQ(Hex(copy.EncodeLists()), "01 00");
}

// Bulk loading (between BeginUpdate and EndUpdate) must give exactly what
// adding one by one gives: order, first conversion kept, encoding.
TEST(CidEpafTypesList, BulkLoadEqualsOneByOne) {
  // A fixed seed keeps the sample the same on every run. A braced list evaluates its elements left
  // to right, so the draws always land in the same fields.
  std::mt19937 random(7);
  std::vector<std::array<std::string, 3>> lines;
  const char* qualifiers = "136";
  for (int i = 0; i < 3000; ++i) {
    char code[5] = {qualifiers[random() % 3], static_cast<char>('0' + random() % 10),
                    static_cast<char>('0' + random() % 10), static_cast<char>('0' + random() % 10), 0};
    const int zone = static_cast<int>(random() % 40);
    // Codes use decimal digits with qualifiers 1, 3 and 6, so every code is valid. A zone draw of
    // 0 becomes "xx", and 0..775 covers every lettered and two-digit EPAF code.
    lines.push_back({code, zone == 0 ? "xx" : std::to_string(zone), CidEpaf_EpafCodeToStr(random() % 776)});
  }
  TCidEpafTypesList single, bulk;
  for (const auto& l : lines) single.Add(l[0], l[1], l[2]);
  {
    // The inner braces end the update scope before Rows and EncodeLists are called, so the bulk
    // set is compared only after its update has finished.
    TCidEpafUpdateScope update(bulk);
    for (const auto& l : lines) bulk.Add(l[0], l[1], l[2]);
  }
  EXPECT_EQ(Rows(bulk), Rows(single));
  EXPECT_EQ(bulk.EncodeLists(), single.EncodeLists());
  // 3000 lines drawn over 3000 codes times 40 zones are expected to repeat some code and zone
  // pairs.
  EXPECT_LT(single.GetCount(), 3000);  // the sample holds duplicates
}

TEST(CidEpafTypesList, TableBeyondTheTagLimitDoesNotEncode) {
  TTestLog log;
  TCidEpafTypesList set;
  {
    TCidEpafUpdateScope update(set);
    for (int number = 0; number < 16; ++number)
      for (int zone = 0; zone < 700; ++zone) {
        // Zone goes into the high 12 bits and EPAF 1 (AB) into the low bits, so zone 699 (0x2BB)
        // gives 2B B0 01.
        const TByteArray record{static_cast<uint8_t>(zone >> 4), static_cast<uint8_t>((zone & 0xF) << 4), 1};
        set.Add(1, 0x13, static_cast<uint8_t>(number), record.data());
      }
  }
  // All 11200 records go under qualifier 1, group 0x13, as 16 numbers with 700 zones each.
  ASSERT_EQ(set.GetCount(), 16 * 700);
  EXPECT_TRUE(set.GetList(1)->EncodeList().empty());
  // Rather than an image that silently drops the table.
  EXPECT_TRUE(set.EncodeLists().empty());
}
