#pragma once
// Reads the settings schema, the XML document that describes every device
// parameter, and builds the settings tree from it. The configurator has no
// parameter hard-coded: groups, tags, types, limits, array shapes and
// defaults all come from the schema compiled into the program.
#include <cstdint>
#include <string>

#include "config/Settings.h"

namespace pugi {
class xml_node;
}

class TSettingsXml {
public:
  // Settings is the root list the reader fills; it stays the caller's.
  explicit TSettingsXml(TSettingsList* settings) : Settings(settings) {}

  // Takes the built-in schema as XmlText and builds the tree from it.
  bool LoadFromResource();
  // Parses XmlText and builds the tree into Settings; true on success.
  bool LoadDefaultSettings();
  // Tag type code of a "Type" keyword (case-insensitive); 0 for anything else.
  uint8_t GetTagType(const std::string& text);
  // The "Min" and "Max" attributes of an ARRAY element; left as they were
  // when either is missing or not a number.
  void GetArrayParams(const pugi::xml_node& element, int& min, int& max);

  std::string XmlText;
  TSettingsList* Settings;

private:
  bool AddGroupMembers(const pugi::xml_node& group, int groupTag);
  bool AddMemberArray(const pugi::xml_node& member, int groupTag, int value);
  bool AddTopArray(const pugi::xml_node& group, int groupTag);
};

// The schema text compiled into the program.
std::string_view SettingsSchemaText();

// Builds the settings tree of the built-in schema into an empty root list and
// sets every value to its default: what every program starts from.
bool BuildDefaultSettings(TSettingsList& settings);
