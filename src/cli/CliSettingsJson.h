#pragma once
// Settings as JSON text, both ways: the exact-image note of show --json, and
// set FILE --from-json applying a batch of values all or nothing.
//
// Input of --from-json: {"KEY": value, ...}, or the array show --json prints
// ({"key":..., "value":..., "loaded":...} objects; other fields are ignored).
// "loaded": false leaves the setting out of the written image, as a file that
// never held it. An object {"block": HEX} in that array carries the file's
// exact bytes where the settings cannot express them (element order, unknown
// tags, a value the schema refuses ...): the block is written as it is when
// every listed value and "loaded" agrees with it.
#include <QString>
#include <string>

#include "config/Settings.h"

// ",\n{"block":"..."}" when File's bytes are not what Tree's loaded settings
// encode to (or hold text or values the other side would refuse); empty when
// the listed values reproduce the file exactly.
std::string CliSettingsBlockNote(const QString& file, const TSettingsList& tree);

// Applies the JSON document Source (a file name, "-" for standard input) to
// Tree, loaded from File, and saves File. Every key and value is checked first;
// all errors are printed (key, value, reason) and nothing is written. A
// document's "block" that is not 4096 bytes is written only with Force.
// Returns the exit code.
int CliSetFromJson(const QString& file, TSettingsList& tree, const QString& source, bool force);
