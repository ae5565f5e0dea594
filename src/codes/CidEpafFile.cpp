/*
 * Reads and writes CID-to-EPAF conversions as semicolon-separated text. LoadCidEpafFile keeps only
 * the lines IsCidEpafString accepts. FillCidEpafTypesList turns those kept lines into table
 * entries, so loading must come first. EpafCommentList writes a table set back out, with a comment
 * for each EPAF code.
 */
#include "codes/CidEpafFile.h"

#include "codes/CodesMessages.h"
#include "codes/CodesText.h"
#include "codes/CsvFile.h"
#include "codes/EpafCodeComment.h"

void TCidEpafFile::LoadCidEpafFile(const std::string& fileName) {
  LoadAccepted(fileName, "TCidEpafFile.LoadCidEpafFile", IsCidEpafString);
}

bool TCidEpafFile::IsCidEpafString(std::string_view line) {
  return GuardedCall("TCidEpafFile.IsCidEpafString", false, [&] {
    const auto fields = Codes_Split(line, ';');
    // Fields past the third, such as the comment column, are not checked. The zone and EPAF fields
    // are trimmed here, while IsCidCodeString trims the code field item by item.
    return fields.size() >= 3 && IsCidCodeString(fields[0]) &&
           CidEpaf_IsValidZoneNumberStr(Codes_Trim(fields[1])) && CidEpaf_IsValidEpafCodeStr(Codes_Trim(fields[2]));
  });
}

bool TCidEpafFile::IsCidCodeString(std::string_view field) {
  return GuardedCall("TCidEpafFile.IsCidCodeString", false, [&] {
    const auto items = Codes_Split(field, ',');
    // An empty field splits into no items and fails here; "1130,,1131" fails later on its empty
    // middle item.
    if (items.empty()) return false;
    int32_t value = 0;
    for (std::string_view item : items)
      if (!Codes_ReadInteger(Codes_Trim(item), value)) return false;
    return true;
  });
}

void TCidEpafFile::FillCidEpafTypesList(TCidEpafTypesList* cidEpafTypesList) const {
  GuardedCall("TCidEpafFile.FillCidEpafTypesList", [&] {
    if (!cidEpafTypesList) return;
    cidEpafTypesList->Clear();
    TCidEpafUpdateScope update(*cidEpafTypesList);
    for (const std::string& line : Lines()) {
      const auto fields = Codes_Split(line, ';');
      // Fields 1 and 2 are indexed without a size check, so every line here must have passed
      // IsCidEpafString.
      const std::string zone(Codes_Trim(fields[1]));
      const std::string epaf(Codes_Trim(fields[2]));
      for (std::string_view item : Codes_Split(fields[0], ','))
        cidEpafTypesList->Add(std::string(Codes_Trim(item)), zone, epaf);
    }
  });
}

bool TCidEpafFile::EpafCommentList(const TCidEpafTypesList* cidEpafTypesList, const std::string& fileName) {
  return GuardedCall("TCidEpafFile.EpafCommentList", false, [&] {
    if (!cidEpafTypesList || cidEpafTypesList->GetCount() == 0) return false;
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(cidEpafTypesList->GetCount()));
    // Lists are written in the order 1, 3, 6.
    for (int type : {1, 3, 6})
      for (const auto& e : *cidEpafTypesList->GetList(type)) {
        // The any-zone marker is written as an empty zone field.
        const std::string& zone = e->ZoneNumber() == cidEpafAnyZone ? std::string() : e->ZoneNumberStr();
        lines.push_back(e->CidCodeStr() + ";" + zone + ";" + e->EpafCodeStr() + ";" +
                        EpafCodeComment_GetComment(e->EpafCodeStr()));
      }
    WriteLines(fileName, CodesMessage::CidEpafCsvTitle, CodesMessage::CidEpafCsvColumns, lines);
    return true;
  });
}
