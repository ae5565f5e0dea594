/*
 * Tests a single TSetting and its list: how range and default text become limits and values, and
 * how each type masks the integers it stores. It also covers tag-path lookups, where levels past
 * the given one are ignored, and deep copying by Assign. Finally it checks that the builders
 * ignore missing or wrong targets.
 */
#include <gtest/gtest.h>

#include "TestLog.h"
#include "config/SettingsXml.h"

namespace {

// A level-1 node with self tag 5; only the type, range and default vary.
TSetting Node(uint8_t type, const std::string& range = "", const std::string& def = "") {
  return TSetting("N", type, 1, 5, 0, -1, -1, def, range);
}

}  // namespace

TEST(SettingsTree, InitLimits) {
  const struct {
    uint8_t type;
    const char* range;
    bool ok;
    std::vector<int32_t> values;
    int32_t min, max;
  } cases[] = {
      {ttWord, "0 ... 9999", true, {}, 0, 9999},
      {ttWord, "0,34560 ... 34815", true, {0}, 34560, 34815},
      {ttWord, "0,1 ... 65535", true, {0}, 1, 65535},
      {ttByte, "1,2,5...7", true, {1, 2}, 5, 7},
      {ttByte, "3 ...", false, {}, 3, 0},
      {ttByte, "3 - 4", false, {}, 0, 0},
      {ttWord, "5,x,1 ... 3", false, {5}, 0, 0},
      {ttWord, " 5,1 ... 3", false, {}, 0, 0},
      {ttWord, "1 ... 9999999999", false, {}, 1, 0},
      {ttWord, "9999999999,1 ... 2", false, {}, 0, 0},
      {ttWord, "", false, {}, 0, 0},
      {ttString, "16", true, {}, 0, 16},
      {ttString, "=5", true, {}, 5, 5},
      {ttString, "ab=5", true, {}, 5, 5},
      {ttString, " 16", false, {}, 0, 0},
      {ttString, "=", false, {}, 0, 0},
      {ttGroup, "1 ... 2", true, {}, 0, 0},
      {ttArray, "16", true, {}, 0, 0},
  };
  for (const auto& c : cases) {
    TSetting n("N", c.type, 1, 5, 0, -1, -1, "", "");
    EXPECT_EQ(n.InitLimits(c.range), c.ok) << c.range;
    EXPECT_EQ(n.Values, c.values) << c.range;
    EXPECT_EQ(n.MinValue, c.min) << c.range;
    EXPECT_EQ(n.MaxValue, c.max) << c.range;
  }
  // Values only grows; an empty range resets the bounds.
  TSetting n = Node(ttWord, "0,1 ... 5");
  n.InitLimits("7,8 ... 9");
  // Values only grows: the 0 already there stays and 7 is added, while the range bounds are
  // replaced.
  EXPECT_EQ(n.Values, (std::vector<int32_t>{0, 7}));
  EXPECT_FALSE(n.InitLimits(""));
  EXPECT_EQ(n.MinValue, 0);
  EXPECT_EQ(n.MaxValue, 0);
}

TEST(SettingsTree, DefaultsAndMasking) {
  const struct {
    uint8_t type;
    const char* def;
    int64_t set;
    int32_t defaultInt, stored;
  } cases[] = {
      {ttByte, "15", 300, 15, 44},    {ttBit, "1", 3, 1, 1},          {ttWord, "x", 70000, 0, 4464},
      {ttDWord, "-1", 4294967295ll, -1, -1}, {ttWord, " 5", 65535, 0, 65535}, {ttByte, "", 256, 0, 0},
  };
  for (const auto& c : cases) {
    TSetting n = Node(c.type, "", c.def);
    EXPECT_EQ(n.DefaultInt, c.defaultInt) << c.def;
    n.SetIntValue(c.set);
    EXPECT_EQ(n.GetIntValue(), c.stored) << c.set;
  }
  TSetting s = Node(ttString, "16", "abc");
  EXPECT_EQ(s.DefaultStr, "abc");
  // Strings and groups ignore integer writes and keep 0.
  s.SetIntValue(5);
  EXPECT_EQ(s.IntValue, 0);
  s.SetDefaultToCurrent();
  EXPECT_EQ(s.StrValue, "abc");
  TSetting g = Node(ttGroup, "", "7");
  g.SetIntValue(5);
  EXPECT_EQ(g.IntValue, 0);
  EXPECT_EQ(g.DefaultInt, 0);
  TSetting w = Node(ttWord);
  w.SetStrValue("text");
  EXPECT_EQ(w.GetStrValue(), "text");
  // Defaults outside the limits are copied unchanged.
  TSetting outside = Node(ttByte, "1 ... 10", "0");
  outside.IntValue = 5;
  outside.SetDefaultToCurrent();
  // SetDefaultToCurrent copies a default without clamping it to the limits.
  EXPECT_EQ(outside.IntValue, 0);
}

TEST(SettingsTree, LookupsAndChildren) {
  TSettingsList root;
  ASSERT_TRUE(BuildDefaultSettings(root));
  TSetting* out = root.GetSetting(0, 19, -1, -1, -1);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->GetListIntValueByTag(4), 5);
  // A tag with no child reads as 0, and writing to it adds no child, so the count stays 12.
  EXPECT_EQ(out->GetListIntValueByTag(42), 0);
  out->SetListIntValueByTag(4, 300);
  // Writing through the list still applies the byte mask: 300 becomes 44.
  EXPECT_EQ(out->GetListIntValueByTag(4), 44);
  out->SetListIntValueByTag(42, 1);
  EXPECT_EQ(out->Children.Count(), 12);
  // Tags below the requested level are ignored, so the trailing 7 changes nothing.
  EXPECT_EQ(root.GetSetting(2, 15, 2, 1, -1), root.GetSetting(2, 15, 2, 1, 7));  // lower entries ignored
  EXPECT_EQ(root.GetSetting(1, 9, 6, -1, -1), nullptr);
  // A path longer than the tree is deep gives null.
  EXPECT_EQ(root.GetSetting(3, 1, 0, 0, 0), nullptr);
  EXPECT_EQ(root.GetOwnerArraySetting(0, 19, -1, -1, -1), nullptr);  // a group is not an array
  EXPECT_EQ(root.GetOwnerArraySetting(0, 2, -1, -1, -1)->Name, "CSP");
  EXPECT_EQ(root.GetOwnerSetting(2, 2, 3, -1, -1), root.GetSetting(1, 2, 3, -1, -1));
  const TSetting* csp = root.GetSetting(0, 2, -1, -1, -1);
  EXPECT_EQ(csp->Children.GetByOwnerAndSelfTags(1, 2)->StrValue, "internet.mts.ru");
  EXPECT_EQ(csp->Children.GetByOwnerAndSelfTags(9, 0), nullptr);
  const TSetting* rssi = root.GetSetting(1, 15, 0, -1, -1);
  EXPECT_EQ(rssi->Children.GetByOwnerAndSelfTags(2, 0)->IntValue, 30);
}

TEST(SettingsTree, AssignCopiesDeepAndAppends) {
  TSettingsList root;
  ASSERT_TRUE(BuildDefaultSettings(root));
  root.GetSetting(0, 1, -1, -1, -1)->Loaded = true;
  root.GetSetting(0, 1, -1, -1, -1)->IntValue = 77;
  TSettingsList copy;
  copy.Assign(root);
  EXPECT_EQ(copy.Count(), 17);
  EXPECT_EQ(copy.GetLoadCount(0), 0);  // a copy starts with nothing loaded
  EXPECT_EQ(root.GetLoadCount(3), 4);
  EXPECT_EQ(copy.GetSetting(0, 1, -1, -1, -1)->IntValue, 77);
  // Changing the copy leaves the original at 3600, so the nodes were duplicated, not shared.
  copy.GetSetting(3, 21, 0, 2, 1)->IntValue = 1;
  EXPECT_EQ(root.GetSetting(3, 21, 0, 2, 1)->IntValue, 3600);
  const TSetting* key = copy.GetSetting(1, 19, 2, -1, -1);
  EXPECT_EQ(key->Values, std::vector<int32_t>{0});
  EXPECT_EQ(key->MaxValue, 34815);
  copy.Assign(root);
  // A second Assign appends another 17 groups instead of replacing them.
  EXPECT_EQ(copy.Count(), 34);
}

TEST(SettingsTree, BuildersWithoutTargetDoNothing) {
  TSettingsList root;
  // A level-2 node whose parent path does not exist is dropped without a trace.
  root.AddSetting("ORPHAN", ttByte, 2, 1, 2, 3, -1, "1", "");
  EXPECT_EQ(root.Count(), 0);
  EXPECT_EQ(root.AddDefaultArray(0, 4, -1, -1, -1, 0, 3), nullptr);
  root.AddSetting("G", ttGroup, 0, 4, -1, -1, -1, "", "");
  EXPECT_EQ(root.AddDefaultArray(0, 4, -1, -1, -1, 0, 3), nullptr);  // not an array
  root.AddDefaultArrayValue(nullptr, 0, 0, "1");
  root.AddAllDefaultArrayValue(nullptr, 0, 1, 0, "1");
  root.AddDefaultArrayValue2(nullptr, 0, "1");
  EXPECT_EQ(root.GetItem(0)->Children.Count(), 0);
}
