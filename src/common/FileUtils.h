#pragma once
// Whole-file reads and crash-safe writes of the product's data files.
#include <string>

#include "common/CommonUtils.h"

// Reads the whole file; false (Data empty) when it cannot be read.
bool ReadFileBytes(const std::string& fileName, TByteArray& data, std::string* error = nullptr);

// Writes Data to FileName through a temporary file in the same folder that is
// flushed to disk and renamed over the target, so an interrupted save leaves
// either the old file or the new one, never a truncated mix.
bool SaveFileAtomic(const std::string& fileName, const TByteArray& data, std::string* error = nullptr);
