#pragma once
// What two sets of conversion tables hold differently, entry by entry: the
// CID -> EPAF conversions by code and zone/user, the EPAF -> CID slots by EPAF
// code, and the object numbers by partition.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "codes/CidEpaf.h"
#include "codes/EpafCid.h"
#include "codes/PartObjNumber.h"

struct TTablesRef {
  const TCidEpafTypesList& CidEpaf;
  const TEpafCidList& EpafCid;
  const TPartObjNumberList& Objects;
};

// A Contact ID code and zone/user converted differently; a side without the
// conversion holds nothing.
struct TCidEpafDifference {
  std::string Code;  // "1130"
  std::string Zone;  // "5", "xx"
  std::optional<std::string> A, B;  // EPAF code texts ("AB", "--")
};

// The Contact ID code and zone/user an EPAF code is sent as; equal when the
// device receives the same (a zone written "05" is zone 5).
struct TEpafCidTarget {
  std::string Code;
  std::string Zone;
  TPackedRecord Record{};
  bool operator==(const TEpafCidTarget& other) const { return Record == other.Record; }
};

struct TEpafCidDifference {
  std::string Epaf;  // "AB"
  std::optional<TEpafCidTarget> A, B;  // nothing for an empty slot
};

struct TObjectDifference {
  int Partition = 0;  // 1..99
  uint16_t A = 0, B = 0;
};

struct TTablesDifference {
  std::vector<TCidEpafDifference> CidEpaf;  // in table order (qualifier, code, zone)
  std::vector<TEpafCidDifference> EpafCid;  // by EPAF number
  std::vector<TObjectDifference> Objects;   // by partition
  bool Empty() const { return CidEpaf.empty() && EpafCid.empty() && Objects.empty(); }
};

TTablesDifference DiffTables(const TTablesRef& a, const TTablesRef& b);
