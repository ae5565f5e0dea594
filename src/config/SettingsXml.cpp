/*
 * Parses the settings schema with pugixml and turns it into settings nodes. LoadDefaultSettings
 * visits each top-level element that has a Tag: a leaf becomes one setting, a group goes to
 * AddGroupMembers, and an array goes to AddTopArray. AddGroupMembers passes member arrays on to
 * AddMemberArray. Each array is built in a fixed order: the node, then its element shape, then the
 * field descriptions from ArrayDesc, and last the defaults from Value_All or Value_N. A malformed
 * integer or a false from a helper stops the build. BuildDefaultSettings then makes the defaults
 * current.
 */
#include "config/SettingsXml.h"

#include <pugixml.hpp>

#include <charconv>
#include <strings.h>

namespace {

// Parse failures of the reader's own integer attributes.
KORVAN_DECLARE_ERROR(ESchemaError);

// Numbered children are found by name: for n from 0 to the child count - 1,
// the child named Prefix + n. Others are never visited.
template <class F>
void ForEachNumbered(const pugi::xml_node& parent, const char* prefix, F&& visit) {
  // Only element children are counted. The count bounds the numbers tried, so a gap cuts off later
  // names: with Tag_0 and Tag_2 present, the names tried are Tag_0 and Tag_1, and Tag_2 is never
  // reached.
  int count = 0;
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) ++count;
  for (int n = 0; n < count; ++n) {
    const std::string name = prefix + std::to_string(n);
    const pugi::xml_node child = parent.child(name.c_str());
    // A missing name is skipped. A visitor that returns false ends the walk at once.
    if (child && !visit(child, n)) return;
  }
}

int ElementChildCount(const pugi::xml_node& node) {
  int count = 0;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) ++count;
  return count;
}

bool HasElementChildren(const pugi::xml_node& node) { return ElementChildCount(node) > 0; }

bool ParseInt(const char* text, int& value) {
  std::string_view s(text);
  // A leading plus is accepted, but a lone "+" is rejected. from_chars must consume the whole
  // text, so "12a", " 12" and out-of-range numbers all fail.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size();
}

// The "Value" attribute: -1 when absent, false when it is not an integer.
bool ReadValueAttr(const pugi::xml_node& node, int& value) {
  // The value is set before the attribute is looked up, so an absent Value reports success with
  // -1.
  value = -1;
  const pugi::xml_attribute a = node.attribute("Value");
  return !a || ParseInt(a.value(), value);
}

std::string Attr(const pugi::xml_node& node, const char* name) { return node.attribute(name).value(); }

// The largest element count an array may declare: element tags are bytes.
constexpr int maxArrayElements = 256;

}  // namespace

bool TSettingsXml::LoadFromResource() {
  // The schema view is copied into XmlText, which LoadDefaultSettings then parses.
  XmlText.assign(SettingsSchemaText());
  return LoadDefaultSettings();
}

uint8_t TSettingsXml::GetTagType(const std::string& text) {
  return GuardedCall("TSettingsXml.GetTagType", uint8_t{0}, [&]() -> uint8_t {
    static const struct {
      const char* keyword;
      uint8_t code;
    } types[] = {{"BIT", ttBit},     {"BYTE", ttByte},     {"WORD", ttWord},
                 {"DWORD", ttDWord}, {"STRING", ttString}, {"ARRAY", ttArray}};
    // The keyword comparison ignores case. Anything not in the table, including an empty Type,
    // yields ttGroup.
    for (const auto& t : types)
      if (strcasecmp(text.c_str(), t.keyword) == 0) return t.code;
    return ttGroup;
  });
}

void TSettingsXml::GetArrayParams(const pugi::xml_node& element, int& min, int& max) {
  GuardedCall("TSettingsXml.GetArrayParams", [&] {
    int lo = 0, hi = 0;
    if (!ParseInt(element.attribute("Min").value(), lo)) throw EConvertError("Min is not an integer");
    if (!ParseInt(element.attribute("Max").value(), hi)) throw EConvertError("Max is not an integer");
    // The span is computed in 64 bits so that extreme bounds cannot overflow. Min 0 and Max 255
    // gives 256 elements and passes, while Max 256 throws.
    if (static_cast<int64_t>(hi) - lo >= maxArrayElements) throw EConvertError("array has too many elements");
    // The outputs are written only after both parses and the span check pass. Callers start from
    // min 0 and max -1, so their element loops run zero times when the parameters are rejected.
    min = lo;
    max = hi;
  });
}

bool TSettingsXml::LoadDefaultSettings() {
  return GuardedCall("TSettingsXml.LoadDefaultSettings", false, [&]() -> bool {
    if (!Settings) return false;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(XmlText.data(), XmlText.size(), pugi::parse_default, pugi::encoding_utf8);
    // A document with no root element is not thrown here. It reaches the root check below and
    // returns false. Any other parse failure throws ESchemaError.
    if (!parsed && parsed.status != pugi::status_no_document_element) throw ESchemaError(parsed.description());
    const pugi::xml_node root = doc.document_element();
    if (!root || std::string_view(root.name()) != "SETTINGS" || !HasElementChildren(root)) return false;
    for (pugi::xml_node group = root.first_child(); group; group = group.next_sibling()) {
      if (group.type() != pugi::node_element) continue;
      const pugi::xml_attribute tagAttr = group.attribute("Tag");
      // Elements without a Tag are skipped. A Tag that is present but not an integer aborts the
      // whole load.
      if (!tagAttr) continue;
      int groupTag = 0;
      if (!ParseInt(tagAttr.value(), groupTag)) return false;
      const uint8_t type = GetTagType(Attr(group, "Type"));
      if (!HasElementChildren(group)) {
        // A childless element becomes one level-0 setting of whatever type it declares, using its
        // own Default and Range. Elements that have children but are neither a group nor an array
        // are ignored.
        Settings->AddSetting(group.name(), type, 0, groupTag, -1, -1, -1, Attr(group, "Default"),
                             Attr(group, "Range"));
      } else if (type == ttGroup) {
        // The group node is added before any of its members.
        Settings->AddSetting(group.name(), ttGroup, 0, groupTag, -1, -1, -1, "", "");
        if (!AddGroupMembers(group, groupTag)) return false;
      } else if (type == ttArray) {
        if (!AddTopArray(group, groupTag)) return false;
      }
    }
    return true;
  });
}

bool TSettingsXml::AddGroupMembers(const pugi::xml_node& group, int groupTag) {
  bool ok = true;
  ForEachNumbered(group, "Tag_", [&](const pugi::xml_node& member, int) {
    int value = -1;
    // A Value that is not an integer sets ok to false and stops the walk. A member without Value
    // keeps -1 as its tag.
    if (!ReadValueAttr(member, value)) return ok = false;
    const uint8_t type = GetTagType(Attr(member, "Type"));
    // Groups nested inside a group are skipped.
    if (type == ttGroup) return true;
    if (type == ttArray) return ok = AddMemberArray(member, groupTag, value);
    Settings->AddSetting(Attr(member, "Name"), type, 1, groupTag, value, -1, -1, Attr(member, "Default"),
                         Attr(member, "Range"));
    return true;
  });
  return ok;
}

bool TSettingsXml::AddMemberArray(const pugi::xml_node& member, int groupTag, int value) {
  // The array node is added first. The element shape comes from AddDefaultArray, and the returned
  // pointer receives the defaults below.
  Settings->AddSetting("", ttArray, 1, groupTag, value, -1, -1, "", "");
  int min = 0, max = -1;
  GetArrayParams(member, min, max);
  TSetting* array = Settings->AddDefaultArray(1, groupTag, value, -1, -1, min, max);

  bool ok = true;
  if (const pugi::xml_node desc = member.child("ArrayDesc")) {
    // With exactly one description entry, the element itself holds the value, so the
    // single-description call takes no field tag.
    const int entries = ElementChildCount(desc);
    ForEachNumbered(desc, "Tag_", [&](const pugi::xml_node& entry, int) {
      int fieldTag = -1;
      if (!ReadValueAttr(entry, fieldTag)) return ok = false;
      const uint8_t type = GetTagType(Attr(entry, "Type"));
      if (type == ttArray) return true;
      if (entries == 1)
        Settings->AddDefaultArraySingleDesc(1, groupTag, value, -1, Attr(entry, "Name"), type, Attr(entry, "Range"));
      else
        Settings->AddDefaultArrayDesc(1, groupTag, value, -1, fieldTag, Attr(entry, "Name"), type,
                                      Attr(entry, "Range"));
      return true;
    });
  }
  // A bad field tag stops the build before any default is applied.
  if (!ok) return false;

  // Value_All supplies one list of defaults for every element from min to max. When it is present,
  // no Value_N element is read.
  if (const pugi::xml_node all = member.child("Value_All")) {
    ForEachNumbered(all, "Tag_", [&](const pugi::xml_node& entry, int i) {
      Settings->AddAllDefaultArrayValue(array, min, max, i, Attr(entry, "Default"));
      return true;
    });
    return true;
  }
  // Otherwise each element m reads its own Value_m. Missing or empty ones keep what
  // AddDefaultArray gave them.
  for (int m = min; m <= max; ++m) {
    const pugi::xml_node values = member.child(("Value_" + std::to_string(m)).c_str());
    if (!values || !HasElementChildren(values)) continue;
    ForEachNumbered(values, "Tag_", [&](const pugi::xml_node& entry, int i) {
      Settings->AddDefaultArrayValue(array, m, i, Attr(entry, "Default"));
      return true;
    });
  }
  return true;
}

bool TSettingsXml::AddTopArray(const pugi::xml_node& group, int groupTag) {
  // A top-level array is named after its schema element and has no member tag.
  Settings->AddSetting(group.name(), ttArray, 0, groupTag, -1, -1, -1, "", "");
  int min = 0, max = -1;
  GetArrayParams(group, min, max);
  TSetting* array = Settings->AddDefaultArray(0, groupTag, -1, -1, -1, min, max);

  bool ok = true;
  if (const pugi::xml_node desc = group.child("ArrayDesc")) {
    const int entries = ElementChildCount(desc);
    ForEachNumbered(desc, "Tag_", [&](const pugi::xml_node& entry, int) {
      int entryValue = -1;
      if (!ReadValueAttr(entry, entryValue)) return ok = false;
      const uint8_t type = GetTagType(Attr(entry, "Type"));
      const std::string name = Attr(entry, "Name"), range = Attr(entry, "Range");
      if (type != ttArray) {
        if (entries == 1)
          Settings->AddDefaultArraySingleDesc(0, groupTag, -1, -1, name, type, range);
        else
          Settings->AddDefaultArrayDesc(0, groupTag, -1, -1, entryValue, name, type, range);
        return true;
      }
      // An array inside every element: with a "Value" it is a field of the
      // element, without one the element itself becomes the array.
      int min2 = 0, max2 = -1;
      GetArrayParams(entry, min2, max2);
      if (entryValue >= 0)
        Settings->AddDefaultArray2(array, 2, entryValue, min2, max2);
      else
        Settings->AddDefaultArray21(array, 2, min2, max2);
      // An inner array without ArrayDesc gets no field descriptions.
      const pugi::xml_node inner = entry.child("ArrayDesc");
      if (!inner) return true;
      const int innerEntries = ElementChildCount(inner);
      ForEachNumbered(inner, "Tag_", [&](const pugi::xml_node& field, int) {
        int fieldTag = -1;
        if (!ReadValueAttr(field, fieldTag)) return ok = false;
        const uint8_t fieldType = GetTagType(Attr(field, "Type"));
        if (fieldType == ttArray) return true;
        const std::string fieldName = Attr(field, "Name"), fieldRange = Attr(field, "Range");
        if (entryValue >= 0) {
          if (innerEntries == 1)
            Settings->AddDefaultArraySingleDesc(2, groupTag, -1, entryValue, fieldName, fieldType, fieldRange);
          else
            Settings->AddDefaultArrayDesc(2, groupTag, -1, entryValue, fieldTag, fieldName, fieldType, fieldRange);
        } else {
          // Without a Value, each outer element k is itself the inner array, so the fields are
          // described once per k, at level 1 with k as the member tag.
          for (int k = min; k <= max; ++k) {
            if (innerEntries == 1)
              Settings->AddDefaultArraySingleDesc(1, groupTag, k, -1, fieldName, fieldType, fieldRange);
            else
              Settings->AddDefaultArrayDesc(1, groupTag, k, -1, fieldTag, fieldName, fieldType, fieldRange);
          }
        }
        return true;
      });
      // Returning ok lets a failure in the inner walk also stop the outer one.
      return ok;
    });
  }
  if (!ok) return false;

  // Defaults come after the whole description, whatever the document order.
  if (const pugi::xml_node all = group.child("Value_All")) {
    ForEachNumbered(all, "Tag_", [&](const pugi::xml_node& entry, int i) {
      Settings->AddAllDefaultArrayValue(array, min, max, i, Attr(entry, "Default"));
      return true;
    });
    return true;
  }
  for (int m = min; m <= max; ++m) {
    const pugi::xml_node values = group.child(("Value_" + std::to_string(m)).c_str());
    if (!values || !HasElementChildren(values)) continue;
    ForEachNumbered(values, "Tag_", [&](const pugi::xml_node& entry, int i) {
      // An entry with children holds the defaults of element m's inner array. The inner node is
      // looked up at level 2, and items Tag_j are read for j from its MinValue to its MaxValue. A
      // missing inner node or a missing item is skipped.
      if (HasElementChildren(entry)) {
        TSetting* inner = Settings->GetOwnerArraySetting(2, groupTag, m, i, -1);
        if (!inner) return true;
        for (int j = inner->MinValue; j <= inner->MaxValue; ++j) {
          const pugi::xml_node item = entry.child(("Tag_" + std::to_string(j)).c_str());
          if (item) Settings->AddDefaultArrayValue2(inner, j, Attr(item, "Default"));
        }
      } else {
        // A plain entry is the default of field i of element m.
        Settings->AddDefaultArrayValue(array, m, i, Attr(entry, "Default"));
      }
      return true;
    });
  }
  return true;
}

bool BuildDefaultSettings(TSettingsList& settings) {
  TSettingsXml reader(&settings);
  if (!reader.LoadFromResource()) return false;
  // Defaults become the current values only when the whole build succeeded. A failed build leaves
  // current values untouched.
  settings.SetDefaultToCurrent();
  return true;
}
