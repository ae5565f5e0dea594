/*
 * Pairs value nodes by position. The second tree's nodes are listed first, then the first tree's
 * keyed walk takes them in turn. Nodes left over on either side are skipped.
 */
#include "config/SettingsDiff.h"

#include "config/SettingsKey.h"

std::vector<TSettingDifference> DiffSettings(const TSettingsList& a, const TSettingsList& b) {
  std::vector<const TSetting*> right;
  ForEachValueNode(b, [&](const TSetting& node) { right.push_back(&node); });
  std::vector<TSettingDifference> out;
  size_t i = 0;
  ForEachValueNodeKey(a, [&](const TSetting& x, const std::string& key) {
    if (i >= right.size()) return;
    const TSetting& y = *right[i++];
    if (x.IntValue != y.IntValue || x.StrValue != y.StrValue) out.push_back({&x, &y, key});
  });
  return out;
}
