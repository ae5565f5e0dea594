#pragma once
// CSV import and export of the CID-to-EPAF tables: windows-1251 text, fields
// separated by ';' without quoting, CR LF on export, CR LF or LF on import.
// Columns: Contact ID code(s) separated by ','; zone/user; EPAF code; the
// EPAF comment (written on export, ignored on import). Lines that do not pass
// the line test (headers, comments, malformed lines) are skipped silently.
#include <string>
#include <string_view>

#include "codes/CidEpaf.h"
#include "codes/CsvFile.h"

class TCidEpafFile : public TConversionCsvFile {
public:
  // Reads FileName and keeps the lines that pass IsCidEpafString.
  void LoadCidEpafFile(const std::string& fileName);
  // At least three fields: code list, valid zone, valid EPAF code.
  static bool IsCidEpafString(std::string_view line);
  // One or more codes separated by ',', each (trimmed) a 32-bit integer.
  static bool IsCidCodeString(std::string_view field);
  // Replaces the whole set by the accepted lines' conversions (first one wins).
  void FillCidEpafTypesList(TCidEpafTypesList* cidEpafTypesList) const;
  // Writes the set with headers and comments; no file for an empty set.
  // True when the file was written.
  bool EpafCommentList(const TCidEpafTypesList* cidEpafTypesList, const std::string& fileName);
};
