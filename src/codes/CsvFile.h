#pragma once
// What both CSV classes share: reading the accepted lines of a file and
// writing a file with its two header lines.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The lines of FileName that pass Accept, as read; nothing when the file is
// missing. Throws EFileError when an existing file cannot be read.
std::vector<std::string> Csv_ReadAcceptedLines(const std::string& fileName,
                                               const std::function<bool(std::string_view)>& accept);
// Title and column lines (UTF-8, written as windows-1251), then Lines
// (windows-1251), each ended by CR LF. Throws EFileError when not written.
void Csv_WriteFile(const std::string& fileName, const char* title, const char* columns,
                   const std::vector<std::string>& lines);
