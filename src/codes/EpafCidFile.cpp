/*
 * Imports and exports the EPAF-to-CID table as CSV lines. LoadEpafCidFile keeps only the lines
 * IsEpafCidString accepts. FillEpafCidTypesList then splits those stored lines into
 * TEpafCidList::Add calls, relying on each having at least three fields. EpafCommentList goes the
 * other way, writing one line per filled slot with its comment.
 */
#include "codes/EpafCidFile.h"

#include "codes/CodesMessages.h"
#include "codes/CodesText.h"
#include "codes/CsvFile.h"
#include "codes/EpafCodeComment.h"

void TEpafCidFile::LoadEpafCidFile(const std::string& fileName) {
  LoadAccepted(fileName, "TEpafCidFile.LoadEpafCidFile", IsEpafCidString);
}

bool TEpafCidFile::IsEpafCidString(std::string_view line) {
  return GuardedCall("TEpafCidFile.IsEpafCidString", false, [&] {
    const auto fields = Codes_Split(line, ';');
    // Fields after the zone, such as the comment, are not read.
    if (fields.size() < 3 || !IsCidCodeString(Codes_Trim(fields[0]))) return false;
    // Field 1 is not trimmed, so " 1130" has five characters and fails.
    if (fields[1].empty() || !EpafCid_IsValidCidCodeStr(fields[1])) return false;
    const std::string_view zone = Codes_Trim(fields[2]);
    int32_t value = 0;
    // The table holds zones 0..1022; a larger number would be cut short on the device.
    return zone.empty() || (Codes_ReadHex(zone, value) && value >= 0 && value < epafCidEmptyZone);
  });
}

bool TEpafCidFile::IsCidCodeString(std::string_view field) {
  return GuardedCall("TEpafCidFile.IsCidCodeString", false, [&] {
    const auto items = Codes_Split(field, ',');
    if (items.empty()) return false;
    for (std::string_view item : items)
      if (!EpafCid_IsValidEpafCodeStr(Codes_Trim(item))) return false;
    return true;
  });
}

void TEpafCidFile::FillEpafCidTypesList(TEpafCidList* epafCidList) const {
  GuardedCall("TEpafCidFile.FillEpafCidTypesList", [&] {
    if (!epafCidList) return;
    epafCidList->Clear();
    for (const std::string& line : Lines()) {
      const auto fields = Codes_Split(line, ';');
      // Fields 1 and 2 exist because Lines holds only lines that passed IsEpafCidString.
      // "AB,CD;1130;5" adds CID 1130, zone 5, for EPAF 1 and EPAF 55.
      const std::string cid(Codes_Trim(fields[1]));
      const std::string zone(Codes_Trim(fields[2]));
      for (std::string_view item : Codes_Split(fields[0], ','))
        epafCidList->Add(cid, zone, std::string(Codes_Trim(item)));
    }
  });
}

bool TEpafCidFile::EpafCommentList(const TEpafCidList* epafCidList, const std::string& fileName) {
  return GuardedCall("TEpafCidFile.EpafCommentList", false, [&] {
    // A table whose slots are all empty passes this test and gets a file with only the two header
    // lines.
    if (!epafCidList || epafCidList->Count() == 0) return false;
    std::vector<std::string> lines;
    for (const auto& e : *epafCidList) {
      if (!e || e->IsEmpty()) continue;
      const std::string zone = e->ZoneNumber() != 0 ? e->ZoneNumberStr() : std::string();
      lines.push_back(e->EpafCodeStr() + ";" + e->CidCodeStr() + ";" + zone + ";" +
                      EpafCodeComment_GetComment(e->EpafCodeStr()));
    }
    WriteLines(fileName, CodesMessage::EpafCidCsvTitle, CodesMessage::EpafCidCsvColumns, lines);
    return true;
  });
}
