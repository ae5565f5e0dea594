#pragma once
// The EPAF-to-CID side of the event-code conversion: the text forms as this
// table reads them, and the table itself, one slot per EPAF number.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "codes/CidEpaf.h"
#include "common/CommonUtils.h"
#include "common/ObjectRefList.h"

constexpr uint16_t epafCidEmptyCode = 0x3FFF;   // CID code of an empty slot
constexpr uint16_t epafCidEmptyZone = 1023;     // zone of an empty slot
constexpr uint16_t epafCidInvalidEpaf = 1024;
constexpr uint16_t epafCidMaxEpaf = 775;        // the highest EPAF number

bool EpafCid_IsValidCidCodeStr(std::string_view s);
bool EpafCid_IsValidZoneNumberStr(std::string_view s);
bool EpafCid_IsValidEpafCodeStr(std::string_view s);
// 0..775, or 1024 when invalid ("--" included).
uint16_t EpafCid_EpafCodeStrToNum(std::string_view s);
// The two characters for 0..775, empty for anything else.
std::string EpafCid_EpafCodeToStr(uint16_t n);
// The code's value (qualifier not range-checked), 0x3FFF when not a CID code text.
uint16_t EpafCid_CidCodeStrToNum(std::string_view s);
// 0x3FFF exactly for the empty records FF FF FF and 3F FF FF.
uint16_t EpafCid_GetCidCodeFromCidCodeZoneNumber(const uint8_t* record);

class TEpafCidList;

// One slot of the table: the Contact ID code and zone/user sent for the EPAF
// code numbered EpafNumber. The device receives code and zone packed in 3
// bytes (CidCodeZoneNumber); the slot position carries the EPAF number.
class TEpafCid {
public:
  TEpafCid(TEpafCidList* owner, uint16_t epafCode, const std::string& cidCodeStr, const std::string& zoneNumberStr);
  TEpafCid(TEpafCidList* owner, uint16_t epafCode, uint16_t cidCode, uint16_t zoneNumber);
  TEpafCid(TEpafCidList* owner, uint16_t epafCode, const uint8_t* cidCodeZoneNumber);

  TEpafCidList* Owner() const { return FOwner; }
  const std::string& CidCodeStr() const { return FCidCodeStr; }
  uint16_t CidCode() const { return FCidCode; }
  uint8_t CidQualifier() const { return FCidQualifier; }
  uint16_t CidEventCode() const { return FCidEventCode; }
  uint16_t ZoneNumber() const { return FZoneNumber; }
  const std::string& ZoneNumberStr() const { return FZoneNumberStr; }
  uint16_t EpafNumber() const { return FEpafNumber; }
  const std::string& EpafCodeStr() const { return FEpafCodeStr; }
  const TPackedRecord& GetCidCodeZoneNumber() const { return FCidCodeZoneNumber; }
  bool IsEmpty() const { return FCidCode == epafCidEmptyCode; }

  std::string GetCidCodeStr() const;
  void SetCidCodeStr(const std::string& s);
  void SetCidCode(uint16_t n);
  void SetZoneNumber(uint16_t n);
  void SetZoneNumberStr(const std::string& s);
  void SetEpafNumber(uint16_t n);
  void SetFromCidCodeZoneNumber(const uint8_t* record);
  void UpdateCidCodeZoneNumber();

private:
  void ApplyCidCodeStr(const std::string& s);
  void ApplyCidCode(uint16_t n);
  void ApplyZoneNumber(uint16_t n);
  void ApplyZoneNumberStr(const std::string& s);

  TEpafCidList* FOwner;
  std::string FCidCodeStr = "0000";
  uint16_t FCidCode = 0;
  uint8_t FCidQualifier = 0;
  uint16_t FCidEventCode = 0;
  uint16_t FZoneNumber = 0xFFFF;
  std::string FZoneNumberStr = "000";
  uint16_t FEpafNumber = epafCidInvalidEpaf;
  std::string FEpafCodeStr;
  TPackedRecord FCidCodeZoneNumber{};
};

// The table: slot k holds the conversion of EPAF number k, slots without one
// hold empty entries, and the last slot is never empty after a deletion.
class TEpafCidList : public TObjectRefList<TEpafCid> {
public:
  TEpafCidList();
  ~TEpafCidList() override;
  const char* ClassName() const override { return "TEpafCidList"; }

  // The number of non-empty slots.
  int ActiveCount() const { return FActiveCount; }

  void Add(uint16_t epafCode, const uint8_t* cidCodeZoneNumber);
  void Add(const std::string& cidCodeStr, const std::string& zoneNumberStr, const std::string& epafCodeStr);
  // True when slot EpafCode may take a conversion.
  bool CheckEmptyEpafCid(uint16_t epafCode) const;
  void DeleteActiveRecord(TEpafCid* entry);
  TEpafCid* GetEpafCid(const std::string& cidCodeStr, const std::string& zoneNumberStr,
                       const std::string& epafCodeStr) const;
  // The Index-th non-empty slot (from 0), in EPAF number order.
  TEpafCid* GetActiveRecord(int index) const;
  // Tag 2 with one record per slot; empty for a table without slots.
  TByteArray EncodeList() const;
  void Assign(const TEpafCidList* source);
  // Frees every slot, first to last, and resets ActiveCount.
  void Clear();

private:
  void PadTo(uint16_t epafCode);

  int FActiveCount = 0;
};
