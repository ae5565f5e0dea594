// Decodes arbitrary bytes as a conversion-table image. Whatever the decoder
// accepts must satisfy the tables' invariants and survive a save and reload
// unchanged.
#include <cstdlib>

#include "codes/CidEpafImage.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckInvariants(const TCidEpafTypesList& set, const TEpafCidList& table) {
  for (int type : {1, 3, 6}) {
    const TCidEpafList* list = set.GetList(type);
    for (int i = 0; i + 1 < list->Count(); ++i)
      Check(CompareCidEpaf(list->GetItem(i), list->GetItem(i + 1)) <= 0);
  }
  int active = 0;
  for (int k = 0; k < table.Count(); ++k) {
    const TEpafCid* slot = table.GetItem(k);
    Check(slot != nullptr && slot->EpafNumber() == k);
    if (!slot->IsEmpty()) ++active;
  }
  Check(active == table.ActiveCount());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TCidEpafTypesList set;
  TEpafCidList table;
  TPartObjNumberList objects;
  const uint8_t result = CidEpaf_DecodeCidToEpaf(std::span<const uint8_t>(data, size), &set, &table, &objects);
  Check(result == cidEpafDecodeOk || result == cidEpafDecodeNoVersion);
  CheckInvariants(set, table);
  if (result != cidEpafDecodeOk) {
    Check(set.GetCount() == 0 && table.Count() == 0);
    return 0;
  }
  const TByteArray image = CidEpaf_EncodeImage(&set, &objects, &table);
  if (image.empty()) return 0;  // tables too large for the format are refused, not truncated
  TCidEpafTypesList set2;
  TEpafCidList table2;
  TPartObjNumberList objects2;
  Check(CidEpaf_DecodeCidToEpaf(image, &set2, &table2, &objects2) == cidEpafDecodeOk);
  Check(CidEpaf_EncodeImage(&set2, &objects2, &table2) == image);
  Check(set2.GetCount() == set.GetCount() && table2.ActiveCount() == table.ActiveCount());
  return 0;
}
