#include "codes/CsvFile.h"

#include <filesystem>

#include "codes/CodesText.h"
#include "common/CommonUtils.h"
#include "common/Cp1251.h"
#include "common/FileUtils.h"

std::vector<std::string> Csv_ReadAcceptedLines(const std::string& fileName,
                                               const std::function<bool(std::string_view)>& accept) {
  std::vector<std::string> accepted;
  std::error_code ec;
  if (fileName.empty() || !std::filesystem::exists(fileName, ec)) return accepted;
  TByteArray data;
  std::string error;
  if (!ReadFileBytes(fileName, data, &error)) throw EFileError(fileName + ": " + error);
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  for (std::string_view line : Codes_Lines(text))
    if (accept(line)) accepted.emplace_back(line);
  return accepted;
}

void Csv_WriteFile(const std::string& fileName, const char* title, const char* columns,
                   const std::vector<std::string>& lines) {
  std::string text = Utf8ToCp1251(title) + "\r\n" + Utf8ToCp1251(columns) + "\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  std::string error;
  if (!SaveFileAtomic(fileName, TByteArray(text.begin(), text.end()), &error))
    throw EFileError(fileName + ": " + error);
}
