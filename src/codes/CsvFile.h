#pragma once
// What both CSV classes share: reading the accepted lines of a file, writing
// a file with its two header lines, and the state each class keeps of them.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What one import read.
struct TCsvReadStats {
  size_t Lines = 0;    // lines that are not empty
  size_t Skipped = 0;  // of those, the ones the line test refused
  bool Failed = false; // the file exists but could not be read to its end
  std::string Error;   // why, when Failed
};

// Appends the lines of FileName that pass Accept, as read, to Accepted;
// nothing when the file is missing. Throws EFileError when an existing file
// cannot be read; the lines accepted before the failure stay in Accepted.
void Csv_ReadAcceptedLines(const std::string& fileName, const std::function<bool(std::string_view)>& accept,
                           std::vector<std::string>& accepted, TCsvReadStats& stats);
// The same from an open descriptor (read to its end; not closed).
void Csv_ReadAcceptedLines(int fd, const std::string& fileName, const std::function<bool(std::string_view)>& accept,
                           std::vector<std::string>& accepted, TCsvReadStats& stats);
// Title and column lines (UTF-8, written as windows-1251), then Lines
// (windows-1251), each ended by CR LF. Throws EFileError when not written.
void Csv_WriteFile(const std::string& fileName, const char* title, const char* columns,
                   const std::vector<std::string>& lines);

// The state of a CSV class: the file last read or written, the lines the
// last import accepted, and what it read. Each direction tests its own lines,
// fills its own table from them and writes its own rows.
class TConversionCsvFile {
public:
  const std::string& FileName() const { return FFileName; }
  // The accepted lines of the last import, as read.
  const std::vector<std::string>& Lines() const { return FLines; }
  // What the last import read: its non-empty lines, the skipped ones, a read failure.
  const TCsvReadStats& ReadStats() const { return FReadStats; }

protected:
  // Reads FileName afresh and keeps the lines that pass Accept. A failure is
  // logged under Operation and stops the reading; the lines accepted before it stay.
  void LoadAccepted(const std::string& fileName, const char* operation, bool (*accept)(std::string_view));
  // Writes Lines under Title and Columns to FileName, which becomes the file
  // of the class. Throws EFileError when not written.
  void WriteLines(const std::string& fileName, const char* title, const char* columns,
                  const std::vector<std::string>& lines);

private:
  std::string FFileName;
  std::vector<std::string> FLines;
  TCsvReadStats FReadStats;
};
