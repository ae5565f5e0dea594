/*
 * Tests how the settings tree turns into its byte image and back. TDefaultTree holds the built-in
 * tree. FreshCopy gives the empty-loaded copy that decoding fills, and GetLoadCount(0) counts the
 * nodes a decode set. DecodeSettings returns 0 even for empty, foreign or malformed input, so each
 * rule is checked through load counts and values. The tests also cover which values can enlarge or
 * drop parts of the image.
 */
#include <gtest/gtest.h>

#include "TestLog.h"
#include "config/SettingsKey.h"
#include "config/SettingsXml.h"

namespace {

TByteArray Bytes(std::initializer_list<int> v) {
  TByteArray out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}

struct TDefaultTree {
  TDefaultTree() { EXPECT_TRUE(BuildDefaultSettings(Root)); }
  TByteArray Image() const {
    TByteArray image;
    Root.EncodeList(image);
    return image;
  }
  // A second tree as the device workflows make it: a copy with nothing loaded.
  std::unique_ptr<TSettingsList> FreshCopy() const {
    auto copy = std::make_unique<TSettingsList>();
    copy->Assign(Root);
    return copy;
  }
  TSetting& At(int level, int t0, int t1 = -1, int t2 = -1, int t3 = -1) {
    TSetting* node = Root.GetSetting(level, t0, t1, t2, t3);
    EXPECT_NE(node, nullptr);
    return *node;
  }
  TSettingsList Root;
};

// Counts every value-bearing node; containers are not counted.
int ValueNodes(const TSettingsList& root) {
  int n = 0;
  ForEachValueNode(root, [&](const TSetting&) { ++n; });
  return n;
}

}  // namespace

struct SettingsImage : ::testing::Test, TDefaultTree {};

TEST_F(SettingsImage, DefaultImage) {
  const TByteArray image = Image();
  EXPECT_EQ(image.size(), 959u);
  const TByteArray head = Bytes({0x01, 0x00, 0x02, 0xAD, 0x02, 0x00, 0x38, 0x00, 0x07, 0x4D, 0x45, 0x47, 0x41, 0x46,
                                 0x4F, 0x4E});
  EXPECT_TRUE(std::equal(head.begin(), head.end(), image.begin()));
  const TByteArray msg = Bytes({0x09, 0x03, 0x00, 0x01, 0x1E});
  EXPECT_NE(std::search(image.begin(), image.end(), msg.begin(), msg.end()), image.end());

  auto copy = FreshCopy();
  EXPECT_EQ(copy->DecodeSettings(image), 0);
  // All 241 value nodes are loaded from the default image, so it carries every value in the tree.
  EXPECT_EQ(ValueNodes(*copy), 241);
  EXPECT_EQ(copy->GetLoadCount(0), 241);
  TByteArray again;
  copy->EncodeList(again);
  // Re-encoding the decoded copy gives the same bytes.
  EXPECT_EQ(again, image);
}

TEST_F(SettingsImage, MaximalImage) {
  // Strings are set to their maximum length and numbers to all ones, which each type's mask then
  // cuts down.
  std::function<void(TSettingsList&)> widen = [&](TSettingsList& list) {
    for (const auto& n : list) {
      if (n->IsString()) n->SetStrValue(std::string(static_cast<size_t>(n->MaxValue), 'x'));
      else if (n->IsNumeric()) n->SetIntValue(0xFFFFFFFFll);
      widen(n->Children);
    }
  };
  widen(Root);
  // The largest image, 2217 bytes, still fits well inside the 4092-byte data area.
  EXPECT_EQ(Image().size(), 2217u);
  // ACCOUNT keeps all 32 bits, so reading it as a signed value gives -1.
  EXPECT_EQ(At(0, 1).IntValue, -1);
  const TByteArray image = Image();
  EXPECT_EQ(TByteArray(image.begin(), image.begin() + 6), Bytes({0x01, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(SettingsImage, DecodingRules) {
  struct {
    const char* what;
    TByteArray image;
    int loaded;
    std::function<void(TDefaultTree&)> check;
  } cases[] = {
      {"empty image", {}, 0, nullptr},
      {"account only", Bytes({0x01, 0x02, 0x0F, 0x27}), 1, [](TDefaultTree& t) { EXPECT_EQ(t.At(0, 1).IntValue, 9999); }},
      {"last wins, order free",
       Bytes({0x13, 0x03, 0x04, 0x01, 0x07, 0x01, 0x02, 0x0F, 0x27, 0x13, 0x03, 0x04, 0x01, 0x08}), 2,
       [](TDefaultTree& t) {
         EXPECT_EQ(t.At(1, 19, 4).IntValue, 8);
         EXPECT_EQ(t.At(0, 1).IntValue, 9999);
       }},
      {"byte masked", Bytes({0x13, 0x04, 0x04, 0x02, 0x2C, 0x01}), 1,
       [](TDefaultTree& t) { EXPECT_EQ(t.At(1, 19, 4).IntValue, 44); }},
      {"MSG tag 6 has no node", Bytes({0x09, 0x03, 0x06, 0x01, 0xB4}), 0, nullptr},
      {"unknown tags skipped with their subtree",
       Bytes({0x63, 0x04, 0x01, 0x02, 0x0F, 0x27, 0x02, 0x06, 0x07, 0x04, 0x00, 0x02, 0x41, 0x42, 0x13, 0x03, 0x04, 0x01, 0x06}), 1,
       [](TDefaultTree& t) {
         EXPECT_EQ(t.At(0, 1).IntValue, 0);
         EXPECT_EQ(t.At(1, 19, 4).IntValue, 6);
       }},
      {"incomplete inner element ends only its container",
       Bytes({0x13, 0x05, 0x04, 0x01, 0x07, 0x05, 0x09, 0x01, 0x02, 0x0F, 0x27}), 2,
       [](TDefaultTree& t) {
         EXPECT_EQ(t.At(1, 19, 4).IntValue, 7);
         EXPECT_EQ(t.At(0, 1).IntValue, 9999);
       }},
      {"FF padding ends the walk", Bytes({0x01, 0x01, 0x05, 0xFF, 0xFF, 0x01, 0x01, 0x06}), 1,
       [](TDefaultTree& t) { EXPECT_EQ(t.At(0, 1).IntValue, 5); }},
      {"string stored at any length, value shape ignored",
       Bytes({0x02, 0x07, 0x01, 0x05, 0x00, 0x03, 0x41, 0x42, 0x43, 0x01, 0x03, 0x41, 0x42, 0x43}), 2,
       [](TDefaultTree& t) {
         EXPECT_EQ(t.At(2, 2, 1, 0).StrValue, "ABC");
         EXPECT_EQ(t.At(0, 1).IntValue, 0x434241);
       }},
      {"level-3 item of a zone", Bytes({0x15, 0x08, 0x03, 0x06, 0x04, 0x04, 0x01, 0x02, 0xE7, 0x03}), 1,
       [](TDefaultTree& t) { EXPECT_EQ(t.At(3, 21, 3, 4, 1).IntValue, 999); }},
      {"a container given a value node's bytes", Bytes({0x13, 0x02, 0x05, 0x06}), 0, nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case decodes into a fresh default tree, where nothing counts as loaded yet.
    TDefaultTree t;
    TSettingsList& root = t.Root;
    // A return of 0 here tells nothing about malformed bytes. Only the loaded count and the checks
    // tell the cases apart.
    EXPECT_EQ(root.DecodeSettings(c.image), 0);
    EXPECT_EQ(root.GetLoadCount(0), c.loaded);
    if (c.check) c.check(t);
  }
}

TEST_F(SettingsImage, UnencodableStringDropsItsElementOnly) {
  // A 40000-character string cannot be encoded. Only CSP element 1 is left out; its neighbours
  // stay in the image.
  At(2, 2, 1, 2).SetStrValue(std::string(40000, 'a'));
  const TByteArray image = Image();
  ASSERT_FALSE(image.empty());
  auto copy = FreshCopy();
  // Setting every CSP name to "?" shows which elements the image really rewrote.
  for (int e = 0; e < 6; ++e) copy->GetSetting(2, 2, e, 0, -1)->SetStrValue("?");
  copy->GetSetting(0, 1, -1, -1, -1)->IntValue = 1;
  EXPECT_EQ(copy->DecodeSettings(image), 0);
  EXPECT_EQ(copy->GetSetting(2, 2, 1, 0, -1)->StrValue, "?");  // element 1 is missing from the image
  EXPECT_FALSE(copy->GetSetting(2, 2, 1, 0, -1)->Loaded);
  EXPECT_EQ(copy->GetSetting(2, 2, 0, 0, -1)->StrValue, "MEGAFON");
  EXPECT_EQ(copy->GetSetting(2, 2, 5, 0, -1)->StrValue, "");
  EXPECT_EQ(copy->GetSetting(0, 1, -1, -1, -1)->IntValue, 0);
  // The seven value nodes of the dropped element stay unloaded, and the image is 65 bytes shorter
  // than the default.
  EXPECT_EQ(copy->GetLoadCount(0), 241 - 7);
  EXPECT_EQ(image.size(), 959u - 65u);

  // A level-0 value that cannot be encoded empties the whole image.
  TSettingsList flat;
  flat.AddSetting("A", ttByte, 0, 1, -1, -1, -1, "1", "");
  flat.AddSetting("S", ttString, 0, 2, -1, -1, -1, "", "");
  flat.SetDefaultToCurrent();
  // A level-0 string of the same length empties the whole image.
  flat.GetItem(1)->SetStrValue(std::string(40000, 'b'));
  // The output starts non-empty, so the empty result also shows that encoding replaces the buffer
  // instead of appending to it.
  TByteArray out = Bytes({1});
  flat.EncodeList(out);
  EXPECT_TRUE(out.empty());
}

TEST(SettingsImageEdge, ContainersWithoutValuesEncodeToNothing) {
  TSettingsList list;
  list.AddSetting("G", ttGroup, 0, 1, -1, -1, -1, "", "");
  list.AddSetting("A", ttArray, 0, 2, -1, -1, -1, "", "");
  list.AddDefaultArray(0, 2, -1, -1, -1, 0, 3);
  // Starts with one byte so the test can see it removed. Groups and arrays with no values give no
  // bytes at all.
  TByteArray image = Bytes({7});
  list.EncodeList(image);
  EXPECT_TRUE(image.empty());
}

TEST_F(SettingsImage, BlockWithFillerDecodesLikeTheImage) {
  At(0, 1).SetIntValue(1234);
  TByteArray block = Image();
  // Built like a saved block: 0xFF filler up to 4092, then four arbitrary checksum bytes. The
  // filler ends the walk before the checksum.
  block.resize(4092, 0xFF);
  block.insert(block.end(), {0x01, 0x02, 0x03, 0x04});
  auto copy = FreshCopy();
  EXPECT_EQ(copy->DecodeSettings(block), 0);
  EXPECT_EQ(copy->GetLoadCount(0), 241);
  EXPECT_EQ(copy->GetSetting(0, 1, -1, -1, -1)->IntValue, 1234);
}
