/*
 * Builds, searches, encodes and decodes the settings tree. The helpers in the unnamed namespace do
 * the depth-first walks: FindSetting and FindOwner descend only into nodes whose path prefix
 * matches the wanted tags, EncodeNodes writes each list as concatenated CML elements with every
 * container wrapping its children's image, and DecodeLevel walks an image level by level, looking
 * each element up from the root. Most public members run these walks inside GuardedCall. The
 * schema builder must call AddSetting and AddDefaultArray before the operations that reshape or
 * fill array elements, since those only iterate elements already present.
 */
#include "config/Settings.h"

#include <array>
#include <charconv>
#include <functional>

#include "config/CMLDecode.h"
#include "config/CMLEncode.h"

namespace {

using TPath = std::array<int, 4>;

TPath PathOf(const TSetting& n) { return {n.Tag0, n.Tag1, n.Tag2, n.Tag3}; }

// Compares path entries 0 through UpTo only, so deeper entries, usually -1, never matter; an UpTo
// below 0 matches every node.
bool PathMatches(const TSetting& n, int upTo, const TPath& tags) {
  for (int i = 0; i <= upTo && i < 4; ++i)
    if (n.Tag(i) != tags[i]) return false;
  return true;
}

// Text of the digits 0 to 9 only, as a signed 32-bit value.
bool ParseDigits(std::string_view text, int32_t& value) {
  // Signs, blanks and empty text are refused before from_chars; a digit run above 2147483647 fails
  // as out of range, so "3000000000" gives false.
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// The unsigned cast keeps bytes 128 to 255, such as windows-1251 letters, from counting as blanks,
// while every control character does count.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// A decimal integer with an optional sign, as the schema writes defaults.
bool ParseInteger(std::string_view text, int32_t& value) {
  // from_chars takes a leading '-' but not '+', so the plus is removed here; a lone "+" then
  // leaves empty text and fails.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// K = 3 gives "Value_3"; AddAllDefaultArrayValue looks for this prefix to tell generated elements
// from renamed ones.
std::string ElementName(int k) { return "Value_" + std::to_string(k); }

// A container node of type 0 at Level whose path is Base with entry Level := Tag.
std::unique_ptr<TSetting> NewItem(const TPath& base, int level, int tag, const std::string& name) {
  TPath p = base;
  p[static_cast<size_t>(level)] = tag;
  // Entries below Level are reset to -1, so base [5, 2, 7, -1] with Level 1 and Tag 9 gives [5, 9,
  // -1, -1]; Level must lie in 0 to 3 to index the path.
  for (int i = level + 1; i < 4; ++i) p[static_cast<size_t>(i)] = -1;
  auto item = std::make_unique<TSetting>(level, p[0], p[1], p[2], p[3]);
  item->Name = name;
  return item;
}

TSetting* FindSetting(const TSettingsList& list, int level, const TPath& tags, bool arraysOnly) {
  for (const auto& node : list) {
    if (!node) continue;
    // Nodes at the wanted level are tested but never descended, and nodes deeper than it are
    // skipped, so each branch is walked only down to Level.
    if (node->Level == level) {
      // With ArraysOnly a matching node that is not an array is passed over and the search goes on
      // among its siblings.
      if (PathMatches(*node, level, tags) && (!arraysOnly || node->TagType == ttArray)) return node.get();
      continue;
    }
    // A child's path extends its parent's, so only a matching prefix can hold the node.
    if (node->Level < level && PathMatches(*node, node->Level, tags))
      if (TSetting* found = FindSetting(node->Children, level, tags, arraysOnly)) return found;
  }
  return nullptr;
}

TSetting* FindOwner(const TSettingsList& list, int level, const TPath& tags) {
  for (const auto& node : list) {
    if (!node) continue;
    // The owner sits one level above Level; for Level 0 a matching top-level node is returned as
    // its own owner.
    if (node->Level == level - 1 || (node->Level == 0 && level == 0)) {
      if (PathMatches(*node, node->Level, tags)) return node.get();
      continue;
    }
    if (node->Level < level - 1 && PathMatches(*node, node->Level, tags))
      if (TSetting* found = FindOwner(node->Children, level, tags)) return found;
  }
  return nullptr;
}

// Every array node at Level below List for which Match holds.
void ForEachArrayAt(TSettingsList& list, int level, const std::function<bool(const TSetting&)>& match,
                    const std::function<void(TSetting&)>& action) {
  for (const auto& node : list) {
    if (!node) continue;
    // Shallower nodes are descended whatever their path, so Match alone filters by tags; nodes at
    // Level are never descended.
    if (node->Level == level) {
      if (node->TagType == ttArray && match(*node)) action(*node);
    } else if (node->Level < level) {
      ForEachArrayAt(node->Children, level, match, action);
    }
  }
}

void EncodeNodes(const TSettingsList& list, TByteArray& image, bool loadedOnly) {
  image.clear();
  TByteArray element;
  for (const auto& node : list) {
    if (!node) continue;
    element.clear();
    uint8_t code = cmlOk;
    if (node->IsContainer()) {
      TByteArray inner;
      EncodeNodes(node->Children, inner, loadedOnly);
      // An empty inner image writes no element, so a container with nothing to encode, or whose
      // list failed, vanishes instead of appearing with length 0.
      if (!inner.empty()) code = GetDataTag(node->SelfTag, inner, element);
    } else if (loadedOnly && !node->Loaded) {
      continue;
    } else if (node->IsNumeric()) {
      // The value goes out as its unsigned 32-bit pattern, so an IntValue of -1 is passed as
      // 4294967295.
      code = GetUIntTag(node->SelfTag, static_cast<uint32_t>(node->IntValue), element);
    } else if (node->IsString()) {
      code = GetStringTag(node->SelfTag, node->StrValue, static_cast<int>(node->StrValue.size()), element);
    }
    // An element that cannot be encoded drops this whole list; one level up
    // the owning container then looks empty and is left out.
    if (code != cmlOk) {
      image.clear();
      return;
    }
    image.insert(image.end(), element.begin(), element.end());
  }
}

void DecodeLevel(TSettingsList& root, TByteSpan stream, int level, TPath& path) {
  uint8_t tag = 0;
  int len = 0;
  TByteSpan value;
  while (true) {
    // The loop ends only on a non-zero code or a throw, so each GetTag call must move Stream past
    // the element it returns.
    const uint8_t code = GetTag(stream, tag, len, value);
    // The throw unwinds every level at once, so a broken element deep inside stops the whole walk
    // rather than just its container.
    if (code == cmlDecodeFailed) throw EFormatError("CML element could not be read");
    if (code != cmlOk) return;  // an incomplete element ends this level's walk
    // Path is shared by all levels: setting entry Level and clearing the deeper ones makes it this
    // element's full path, e.g. tag 7 read at level 1 under group 5 gives [5, 7, -1, -1].
    path[static_cast<size_t>(level)] = tag;
    for (int i = level + 1; i < 4; ++i) path[static_cast<size_t>(i)] = -1;
    // Each element is looked up from the root; tags the tree does not hold are skipped together
    // with their whole contents.
    TSetting* node = root.GetSetting(level, path[0], path[1], path[2], path[3]);
    if (!node) continue;
    if (node->IsNumeric()) {
      // SetIntValue masks to the node's width, so 300 read into a byte node stores 44.
      node->SetIntValue(static_cast<uint32_t>(GetUIntValue(value)));
      // Loaded is only set here, never cleared, so after two decodes it marks the values of either
      // image.
      node->Loaded = true;
    } else if (node->IsString()) {
      std::string s;
      GetStringValue(value, s);
      node->SetStrValue(s);
      node->Loaded = true;
    } else if (node->IsContainer() && level < 3) {
      DecodeLevel(root, value, level + 1, path);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- TSetting

TSetting::TSetting(int level, int tag0, int tag1, int tag2, int tag3) { SetPath(level, tag0, tag1, tag2, tag3); }

TSetting::TSetting(const std::string& name, uint8_t tagType, int level, int tag0, int tag1, int tag2, int tag3,
                   const std::string& defaultText, const std::string& range) {
  SetPath(level, tag0, tag1, tag2, tag3);
  Name = name;
  TagType = tagType;
  // TagType is set before these calls because both branch on it; an empty text leaves the field's
  // initial value.
  if (!defaultText.empty()) InitDefault(defaultText);
  if (!range.empty()) InitLimits(range);
}

TSetting::TSetting(const TSetting& source)
    : Name(source.Name),
      TagType(source.TagType),
      Level(source.Level),
      SelfTag(source.SelfTag),
      Tag0(source.Tag0),
      Tag1(source.Tag1),
      Tag2(source.Tag2),
      Tag3(source.Tag3),
      DefaultInt(source.DefaultInt),
      DefaultStr(source.DefaultStr),
      IntValue(source.IntValue),
      StrValue(source.StrValue),
      MinValue(source.MinValue),
      MaxValue(source.MaxValue),
      Values(source.Values) {
  // Assign adds a fresh copy of each child, recursing through this constructor, so the copy shares
  // no nodes with Source.
  GuardedCall("TSetting.Create(ASource)", [&] { Children.Assign(source.Children); });
}

void TSetting::SetPath(int level, int tag0, int tag1, int tag2, int tag3) {
  Level = level;
  Tag0 = tag0;
  Tag1 = tag1;
  Tag2 = tag2;
  Tag3 = tag3;
  // SelfTag repeats the path entry at Level, e.g. path [1, 4, 9, -1] at level 2 gives 9; the tag
  // searches and the encoder read it.
  SelfTag = Tag(level);
}

bool TSetting::InitLimits(const std::string& rangeText) {
  return GuardedCall("TSetting.InitLimits", false, [&]() -> bool {
    std::string_view range(rangeText);
    // The constructor skips empty texts, but AddDefaultArraySingleDesc passes them here, where
    // they clear both bounds.
    if (range.empty()) {
      MinValue = 0;
      MaxValue = 0;
      return false;
    }
    if (IsNumeric()) {
      // Each comma-ended item is one single allowed value; items are not trimmed, and Values is
      // appended to, not cleared. Tracing "0,34560 ... 34815": "0" goes to Values and "34560 ...
      // 34815" remains.
      for (size_t comma = range.find(','); comma != std::string_view::npos; comma = range.find(',')) {
        int32_t single = 0;
        if (!ParseDigits(range.substr(0, comma), single)) return false;
        Values.push_back(single);
        range.remove_prefix(comma + 1);
      }
      // The remainder must hold a range; blanks around its bounds are trimmed, so the trace gives
      // MinValue 34560 and MaxValue 34815.
      const size_t dots = range.find("...");
      if (dots == std::string_view::npos) return false;
      int32_t low = 0, high = 0;
      if (!ParseDigits(TrimBlanks(range.substr(0, dots)), low)) return false;
      MinValue = low;
      if (!ParseDigits(TrimBlanks(range.substr(dots + 3)), high)) return false;
      MaxValue = high;
      return true;
    }
    if (IsString()) {
      int32_t length = 0;
      const size_t eq = range.find('=');
      // Plain "16" bounds a variable string to 0 ... 16, while "=5" fixes it at 5 by making
      // MinValue equal MaxValue; CheckString reads a non-zero MinValue as a fixed length.
      if (eq == std::string_view::npos) {
        if (!ParseDigits(range, length)) return false;
        MinValue = 0;
        MaxValue = length;
        return true;
      }
      if (!ParseDigits(range.substr(eq + 1), length)) return false;
      MinValue = length;
      MaxValue = length;
      return true;
    }
    // Other types accept any text and keep their bounds.
    return true;
  });
}

void TSetting::InitDefault(const std::string& defaultText) {
  GuardedCall("TSetting.InitDefault", [&] {
    if (defaultText.empty()) {
      DefaultInt = 0;
      DefaultStr.clear();
      return;
    }
    if (IsNumeric()) {
      int32_t v = 0;
      // Text that fails to parse becomes 0: "-12" gives -12, "12a" gives 0.
      DefaultInt = ParseInteger(defaultText, v) ? v : 0;
    } else if (IsString()) {
      DefaultStr = defaultText;
    }
  });
}

void TSetting::SetDefaultToCurrent() {
  GuardedCall("TSetting.SetDefaultToCurrent", [&] {
    if (IsNumeric()) IntValue = DefaultInt;
    else if (IsString()) StrValue = DefaultStr;
    // Recursing lets a container reset every value below it.
    if (Children.Count() > 0) Children.SetDefaultToCurrent();
  });
}

void TSetting::SetIntValue(int64_t v) {
  // The value is cut to 32 bits first; then ttByte keeps 300 & 0xFF = 44 and ttWord turns -1 into
  // 65535, while strings and containers ignore the call.
  const uint32_t u = static_cast<uint32_t>(v);
  switch (TagType) {
    case ttBit: IntValue = static_cast<int32_t>(u & 1u); break;
    case ttByte: IntValue = static_cast<int32_t>(u & 0xFFu); break;
    case ttWord: IntValue = static_cast<int32_t>(u & 0xFFFFu); break;
    case ttDWord: IntValue = static_cast<int32_t>(u); break;
    default: break;
  }
}

TSetting* TSetting::GetListSettingByTag(int tag) const {
  // The first direct child with that SelfTag wins; the search does not go deeper.
  for (const auto& child : Children)
    if (child && child->SelfTag == tag) return child.get();
  return nullptr;
}

int32_t TSetting::GetListIntValueByTag(int tag) const {
  const TSetting* child = GetListSettingByTag(tag);
  // A missing child reads as 0, the same as a stored 0.
  return child ? child->IntValue : 0;
}

void TSetting::SetListIntValueByTag(int tag, int64_t v) {
  // A missing child makes the write do nothing.
  if (TSetting* child = GetListSettingByTag(tag)) child->SetIntValue(v);
}

int TSetting::GetLoadCount(int a) const {
  // A is a starting offset added once; the recursion passes 0 so each Loaded node counts once.
  return GuardedCall("TSetting.GetLoadCount", 0, [&] { return a + (Loaded ? 1 : 0) + Children.GetLoadCount(0); });
}

// ----------------------------------------------------------- TSettingsList

TSetting* TSettingsList::GetSetting(int level, int tag0, int tag1, int tag2, int tag3) const {
  return GuardedCall("TSettingsList.GetSetting", static_cast<TSetting*>(nullptr),
                     [&] { return FindSetting(*this, level, {tag0, tag1, tag2, tag3}, false); });
}

TSetting* TSettingsList::GetOwnerArraySetting(int level, int tag0, int tag1, int tag2, int tag3) const {
  return GuardedCall("TSettingsList.GetOwnerArraySetting", static_cast<TSetting*>(nullptr),
                     [&] { return FindSetting(*this, level, {tag0, tag1, tag2, tag3}, true); });
}

TSetting* TSettingsList::GetOwnerSetting(int level, int tag0, int tag1, int tag2, int tag3) const {
  return GuardedCall("TSettingsList.GetOwnerSetting", static_cast<TSetting*>(nullptr),
                     [&] { return FindOwner(*this, level, {tag0, tag1, tag2, tag3}); });
}

TSetting* TSettingsList::GetByOwnerAndSelfTags(int ownerTag, int selfTag) const {
  return GuardedCall("TSettingsList.GetByOwnerAndSelfTags", static_cast<TSetting*>(nullptr), [&]() -> TSetting* {
    for (const auto& element : *this) {
      if (!element || element->SelfTag != ownerTag) continue;
      // A childless element with field tag 0 stands for its own value; otherwise its field child
      // is sought, and a miss moves on to any later element with the same tag.
      if (element->Children.Count() == 0 && selfTag == 0) return element.get();
      if (TSetting* field = element->GetListSettingByTag(selfTag)) return field;
    }
    return nullptr;
  });
}

void TSettingsList::SetDefaultToCurrent() {
  GuardedCall("TSettingsList.SetDefaultToCurrent", [&] {
    for (const auto& node : *this)
      if (node) node->SetDefaultToCurrent();
  });
}

void TSettingsList::Assign(const TSettingsList& source) {
  GuardedCall("TSettingsList.Assign", [&] {
    // Nodes are appended after the existing ones, so assigning the same source twice doubles the
    // list.
    for (const auto& node : source)
      if (node) Add(std::make_unique<TSetting>(*node));
  });
}

int TSettingsList::GetLoadCount(int a) const {
  return GuardedCall("TSettingsList.GetLoadCount", 0, [&] {
    int count = a;
    for (const auto& node : *this)
      if (node) count += node->GetLoadCount(0);
    return count;
  });
}

void TSettingsList::EncodeList(TByteArray& image, bool loadedOnly) const {
  image.clear();
  GuardedCall("TSettingsList.EncodeList", [&] { EncodeNodes(*this, image, loadedOnly); });
}

uint8_t TSettingsList::DecodeSettings(const TByteArray& image) {
  return GuardedCall("TSettingsList.DecodeSettings", cmlDecodeFailed, [&]() -> uint8_t {
    // All entries start at -1 so levels not yet reached never match; values absent from the image
    // keep what they had.
    TPath path{-1, -1, -1, -1};
    DecodeLevel(*this, TByteSpan(image), 0, path);
    return cmlOk;
  });
}

void TSettingsList::AddSetting(const std::string& name, uint8_t tagType, int level, int tag0, int tag1, int tag2,
                               int tag3, const std::string& defaultText, const std::string& range) {
  GuardedCall("TSettingsList.AddSetting", [&] {
    auto node = std::make_unique<TSetting>(name, tagType, level, tag0, tag1, tag2, tag3, defaultText, range);
    if (level == 0) {
      Add(std::move(node));
    } else if (TSetting* owner = GetOwnerSetting(level, tag0, tag1, tag2, tag3)) {
      owner->Children.Add(std::move(node));
    }
  });
}

TSetting* TSettingsList::AddDefaultArray(int level, int tag0, int tag1, int tag2, int tag3, int min, int max) {
  return GuardedCall("TSettingsList.AddDefaultArray", static_cast<TSetting*>(nullptr), [&]() -> TSetting* {
    // The search returns the array node itself at Level, not its owner.
    TSetting* array = GetOwnerArraySetting(level, tag0, tag1, tag2, tag3);
    if (!array || array->TagType != ttArray) return nullptr;
    array->MinValue = min;
    array->MaxValue = max;
    // Elements take tags Min to Max at the next level, e.g. Min 0 and Max 2 on an array at [3, 5,
    // -1, -1] give [3, 5, 0, -1] to [3, 5, 2, -1]; a level-3 array only gets its bounds.
    if (level + 1 <= 3)
      for (int k = min; k <= max; ++k) array->Children.Add(NewItem(PathOf(*array), level + 1, k, ElementName(k)));
    return array;
  });
}

void TSettingsList::AddDefaultArray2(TSetting* array, int nestedLevel, int nestedTag, int min, int max) {
  GuardedCall("TSettingsList.AddDefaultArray2", [&] {
    if (!array || nestedLevel < 1 || nestedLevel > 3) return;
    for (const auto& element : array->Children) {
      if (!element) continue;
      // Each element gets its own nested array at NestedLevel with path entry NestedTag, filled
      // like AddDefaultArray's elements; NestedLevel is not checked against the element's level.
      auto nested = NewItem(PathOf(*element), nestedLevel, nestedTag, "");
      nested->TagType = ttArray;
      nested->MinValue = min;
      nested->MaxValue = max;
      if (nestedLevel + 1 <= 3)
        for (int k = min; k <= max; ++k)
          nested->Children.Add(NewItem(PathOf(*nested), nestedLevel + 1, k, ElementName(k)));
      element->Children.Add(std::move(nested));
    }
  });
}

void TSettingsList::AddDefaultArray21(TSetting* array, int itemLevel, int min, int max) {
  GuardedCall("TSettingsList.AddDefaultArray21", [&] {
    if (!array || itemLevel < 1 || itemLevel > 3) return;
    int position = 0;
    for (const auto& element : array->Children) {
      if (!element) continue;
      // Names follow position from 0 whatever the SelfTag, so elements tagged 1 and 2 become
      // Value_0 and Value_1.
      element->Name = ElementName(position++);
      element->TagType = ttArray;
      element->MinValue = min;
      element->MaxValue = max;
      // Items go at ItemLevel under every element, with no check that it is the next level; a
      // repeated call adds a second set.
      for (int k = min; k <= max; ++k) element->Children.Add(NewItem(PathOf(*element), itemLevel, k, ElementName(k)));
    }
  });
}

void TSettingsList::AddDefaultArrayDesc(int level, int tag0, int tag1, int tag2, int fieldTag,
                                        const std::string& name, uint8_t tagType, const std::string& range) {
  GuardedCall("TSettingsList.AddDefaultArrayDesc", [&] {
    // Match compares Tag0 and, at levels 1 and 2, the array's own path entry.
    const auto match = [&](const TSetting& a) {
      if (a.Tag0 != tag0) return false;
      if (level == 1) return a.Tag1 == tag1;
      if (level == 2) return a.Tag2 == tag2;
      return true;
    };
    ForEachArrayAt(*this, level, match, [&](TSetting& array) {
      for (const auto& element : array.Children) {
        if (!element) continue;
        element->TagType = ttArray;
        if (element->Level <= 2) {
          TPath p = PathOf(*element);
          p[static_cast<size_t>(element->Level + 1)] = fieldTag;
          element->Children.Add(
              std::make_unique<TSetting>(name, tagType, element->Level + 1, p[0], p[1], p[2], p[3], "", range));
          // MaxValue tracks the last field index, so after three calls with different field tags
          // it is 2; elements at level 3 are only retyped.
          element->MaxValue = element->Children.Count() - 1;
        }
      }
    });
  });
}

void TSettingsList::AddDefaultArraySingleDesc(int level, int tag0, int tag1, int tag2, const std::string& name,
                                              uint8_t tagType, const std::string& range) {
  GuardedCall("TSettingsList.AddDefaultArraySingleDesc", [&] {
    const auto match = [&](const TSetting& a) {
      if (a.Tag0 != tag0) return false;
      // A Tag1 of -1 matches any first-level tag.
      if (level >= 1 && tag1 != -1 && a.Tag1 != tag1) return false;
      if (level == 2 && a.Tag2 != tag2) return false;
      return true;
    };
    ForEachArrayAt(*this, level, match, [&](TSetting& array) {
      array.Name = name;
      for (const auto& element : array.Children) {
        if (!element) continue;
        element->Name = name;
        // Elements take the given type and limits, so a value type turns them from containers into
        // value nodes.
        element->TagType = tagType;
        element->InitLimits(range);
      }
    });
  });
}

void TSettingsList::AddDefaultArrayValue(TSetting* array, int index, int fieldTag, const std::string& defaultText) {
  GuardedCall("TSettingsList.AddDefaultArrayValue", [&] {
    if (!array) return;
    // Index is the element's SelfTag, not its position.
    if (TSetting* target = array->Children.GetByOwnerAndSelfTags(index, fieldTag)) target->InitDefault(defaultText);
  });
}

void TSettingsList::AddAllDefaultArrayValue(TSetting* array, int min, int max, int fieldTag,
                                            const std::string& defaultText) {
  GuardedCall("TSettingsList.AddAllDefaultArrayValue", [&] {
    if (!array) return;
    for (int k = min; k <= max; ++k) {
      for (const auto& element : array->Children) {
        if (!element || element->SelfTag != k) continue;
        // A childless element with field tag 0 takes the default itself, and the scan for this K
        // stops at it.
        if (element->Children.Count() == 0 && fieldTag == 0) {
          element->InitDefault(defaultText);
          break;
        }
        // Elements whose names lack the "Value_" prefix, such as those renamed by
        // AddDefaultArraySingleDesc, give the default to every child; generated ones give it only
        // to the child tagged FieldTag.
        if (element->Name.find("Value_") == std::string::npos) {
          for (const auto& child : element->Children)
            if (child) child->InitDefault(defaultText);
        } else if (TSetting* field = element->GetListSettingByTag(fieldTag)) {
          field->InitDefault(defaultText);
        }
      }
    }
  });
}

void TSettingsList::AddDefaultArrayValue2(TSetting* array, int index, const std::string& defaultText) {
  GuardedCall("TSettingsList.AddDefaultArrayValue2", [&] {
    if (!array) return;
    // Only direct children of the array are searched, so Index names an element here, not a field.
    if (TSetting* item = array->GetListSettingByTag(index)) item->InitDefault(defaultText);
  });
}
