/*
 * A proxy model that chooses which rows of a TConversionListDS the grid shows and in what order.
 * While a search text is set, filterAcceptsRow matches it against each column's folded text and
 * ignores the column filters. Otherwise every stored column filter must match, unless the filters
 * are switched off. Each setter wraps its change in a model reset, so the view rebuilds its rows
 * at once, and sorting compares display texts through Compare when it is set, else by locale.
 */
#include "editors/conversion/ConversionFilterModel.h"

#include "editors/conversion/ConversionCommon.h"
#include "editors/conversion/ConversionListDS.h"

// Null when no source is set or the source is not a TConversionListDS; filterAcceptsRow then shows
// every row.
const TConversionListDS* TConversionFilterModel::Source() const {
  return qobject_cast<const TConversionListDS*>(sourceModel());
}

// Every change of the filter resets the model instead of refiltering it
// incrementally: one keystroke may hide or show thousands of scattered rows,
// which the view would take range by range. The grid keeps the focus.
void TConversionFilterModel::SetSearchText(const QString& text) {
  beginResetModel();
  FSearch = text;
  // Folded once here so each row test only compares folded strings: "Ab" gives "%ab%". A non-empty
  // text also drops the stored column filters, while an empty text leaves them as they were.
  FSearchPattern = QStringLiteral("%") + text.toCaseFolded() + QStringLiteral("%");
  if (!text.isEmpty()) FColumnFilters.clear();
  endResetModel();
}

void TConversionFilterModel::SetColumnFilter(int column, const std::optional<TColumnFilter>& filter) {
  beginResetModel();
  if (filter)
    FColumnFilters[column] = *filter;
  else
    FColumnFilters.erase(column);
  // Setting a filter switches the filters back on; removing one leaves the switch as it was.
  if (filter) FColumnFiltersActive = true;
  endResetModel();
}

const TColumnFilter* TConversionFilterModel::ColumnFilter(int column) const {
  const auto it = FColumnFilters.find(column);
  // The pointer stays valid until the column's entry is erased or the map is cleared.
  return it == FColumnFilters.end() ? nullptr : &it->second;
}

void TConversionFilterModel::ClearColumnFilters() {
  beginResetModel();
  FColumnFilters.clear();
  // Clearing also turns the switch back on, so the check box starts checked when the next filter
  // appears.
  FColumnFiltersActive = true;
  endResetModel();
}

void TConversionFilterModel::SetColumnFiltersActive(bool active) {
  beginResetModel();
  FColumnFiltersActive = active;
  endResetModel();
}

QString TConversionFilterModel::ColumnFiltersText() const {
  QStringList parts;
  for (const auto& [column, filter] : FColumnFilters) {
    const QString text = filter.Text(sourceModel()->headerData(column, Qt::Horizontal).toString());
    // A filter with a second condition gets parentheses only when another column's filter joins
    // it, so its own two conditions stay grouped.
    parts << (filter.Second && FColumnFilters.size() > 1 ? u'(' + text + u')' : text);
  }
  return parts.join(u' ' + ConversionText::FilterAnd + u' ');
}

bool TConversionFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  const TConversionListDS* source = Source();
  if (!source) return true;
  // A search overrides the column filters entirely: the row shows when any of the four columns
  // matches.
  if (!FSearch.isEmpty()) {
    for (int c = 0; c < TConversionListDS::ColumnCount; ++c)
      if (LikeMatch(source->FoldedText(sourceRow, c), FSearchPattern)) return true;
    return false;
  }
  if (!FColumnFiltersActive) return true;
  for (const auto& [column, filter] : FColumnFilters)
    if (!filter.Matches(source->CellText(sourceRow, column), source->FoldedText(sourceRow, column), Compare))
      return false;
  return true;
}

bool TConversionFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const QString a = left.data().toString();
  const QString b = right.data().toString();
  // Compare, when set, returns a negative, zero or positive order, and only negative means left
  // sorts first.
  return (Compare ? Compare(a, b) : QString::localeAwareCompare(a, b)) < 0;
}
