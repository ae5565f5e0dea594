/*
 * Compares two sets of tables and lists only what differs. CID-to-EPAF conversions are matched by
 * key, EPAF-to-CID slots 0..775 by position, and partitions 1..99 by their object numbers. Each
 * result list comes out in key, EPAF number or partition order.
 */
#include "codes/TablesDiff.h"

#include <map>
#include <tuple>

namespace {

// Table order: qualifier, code, zone (any zone after every other).
using TCidKey = std::tuple<int, int, int, int>;

TCidKey KeyOf(const TCidEpaf& e) {
  // 0x10000 is above every 16-bit zone, so the any-zone entry sorts after all real zones of the
  // same code.
  const int zone = e.ZoneNumber() == cidEpafAnyZone ? 0x10000 : e.ZoneNumber();
  return {e.CidCodeType(), e.CidCodeGroupe(), e.CidCodeNumber(), zone};
}

std::optional<TEpafCidTarget> SlotOf(const TEpafCidList& list, int epaf) {
  const TEpafCid* slot = list.GetItem(epaf);
  if (!slot || slot->IsEmpty()) return std::nullopt;
  return TEpafCidTarget{slot->CidCodeStr(), slot->ZoneNumberStr(), slot->GetCidCodeZoneNumber()};
}

}  // namespace

TTablesDifference DiffTables(const TTablesRef& a, const TTablesRef& b) {
  TTablesDifference out;
  std::map<TCidKey, TCidEpafDifference> conversions;
  auto collect = [&](const TCidEpafTypesList& list, bool first) {
    for (int i = 0; i < list.GetCount(); ++i) {
      const TCidEpaf* e = list.GetAt(i);
      if (!e) continue;
      // try_emplace keeps the texts of the first entry seen for a key. If a key repeats within one
      // list, its later EPAF text replaces the earlier one.
      auto& d = conversions.try_emplace(KeyOf(*e), TCidEpafDifference{e->CidCodeStr(), e->ZoneNumberStr(), {}, {}})
                    .first->second;
      (first ? d.A : d.B) = e->EpafCodeStr();
    }
  };
  collect(a.CidEpaf, true);
  collect(b.CidEpaf, false);
  for (auto& [key, d] : conversions)
    if (d.A != d.B) out.CidEpaf.push_back(std::move(d));

  for (int epaf = 0; epaf <= epafCidMaxEpaf; ++epaf) {
    auto x = SlotOf(a.EpafCid, epaf), y = SlotOf(b.EpafCid, epaf);
    // SlotOf gives nullopt for an empty slot, so a slot empty on one side and filled on the other
    // counts as a difference.
    if (x != y) out.EpafCid.push_back({EpafCid_EpafCodeToStr(static_cast<uint16_t>(epaf)), x, y});
  }

  for (int partition = 1; partition <= 99; ++partition) {
    const int index = TPartObjNumberList::PartitionIndex(partition);
    const uint16_t x = a.Objects.GetObjNumber(index), y = b.Objects.GetObjNumber(index);
    if (x != y) out.Objects.push_back({partition, x, y});
  }
  return out;
}
