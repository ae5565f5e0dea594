#pragma once
// Object numbers of the partitions 1..99 reported on the Korvan output. The
// list always holds 256 entries; partition p sits at the BCD index
// (p div 10) * 16 + (p mod 10), so partition 25 is entry 0x25.
#include <cstdint>

#include "common/CommonUtils.h"
#include "common/ObjectRefList.h"

class TPartObjNumberList;

constexpr int partObjNumberCount = 256;

class TPartObjNumber {
public:
  TPartObjNumber(TPartObjNumberList* owner, uint8_t partNumber, uint16_t objNumber);

  TPartObjNumberList* Owner() const { return FOwner; }
  uint8_t PartNumber() const { return FPartNumber; }
  uint16_t ObjNumber() const { return FObjNumber; }
  void SetObjNumber(uint16_t objNumber) { FObjNumber = objNumber; }

private:
  TPartObjNumberList* FOwner;
  uint8_t FPartNumber;
  uint16_t FObjNumber;
};

class TPartObjNumberList : public TObjectRefList<TPartObjNumber> {
public:
  TPartObjNumberList();
  const char* ClassName() const override { return "TPartObjNumberList"; }

  // 256 entries with PartNumber 0..255, every ObjNumber 0.
  void Init();
  void SetObjNumber(int index, uint16_t objNumber);
  // The object number at Index; 0 out of range.
  uint16_t GetObjNumber(int index) const;
  // The entry index of partition 1..99; -1 for any other number.
  static int PartitionIndex(int partition);
  // Copies the numbers of entries 1..255 (entry 0 stays 0).
  void Assign(const TPartObjNumberList* source);
  // Tag 4 with one sub-tag per non-zero entry; empty when every number is 0.
  TByteArray EncodeList() const;
};
