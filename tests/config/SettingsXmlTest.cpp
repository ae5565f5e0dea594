#include <gtest/gtest.h>

#include "TestLog.h"
#include "config/SettingsXml.h"

namespace {

// Builds a tree from a hand-written schema.
struct TBuilt {
  explicit TBuilt(const std::string& xml) : Reader(&Root) {
    Reader.XmlText = xml;
    Result = Reader.LoadDefaultSettings();
  }
  TSettingsList Root;
  TSettingsXml Reader;
  bool Result = false;
};

int CountNodes(const TSettingsList& list) {
  int n = 0;
  for (const auto& node : list) n += 1 + CountNodes(node->Children);
  return n;
}

}  // namespace

TEST(SettingsXml, BuiltInTreeShape) {
  TSettingsList root;
  ASSERT_TRUE(BuildDefaultSettings(root));
  EXPECT_EQ(root.Count(), 17);
  EXPECT_EQ(root.GetLoadCount(0), 0);
  const char* groups[] = {"ACCOUNT", "CSP", "ONLINE", "TRACE", "GPRS", "MSG", "GSM", "EXT232", "KORVAN_OUT",
                          "KORVAN_IN", "ZONE", "CSD", "CSD_NUMBERS", "VOICE_GSM", "VOICE_GSM_NUMBERS", "CLOUD", "CRYPT"};
  const int tags[] = {1, 2, 3, 7, 8, 9, 15, 17, 19, 20, 21, 22, 23, 24, 25, 26, 100};
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(root.GetItem(i)->Name, groups[i]);
    EXPECT_EQ(root.GetItem(i)->SelfTag, tags[i]);
  }

  // Element counts of every array: (level, path) -> count.
  struct {
    int level, t0, t1, t2;
    int count;
  } arrays[] = {
      {0, 2, -1, -1, 6},  {0, 3, -1, -1, 5},  {1, 7, 1, -1, 18}, {1, 8, 0, -1, 3}, {1, 15, 0, -1, 3},
      {1, 15, 2, -1, 3},  {1, 15, 3, -1, 3},  {1, 15, 4, -1, 3}, {0, 21, -1, -1, 4}, {2, 21, 0, 2, 4},
      {2, 21, 3, 4, 4},   {0, 22, -1, -1, 3}, {0, 23, -1, -1, 3}, {1, 23, 2, -1, 4}, {0, 24, -1, -1, 3},
      {0, 25, -1, -1, 3}, {1, 25, 0, -1, 4},
  };
  for (const auto& a : arrays) {
    const TSetting* node = root.GetSetting(a.level, a.t0, a.t1, a.t2, -1);
    ASSERT_NE(node, nullptr) << a.t0 << "." << a.t1;
    EXPECT_EQ(node->TagType, ttArray) << a.t0 << "." << a.t1;
    EXPECT_EQ(node->Children.Count(), a.count) << a.t0 << "." << a.t1;
  }

  // MSG keeps only Tag_0: the lookup rule never reaches Tag_6.
  EXPECT_EQ(root.GetSetting(1, 9, 6, -1, -1), nullptr);
  EXPECT_EQ(root.GetSetting(1, 9, 0, -1, -1)->Name, "ACK_TIME");
  EXPECT_EQ(root.GetSetting(0, 1, -1, -1, -1)->Name, "ACCOUNT");

  // The worked ZONE example: records with six fields, the three inner arrays named by their entry.
  const TSetting* zone = root.GetSetting(1, 21, 2, -1, -1);
  EXPECT_EQ(zone->Name, "Value_2");
  EXPECT_EQ(zone->TagType, ttArray);
  EXPECT_EQ(zone->MaxValue, 5);
  const char* fields[] = {"LINE_TYPE", "EOL_RESISTER", "STATE_RECOVERY", "STATE_TYPE", "STATE_CODE", "DEAD_TIME"};
  for (int f = 0; f < 6; ++f) EXPECT_EQ(zone->Children.GetItem(f)->Name, fields[f]);
  const TSetting* code = root.GetSetting(3, 21, 3, 4, 1);
  EXPECT_EQ(code->Name, "STATE_CODE");
  EXPECT_EQ(code->TagType, ttWord);
  EXPECT_EQ(code->Values, std::vector<int32_t>{0});
  EXPECT_EQ(code->MinValue, 100);
  EXPECT_EQ(code->DefaultInt, 137);

  // CSD_NUMBERS: elements are arrays named NUMBER holding four STRING items.
  const TSetting* numbers = root.GetSetting(1, 23, 1, -1, -1);
  EXPECT_EQ(numbers->Name, "NUMBER");
  EXPECT_EQ(numbers->TagType, ttArray);
  const TSetting* number = root.GetSetting(2, 23, 1, 3, -1);
  EXPECT_EQ(number->TagType, ttString);
  EXPECT_EQ(number->Name, "NUMBER");
  EXPECT_EQ(number->MaxValue, 20);

  // TRACE's MAX_LEVEL: BYTE elements with default 0 outside their limits 1 ... 10.
  const TSetting* maxLevel = root.GetSetting(2, 7, 1, 17, -1);
  EXPECT_EQ(maxLevel->Name, "MAX_LEVEL");
  EXPECT_EQ(maxLevel->TagType, ttByte);
  EXPECT_EQ(maxLevel->MinValue, 1);
  EXPECT_EQ(maxLevel->IntValue, 0);

  // Member array with a record description: GPRS sessions.
  EXPECT_EQ(root.GetSetting(3, 8, 0, 2, 0)->IntValue, 270);
  EXPECT_EQ(root.GetSetting(3, 8, 0, 1, 1)->IntValue, 1);
  EXPECT_EQ(root.GetSetting(2, 15, 2, 1, -1)->StrValue, "G");
  EXPECT_EQ(root.GetSetting(2, 15, 0, 2, -1)->IntValue, 30);
  EXPECT_EQ(root.GetSetting(2, 3, 4, 2, -1)->Name, "PROTOCOL");
  EXPECT_EQ(root.GetSetting(2, 2, 3, 4, -1)->StrValue, "beeline");
  EXPECT_EQ(root.GetSetting(1, 19, 2, -1, -1)->Values, std::vector<int32_t>{0});
  EXPECT_EQ(CountNodes(root), 305);
}

TEST(SettingsXml, RefusedDocumentsLeaveTheTreeUntouched) {
  const char* docs[] = {
      "",
      "   ",
      "<OTHER><A Tag=\"1\" Type=\"BYTE\"/></OTHER>",
      "<SETTINGS/>",
      "<SETTINGS>  </SETTINGS>",
  };
  for (const char* doc : docs) {
    TBuilt b(doc);
    EXPECT_FALSE(b.Result) << doc;
    EXPECT_EQ(b.Root.Count(), 0) << doc;
  }
  TTestLog log;
  TBuilt broken("<SETTINGS><A Tag=\"1\"></SETTINGS>");
  EXPECT_FALSE(broken.Result);
  EXPECT_NE(log.Text().find("TSettingsXml.LoadDefaultSettings"), std::string::npos);
}

TEST(SettingsXml, GroupRules) {
  TBuilt b(R"(<?xml version="1.0" encoding="windows-1251"?>
<SETTINGS>
  <NOTAG Type="BYTE"/>
  <A Tag="1" Type="byte" Default="7" Range="0 ... 9"/>
  <G Tag="2">
    <Tag_1 Value="1" Name="ODD" Type="FLOAT"/>
    <Tag_0 Name="NOVALUE" Type="WORD" Default="300"/>
    <Tag_2 Value="2" Name="S" Type="String" Default="abc" Range="=3"/>
    <Tag_9 Value="9" Name="NEVER" Type="BYTE"/>
  </G>
  <E Tag="3" Type="ARRAY" Min="2" Max="1"><ArrayDesc><Tag_0 Name="X" Type="BYTE"/></ArrayDesc></E>
  <W Tag="4" Type="BYTE"><Tag_0 Value="0" Type="BYTE"/></W>
  <BAD Tag="x5"/>
  <LATE Tag="6" Type="BYTE"/>
</SETTINGS>)");
  EXPECT_FALSE(b.Result);  // the non-numeric tag stops the load; what came before stays
  ASSERT_EQ(b.Root.Count(), 3);
  const TSetting* a = b.Root.GetItem(0);
  EXPECT_EQ(a->TagType, ttByte);  // keyword compared case-insensitively
  EXPECT_EQ(a->DefaultInt, 7);
  EXPECT_EQ(a->MaxValue, 9);
  const TSetting* g = b.Root.GetItem(1);
  ASSERT_EQ(g->Children.Count(), 2);  // unknown type skipped, Tag_9 beyond the child count never visited
  EXPECT_EQ(g->Children.GetItem(0)->SelfTag, -1);
  EXPECT_EQ(g->Children.GetItem(0)->Name, "NOVALUE");
  EXPECT_EQ(g->Children.GetItem(1)->Name, "S");
  EXPECT_EQ(g->Children.GetItem(1)->MinValue, 3);
  EXPECT_EQ(b.Root.GetItem(2)->Children.Count(), 0);  // Min 2, Max 1: no elements
}

TEST(SettingsXml, DuplicateGroupTagAttachesToTheFirst) {
  TBuilt b(R"(<SETTINGS>
  <G Tag="5"><Tag_0 Value="0" Name="A" Type="BYTE"/></G>
  <H Tag="5"><Tag_0 Value="1" Name="B" Type="BYTE"/></H>
</SETTINGS>)");
  EXPECT_TRUE(b.Result);
  ASSERT_EQ(b.Root.Count(), 2);
  EXPECT_EQ(b.Root.GetItem(0)->Children.Count(), 2);
  EXPECT_EQ(b.Root.GetItem(1)->Children.Count(), 0);
}

TEST(SettingsXml, BadValueAttributeStopsTheLoad) {
  TBuilt b(R"(<SETTINGS>
  <G Tag="1"><Tag_0 Value="0" Name="A" Type="BYTE"/></G>
  <H Tag="2"><Tag_0 Value="one" Name="B" Type="BYTE"/></H>
  <I Tag="3" Type="BYTE"/>
</SETTINGS>)");
  EXPECT_FALSE(b.Result);
  EXPECT_EQ(b.Root.Count(), 2);
}

TEST(SettingsXml, ArrayDefaultsFollowTheDescriptionWhateverTheOrder) {
  TTestLog log;
  TBuilt b(R"(<SETTINGS>
  <R Tag="1" Type="ARRAY" Min="0" Max="1">
    <Value_1><Tag_1 Default="9"/><Tag_0 Default="x"/></Value_1>
    <ArrayDesc>
      <Tag_0 Value="0" Name="S" Type="STRING" Range="4"/>
      <Tag_1 Value="1" Name="N" Type="BYTE" Range="0 ... 9"/>
    </ArrayDesc>
  </R>
  <V Tag="2" Type="ARRAY" Min="0" Max="1">
    <Value_0><Tag_0 Default="1"/></Value_0>
    <Value_All><Tag_0 Default="5"/></Value_All>
    <ArrayDesc><Tag_0 Name="ONE" Type="WORD" Range="0 ... 9"/></ArrayDesc>
  </V>
  <M Tag="3" Type="ARRAY" Min="0" Max="1"/>
  <Q Tag="4" Type="ARRAY" Min="0" Max="9999999"><ArrayDesc><Tag_0 Name="Z" Type="BYTE"/></ArrayDesc></Q>
</SETTINGS>)");
  EXPECT_TRUE(b.Result);
  b.Root.SetDefaultToCurrent();
  EXPECT_EQ(b.Root.GetSetting(2, 1, 1, 0, -1)->StrValue, "x");
  EXPECT_EQ(b.Root.GetSetting(2, 1, 1, 1, -1)->IntValue, 9);
  EXPECT_EQ(b.Root.GetSetting(2, 1, 0, 1, -1)->IntValue, 0);
  // Value_All wins over Value_m.
  EXPECT_EQ(b.Root.GetSetting(1, 2, 0, -1, -1)->IntValue, 5);
  EXPECT_EQ(b.Root.GetSetting(1, 2, 1, -1, -1)->Name, "ONE");
  // An ARRAY group without child elements is one node without elements.
  EXPECT_EQ(b.Root.GetItem(2)->TagType, ttArray);
  EXPECT_EQ(b.Root.GetItem(2)->Children.Count(), 0);
  // An array too large for byte tags gets no elements.
  EXPECT_EQ(b.Root.GetItem(3)->Children.Count(), 0);
  EXPECT_NE(log.Text().find("TSettingsXml.GetArrayParams"), std::string::npos);
}

TEST(SettingsXml, TagTypeKeywords) {
  TSettingsList root;
  TSettingsXml reader(&root);
  const struct {
    const char* text;
    uint8_t code;
  } cases[] = {{"BIT", 1},     {"byte", 2},     {"Word", 4},   {"DWORD", 16}, {"STRING", 32},
               {"ARRAY", 64},  {"", 0},         {"INT", 0},    {"BYTES", 0}};
  for (const auto& c : cases) EXPECT_EQ(reader.GetTagType(c.text), c.code) << c.text;
}

TEST(SettingsXml, InnerArraysWithRecordDescriptions) {
  TBuilt b(R"(<SETTINGS>
  <A Tag="1" Type="ARRAY" Min="0" Max="1">
    <ArrayDesc>
      <Tag_0 Value="0" Name="F" Type="BYTE"/>
      <Tag_1 Value="1" Type="ARRAY" Min="0" Max="1">
        <ArrayDesc><Tag_0 Value="0" Name="X" Type="BYTE"/><Tag_1 Value="1" Name="Y" Type="BYTE"/></ArrayDesc>
      </Tag_1>
    </ArrayDesc>
  </A>
  <B Tag="2" Type="ARRAY" Min="0" Max="1">
    <ArrayDesc>
      <Tag_0 Type="ARRAY" Min="0" Max="2">
        <ArrayDesc>
          <Tag_0 Value="5" Name="X" Type="BYTE" Range="0 ... 9"/>
          <Tag_1 Value="6" Name="Y" Type="STRING" Range="4"/>
        </ArrayDesc>
      </Tag_0>
    </ArrayDesc>
  </B>
</SETTINGS>)");
  ASSERT_TRUE(b.Result);
  // With a "Value": a nested array per element whose items would need a fifth level
  // for their fields, so they stay records without fields.
  const TSetting* record = b.Root.GetSetting(1, 1, 1, -1, -1);
  EXPECT_EQ(record->TagType, ttArray);
  EXPECT_EQ(record->MaxValue, 0);  // one field; the inner array does not count itself
  EXPECT_EQ(record->Children.Count(), 2);
  const TSetting* item = b.Root.GetSetting(3, 1, 1, 1, 1);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->TagType, ttArray);
  EXPECT_EQ(item->Children.Count(), 0);
  // Without a "Value": the element is the array, its items records at level 3.
  const TSetting* element = b.Root.GetSetting(1, 2, 1, -1, -1);
  EXPECT_EQ(element->Name, "Value_1");
  EXPECT_EQ(element->Children.Count(), 3);
  const TSetting* field = b.Root.GetSetting(3, 2, 1, 2, 6);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->Name, "Y");
  EXPECT_EQ(field->MaxValue, 4);
  EXPECT_EQ(b.Root.GetSetting(2, 2, 0, 2, -1)->MaxValue, 1);
  // The image of such a tree leaves out the empty records.
  b.Root.SetDefaultToCurrent();
  TByteArray image;
  b.Root.EncodeList(image);
  // A: two elements holding F only (2 + 2 each); B: two elements of three records X, Y (2 + 2 + 2 each).
  EXPECT_EQ(image.size(), (2u + 2 * (2 + 2)) + (2u + 2 * (2 + 3 * (2 + 2 + 2))));
}
