/*
 * Reads CSV text line by line through a filter and writes CSV text atomically for the
 * conversion-table units built on TConversionCsvFile. LoadAccepted resets the object's file name,
 * lines and statistics, then streams the file through Csv_ReadAcceptedLines. That function counts
 * each non-empty line and keeps those the filter accepts. WriteLines records the name and writes a
 * title row, a column row and the given lines.
 */
#include "codes/CsvFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "codes/CodesText.h"
#include "common/CommonUtils.h"
#include "common/Cp1251.h"
#include "common/FileUtils.h"

namespace {

[[noreturn]] void Fail(const std::string& fileName, TCsvReadStats& stats, const std::string& error) {
  // The stats are marked before the throw, so the caller can still see the failure after the
  // exception ends the read.
  stats.Failed = true;
  stats.Error = error;
  throw EFileError(fileName + ": " + error);
}

}  // namespace

void Csv_ReadAcceptedLines(int fd, const std::string& fileName, const std::function<bool(std::string_view)>& accept,
                           std::vector<std::string>& accepted, TCsvReadStats& stats) {
  // A line ends at LF (a CR before it is dropped); the text after the last LF
  // is a line of its own. Lines are taken as they arrive, so a read that fails
  // half-way keeps what came before.
  auto take = [&](std::string_view line) {
    // Empty lines are neither counted nor shown to the filter.
    if (line.empty()) return;
    ++stats.Lines;
    if (accept(line))
      accepted.emplace_back(line);
    else
      ++stats.Skipped;
  };
  std::string pending;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(fileName, stats, std::strerror(errno));
    if (n == 0) break;
    // Bytes after the last LF carry over in pending, so a line split between two 64 KiB reads is
    // joined.
    pending.append(buffer, static_cast<size_t>(n));
    size_t start = 0;
    for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n', start)) {
      std::string_view line(pending.data() + start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      take(line);
      start = end + 1;
    }
    pending.erase(0, start);
  }
  // This remainder is not stripped of a trailing CR.
  take(pending);
}

void Csv_ReadAcceptedLines(const std::string& fileName, const std::function<bool(std::string_view)>& accept,
                           std::vector<std::string>& accepted, TCsvReadStats& stats) {
  std::error_code ec;
  // A missing file or an empty name returns with no lines and no failure recorded.
  if (fileName.empty() || !std::filesystem::exists(fileName, ec)) return;
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(fileName, stats, std::strerror(errno));
  struct TClose {
    int Fd;
    // The descriptor is closed on every exit, including when the read throws.
    ~TClose() { ::close(Fd); }
  } closer{fd};
  Csv_ReadAcceptedLines(fd, fileName, accept, accepted, stats);
}

void Csv_WriteFile(const std::string& fileName, const char* title, const char* columns,
                   const std::vector<std::string>& lines) {
  // Only the title and column rows are converted from UTF-8; the lines are written byte for byte,
  // each ended by CR LF.
  std::string text = Utf8ToCp1251(title) + "\r\n" + Utf8ToCp1251(columns) + "\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  std::string error;
  if (!SaveFileAtomic(fileName, TByteArray(text.begin(), text.end()), &error))
    throw EFileError(fileName + ": " + error);
}

void TConversionCsvFile::LoadAccepted(const std::string& fileName, const char* operation,
                                      bool (*accept)(std::string_view)) {
  FFileName = fileName;
  FLines.clear();
  FReadStats = TCsvReadStats();
  // A read that fails part-way leaves the lines taken before the error in FLines.
  GuardedCall(operation, [&] { Csv_ReadAcceptedLines(fileName, accept, FLines, FReadStats); });
}

void TConversionCsvFile::WriteLines(const std::string& fileName, const char* title, const char* columns,
                                    const std::vector<std::string>& lines) {
  // The name is recorded before writing, so it changes even when the write throws.
  FFileName = fileName;
  Csv_WriteFile(fileName, title, columns, lines);
}
