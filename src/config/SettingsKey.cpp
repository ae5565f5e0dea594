#include "config/SettingsKey.h"

#include <charconv>

#include "common/Cp1251.h"
#include "config/SettingsMessages.h"

namespace {

bool ParseTag(std::string_view part, int& tag) {
  if (part.empty()) return false;
  for (char c : part)
    if (c < '0' || c > '9') return false;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), tag);
  return ec == std::errc() && end == part.data() + part.size();
}

const TSetting* FindChild(const TSettingsList& list, std::string_view part) {
  int tag = 0;
  const bool byTag = ParseTag(part, tag);
  for (const auto& node : list) {
    if (!node) continue;
    if (byTag ? node->SelfTag == tag : node->Name == part) return node.get();
  }
  return nullptr;
}

bool IsAt(const TSetting& node, int tag0, int tag1) { return node.Level == 1 && node.Tag0 == tag0 && node.Tag1 == tag1; }

// Telephone numbers of the CSD and voice call groups.
bool IsPhoneNumber(const TSetting& node) { return node.IsString() && (node.Tag0 == 23 || node.Tag0 == 25); }

// Stored values the editors write outside the schema's limits: the remote
// keyboard's 4 and the excluded EPAF code 2048; -1 when the node has none.
int64_t ExtraStoredValue(const TSetting& node) { return IsAt(node, 17, 1) ? 4 : IsAt(node, 19, 11) ? 2048 : -1; }

// A name that can stand in a key for Node among the nodes of List.
bool UsableName(const TSettingsList& list, const TSetting& node) {
  int tag = 0;
  return !node.Name.empty() && !ParseTag(node.Name, tag) && node.Name.find('.') == std::string::npos &&
         node.Name.rfind("Value_", 0) != 0 && FindChild(list, node.Name) == &node;
}

// Elements of an array are named by their number: the builder names them
// "Value_N" or not at all, and the first one of some arrays after its field.
// Every other node goes by its name where that finds it among its siblings,
// else by its tag.
void WalkWithKeys(const TSettingsList& root, const TSetting* parent, const TSettingsList& list,
                  const std::string& prefix, const std::function<void(const TSetting&, const std::string&)>& visit) {
  bool elements = false;
  if (parent && parent->TagType == ttArray)
    for (const auto& node : list)
      elements = elements || (node && (!UsableName(list, *node) || node->Name == parent->Name));
  for (const auto& node : list) {
    if (!node) continue;
    const bool byName = !elements && UsableName(list, *node);
    const std::string key = prefix + (byName ? node->Name : std::to_string(node->SelfTag));
    if (node->IsNumeric() || node->IsString())
      // A key that would name another node falls back to the tag path.
      visit(*node, FindSettingByKey(root, key) == node.get() ? key : SettingTagPath(*node));
    WalkWithKeys(root, node.get(), node->Children, key + '.', visit);
  }
}

// KORVAN_OUT's KEY: the limits apply to the shown number, which is the stored
// one plus 32768 (0 stays 0), so a stored value is checked in that form.
bool CheckKey(const TSetting& node, int64_t stored, const std::string& label, std::string& message) {
  if (stored == 0) return true;
  std::string ignored;
  if (stored > 0 && node.CheckNumber(stored + 32768, label, ignored)) return true;
  const auto toStored = [](int64_t shown) { return shown > 32768 ? shown - 32768 : 0; };
  std::string range;
  for (int32_t v : node.Values) range += std::to_string(toStored(v)) + ",";
  range += std::to_string(toStored(node.MinValue)) + " ... " + std::to_string(toStored(node.MaxValue));
  message = SettingsMessage::Format(SettingsMessage::NumberRange, {label, range});
  return false;
}

}  // namespace

TSetting* FindSettingByKey(const TSettingsList& root, const std::string& key) {
  return GuardedCall("TSettingsList.FindSettingByKey", static_cast<TSetting*>(nullptr), [&]() -> TSetting* {
    const TSettingsList* list = &root;
    const TSetting* node = nullptr;
    std::string_view rest(key);
    while (true) {
      const size_t dot = rest.find('.');
      node = FindChild(*list, rest.substr(0, dot));
      if (!node) return nullptr;
      if (dot == std::string_view::npos) return const_cast<TSetting*>(node);
      rest.remove_prefix(dot + 1);
      list = &node->Children;
    }
  });
}

std::string SettingTagPath(const TSetting& node) {
  std::string path;
  for (int level = 0; level <= node.Level && level < 4; ++level) {
    if (level > 0) path += '.';
    path += std::to_string(node.Tag(level));
  }
  return path;
}

void ForEachValueNode(const TSettingsList& root, const std::function<void(const TSetting&)>& visit) {
  for (const auto& node : root) {
    if (!node) continue;
    if (node->IsNumeric() || node->IsString()) visit(*node);
    ForEachValueNode(node->Children, visit);
  }
}

void ForEachValueNodeKey(const TSettingsList& root,
                         const std::function<void(const TSetting&, const std::string& key)>& visit) {
  WalkWithKeys(root, nullptr, root, std::string(), visit);
}

std::string SettingLimitsText(const TSetting& node) {
  if (node.IsString()) {
    const std::string length = std::to_string(node.MaxValue);
    if (IsPhoneNumber(node)) return "[+]digits<=" + length;
    return node.MinValue != 0 ? "0|" + length : "<=" + length;
  }
  if (IsAt(node, 19, 2)) {
    // KEY in the stored form set takes.
    const auto toStored = [](int64_t shown) { return shown > 32768 ? shown - 32768 : 0; };
    std::string text = "0,";
    for (int32_t v : node.Values)
      if (toStored(v) != 0) text += std::to_string(toStored(v)) + ",";
    return text + std::to_string(toStored(node.MinValue)) + " ... " + std::to_string(toStored(node.MaxValue));
  }
  const int64_t extra = ExtraStoredValue(node);
  return (extra >= 0 ? std::to_string(extra) + "," : "") + node.GetRangeText();
}

bool CheckSettingValue(const TSetting& node, const std::string& text, const std::string& label, TSettingValue& value,
                       std::string& message) {
  return GuardedCall("TSetting.CheckSettingValue " + label, false, [&] {
    if (node.IsString()) {
      bool fits = true;
      const std::string bytes = Utf8ToCp1251(text, &fits);
      if (!fits) {
        message = SettingsMessage::Format(SettingsMessage::NotCp1251, {label});
        return false;
      }
      if (bytes != node.DefaultStr &&
          !(IsPhoneNumber(node) ? node.CheckPhone(bytes, label, message) : node.CheckString(bytes, label, message)))
        return false;
      value.Text = bytes;
      return true;
    }
    if (!node.IsNumeric()) return false;
    const bool isKey = IsAt(node, 19, 2);
    // Stored values the editors write outside the schema's limits.
    const int64_t extra = ExtraStoredValue(node);
    const std::string rangeText = (extra >= 0 ? std::to_string(extra) + "," : "") + node.GetRangeText();
    std::string_view digits(text);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int64_t number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    const bool isNumber = !digits.empty() && ec == std::errc() && end == digits.data() + digits.size();
    std::string ignored;
    if (isNumber && number == node.DefaultInt) {
      // The schema's own default, also where it lies outside the limits.
    } else if (isNumber && isKey) {
      if (!CheckKey(node, number, label, message)) return false;
    } else if (!isNumber || (number != extra && !node.CheckNumber(number, label, ignored))) {
      if (isKey) CheckKey(node, -1, label, message);
      else message = SettingsMessage::Format(SettingsMessage::NumberRange, {label, rangeText});
      return false;
    }
    // A value must fit the node's width: masking would store another number.
    const int64_t widest = node.TagType == ttBit    ? 1
                           : node.TagType == ttByte ? 0xFF
                           : node.TagType == ttWord ? 0xFFFF
                                                    : 0xFFFFFFFFll;
    if (number < 0 || number > widest) {
      message = SettingsMessage::Format(SettingsMessage::NumberRange, {label, rangeText});
      return false;
    }
    value.Number = number;
    return true;
  });
}

void StoreSettingValue(TSetting& node, const TSettingValue& value) {
  if (node.IsString()) node.SetStrValue(value.Text);
  else if (node.IsNumeric()) node.SetIntValue(value.Number);
}
