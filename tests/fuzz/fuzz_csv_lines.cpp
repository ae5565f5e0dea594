// Runs arbitrary text through both CSV line tests and, for the lines they
// accept, through the import into the tables: the tables keep their
// invariants, and the EPAF-to-CID slots stay within the EPAF numbers.
#include <cstdlib>
#include <string_view>

#include "codes/CidEpafFile.h"
#include "codes/CodesText.h"
#include "codes/EpafCidFile.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TCidEpafTypesList set;
  TEpafCidList table;
  for (std::string_view line : Codes_Lines(text)) {
    if (TCidEpafFile::IsCidEpafString(line)) {
      const auto fields = Codes_Split(line, ';');
      for (std::string_view item : Codes_Split(fields[0], ','))
        set.Add(std::string(Codes_Trim(item)), std::string(Codes_Trim(fields[1])), std::string(Codes_Trim(fields[2])));
    }
    if (TEpafCidFile::IsEpafCidString(line)) {
      const auto fields = Codes_Split(line, ';');
      Check(EpafCid_IsValidCidCodeStr(fields[1]));
      for (std::string_view item : Codes_Split(fields[0], ','))
        table.Add(std::string(Codes_Trim(fields[1])), std::string(Codes_Trim(fields[2])), std::string(Codes_Trim(item)));
    }
  }
  for (int type : {1, 3, 6}) {
    const TCidEpafList* list = set.GetList(type);
    for (int i = 0; i < list->Count(); ++i) {
      const TCidEpaf* e = list->GetItem(i);
      Check(e->CidCodeType() == type && CidEpaf_IsValidEpafCodeStr(e->EpafCodeStr()));
      if (i + 1 < list->Count()) Check(CompareCidEpaf(e, list->GetItem(i + 1)) <= 0);
    }
  }
  Check(table.Count() <= 776);
  int active = 0;
  for (int k = 0; k < table.Count(); ++k)
    if (!table.GetItem(k)->IsEmpty()) ++active;
  Check(active == table.ActiveCount());
  return 0;
}
