#pragma once
// The settings two configurations hold differently: both trees are built from
// the same schema, so their value nodes pair up in tree order.
#include <string>
#include <vector>

#include "config/Settings.h"

struct TSettingDifference {
  const TSetting* A = nullptr;  // the node in the first tree
  const TSetting* B = nullptr;  // the node at the same place in the second
  std::string Key;              // the full key, as ForEachValueNodeKey gives it
};

// Every value node whose current value differs, in tree order.
std::vector<TSettingDifference> DiffSettings(const TSettingsList& a, const TSettingsList& b);
