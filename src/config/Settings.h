#pragma once
// The settings tree: every device parameter as a typed node addressed by its
// level (0 to 3) and the tags of its path from the group down. The tree is
// built once from the embedded schema and afterwards only refilled in place,
// so editors may keep node pointers for the whole run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/CommonUtils.h"
#include "common/ObjectRefList.h"

// Tag type codes of a node (the schema's "Type" keywords).
constexpr uint8_t ttGroup = 0;   // no value of its own: a group or a record element
constexpr uint8_t ttBit = 1;
constexpr uint8_t ttByte = 2;
constexpr uint8_t ttWord = 4;
constexpr uint8_t ttDWord = 16;
constexpr uint8_t ttString = 32;
constexpr uint8_t ttArray = 64;

inline bool IsNumericTagType(uint8_t t) { return t == ttBit || t == ttByte || t == ttWord || t == ttDWord; }
inline bool IsContainerTagType(uint8_t t) { return t == ttGroup || t == ttArray; }

class TSetting;

class TSettingsList : public TObjectRefList<TSetting> {
public:
  TSettingsList() = default;
  const char* ClassName() const override { return "TSettingsList"; }

  // The node at Level whose path entries 0 ... Level equal the given tags;
  // entries below Level are ignored (callers pass -1). Null if none.
  TSetting* GetSetting(int level, int tag0, int tag1, int tag2, int tag3) const;
  // Every node of the list and below takes its default.
  void SetDefaultToCurrent();
  // Appends a deep copy of every node of Source; the list is not cleared first.
  void Assign(const TSettingsList& source);
  // A plus the number of Loaded nodes below this list.
  int GetLoadCount(int a) const;

  // The settings image of this list's nodes and everything below them; empty
  // means failure or nothing to encode. LoadedOnly leaves out the value nodes
  // whose Loaded is not set, as an image that never held them.
  void EncodeList(TByteArray& image, bool loadedOnly = false) const;
  // Stores the values found in Image into the tree (called on the root):
  // 0 when the walk finished, 10 when an unexpected failure broke it off.
  uint8_t DecodeSettings(const TByteArray& image);

  // Builder operations of the schema reader.
  void AddSetting(const std::string& name, uint8_t tagType, int level, int tag0, int tag1, int tag2, int tag3,
                  const std::string& defaultText, const std::string& range);
  TSetting* AddDefaultArray(int level, int tag0, int tag1, int tag2, int tag3, int min, int max);
  void AddDefaultArray2(TSetting* array, int nestedLevel, int nestedTag, int min, int max);
  void AddDefaultArray21(TSetting* array, int itemLevel, int min, int max);
  void AddDefaultArrayDesc(int level, int tag0, int tag1, int tag2, int fieldTag, const std::string& name,
                           uint8_t tagType, const std::string& range);
  void AddDefaultArraySingleDesc(int level, int tag0, int tag1, int tag2, const std::string& name, uint8_t tagType,
                                 const std::string& range);
  void AddDefaultArrayValue(TSetting* array, int index, int fieldTag, const std::string& defaultText);
  void AddAllDefaultArrayValue(TSetting* array, int min, int max, int fieldTag, const std::string& defaultText);
  void AddDefaultArrayValue2(TSetting* array, int index, const std::string& defaultText);

  // Searches of the builder, depth-first from this list.
  TSetting* GetOwnerSetting(int level, int tag0, int tag1, int tag2, int tag3) const;
  TSetting* GetOwnerArraySetting(int level, int tag0, int tag1, int tag2, int tag3) const;
  // On the element list of an array: the element with SelfTag OwnerTag itself
  // (when it has no children and SelfTag is 0) or its child with SelfTag.
  TSetting* GetByOwnerAndSelfTags(int ownerTag, int selfTag) const;
};

class TSetting {
public:
  // An empty node at the given position.
  TSetting(int level, int tag0, int tag1, int tag2, int tag3);
  // A node with its name and type; the default and the limits are parsed from
  // their texts when those are not empty.
  TSetting(const std::string& name, uint8_t tagType, int level, int tag0, int tag1, int tag2, int tag3,
           const std::string& defaultText, const std::string& range);
  // Deep copy of Source and its subtree; Loaded starts false.
  explicit TSetting(const TSetting& source);
  TSetting& operator=(const TSetting&) = delete;

  // Parses a limits text ("0,34560 ... 34815", "16", "=5") into Values,
  // MinValue and MaxValue; false when the text does not fit.
  bool InitLimits(const std::string& range);
  void InitDefault(const std::string& defaultText);
  void SetDefaultToCurrent();

  int32_t GetIntValue() const { return IntValue; }
  // Stores V masked to the node's width; strings and containers keep theirs.
  void SetIntValue(int64_t v);
  const std::string& GetStrValue() const { return StrValue; }
  void SetStrValue(const std::string& s) { StrValue = s; }

  TSetting* GetListSettingByTag(int tag) const;
  int32_t GetListIntValueByTag(int tag) const;
  void SetListIntValueByTag(int tag, int64_t v);
  // A, plus 1 when this node is Loaded, plus the Loaded nodes below it.
  int GetLoadCount(int a) const;

  // Value checks of the editors and the command line. Label is the field's
  // name as the user sees it (UTF-8); on failure Message receives the
  // product's error text (UTF-8) and the node stays unchanged.
  // The limits as the messages show them: "0,34560 ... 34815".
  std::string GetRangeText() const;
  // A number equal to one of Values or within MinValue ... MaxValue.
  bool CheckNumber(int64_t value, const std::string& label, std::string& message) const;
  // The text of an edit box: a decimal integer that passes CheckNumber.
  bool CheckNumberText(const std::string& text, const std::string& label, int64_t& value,
                       std::string& message) const;
  // Length of a windows-1251 string: exactly MaxValue or empty for a fixed
  // field ("=N"), else at most MaxValue.
  bool CheckString(const std::string& value, const std::string& label, std::string& message) const;
  // A telephone number: empty, or an optional leading "+" and digits, at most
  // MaxValue characters with the "+".
  bool CheckPhone(const std::string& value, const std::string& label, std::string& message) const;

  int Tag(int level) const { return level == 0 ? Tag0 : level == 1 ? Tag1 : level == 2 ? Tag2 : Tag3; }
  bool IsNumeric() const { return IsNumericTagType(TagType); }
  bool IsString() const { return TagType == ttString; }
  bool IsContainer() const { return IsContainerTagType(TagType); }

  std::string Name;
  uint8_t TagType = ttGroup;
  int32_t Level = 0;
  int32_t SelfTag = -1;
  int32_t Tag0 = -1;
  int32_t Tag1 = -1;
  int32_t Tag2 = -1;
  int32_t Tag3 = -1;
  TSettingsList Children;
  int32_t DefaultInt = 0;
  std::string DefaultStr;
  int32_t IntValue = 0;
  std::string StrValue;
  int32_t MinValue = 0;
  int32_t MaxValue = 0;
  std::vector<int32_t> Values;
  bool Loaded = false;

private:
  void SetPath(int level, int tag0, int tag1, int tag2, int tag3);
};
