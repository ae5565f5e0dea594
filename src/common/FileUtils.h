#pragma once
// Whole-file reads and crash-safe writes of the product's data files.
#include <string>

#include "common/CommonUtils.h"

// Reads the whole file; false (Data empty) when it cannot be read.
bool ReadFileBytes(const std::string& fileName, TByteArray& data, std::string* error = nullptr);

// Writes Data to FileName through a temporary file in the same folder that is
// flushed to disk and renamed over the target, so an interrupted save leaves
// either the old file or the new one, never a truncated mix. The saved file
// keeps the mode (and owner and group where permitted) of the file it
// replaces; a symbolic link is written through to its target. A target the
// user may not write (no write permission, or read-only for everyone) is
// refused and left as it is.
bool SaveFileAtomic(const std::string& fileName, const TByteArray& data, std::string* error = nullptr);

// The temporary files of saves carry this mark in their name
// (".<name>.korvan-save.<process id>.<random>"); those left by a save whose
// process has ended are removed by the next save into the same folder.
inline constexpr const char* saveTempMark = ".korvan-save.";
