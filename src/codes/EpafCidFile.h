#pragma once
// CSV import and export of the EPAF-to-CID table (the same text conventions as
// the CID-to-EPAF file). Columns: EPAF code(s) separated by ','; Contact ID
// code; zone/user (empty for zone 0); the EPAF comment (written on export,
// ignored on import).
#include <string>
#include <string_view>

#include "codes/EpafCid.h"
#include "codes/CsvFile.h"

class TEpafCidFile : public TConversionCsvFile {
public:
  void LoadEpafCidFile(const std::string& fileName);
  // At least three fields: EPAF code list, CID code (not trimmed), zone that is
  // empty or a hexadecimal number the table can hold (0..1022).
  static bool IsEpafCidString(std::string_view line);
  // One or more EPAF codes separated by ',', each (trimmed) valid.
  static bool IsCidCodeString(std::string_view field);
  // Replaces the whole table by the accepted lines' conversions (first one wins).
  void FillEpafCidTypesList(TEpafCidList* epafCidList) const;
  // Writes the active slots in EPAF number order; no file for an empty table.
  // True when the file was written.
  bool EpafCommentList(const TEpafCidList* epafCidList, const std::string& fileName);
};
