/*
 * Keeps one object number per BCD partition index and encodes the non-zero ones. Init rebuilds the
 * list as 256 entries, each with PartNumber equal to its index. Assign relies on this, using each
 * source entry's PartNumber as the target index.
 */
#include "codes/PartObjNumber.h"

#include "config/CMLEncode.h"

TPartObjNumber::TPartObjNumber(TPartObjNumberList* owner, uint8_t partNumber, uint16_t objNumber)
    : FOwner(owner), FPartNumber(partNumber), FObjNumber(objNumber) {}

TPartObjNumberList::TPartObjNumberList() : TObjectRefList<TPartObjNumber>(false) { Init(); }

void TPartObjNumberList::Init() {
  Clear();
  for (int i = 0; i < partObjNumberCount; ++i)
    Add(std::make_unique<TPartObjNumber>(this, static_cast<uint8_t>(i), uint16_t{0}));
}

void TPartObjNumberList::SetObjNumber(int index, uint16_t objNumber) {
  if (TPartObjNumber* entry = GetItem(index)) entry->SetObjNumber(objNumber);
}

uint16_t TPartObjNumberList::GetObjNumber(int index) const {
  const TPartObjNumber* entry = GetItem(index);
  return entry ? entry->ObjNumber() : 0;
}

int TPartObjNumberList::PartitionIndex(int partition) {
  if (partition < 1 || partition > 99) return -1;
  // Partition 25 gives 2 * 16 + 5 = 37, which is entry 0x25. Partition 10 gives entry 0x10.
  return (partition / 10) * 16 + partition % 10;
}

void TPartObjNumberList::Assign(const TPartObjNumberList* source) {
  GuardedCall("TPartObjNumberList.Assign", [&] {
    if (!source || source == this) return;
    Init();
    for (int a = 1; a < source->Count(); ++a)
      if (const TPartObjNumber* entry = source->GetItem(a)) SetObjNumber(entry->PartNumber(), entry->ObjNumber());
  });
}

TByteArray TPartObjNumberList::EncodeList() const {
  return GuardedCall("TPartObjNumberList.EncodeList", TByteArray(), [&]() -> TByteArray {
    TByteArray result, element;
    for (int a = 1; a < Count(); ++a) {
      const TPartObjNumber* entry = GetItem(a);
      if (!entry || entry->ObjNumber() == 0) continue;
      // The sub-tag number is the entry index, so partition 25 goes out as sub-tag 0x25. One
      // failed sub-tag empties the whole result.
      if (GetWordTag(a, entry->ObjNumber(), element) != cmlOk) return {};
      result.insert(result.end(), element.begin(), element.end());
    }
    if (result.empty() || GetDataTag(4, result, element) != cmlOk) return {};
    return element;
  });
}
