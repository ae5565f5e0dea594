/*
 * Fills the EPAF-to-CID list grid with one row per non-empty slot of the attached table: the EPAF
 * code, CID code, zone and the EPAF code's comment.
 */
#include "editors/conversion/EpafCidListEdit.h"

#include "common/CommonUtils.h"

TEpafCidListDS::TEpafCidListDS(QObject* parent) : TConversionListDS(parent) {
  SetColumns({ConversionText::EpafCodeLabel, ConversionText::CidCodeLabel, ConversionText::ZoneLabel,
              ConversionText::EpafDescColumn});
}

std::vector<TConversionListDS::TRow> TEpafCidListDS::ReadRows() const {
  std::vector<TRow> rows;
  // With no table attached the grid is empty.
  if (!FList) return rows;
  rows.reserve(FList->ActiveCount());
  // The active slots in slot order: what GetActiveRecord gives row by row.
  for (int k = 0; k < FList->Count(); ++k) {
    const TEpafCid* p = FList->GetItem(k);
    // Null and empty slots give no row.
    if (!p || p->IsEmpty()) continue;
    rows.push_back({DeviceToText(p->EpafCodeStr()), DeviceToText(p->CidCodeStr()), DeviceToText(p->ZoneNumberStr()),
                    ConversionComment(p->EpafCodeStr())});
  }
  return rows;
}
