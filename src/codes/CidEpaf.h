#pragma once
// The CID-to-EPAF side of the event-code conversion: the text forms of Contact
// ID codes, zone/user numbers and EPAF codes as this table reads them, and the
// three tables (one per Contact ID qualifier 1, 3, 6) with their CML encoding.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/CommonUtils.h"
#include "common/ObjectRefList.h"

// Special numbers of this side.
constexpr int16_t cidEpafAnyZone = 0xAAA;        // text "xx" (or empty): any zone/user
constexpr int16_t cidEpafInvalidZone = -1;       // empty text
constexpr uint16_t cidEpafExcludedEpaf = 2048;   // "--": the code is not converted
constexpr uint16_t cidEpafInvalidEpaf = 1024;

bool CidEpaf_IsValidCidCodeStr(std::string_view s);
bool CidEpaf_IsValidZoneNumberStr(std::string_view s);
bool CidEpaf_IsValidEpafCodeStr(std::string_view s);
// 0..775, 2048 for an excluded code ("--", "-A", "A-"), 1024 when invalid.
uint16_t CidEpaf_EpafCodeStrToNum(std::string_view s);
// "--" for 2048, the two characters for 0..775, empty for anything else.
std::string CidEpaf_EpafCodeToStr(uint16_t n);
// 0..0xFFF, 0xAAA for any zone (empty, xx, x5, 5x, or out of range), -1 when invalid.
int16_t CidEpaf_ZoneNumberStrToNum(std::string_view s);
// "xx" for 0xAAA, empty for -1, else "%X".
std::string CidEpaf_ZoneNumberToStr(int16_t n);

class TCidEpafList;
class TCidEpafTypesList;

using TPackedRecord = std::array<uint8_t, 3>;

// One conversion: a Contact ID code and zone/user to an EPAF code. The device
// receives the zone and EPAF number packed in 3 bytes (ZoneEpafNumber); the
// code is carried by the tags around the record.
class TCidEpaf {
public:
  // Text form (editors, import).
  TCidEpaf(TCidEpafList* owner, const std::string& cidCodeStr, const std::string& zoneNumberStr,
           const std::string& epafCodeStr);
  // Record form (decoding): qualifier, XY, Z and the packed record.
  TCidEpaf(TCidEpafList* owner, uint8_t cidCodeType, uint8_t cidCodeGroupe, uint8_t cidCodeNumber,
           const uint8_t* zoneEpafNumber);

  TCidEpafList* Owner() const { return FOwner; }
  const std::string& CidCodeStr() const { return FCidCodeStr; }
  uint8_t CidCodeType() const { return FCidCodeType; }
  uint8_t CidCodeGroupe() const { return FCidCodeGroupe; }
  uint8_t CidCodeNumber() const { return FCidCodeNumber; }
  int16_t ZoneNumber() const { return FZoneNumber; }
  const std::string& ZoneNumberStr() const { return FZoneNumberStr; }
  uint16_t EpafNumber() const { return FEpafNumber; }
  const std::string& EpafCodeStr() const { return FEpafCodeStr; }
  const TPackedRecord& GetZoneEpafNumber() const { return FZoneEpafNumber; }

  std::string GetCidCodeStr() const;
  void SetCidCode(const std::string& s);
  void SetZoneNumberStr(const std::string& s);
  void SetEpafCode(const std::string& s);
  void SetFromZoneEpafNumber(const uint8_t* record);
  void UpdateZoneEpafNumber();

private:
  void ApplyCidCode(const std::string& s);
  void ApplyZoneNumberStr(const std::string& s);
  void ApplyEpafCode(const std::string& s);

  TCidEpafList* FOwner;
  std::string FCidCodeStr = "0000";
  uint8_t FCidCodeType = 0;
  uint8_t FCidCodeGroupe = 0;
  uint8_t FCidCodeNumber = 0;
  int16_t FZoneNumber = cidEpafInvalidZone;
  std::string FZoneNumberStr = "AAA";
  uint16_t FEpafNumber = cidEpafInvalidEpaf;
  std::string FEpafCodeStr;
  TPackedRecord FZoneEpafNumber{};
};

// Order of a table: group, then last digit, then zone (any zone after every
// other), then EPAF number.
int CompareCidEpaf(const TCidEpaf* a, const TCidEpaf* b);

// The table of one qualifier. Entries are unique by code and zone text (the
// first conversion wins) and always sorted by CompareCidEpaf.
class TCidEpafList : public TObjectRefList<TCidEpaf> {
public:
  TCidEpafList(TCidEpafTypesList* owner, uint8_t cidCodeType);
  ~TCidEpafList() override;
  const char* ClassName() const override { return "TCidEpafList"; }

  TCidEpafTypesList* Owner() const { return FOwner; }
  uint8_t CidCodeType() const { return FCidCodeType; }

  void Add(uint8_t cidCodeGroupe, uint8_t cidCodeNumber, const uint8_t* zoneEpafNumber);
  void Add(const std::string& cidCodeStr, const std::string& zoneNumberStr, const std::string& epafCodeStr);
  TCidEpaf* GetByCidCodeZoneNumber(const std::string& cidCodeStr, const std::string& zoneNumberStr) const;
  TCidEpaf* GetCidEpaf(const std::string& cidCodeStr, const std::string& zoneNumberStr,
                       const std::string& epafCodeStr) const;
  void Sort();
  // Empty when the list is empty or the encoding does not fit the CML limits.
  TByteArray EncodeList() const;
  // Frees every entry, first to last, in one pass.
  void Clear();

  // Between BeginUpdate and EndUpdate, Add appends (duplicates still dropped
  // through a set of code and zone texts) and EndUpdate sorts once: bulk
  // loading stays n log n while the outcome equals sorting after every Add.
  void BeginUpdate();
  void EndUpdate();

private:
  void Insert(std::unique_ptr<TCidEpaf> entry);
  static std::string Key(const std::string& cidCodeStr, const std::string& zoneNumberStr);

  TCidEpafTypesList* FOwner;
  uint8_t FCidCodeType;
  int FUpdateLevel = 0;
  std::unordered_set<std::string> FUpdateKeys;
};

// The three tables for the qualifiers 1, 3 and 6, indexed in that order.
class TCidEpafTypesList {
public:
  TCidEpafTypesList();
  ~TCidEpafTypesList();
  TCidEpafTypesList(const TCidEpafTypesList&) = delete;
  TCidEpafTypesList& operator=(const TCidEpafTypesList&) = delete;

  // The table of qualifier 1, 3 or 6; null for any other.
  TCidEpafList* GetList(int cidCodeType) const;

  void Clear();
  int GetCount() const;
  TCidEpaf* GetAt(int index) const;
  TCidEpaf* GetCidEpaf(const std::string& cidCodeStr, const std::string& zoneNumberStr,
                       const std::string& epafCodeStr) const;
  TCidEpaf* GetByCidCodeZoneNumber(const std::string& cidCodeStr, const std::string& zoneNumberStr) const;
  void Add(uint8_t cidCodeType, uint8_t cidCodeGroupe, uint8_t cidCodeNumber, const uint8_t* zoneEpafNumber);
  void Add(const std::string& cidCodeStr, const std::string& zoneNumberStr, const std::string& epafCodeStr);
  void Delete(TCidEpaf* entry);
  void Assign(const TCidEpafTypesList* source);
  // Tag 1 holding the three tables' encodings; 01 00 when all are empty, and
  // empty when a table with conversions does not fit the CML limits.
  TByteArray EncodeLists() const;

  void BeginUpdate();
  void EndUpdate();

private:
  std::unique_ptr<TCidEpafList> FList1;
  std::unique_ptr<TCidEpafList> FList3;
  std::unique_ptr<TCidEpafList> FList6;
};

// Keeps a set of tables in bulk-update mode for one scope.
class TCidEpafUpdateScope {
public:
  explicit TCidEpafUpdateScope(TCidEpafTypesList& list) : FList(list) { FList.BeginUpdate(); }
  ~TCidEpafUpdateScope() { FList.EndUpdate(); }
  TCidEpafUpdateScope(const TCidEpafUpdateScope&) = delete;
  TCidEpafUpdateScope& operator=(const TCidEpafUpdateScope&) = delete;

private:
  TCidEpafTypesList& FList;
};
