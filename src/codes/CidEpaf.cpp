/*
 * Converts the text forms of Contact ID codes, zone/user numbers and EPAF codes to numbers and
 * back, and keeps each conversion as a TCidEpaf whose texts, numbers and packed 3-byte record are
 * kept in step by its Apply and SetFrom methods. Entries live in one TCidEpafList per qualifier;
 * each list drops duplicates by code and zone text and keeps itself sorted, and it encodes as
 * nested CML tags of type, group, digit and records. TCidEpafTypesList routes adds and lookups to
 * the three lists in the order 1, 3, 6. BeginUpdate and EndUpdate must be paired
 * (TCidEpafUpdateScope does this) so that bulk loads sort only once.
 */
#include "codes/CidEpaf.h"

#include "codes/CodesText.h"
#include "config/CMLEncode.h"

// ---- Text forms of the CID-to-EPAF side ----

bool CidEpaf_IsValidCidCodeStr(std::string_view s) {
  // Valid only when the text is exactly four characters, starts with qualifier 1, 3 or 6, has no
  // letter A as Codes_ContainsLetterA judges it, and reads as hex.
  return GuardedCall("CidEpaf_IsValidCidCodeStr", false, [&] {
    int32_t value = 0;
    return s.size() == 4 && (s[0] == '1' || s[0] == '3' || s[0] == '6') && !Codes_ContainsLetterA(s) &&
           Codes_ReadHex(s, value);
  });
}

// Empty text maps to the any-zone number, so it counts as valid here.
bool CidEpaf_IsValidZoneNumberStr(std::string_view s) { return CidEpaf_ZoneNumberStrToNum(s) != cidEpafInvalidZone; }

// Excluded texts such as "--" give 2048, not 1024, so they count as valid.
bool CidEpaf_IsValidEpafCodeStr(std::string_view s) { return CidEpaf_EpafCodeStrToNum(s) != cidEpafInvalidEpaf; }

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

// Only the first two characters are read, so "AB7" gives the same number as "AB". For example,
// "AB" gives 0*26+1 = 1, "ZZ" gives 675, "00" gives 676 and "99" gives 775. Mixed pairs such as
// "A1" and lowercase letters are invalid.
uint16_t CidEpaf_EpafCodeStrToNum(std::string_view s) {
  if (s.size() < 2) return cidEpafInvalidEpaf;
  if (s[0] == '-' || s[1] == '-') return cidEpafExcludedEpaf;
  if (IsDigit(s[0]) && IsDigit(s[1])) return static_cast<uint16_t>(676 + 10 * (s[0] - '0') + (s[1] - '0'));
  if (IsCapital(s[0]) && IsCapital(s[1])) return static_cast<uint16_t>((s[0] - 'A') * 26 + (s[1] - 'A'));
  return cidEpafInvalidEpaf;
}

// This is the inverse of CidEpaf_EpafCodeStrToNum. 700 gives 700-676 = 24, so "24". 27 gives 'A'+1
// and 'A'+1, so "BB". 776..2047 and everything above 2048 give an empty string.
std::string CidEpaf_EpafCodeToStr(uint16_t n) {
  return GuardedCall("CidEpaf_EpafCodeToStr", std::string(), [&]() -> std::string {
    if (n == cidEpafExcludedEpaf) return "--";
    if (n >= 676 && n <= 775) return {static_cast<char>('0' + (n - 676) / 10), static_cast<char>('0' + (n - 676) % 10)};
    if (n <= 675) return {static_cast<char>('A' + n / 26), static_cast<char>('A' + n % 26)};
    return {};
  });
}

// The letter-A check runs before the hex read, so "A1" is invalid rather than 0xA1. "1F" gives 31.
// "x5" and any hex value above 0xFFF both give the any-zone number.
int16_t CidEpaf_ZoneNumberStrToNum(std::string_view s) {
  return GuardedCall("CidEpaf_ZoneNumberStrToNum", cidEpafInvalidZone, [&]() -> int16_t {
    if (s.empty()) return cidEpafAnyZone;
    if (Codes_ContainsLetterA(s)) return cidEpafInvalidZone;
    if (s.size() == 2 && (s[0] == 'x' || s[1] == 'x')) return cidEpafAnyZone;
    int32_t n = 0;
    if (!Codes_ReadHex(s, n)) return cidEpafInvalidZone;
    return n >= 0 && n <= 0xFFF ? static_cast<int16_t>(n) : cidEpafAnyZone;
  });
}

// For example, 31 gives the hex text of 31 and 0xAAA gives "xx". -1 gives an empty string, which
// is not a valid zone text for the parser, since empty text parses as any zone.
std::string CidEpaf_ZoneNumberToStr(int16_t n) {
  return GuardedCall("CidEpaf_ZoneNumberToStr", std::string(), [&]() -> std::string {
    if (n == cidEpafInvalidZone) return {};
    if (n == cidEpafAnyZone) return "xx";
    return Codes_HexText(static_cast<uint32_t>(static_cast<int32_t>(n)));
  });
}

// ---- TCidEpaf ----

TCidEpaf::TCidEpaf(TCidEpafList* owner, const std::string& cidCodeStr, const std::string& zoneNumberStr,
                   const std::string& epafCodeStr)
    : FOwner(owner) {
  // A new entry takes all three texts, even one that equals the start values.
  GuardedCall("TCidEpaf.Create(AOwner,ACidCodeStr,AZoneNumberStr,AEpafCodeStr)", [&] {
    // The zone and EPAF steps each repack the record, so the record is complete only after the
    // third call.
    ApplyCidCode(cidCodeStr);
    ApplyZoneNumberStr(zoneNumberStr);
    ApplyEpafCode(epafCodeStr);
  });
}

// The record bytes are copied as given, not repacked, and the code text is rebuilt from the three
// numbers.
TCidEpaf::TCidEpaf(TCidEpafList* owner, uint8_t cidCodeType, uint8_t cidCodeGroupe, uint8_t cidCodeNumber,
                   const uint8_t* zoneEpafNumber)
    : FOwner(owner), FCidCodeType(cidCodeType), FCidCodeGroupe(cidCodeGroupe), FCidCodeNumber(cidCodeNumber) {
  GuardedCall("TCidEpaf.Create(AOwner,ACidCodeType,ACidCodeGroupe,ACidCodeNumber,AZoneEpafNumber)", [&] {
    SetFromZoneEpafNumber(zoneEpafNumber);
    FCidCodeStr = GetCidCodeStr();
  });
}

// For type 1, group 5 and number 2, the group text is padded to "05", giving "1052". Only the
// first character of the type's and the number's hex text is kept.
std::string TCidEpaf::GetCidCodeStr() const {
  return GuardedCall("TCidEpaf.GetCidCodeStr", std::string(), [&] {
    std::string groupe = Codes_HexText(FCidCodeGroupe);
    if (groupe.size() == 1) groupe.insert(groupe.begin(), '0');
    return Codes_HexText(FCidCodeType).substr(0, 1) + groupe + Codes_HexText(FCidCodeNumber).substr(0, 1);
  });
}

// The comparison is exact and case-sensitive, unlike SetZoneNumberStr.
void TCidEpaf::SetCidCode(const std::string& s) {
  GuardedCall("TCidEpaf.SetCidCode", [&] {
    if (s != FCidCodeStr) ApplyCidCode(s);
  });
}

// The raw text is stored first. A text that is not four characters long stays as given and leaves
// the numbers unchanged. Otherwise the digits split as type, two-digit group and last digit, with
// type 1 and zeros as fallbacks when a read fails, and the text is then rebuilt from the numbers.
void TCidEpaf::ApplyCidCode(const std::string& s) {
  FCidCodeStr = s;
  if (s.size() != 4) return;
  int32_t value = 0;
  FCidCodeType = Codes_ReadHex(s.substr(0, 1), value) ? static_cast<uint8_t>(value) : 1;
  FCidCodeGroupe = Codes_ReadHex(s.substr(1, 2), value) ? static_cast<uint8_t>(value) : 0;
  FCidCodeNumber = Codes_ReadHex(s.substr(3, 1), value) ? static_cast<uint8_t>(value) : 0;
  FCidCodeStr = GetCidCodeStr();
}

void TCidEpaf::SetZoneNumberStr(const std::string& s) {
  GuardedCall("TCidEpaf.SetZoneNumberStr", [&] {
    // The comparison ignores ASCII case, so changing "1f" to "1F" does not reapply the text.
    if (Codes_UpperAscii(s) != Codes_UpperAscii(FZoneNumberStr)) ApplyZoneNumberStr(s);
  });
}

// The text is normalised through the number: "1f" becomes 31 and then the hex text of 31, "x5"
// becomes "xx", and invalid text becomes an empty string.
void TCidEpaf::ApplyZoneNumberStr(const std::string& s) {
  FZoneNumber = CidEpaf_ZoneNumberStrToNum(s);
  FZoneNumberStr = CidEpaf_ZoneNumberToStr(FZoneNumber);
  UpdateZoneEpafNumber();
}

void TCidEpaf::SetEpafCode(const std::string& s) {
  GuardedCall("TCidEpaf.SetEpafCode", [&] {
    if (s != FEpafCodeStr) ApplyEpafCode(s);
  });
}

void TCidEpaf::ApplyEpafCode(const std::string& s) {
  // Unlike the zone, the EPAF text is kept as given, so "-A" stays "-A" while its number is 2048.
  FEpafCodeStr = s;
  FEpafNumber = CidEpaf_EpafCodeStrToNum(s);
  UpdateZoneEpafNumber();
}

// The layout is: byte 0 holds zone bits 11..4, the high nibble of byte 1 holds zone bits 3..0, the
// low nibble holds EPAF bits 11..8, and byte 2 holds the EPAF low byte. For example, 01 F2 BC
// gives zone 16+15 = 31 and EPAF 2*256+0xBC = 700, which is "24".
void TCidEpaf::SetFromZoneEpafNumber(const uint8_t* record) {
  GuardedCall("TCidEpaf.SetFromZoneEpafNumber", [&] {
    std::copy(record, record + 3, FZoneEpafNumber.begin());
    FZoneNumber = static_cast<int16_t>(record[0] * 16 + (record[1] >> 4));
    FZoneNumberStr = CidEpaf_ZoneNumberToStr(FZoneNumber);
    FEpafNumber = static_cast<uint16_t>((record[1] & 0x0F) * 256 + record[2]);
    FEpafCodeStr = CidEpaf_EpafCodeToStr(FEpafNumber);
  });
}

void TCidEpaf::UpdateZoneEpafNumber() {
  // This is the inverse of SetFromZoneEpafNumber: zone 31 with EPAF 700 (0x2BC) packs to 01 F2 BC.
  // The invalid zone -1 becomes 0xFFFF and packs as zone 0xFFF. EPAF 2048 (0x800) packs as low
  // nibble 8 and byte 2 equal to 0.
  const auto zone = static_cast<uint16_t>(FZoneNumber);
  FZoneEpafNumber[0] = static_cast<uint8_t>((zone >> 4) & 0xFF);
  FZoneEpafNumber[1] = static_cast<uint8_t>(((zone & 0x0F) << 4) | ((FEpafNumber >> 8) & 0x0F));
  FZoneEpafNumber[2] = static_cast<uint8_t>(FEpafNumber & 0xFF);
}

int CompareCidEpaf(const TCidEpaf* a, const TCidEpaf* b) {
  // The qualifier is not compared, because each list holds one qualifier.
  if (a->CidCodeGroupe() != b->CidCodeGroupe()) return a->CidCodeGroupe() < b->CidCodeGroupe() ? -1 : 1;
  if (a->CidCodeNumber() != b->CidCodeNumber()) return a->CidCodeNumber() < b->CidCodeNumber() ? -1 : 1;
  // The any-zone entry follows every specific zone of its code.
  auto zoneKey = [](const TCidEpaf* e) -> uint32_t {
    // 0x10000 is above any 16-bit key, so any-zone sorts last. An invalid zone -1 becomes 0xFFFF
    // and sorts just before it.
    return e->ZoneNumber() == cidEpafAnyZone ? 0x10000u : static_cast<uint16_t>(e->ZoneNumber());
  };
  if (zoneKey(a) != zoneKey(b)) return zoneKey(a) < zoneKey(b) ? -1 : 1;
  if (a->EpafNumber() != b->EpafNumber()) return a->EpafNumber() < b->EpafNumber() ? -1 : 1;
  return 0;
}

// ---- TCidEpafList ----

TCidEpafList::TCidEpafList(TCidEpafTypesList* owner, uint8_t cidCodeType)
    : TObjectRefList<TCidEpaf>(false), FOwner(owner), FCidCodeType(cidCodeType) {}

TCidEpafList::~TCidEpafList() { Clear(); }

void TCidEpafList::Clear() {
  // Each entry is freed through the guard before the vector is emptied. The update key set is
  // emptied too, so it matches the now-empty list.
  for (auto& item : FItems) GuardedCall(LogName("RemoveAndFree"), [&] { item.reset(); });
  FItems.clear();
  FUpdateKeys.clear();
}

std::string TCidEpafList::Key(const std::string& cidCodeStr, const std::string& zoneNumberStr) {
  // The newline joins the two texts so that different splits of code and zone text, such as "13"
  // plus "02" and "130" plus "2", give different keys.
  return cidCodeStr + '\n' + zoneNumberStr;
}

void TCidEpafList::Add(uint8_t cidCodeGroupe, uint8_t cidCodeNumber, const uint8_t* zoneEpafNumber) {
  // The record form takes the list's own qualifier, so no qualifier check is needed.
  Insert(std::make_unique<TCidEpaf>(this, FCidCodeType, cidCodeGroupe, cidCodeNumber, zoneEpafNumber));
}

void TCidEpafList::Add(const std::string& cidCodeStr, const std::string& zoneNumberStr,
                       const std::string& epafCodeStr) {
  auto entry = std::make_unique<TCidEpaf>(this, cidCodeStr, zoneNumberStr, epafCodeStr);
  // An entry whose qualifier differs from the list's is built and then discarded. This is why the
  // three-list Add stores it at most once.
  if (entry->CidCodeType() == FCidCodeType) Insert(std::move(entry));
}

void TCidEpafList::Insert(std::unique_ptr<TCidEpaf> entry) {
  if (FUpdateLevel > 0) {
    // In update mode, duplicates are found in the key set and entries are appended unsorted. A
    // dropped duplicate is freed on return, so the first conversion wins.
    if (!FUpdateKeys.insert(Key(entry->CidCodeStr(), entry->ZoneNumberStr())).second) return;
    TObjectRefList::Add(std::move(entry));
    return;
  }
  // Outside update mode each insert costs a linear search plus a full sort.
  if (GetByCidCodeZoneNumber(entry->CidCodeStr(), entry->ZoneNumberStr())) return;
  TObjectRefList::Add(std::move(entry));
  Sort();
}

TCidEpaf* TCidEpafList::GetByCidCodeZoneNumber(const std::string& cidCodeStr,
                                                const std::string& zoneNumberStr) const {
  // The match is exact on the stored texts. Zone texts are stored in normalised form, so a caller
  // must pass "1F", not "1f".
  for (const auto& e : FItems)
    if (e && e->CidCodeStr() == cidCodeStr && e->ZoneNumberStr() == zoneNumberStr) return e.get();
  return nullptr;
}

TCidEpaf* TCidEpafList::GetCidEpaf(const std::string& cidCodeStr, const std::string& zoneNumberStr,
                                   const std::string& epafCodeStr) const {
  // The EPAF text is compared as it was stored, not as a number.
  for (const auto& e : FItems)
    if (e && e->CidCodeStr() == cidCodeStr && e->ZoneNumberStr() == zoneNumberStr && e->EpafCodeStr() == epafCodeStr)
      return e.get();
  return nullptr;
}

void TCidEpafList::Sort() { TObjectRefList::Sort(CompareCidEpaf); }

void TCidEpafList::BeginUpdate() {
  // Only the outermost call seeds the key set, and it uses the existing entries so that adds also
  // drop duplicates of them.
  if (FUpdateLevel++ > 0) return;
  FUpdateKeys.clear();
  for (const auto& e : FItems) FUpdateKeys.insert(Key(e->CidCodeStr(), e->ZoneNumberStr()));
}

void TCidEpafList::EndUpdate() {
  // An EndUpdate with no matching BeginUpdate is ignored, and only the outermost EndUpdate sorts.
  if (FUpdateLevel == 0 || --FUpdateLevel > 0) return;
  FUpdateKeys.clear();
  GuardedCall("TCidEpafList.Sort", [&] { Sort(); });
}

// The runs below assume the sorted order of CompareCidEpaf. The result is tag(type) holding
// tag(group) holding tag(digit) holding the concatenated 3-byte records. For example, code "1052"
// with zones 1 and 2 gives a digit tag 2 with 6 bytes, inside group tag 5, inside type tag 1.
TByteArray TCidEpafList::EncodeList() const {
  return GuardedCall("TCidEpafList.EncodeList", TByteArray(), [&]() -> TByteArray {
    TByteArray result, element;
    size_t i = 0;
    while (i < FItems.size()) {
      const uint8_t groupe = FItems[i]->CidCodeGroupe();
      TByteArray groupContent;
      while (i < FItems.size() && FItems[i]->CidCodeGroupe() == groupe) {
        const uint8_t number = FItems[i]->CidCodeNumber();
        TByteArray records;
        // Only this inner loop advances i, and both outer loops stop on the same bound.
        for (; i < FItems.size() && FItems[i]->CidCodeGroupe() == groupe && FItems[i]->CidCodeNumber() == number; ++i) {
          const TPackedRecord& r = FItems[i]->GetZoneEpafNumber();
          records.insert(records.end(), r.begin(), r.end());
        }
        // Any tag that GetDataTag rejects makes the whole list encode as empty.
        if (GetDataTag(number, records, element) != cmlOk) return {};
        groupContent.insert(groupContent.end(), element.begin(), element.end());
      }
      if (GetDataTag(groupe, groupContent, element) != cmlOk) return {};
      result.insert(result.end(), element.begin(), element.end());
    }
    // An empty list yields no type tag at all, so an empty result is also the failure value.
    // EncodeLists tells the two apart using Count.
    if (result.empty()) return result;
    if (GetDataTag(FCidCodeType, result, element) != cmlOk) return {};
    return element;
  });
}

// ---- TCidEpafTypesList ----

TCidEpafTypesList::TCidEpafTypesList()
    : FList1(std::make_unique<TCidEpafList>(this, 1)),
      FList3(std::make_unique<TCidEpafList>(this, 3)),
      FList6(std::make_unique<TCidEpafList>(this, 6)) {}

TCidEpafTypesList::~TCidEpafTypesList() = default;

TCidEpafList* TCidEpafTypesList::GetList(int cidCodeType) const {
  switch (cidCodeType) {
    case 1: return FList1.get();
    case 3: return FList3.get();
    case 6: return FList6.get();
    default: return nullptr;
  }
}

void TCidEpafTypesList::Clear() {
  GuardedCall("TCidEpafTypesList.Clear", [&] {
    FList1->Clear();
    FList3->Clear();
    FList6->Clear();
  });
}

int TCidEpafTypesList::GetCount() const {
  return GuardedCall("TCidEpafTypesList.GetCount", 0,
                     [&] { return FList1->Count() + FList3->Count() + FList6->Count(); });
}

// The index runs across the lists in the order 1, 3, 6. With counts 2, 3 and 4, index 4 is item 2
// of list 3 and index 6 is item 1 of list 6.
TCidEpaf* TCidEpafTypesList::GetAt(int index) const {
  return GuardedCall("TCidEpafTypesList.GetAt", static_cast<TCidEpaf*>(nullptr), [&]() -> TCidEpaf* {
    if (index < 0) return nullptr;
    const int count1 = FList1->Count();
    const int count3 = FList3->Count();
    if (index < count1) return FList1->GetItem(index);
    if (index < count1 + count3) return FList3->GetItem(index - count1);
    return FList6->GetItem(index - count1 - count3);
  });
}

TCidEpaf* TCidEpafTypesList::GetCidEpaf(const std::string& cidCodeStr, const std::string& zoneNumberStr,
                                        const std::string& epafCodeStr) const {
  return GuardedCall("TCidEpafTypesList.GetCidEpaf", static_cast<TCidEpaf*>(nullptr), [&]() -> TCidEpaf* {
    // The first match is returned, searching the lists in the order 1, 3, 6.
    for (const TCidEpafList* list : {FList1.get(), FList3.get(), FList6.get()})
      if (TCidEpaf* e = list->GetCidEpaf(cidCodeStr, zoneNumberStr, epafCodeStr)) return e;
    return nullptr;
  });
}

TCidEpaf* TCidEpafTypesList::GetByCidCodeZoneNumber(const std::string& cidCodeStr,
                                                     const std::string& zoneNumberStr) const {
  return GuardedCall("TCidEpafTypesList.GetByCidCodeZoneNumber", static_cast<TCidEpaf*>(nullptr),
                     [&]() -> TCidEpaf* {
                       for (const TCidEpafList* list : {FList1.get(), FList3.get(), FList6.get()})
                         if (TCidEpaf* e = list->GetByCidCodeZoneNumber(cidCodeStr, zoneNumberStr)) return e;
                       return nullptr;
                     });
}

void TCidEpafTypesList::Add(uint8_t cidCodeType, uint8_t cidCodeGroupe, uint8_t cidCodeNumber,
                            const uint8_t* zoneEpafNumber) {
  GuardedCall("TCidEpafTypesList.Add(ACidCodeType,ACidCodeGroupe,ACidCodeNumber,AZoneEpafNumber)", [&] {
    // Qualifiers other than 1, 3 and 6 are dropped without notice.
    if (TCidEpafList* list = GetList(cidCodeType)) list->Add(cidCodeGroupe, cidCodeNumber, zoneEpafNumber);
  });
}

void TCidEpafTypesList::Add(const std::string& cidCodeStr, const std::string& zoneNumberStr,
                            const std::string& epafCodeStr) {
  GuardedCall("TCidEpafTypesList.Add(ACidCodeStr,AZoneNumberStr,AEpafCodeStr)", [&] {
    // Each list keeps the entry only when its qualifier matches; building the
    // entry once per list is what the text form of Add does.
    FList1->Add(cidCodeStr, zoneNumberStr, epafCodeStr);
    FList3->Add(cidCodeStr, zoneNumberStr, epafCodeStr);
    FList6->Add(cidCodeStr, zoneNumberStr, epafCodeStr);
  });
}

void TCidEpafTypesList::Delete(TCidEpaf* entry) {
  GuardedCall("TCidEpafTypesList.Delete", [&] {
    if (!entry) return;
    // The entry's own qualifier picks its list. An entry not found in that list is left alone.
    TCidEpafList* list = GetList(entry->CidCodeType());
    if (!list) return;
    const int index = list->IndexOf(entry);
    if (index >= 0) list->RemoveAndFree(index);
  });
}

void TCidEpafTypesList::Assign(const TCidEpafTypesList* source) {
  GuardedCall("TCidEpafTypesList.Assign", [&] {
    // A self-assign is refused because Clear would empty the source first.
    if (!source || source == this) return;
    Clear();
    // The scope is opened after Clear, so the copies are appended and then sorted once when it
    // closes. They go through the text form, so each copy is routed by the first digit of its code
    // text.
    TCidEpafUpdateScope update(*this);
    const int count = source->GetCount();
    for (int i = 0; i < count; ++i) {
      const TCidEpaf* e = source->GetAt(i);
      if (e) Add(e->CidCodeStr(), e->ZoneNumberStr(), e->EpafCodeStr());
    }
  });
}

TByteArray TCidEpafTypesList::EncodeLists() const {
  return GuardedCall("TCidEpafTypesList.EncodeLists", TByteArray(), [&]() -> TByteArray {
    TByteArray lists;
    // The encodings are concatenated in the fixed order 1, 3, 6 inside tag 1.
    for (const TCidEpafList* list : {FList1.get(), FList3.get(), FList6.get()}) {
      const TByteArray encoded = list->EncodeList();
      // A table with conversions that does not encode would vanish from the
      // image unnoticed; the whole encoding fails instead.
      if (encoded.empty() && list->Count() > 0) return {};
      lists.insert(lists.end(), encoded.begin(), encoded.end());
    }
    TByteArray element;
    if (GetDataTag(1, lists, element) != cmlOk) return {};
    return element;
  });
}

void TCidEpafTypesList::BeginUpdate() {
  // Each list keeps its own nesting level, so every BeginUpdate here needs the matching EndUpdate
  // below.
  FList1->BeginUpdate();
  FList3->BeginUpdate();
  FList6->BeginUpdate();
}

void TCidEpafTypesList::EndUpdate() {
  FList1->EndUpdate();
  FList3->EndUpdate();
  FList6->EndUpdate();
}
