/*
 * Supplies the grid rows of the CID-to-EPAF list editor: one row per table entry, in table order,
 * with the entry's three codes and its EPAF comment as display texts.
 */
#include "editors/conversion/CidEpafListEdit.h"

#include "common/CommonUtils.h"

TCidEpafListDS::TCidEpafListDS(QObject* parent) : TConversionListDS(parent) {
  SetColumns({ConversionText::CidCodeLabel, ConversionText::ZoneLabel, ConversionText::EpafCodeLabel,
              ConversionText::EpafDescColumn});
}

std::vector<TConversionListDS::TRow> TCidEpafListDS::ReadRows() const {
  std::vector<TRow> rows;
  if (!FList) return rows;
  const int count = FList->GetCount();
  rows.reserve(count);
  for (int r = 0; r < count; ++r) {
    const TCidEpaf* e = FList->GetAt(r);
    // A null entry still yields an empty row, so row indices keep matching the table's.
    if (!e) {
      rows.push_back({});
      continue;
    }
    rows.push_back({DeviceToText(e->CidCodeStr()), DeviceToText(e->ZoneNumberStr()), DeviceToText(e->EpafCodeStr()),
                    ConversionComment(e->EpafCodeStr())});
  }
  return rows;
}
