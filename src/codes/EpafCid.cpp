/*
 * Parses and checks the EPAF, CID and zone texts of the EPAF-to-CID side, and keeps the table
 * itself. TEpafCid holds one slot in three forms kept in step: values, texts, and the 3-byte
 * record. Each Set* compares with the stored value and calls its Apply*, which rebuilds the text
 * and repacks through UpdateCidCodeZoneNumber. TEpafCidList keeps the slot for EPAF number k at
 * index k and fills gaps with empty slots (CID 0x3FFF, zone 1023). FActiveCount rises in Add,
 * falls in DeleteActiveRecord and resets in Clear.
 */
#include "codes/EpafCid.h"

#include "codes/CodesText.h"
#include "config/CMLEncode.h"

// ---- Text forms of the EPAF-to-CID side ----

namespace {

// The three text tests every CID code passes: four characters, qualifier
// 1, 3 or 6, no letter A, hexadecimal.
bool ReadCidCodeText(std::string_view s, int32_t& value) {
  return s.size() == 4 && (s[0] == '1' || s[0] == '3' || s[0] == '6') && !Codes_ContainsLetterA(s) &&
         Codes_ReadHex(s, value);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

bool EpafCid_IsValidCidCodeStr(std::string_view s) {
  return GuardedCall("EpafCid_IsValidCidCodeStr", false, [&] {
    int32_t value = 0;
    // The qualifier test lets 1xxx, 3xxx and 6xxx through, but this bound keeps only values below
    // 0x3FFF. A '6' text reads as 0x6000 or more and fails here. 3FFF itself is the empty code.
    return ReadCidCodeText(s, value) && value >= 0 && value < epafCidEmptyCode;
  });
}

bool EpafCid_IsValidZoneNumberStr(std::string_view s) {
  return GuardedCall("EpafCid_IsValidZoneNumberStr", false, [&] {
    // An empty zone text is valid and means zone 0. 1023 is kept for empty slots, so 3FE (1022) is
    // the highest zone accepted.
    if (s.empty()) return true;
    int32_t value = 0;
    return !Codes_ContainsLetterA(s) && Codes_ReadHex(s, value) && value >= 0 && value < epafCidEmptyZone;
  });
}

bool EpafCid_IsValidEpafCodeStr(std::string_view s) { return EpafCid_EpafCodeStrToNum(s) != epafCidInvalidEpaf; }

uint16_t EpafCid_EpafCodeStrToNum(std::string_view s) {
  // Only the first two characters are read, so "AB7" gives the same number as "AB". A mixed pair
  // such as "A1" or "--" is invalid.
  if (s.size() < 2) return epafCidInvalidEpaf;
  // Digit pairs follow the 676 letter pairs: "00" is 676 and "99" is 775.
  if (IsDigit(s[0]) && IsDigit(s[1])) return static_cast<uint16_t>(676 + 10 * (s[0] - '0') + (s[1] - '0'));
  // Letter pairs are first * 26 + second: "AB" is 1 and "ZZ" is 675.
  if (IsCapital(s[0]) && IsCapital(s[1])) return static_cast<uint16_t>((s[0] - 'A') * 26 + (s[1] - 'A'));
  return epafCidInvalidEpaf;
}

std::string EpafCid_EpafCodeToStr(uint16_t n) {
  return GuardedCall("EpafCid_EpafCodeToStr", std::string(),
                     [&] { return n > epafCidMaxEpaf ? std::string() : CidEpaf_EpafCodeToStr(n); });
}

uint16_t EpafCid_CidCodeStrToNum(std::string_view s) {
  return GuardedCall("EpafCid_CidCodeStrToNum", epafCidEmptyCode, [&] {
    int32_t value = 0;
    return ReadCidCodeText(s, value) ? static_cast<uint16_t>(value) : epafCidEmptyCode;
  });
}

uint16_t EpafCid_GetCidCodeFromCidCodeZoneNumber(const uint8_t* record) {
  return GuardedCall("EpafCid_GetCidCodeFromCidCodeZoneNumber", epafCidEmptyCode, [&]() -> uint16_t {
    // Byte 0 holds the event code's high nibble in bits 0-3, the qualifier in bits 4-5 and zone
    // bits 8-9 in bits 6-7; the zone bits are ignored here. For FF FF FF and 3F FF FF the
    // qualifier is 3 and the event code is 0xFFF, so the texts read back as 0x3FFF.
    const uint32_t qualifier = (record[0] >> 4) & 3;
    const uint32_t eventCode = (record[0] & 0x0F) * 256u + record[1];
    // A zero qualifier or event code gives 0, which is not the empty code, so TEpafCidList::Add
    // still takes such a record.
    if (eventCode == 0 || qualifier == 0) return 0;
    int32_t value = 0;
    Codes_ReadHex(Codes_HexText(qualifier) + Codes_HexText(eventCode), value);
    return static_cast<uint16_t>(value);
  });
}

// ---- TEpafCid ----

TEpafCid::TEpafCid(TEpafCidList* owner, uint16_t epafCode, const std::string& cidCodeStr,
                   const std::string& zoneNumberStr)
    : FOwner(owner) {
  // A new slot takes its code and zone even when they equal the start values.
  GuardedCall("TEpafCid.Create(AOwner,AEpafCode,ACidCodeStr,AZoneNumberStr)", [&] {
    SetEpafNumber(epafCode);
    ApplyCidCodeStr(cidCodeStr);
    ApplyZoneNumberStr(zoneNumberStr);
  });
}

TEpafCid::TEpafCid(TEpafCidList* owner, uint16_t epafCode, uint16_t cidCode, uint16_t zoneNumber) : FOwner(owner) {
  GuardedCall("TEpafCid.Create(AOwner,AEpafCode,ACidCode,AZoneNumber)", [&] {
    SetEpafNumber(epafCode);
    ApplyCidCode(cidCode);
    ApplyZoneNumber(zoneNumber);
  });
}

TEpafCid::TEpafCid(TEpafCidList* owner, uint16_t epafCode, const uint8_t* cidCodeZoneNumber) : FOwner(owner) {
  GuardedCall("TEpafCid.Create(AOwner,AEpafCode,ACidCodeZoneNumber)", [&] {
    SetEpafNumber(epafCode);
    SetFromCidCodeZoneNumber(cidCodeZoneNumber);
    FCidCodeStr = GetCidCodeStr();
  });
}

std::string TEpafCid::GetCidCodeStr() const {
  return GuardedCall("TEpafCid.GetCidCodeStr", std::string(), [&] {
    std::string text = Codes_HexText(FCidCode);
    // Pads with zeros on the left to four characters, so a hex text "130" becomes "0130".
    if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
    return text;
  });
}

void TEpafCid::SetCidCodeStr(const std::string& s) {
  GuardedCall("TEpafCid.SetCidCodeStr", [&] {
    if (s != FCidCodeStr) ApplyCidCodeStr(s);
  });
}

void TEpafCid::ApplyCidCodeStr(const std::string& s) {
  FCidCodeStr = s;
  // An invalid text gives 0x3FFF and so empties the slot. The stored text is then rebuilt from the
  // value, not kept as the caller wrote it.
  FCidCode = EpafCid_CidCodeStrToNum(s);
  FCidCodeStr = GetCidCodeStr();
  // The qualifier is bits 12-13 and the event code bits 0-11, so 0x1130 gives qualifier 1 and
  // event code 0x130.
  FCidQualifier = static_cast<uint8_t>((FCidCode >> 12) & 3);
  FCidEventCode = FCidCode & 0xFFF;
  UpdateCidCodeZoneNumber();
}

void TEpafCid::SetCidCode(uint16_t n) {
  GuardedCall("TEpafCid.SetCidCode", [&] {
    if (n != FCidCode) ApplyCidCode(n);
  });
}

void TEpafCid::ApplyCidCode(uint16_t n) {
  FCidCode = n;
  FCidCodeStr = GetCidCodeStr();
  FCidQualifier = static_cast<uint8_t>((n >> 12) & 3);
  FCidEventCode = n & 0xFFF;
  UpdateCidCodeZoneNumber();
}

void TEpafCid::SetZoneNumber(uint16_t n) {
  GuardedCall("TEpafCid.SetZoneNumber", [&] {
    if (n != FZoneNumber) ApplyZoneNumber(n);
  });
}

void TEpafCid::ApplyZoneNumber(uint16_t n) {
  FZoneNumber = n;
  // Zone 0 is shown as an empty text, the same form the CSV zone field uses.
  FZoneNumberStr = n == 0 ? std::string() : Codes_HexText(n);
  UpdateCidCodeZoneNumber();
}

void TEpafCid::SetZoneNumberStr(const std::string& s) {
  GuardedCall("TEpafCid.SetZoneNumberStr", [&] {
    // The stored text is uppercase, so "a5" and "A5" count as the same zone here.
    if (Codes_UpperAscii(s) != FZoneNumberStr) ApplyZoneNumberStr(s);
  });
}

void TEpafCid::ApplyZoneNumberStr(const std::string& s) {
  // The text is kept as written (05 stays 05); only its value is packed.
  FZoneNumberStr = Codes_UpperAscii(s);
  int32_t value = 0;
  // An empty text is zone 0. The value is not range-checked here; only its low 10 bits survive
  // packing.
  if (!s.empty() && !Codes_ReadHex(s, value)) throw EConvertError("'" + s + "' is not a valid hexadecimal number");
  FZoneNumber = static_cast<uint16_t>(value);
  UpdateCidCodeZoneNumber();
}

void TEpafCid::SetEpafNumber(uint16_t n) {
  GuardedCall("TEpafCid.SetEpafNumber", [&] {
    if (n == FEpafNumber) return;
    FEpafNumber = n;
    FEpafCodeStr = EpafCid_EpafCodeToStr(n);
  });
}

void TEpafCid::SetFromCidCodeZoneNumber(const uint8_t* record) {
  GuardedCall("TEpafCid.SetFromCidCodeZoneNumber", [&] {
    // The record is stored as given, so EncodeList sends back exactly these bytes. Unlike the
    // Apply* path, this one skips the equality checks and leaves the EPAF number alone.
    std::copy(record, record + 3, FCidCodeZoneNumber.begin());
    FCidEventCode = static_cast<uint16_t>((record[0] & 0x0F) * 256 + record[1]);
    FCidQualifier = static_cast<uint8_t>((record[0] >> 4) & 3);
    // Here the code is event + qualifier * 0x1000: bytes 91 30 A5 give event code 0x130, qualifier
    // 1 and code 0x1130.
    FCidCode = static_cast<uint16_t>(FCidEventCode + FCidQualifier * 0x1000);
    FCidCodeStr = GetCidCodeStr();
    // Bits 6-7 of byte 0, times 4 and masked by 0x300, give zone bits 8-9, and byte 2 gives bits
    // 0-7. So 91 30 A5 gives 0x200 + 0xA5 = 0x2A5.
    FZoneNumber = static_cast<uint16_t>(((record[0] * 4) & 0x300) + record[2]);
    FZoneNumberStr = FZoneNumber == 0 ? std::string() : Codes_HexText(FZoneNumber);
  });
}

void TEpafCid::UpdateCidCodeZoneNumber() {
  // The inverse of SetFromCidCodeZoneNumber: code 0x1130 with zone 0x2A5 packs to 91 30 A5, and an
  // empty slot (0x3FFF, zone 1023) to FF FF FF.
  FCidCodeZoneNumber[0] = static_cast<uint8_t>(((FCidEventCode >> 8) & 0x0F) | ((FCidQualifier << 4) & 0x30) |
                                               ((FZoneNumber >> 2) & 0xC0));
  FCidCodeZoneNumber[1] = static_cast<uint8_t>(FCidEventCode & 0xFF);
  FCidCodeZoneNumber[2] = static_cast<uint8_t>(FZoneNumber & 0xFF);
}

// ---- TEpafCidList ----

TEpafCidList::TEpafCidList() : TObjectRefList<TEpafCid>(false) {}

TEpafCidList::~TEpafCidList() { Clear(); }

void TEpafCidList::Clear() {
  for (auto& item : FItems) GuardedCall(LogName("RemoveAndFree"), [&] { item.reset(); });
  FItems.clear();
  FActiveCount = 0;
}

bool TEpafCidList::CheckEmptyEpafCid(uint16_t epafCode) const {
  return GuardedCall("TEpafCidList.CheckEmptyEpafCid", false, [&] {
    // An index past the end counts as free, since Add will pad up to it. An existing slot is free
    // only when empty, so the first conversion for an EPAF number wins. A null slot is not free.
    if (epafCode >= Count()) return true;
    const TEpafCid* slot = GetItem(epafCode);
    return slot != nullptr && slot->IsEmpty();
  });
}

void TEpafCidList::PadTo(uint16_t epafCode) {
  // With 3 slots and EpafCode 5, empty slots 3 and 4 are added, so the next append lands at index
  // 5.
  for (int k = Count(); k < epafCode; ++k)
    TObjectRefList::Add(std::make_unique<TEpafCid>(this, static_cast<uint16_t>(k), epafCidEmptyCode, epafCidEmptyZone));
}

void TEpafCidList::Add(uint16_t epafCode, const uint8_t* cidCodeZoneNumber) {
  GuardedCall("TEpafCidList.Add(AEpafCode,ACidCodeZoneNumber)", [&] {
    // Empty records (FF FF FF, 3F FF FF) add nothing. This overload does not bound EpafCode by
    // 775.
    if (EpafCid_GetCidCodeFromCidCodeZoneNumber(cidCodeZoneNumber) == epafCidEmptyCode) return;
    if (!CheckEmptyEpafCid(epafCode)) return;
    if (epafCode < Count()) {
      GetItem(epafCode)->SetFromCidCodeZoneNumber(cidCodeZoneNumber);
    } else {
      PadTo(epafCode);
      TObjectRefList::Add(std::make_unique<TEpafCid>(this, epafCode, cidCodeZoneNumber));
    }
    ++FActiveCount;
  });
}

void TEpafCidList::Add(const std::string& cidCodeStr, const std::string& zoneNumberStr,
                       const std::string& epafCodeStr) {
  GuardedCall("TEpafCidList.Add(ACidCodeStr,AZoneNumberStr,AEpafCodeStr)", [&] {
    const uint16_t cidCode = EpafCid_CidCodeStrToNum(cidCodeStr);
    if (cidCode == epafCidEmptyCode) return;
    // Slots exist for the EPAF numbers 0..775 only; an invalid EPAF text adds nothing.
    const uint16_t epafCode = EpafCid_EpafCodeStrToNum(epafCodeStr);
    if (epafCode > epafCidMaxEpaf) return;
    if (!CheckEmptyEpafCid(epafCode)) return;
    if (epafCode < Count()) {
      TEpafCid* slot = GetItem(epafCode);
      // An empty slot holds the text of zone 1023, which no zone text below 1023 equals, so the
      // new zone is always applied.
      slot->SetCidCode(cidCode);
      slot->SetZoneNumberStr(zoneNumberStr);
    } else {
      PadTo(epafCode);
      TObjectRefList::Add(std::make_unique<TEpafCid>(this, epafCode, cidCodeStr, zoneNumberStr));
    }
    ++FActiveCount;
  });
}

void TEpafCidList::DeleteActiveRecord(TEpafCid* entry) {
  GuardedCall("TEpafCidList.DeleteActiveRecord", [&] {
    const int index = IndexOf(entry);
    // An empty slot is not a conversion: deleting it must not miscount ActiveCount.
    if (index < 0 || entry->IsEmpty()) return;
    --FActiveCount;
    // A slot before the end is only emptied, so the later slots keep their indexes and EPAF
    // numbers.
    if (index < Count() - 1) {
      entry->SetCidCode(epafCidEmptyCode);
      entry->SetZoneNumber(epafCidEmptyZone);
      return;
    }
    RemoveAndFree(index);
    // Trailing padding goes too: empty slots with zone 1023, and null ones, are freed until a
    // filled slot is last. With slots 0..5 where 3 and 4 are padding, deleting 5 leaves 0..2.
    while (Count() > 0) {
      const TEpafCid* last = GetItem(Count() - 1);
      if (last && !(last->IsEmpty() && last->ZoneNumber() == epafCidEmptyZone)) break;
      RemoveAndFree(Count() - 1);
    }
  });
}

TEpafCid* TEpafCidList::GetEpafCid(const std::string& cidCodeStr, const std::string& zoneNumberStr,
                                   const std::string& epafCodeStr) const {
  return GuardedCall("TEpafCidList.GetEpafCid", static_cast<TEpafCid*>(nullptr), [&]() -> TEpafCid* {
    // Matches the three texts exactly, so callers must pass the stored forms: CID text padded to
    // four characters, zone text uppercase, zone 0 as empty.
    for (const auto& e : FItems)
      if (e && e->CidCodeStr() == cidCodeStr && e->ZoneNumberStr() == zoneNumberStr && e->EpafCodeStr() == epafCodeStr)
        return e.get();
    return nullptr;
  });
}

TEpafCid* TEpafCidList::GetActiveRecord(int index) const {
  return GuardedCall("TEpafCidList.GetActiveRecord", static_cast<TEpafCid*>(nullptr), [&]() -> TEpafCid* {
    if (index < 0) return nullptr;
    for (const auto& e : FItems) {
      if (!e || e->IsEmpty()) continue;
      // Only non-empty slots are counted: for [empty, X, empty, Y], index 1 gives Y.
      if (index-- == 0) return e.get();
    }
    return nullptr;
  });
}

TByteArray TEpafCidList::EncodeList() const {
  return GuardedCall("TEpafCidList.EncodeList", TByteArray(), [&]() -> TByteArray {
    // A null slot is sent as 3F FF FF, which also reads back as empty, so every slot keeps its
    // position in the data.
    static constexpr TPackedRecord missing{0x3F, 0xFF, 0xFF};
    TByteArray records;
    records.reserve(FItems.size() * 3);
    for (const auto& e : FItems) {
      const TPackedRecord& r = e ? e->GetCidCodeZoneNumber() : missing;
      records.insert(records.end(), r.begin(), r.end());
    }
    TByteArray element;
    if (records.empty() || GetDataTag(2, records, element) != cmlOk) return {};
    return element;
  });
}

void TEpafCidList::Assign(const TEpafCidList* source) {
  GuardedCall("TEpafCidList.Assign", [&] {
    if (!source || source == this) return;
    // Rebuilding through Add also recounts ActiveCount. Add skips empty records, and later Adds
    // pad those slots back, so each filled slot returns to its index.
    Clear();
    for (int k = 0; k < source->Count(); ++k)
      if (const TEpafCid* e = source->GetItem(k)) Add(static_cast<uint16_t>(k), e->GetCidCodeZoneNumber().data());
  });
}
