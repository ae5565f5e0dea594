#pragma once
// The differences between two configurations as korvan-cli prints them, the
// same for two files (diff A B) and for a file and the device (diff FILE
// --device, write --dry-run, write --show-changes):
//   text: one tab-separated line per difference: where, key, first value,
//         second value. Settings: tag path, full key, the two values. Tables:
//         "cid2epaf" with CODE/ZONE, "epaf2cid" with the EPAF code,
//         "objects" with the partition; a side without the entry is "(нет)".
//   JSON: {"a": first, "b": second, "same": bool, "settings": [...],
//          "cid2epaf": [...], "epaf2cid": [...], "objects": [...]}
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliCommand.h"
#include "codes/TablesDiff.h"
#include "config/SettingsDiff.h"

struct TCliDifference {
  std::vector<TSettingDifference> Settings;
  // Tables are compared only where both sides have them (not for diff A B).
  std::optional<TTablesDifference> Tables;
  bool Empty() const { return Settings.empty() && (!Tables || Tables->Empty()); }
};

std::string CliDifferenceText(const TCliDifference& difference);
// A and B name the two sides ("device", a file's full path).
std::string CliDifferenceJson(const TCliDifference& difference, const QString& a, const QString& b);
// Prints the text or the JSON on stdout in one write.
void CliPrintDifference(const TCliDifference& difference, bool json, const QString& a, const QString& b);

// diff FILE --device: compares FILE and its companion with the connected
// device's configuration and tables, read into memory only; prints the
// difference (device first). Exit code 0 same, 1 different, 2 cannot compare.
int CliDiffWithDevice(const TCliGlobalOptions& options, const QString& file, bool json);
