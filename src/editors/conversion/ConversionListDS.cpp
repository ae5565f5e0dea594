// Cell texts are read from the table once per change and kept with their
// case-folded forms, so that a search over ten thousand rows only walks
// strings and the grid asks nothing of the table while it paints.
#include "editors/conversion/ConversionListDS.h"

#include <stdexcept>

#include "common/CommonUtils.h"

QVariant TConversionListDS::GetValue(int row, int column) const {
  const int number = GetColumnData(column);
  if (row < 0 || row >= GetRecordCount()) return {};
  return FRows[row][number - 1];
}

bool TConversionListDS::SetValue(int, int, const QVariant&) { return false; }

bool TConversionListDS::IsReadOnly(int, int) const { return true; }

int TConversionListDS::GetColumnData(int column) const {
  if (column < 1 || column > ColumnCount) throw std::runtime_error("Result is not assigned");
  return column;
}

void TConversionListDS::Refresh() {
  beginResetModel();
  GuardedCall(std::string(ClassName()) + ".Refresh", [&] {
    FRows = ReadRows();
    FFolded.resize(FRows.size());
    for (size_t r = 0; r < FRows.size(); ++r)
      for (int c = 0; c < ColumnCount; ++c) FFolded[r][c] = FRows[r][c].toCaseFolded();
  });
  if (FFolded.size() != FRows.size()) {
    FRows.clear();
    FFolded.clear();
  }
  endResetModel();
}
