// EPAF-to-CID slots, the slot discipline of the table and its encoding; the
// partition object numbers.
#include <gtest/gtest.h>

#include "CodesTestUtil.h"
#include "TestLog.h"
#include "codes/EpafCid.h"
#include "codes/PartObjNumber.h"

namespace {

// The three packed bytes of CID code and zone as hex, for example 1130 with zone 5 as "11 30 05".
std::string Packed(const TEpafCid* e) {
  return Hex(TByteArray(e->GetCidCodeZoneNumber().begin(), e->GetCidCodeZoneNumber().end()));
}

}  // namespace

TEST(EpafCidEntry, Packing) {
  struct Case {
    const char* cid;
    const char* zone;
    const char* packed;
    const char* zoneText;
  } cases[] = {
      {"1130", "5", "11 30 05", "5"},
      {"3401", "1F2", "74 01 F2", "1F2"},
      {"3401", "1f2", "74 01 F2", "1F2"},
      {"1130", "05", "11 30 05", "05"},  // kept as written, packed like 5
      {"1130", "", "11 30 00", ""},
      {"1130", "000", "11 30 00", "000"},
      {"1130", "3FE", "D1 30 FE", "3FE"},
  };
  // The expected bytes show the layout: the CID code fills the low 14 bits of the first two bytes
  // and the zone's low byte is the third, while its top two bits go to the top of the first byte,
  // so 3401/1F2 gives 0x34 | 1 << 6 = 0x74, 01, F2.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cid) + "/" + c.zone);
    TEpafCid e(nullptr, 1, c.cid, c.zone);
    EXPECT_EQ(Packed(&e), c.packed);
    EXPECT_EQ(e.ZoneNumberStr(), c.zoneText);
    // The EPAF code comes from the slot number given to the constructor: slot 1 is AB here, and
    // slot 3 is AD below.
    EXPECT_EQ(e.EpafCodeStr(), "AB");
  }
  TEpafCid empty(nullptr, 7, epafCidEmptyCode, epafCidEmptyZone);
  EXPECT_EQ(Packed(&empty), "FF FF FF");
  EXPECT_EQ(empty.CidCodeStr(), "3FFF");
  EXPECT_EQ(empty.ZoneNumberStr(), "3FF");
  const TByteArray record = Bytes("74 01 F2");
  TEpafCid fromRecord(nullptr, 3, record.data());
  EXPECT_EQ(fromRecord.CidCodeStr(), "3401");
  EXPECT_EQ(fromRecord.ZoneNumber(), 0x1F2);
  EXPECT_EQ(fromRecord.EpafCodeStr(), "AD");
}

TEST(EpafCidEntry, UnreadableZoneTextKeepsTheZone) {
  TTestLog log;
  TEpafCid e(nullptr, 1, "1130", "5");
  // G is not a hex number, so the zone stays 5 and the refusal is logged.
  e.SetZoneNumberStr("G");
  EXPECT_EQ(e.ZoneNumber(), 5);
  EXPECT_EQ(Packed(&e), "11 30 05");
  EXPECT_NE(log.Text().find("TEpafCid.SetZoneNumberStr"), std::string::npos);
}

TEST(EpafCidList, SlotsFillAndEmpty) {
  TEpafCidList table;
  table.Add("1130", "5", "AB");
  // The table holds slots from 0 up to the highest filled one: AB takes slot 1, so slot 0 exists
  // as an empty slot, Count is 2 and ActiveCount is 1.
  ASSERT_EQ(table.Count(), 2);
  EXPECT_EQ(table.ActiveCount(), 1);
  EXPECT_TRUE(table.GetItem(0)->IsEmpty());
  EXPECT_EQ(table.GetActiveRecord(0), table.GetItem(1));
  EXPECT_EQ(table.GetActiveRecord(1), nullptr);
  // Tag 2, length 6, then three bytes per slot, with the empty slot 0 as FF FF FF.
  EXPECT_EQ(Hex(table.EncodeList()), "02 06 FF FF FF 11 30 05");

  table.Add("3130", "7", "AB");  // the slot holds a conversion already
  EXPECT_EQ(Packed(table.GetItem(1)), "11 30 05");
  table.Add("61", "7", "AA");    // not a code text
  table.Add("1130", "7", "--");  // not an EPAF code of this side
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(table.ActiveCount(), 1);

  table.DeleteActiveRecord(table.GetItem(1));
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.ActiveCount(), 0);
  EXPECT_TRUE(table.EncodeList().empty());
}

TEST(EpafCidList, DeletingInsideAndAtTheEnd) {
  TEpafCidList table;
  table.Add("1130", "5", "AB");
  table.Add("1131", "6", "AF");
  table.Add("1132", "7", "AD");
  table.DeleteActiveRecord(table.GetItem(1));
  // AB, AF and AD fill slots 1, 5 and 3; deleting slot 1 empties it in place, so Count stays 6.
  EXPECT_EQ(table.Count(), 6);
  EXPECT_EQ(table.ActiveCount(), 2);
  EXPECT_EQ(table.GetItem(1)->CidCodeStr(), "3FFF");
  EXPECT_EQ(table.GetItem(1)->ZoneNumberStr(), "3FF");
  EXPECT_TRUE(table.CheckEmptyEpafCid(1));
  EXPECT_FALSE(table.CheckEmptyEpafCid(3));
  EXPECT_TRUE(table.CheckEmptyEpafCid(700));
  // An empty slot is no conversion: deleting it changes nothing.
  table.DeleteActiveRecord(table.GetItem(1));
  EXPECT_EQ(table.ActiveCount(), 2);
  // Deleting the last slot also drops the empty slots before it.
  table.DeleteActiveRecord(table.GetItem(5));
  // Slot 4 is empty, so the table now ends at AD in slot 3.
  EXPECT_EQ(table.Count(), 4);
  EXPECT_EQ(table.ActiveCount(), 1);
  // A freed slot takes a new conversion in place.
  table.Add("3130", "05", "AB");
  EXPECT_EQ(table.ActiveCount(), 2);
  EXPECT_EQ(table.GetItem(1)->ZoneNumberStr(), "05");
  EXPECT_EQ(Packed(table.GetItem(1)), "31 30 05");
  EXPECT_EQ(table.GetEpafCid("3130", "05", "AB"), table.GetItem(1));
  // The lookup compares the zone text, so 5 does not find the entry written as 05, although both
  // pack alike.
  EXPECT_EQ(table.GetEpafCid("3130", "5", "AB"), nullptr);
}

TEST(EpafCidList, RecordsAndAssign) {
  TEpafCidList source;
  source.Add(1, Bytes("FF FF FF").data());
  source.Add(1, Bytes("3F FF FF").data());
  // Both records read as empty slots, so no slot becomes active and the table keeps no slots.
  EXPECT_EQ(source.Count(), 0);
  source.Add(1, Bytes("11 30 05").data());
  EXPECT_EQ(source.GetItem(1)->CidCodeStr(), "1130");
  EXPECT_EQ(source.GetItem(1)->ZoneNumber(), 5);
  source.Clear();
  source.Add("1130", "5", "AD");                          // slot 3
  source.Add("3401", "1F2", CidEpaf_EpafCodeToStr(700));  // slot 700
  TEpafCidList copy;
  copy.Add("1999", "1", "ZZ");
  for (int round = 0; round < 2; ++round) {
    copy.Assign(&source);
    EXPECT_EQ(copy.Count(), 701);
    EXPECT_EQ(copy.ActiveCount(), 2);
    EXPECT_EQ(copy.EncodeList(), source.EncodeList());
  }
  // 701 three-byte slots plus a three-byte tag header, one byte longer than the two-byte header of
  // a short list such as 02 06.
  EXPECT_EQ(copy.EncodeList().size(), 3u + 701 * 3);
}

TEST(PartObjNumberList, EncodingAndAssign) {
  TPartObjNumberList list;
  ASSERT_EQ(list.Count(), 256);
  EXPECT_TRUE(list.EncodeList().empty());
  // The decimal partition number is read as hex digits, so 10 becomes index 0x10; 0 and 100 lie
  // outside 1 to 99 and give -1.
  EXPECT_EQ(TPartObjNumberList::PartitionIndex(7), 0x07);
  EXPECT_EQ(TPartObjNumberList::PartitionIndex(10), 0x10);
  EXPECT_EQ(TPartObjNumberList::PartitionIndex(99), 0x99);
  EXPECT_EQ(TPartObjNumberList::PartitionIndex(0), -1);
  EXPECT_EQ(TPartObjNumberList::PartitionIndex(100), -1);

  list.SetObjNumber(TPartObjNumberList::PartitionIndex(10), 8192);
  // Tag 4, length 4, then index 0x10, value length 2 and 8192 as 00 20 with the low byte first;
  // entries left at zero are not encoded.
  EXPECT_EQ(Hex(list.EncodeList()), "04 04 10 02 00 20");
  list.Init();
  list.SetObjNumber(0x01, 5);
  list.SetObjNumber(0x12, 300);
  EXPECT_EQ(Hex(list.EncodeList()), "04 07 01 01 05 12 02 2C 01");

  list.SetObjNumber(0, 77);  // entry 0 is never encoded or copied
  TPartObjNumberList copy;
  copy.Assign(&list);
  EXPECT_EQ(copy.GetObjNumber(0), 0);
  EXPECT_EQ(copy.GetObjNumber(0x12), 300);
  EXPECT_EQ(copy.EncodeList(), list.EncodeList());
}
