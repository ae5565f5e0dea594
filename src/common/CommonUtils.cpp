/*
 * Provides the helpers the rest of the product shares: an error log that appends one timestamped
 * line per failure, dotted version strings split and compared by field, the version block read
 * from a firmware image, and CRC-32 through zlib. Most public functions run their body through
 * GuardedCall, so a failure becomes a log line and a neutral result instead of an exception;
 * ReadOrThrow turns read failures into EFileError for that path. ErrLogFileName and
 * ErrLogSkipsUserErrors are process-wide settings read on every log write.
 */
#include "common/CommonUtils.h"

#include <cxxabi.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

#include "common/FileUtils.h"
#include "common/ProductVersion.h"

std::string ErrLogFileName;
bool ErrLogSkipsUserErrors = false;

namespace {

// localtime_r fills the caller's struct instead of a shared static one; the milliseconds are the
// remainder of the epoch count, so a count ending in ...123456 gives 456.
std::tm LocalNow(int* milliseconds = nullptr) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  if (milliseconds)
    *milliseconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return tm;
}

std::string FormatTm(const char* format, const std::tm& tm) {
  char buf[64];
  // strftime returns 0 when the text does not fit 64 bytes, which yields an empty string.
  const size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

// A decimal field of a version string; text that is not a number counts as 0.
long FieldNumber(const std::string& field) {
  if (field.empty()) return 0;
  long value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    // The check runs after each digit, so "3000000000" counts as 0 instead of a value past the
    // 32-bit range.
    if (value > 0x7FFFFFFF) return 0;
  }
  return value;
}

void ReadOrThrow(const std::string& fileName, TByteArray& data) {
  std::string error;
  if (!ReadFileBytes(fileName, data, &error))
    throw EFileError("Cannot read file \"" + fileName + "\": " + error);
}

}  // namespace

std::string ErrorTypeName(const std::exception& error) {
  // The product's own error types report their name directly; others fall back to the demangled
  // RTTI name such as "std::bad_alloc", or the mangled name when demangling fails.
  if (const auto* own = dynamic_cast<const EKorvanError*>(&error)) return own->TypeName();
  const char* mangled = typeid(error).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

void WriteErrLog(std::string_view typeName, std::string_view message, std::string_view where) noexcept {
  try {
    const std::string file = ErrLogFileName.empty() ? std::string("ErrLog.txt") : ErrLogFileName;
    std::string line = FormatTm("%d.%m.%Y %H:%M:%S", LocalNow());
    line += ": ";
    line += where;
    line += ". Exception ";
    line += typeName;
    line += ". Exception message: ";
    line += message;
    line += "\r\n";
    // Opened and closed for every line, so another process may read the log at any time.
    if (std::FILE* f = std::fopen(file.c_str(), "ab")) {
      std::fwrite(line.data(), 1, line.size(), f);
      std::fflush(f);
      std::fclose(f);
    }
  } catch (...) {
    // The log never reports its own failures.
  }
}

void WriteErrLog(const std::exception& error, std::string_view where) noexcept {
  try {
    // Only EFileError is filtered here; with the flag set such errors leave no line at all.
    if (ErrLogSkipsUserErrors && dynamic_cast<const EFileError*>(&error)) return;
    WriteErrLog(ErrorTypeName(error), error.what(), where);
  } catch (...) {
  }
}

std::string GetField(std::string_view s, std::string_view separator, int n) {
  if (s.empty()) return {};
  int i = 1;
  std::string_view field;
  while (i <= n) {
    const size_t pos = separator.empty() ? std::string_view::npos : s.find(separator);
    if (pos != std::string_view::npos) {
      field = s.substr(0, pos);
      s = s.substr(pos + separator.size());
      ++i;
    } else {
      field = s;
      break;
    }
  }
  if (i < n) return {};
  return std::string(field);
}

std::string ShortFileVersion(std::string_view s) {
  return GetField(s, ".", 1) + "." + GetField(s, ".", 2) + "." + GetField(s, ".", 4);
}

std::string ProductFileVersion() { return KORVAN_FILE_VERSION; }

void GetFileVersion(const std::string& fileName, std::string& version) {
  version.clear();
  GuardedCall("CommonUtils.GetFileVersion", [&] {
    // std::filesystem::exists may throw; GuardedCall turns that into a log line and Version stays
    // empty.
    if (fileName.empty() || !std::filesystem::exists(fileName)) return;
    // The version is compiled into the product rather than read from the file.
    version = ShortFileVersion(KORVAN_FILE_VERSION);
  });
}

std::string GetDateStr() { return FormatTm("%Y%m%d", LocalNow()); }

int64_t GetSoftFileLength(const std::string& fileName) {
  return GuardedCall("GetSoftFileLength", int64_t{0}, [&] {
    // The length is the size of the whole file read into memory; a read failure throws EFileError,
    // which GuardedCall maps to 0.
    TByteArray data;
    ReadOrThrow(fileName, data);
    return static_cast<int64_t>(data.size());
  });
}

bool CheckHardVersion(std::string_view a, std::string_view b) {
  return GuardedCall("CheckHardVersion", false, [&] {
    return GetField(a, ".", 1) + "." + GetField(a, ".", 2) == GetField(b, ".", 1) + "." + GetField(b, ".", 2);
  });
}

uint32_t GetCrc32(const uint8_t* data, size_t count, uint32_t init) {
  uLong crc = init;
  // zlib takes at most 4 GiB - 1 bytes per call.
  while (count > 0) {
    // Chunks of 1 GiB keep each length within uInt, and the CRC carries over between calls, so a 3
    // GiB buffer takes three calls.
    const uInt chunk = count > 0x40000000u ? 0x40000000u : static_cast<uInt>(count);
    crc = crc32(crc, data, chunk);
    data += chunk;
    count -= chunk;
  }
  return static_cast<uint32_t>(crc);
}

std::string SoftVersionOfImage(const TByteArray& image) {
  auto le16 = [&](size_t at) { return static_cast<unsigned>(image[at] | (image[at + 1] << 8)); };
  if (image.size() < 40) throw EFormatError("Firmware file is too short for a version block");
  const uint64_t v = static_cast<uint64_t>(image[36]) | (static_cast<uint64_t>(image[37]) << 8) |
                     (static_cast<uint64_t>(image[38]) << 16) | (static_cast<uint64_t>(image[39]) << 24);
  if (v + 8 > image.size()) throw EFormatError("Firmware version block lies outside the file");
  return std::to_string(le16(v)) + "." + std::to_string(le16(v + 2)) + "." + std::to_string(le16(v + 4)) + "." +
         std::to_string(le16(v + 6));
}

void GetSoftFileVersion(const std::string& fileName, std::string& version) {
  version.clear();
  // Version is cleared first, so every failure leaves it empty through the neutral result.
  version = GuardedCall("GetSoftFileVersion", std::string(), [&] {
    TByteArray data;
    ReadOrThrow(fileName, data);
    return SoftVersionOfImage(data);
  });
}

int CompareSoftVersion(std::string_view a, std::string_view b) {
  return GuardedCall("CheckHardVersion", 3, [&] {
    const std::string a3 = GetField(a, ".", 3), a4 = GetField(a, ".", 4);
    const std::string b3 = GetField(b, ".", 3), b4 = GetField(b, ".", 4);
    if (a3.empty() || a4.empty()) return 3;
    if (b3.empty() || b4.empty()) return 4;
    const long av3 = FieldNumber(a3), av4 = FieldNumber(a4), bv3 = FieldNumber(b3), bv4 = FieldNumber(b4);
    if (av3 == bv3 && av4 == bv4) return 2;
    if (av3 < bv3 || (av3 == bv3 && av4 < bv4)) return 0;
    return 1;
  });
}
