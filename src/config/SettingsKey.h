#pragma once
// Naming settings outside the editors: dotted keys for the command line, tree
// walks in tree order, and the check of a value typed for a setting.
#include <cstdint>
#include <functional>
#include <string>

#include "config/Settings.h"

// The node a dotted key names, null if none. Each part is either a tag (a
// decimal number: the group tag, member tag, element index ...) or a node
// name: "21.0.4.1", "ACCOUNT", "CSP.1.APN", "ZONE.0.STATE_CODE.1",
// "GSM.SIM_REGIM.2", "KORVAN_OUT.KEY".
TSetting* FindSettingByKey(const TSettingsList& root, const std::string& key);

// The tag path of a node as a dotted key: "21.0.2.1".
std::string SettingTagPath(const TSetting& node);

// Every node that holds a value (number or string), in tree order.
void ForEachValueNode(const TSettingsList& root, const std::function<void(const TSetting&)>& visit);
// The same walk with each node's full key as FindSettingByKey takes it: names
// where a node's name finds it among its siblings, element numbers and tags
// elsewhere ("CSP.4.NAME", "ZONE.0.STATE_CODE.1").
void ForEachValueNodeKey(const TSettingsList& root,
                         const std::function<void(const TSetting&, const std::string& key)>& visit);

// What CheckSettingValue accepts for a value node, in short: the number limits
// ("1 ... 10", with the stored values the editors add), or for strings their
// length ("<=31", "0|5") and form ("[+]digits<=20" for telephone numbers).
std::string SettingLimitsText(const TSetting& node);

// A value checked for a node and ready to be stored.
struct TSettingValue {
  int64_t Number = 0;
  std::string Text;  // windows-1251
};

// Checks Text (UTF-8, the stored form of the value) for Node with the rules of
// the settings editors; Message receives the product's error text on failure.
// The node's own default is always accepted. Numbers must lie in the node's
// limits, or be one of the stored values the editors write outside them (KEY
// in its stored form, the remote keyboard's 4, the excluded EPAF code 2048); telephone numbers must be "[+]digits"; strings
// must fit the length limit and the windows-1251 code page.
bool CheckSettingValue(const TSetting& node, const std::string& text, const std::string& label, TSettingValue& value,
                       std::string& message);
// Stores a checked value.
void StoreSettingValue(TSetting& node, const TSettingValue& value);
