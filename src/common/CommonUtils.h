#pragma once
// Error log, version strings, firmware image version, CRC-32 and the failure
// convention shared by every part of the product.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "common/Exceptions.h"

// The one byte-array type of the product.
using TByteArray = std::vector<uint8_t>;

// Path of the error log; empty means "ErrLog.txt" in the current directory.
extern std::string ErrLogFileName;
// Set by a program that tells the user itself about the user's own mistakes
// (korvan-cli): files that cannot be read or written (EFileError) and ports
// that cannot be opened then stay out of the error log, which keeps the
// failures nobody expected.
extern bool ErrLogSkipsUserErrors;

// Appends one line to the error log: date and time, Where, the error's type
// name and message. Never throws; a log that cannot be written is lost.
void WriteErrLog(const std::exception& error, std::string_view where) noexcept;
void WriteErrLog(std::string_view typeName, std::string_view message, std::string_view where) noexcept;

// The type name the log shows for an error (EConvertError, std::bad_alloc ...).
std::string ErrorTypeName(const std::exception& error);

// The failure convention: run Body; on any exception write one log line naming
// the operation ("Class.Method") and return Neutral instead.
template <class R, class F>
R GuardedCall(std::string_view where, R neutral, F&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& e) {
    WriteErrLog(e, where);
  } catch (...) {
    WriteErrLog("Exception", "unknown failure", where);
  }
  return neutral;
}

template <class F>
void GuardedCall(std::string_view where, F&& body) noexcept {
  try {
    body();
  } catch (const std::exception& e) {
    WriteErrLog(e, where);
  } catch (...) {
    WriteErrLog("Exception", "unknown failure", where);
  }
}

// The N-th field (from 1) of S split at Separator; empty when S has fewer fields.
std::string GetField(std::string_view s, std::string_view separator, int n);
// Fields 1, 2 and 4 of a four-field version: "1.10.0.55" -> "1.10.55".
std::string ShortFileVersion(std::string_view s);
// The program's own version for window titles: ShortFileVersion of the
// product version when FileName names an existing file, else empty.
void GetFileVersion(const std::string& fileName, std::string& version);
// The product version, all four fields.
std::string ProductFileVersion();
// Today's local date as yyyymmdd.
std::string GetDateStr();
// Size of a file in bytes; 0 (and a log line) when missing or unreadable.
int64_t GetSoftFileLength(const std::string& fileName);
// True when fields 1 and 2 (the hardware) of both versions are equal.
bool CheckHardVersion(std::string_view a, std::string_view b);
// CRC-32 (IEEE 802.3) of Count bytes continuing from Init.
uint32_t GetCrc32(const uint8_t* data, size_t count, uint32_t init);
// Version stored in a firmware image; empty when the image has none.
void GetSoftFileVersion(const std::string& fileName, std::string& version);
// Version stored in a firmware image held in memory; empty when it has none.
std::string SoftVersionOfImage(const TByteArray& image);
// Compares fields 3 and 4: 0 A older, 1 A newer, 2 equal, 3 A incomplete, 4 B incomplete.
int CompareSoftVersion(std::string_view a, std::string_view b);
