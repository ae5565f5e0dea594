#pragma once
// Search and column filters over a TConversionListDS. A search text replaces
// the column filters (and switches their lists off) while it is present.
#include <QSortFilterProxyModel>
#include <map>
#include <optional>

#include "editors/conversion/ColumnFilter.h"

class TConversionListDS;

class TConversionFilterModel : public QSortFilterProxyModel {
  Q_OBJECT
public:
  explicit TConversionFilterModel(QObject* parent = nullptr) : QSortFilterProxyModel(parent) {}

  // A row is shown when any column's text is LIKE '%' + Text + '%', ignoring case.
  void SetSearchText(const QString& text);
  const QString& SearchText() const { return FSearch; }

  void SetColumnFilter(int column, const std::optional<TColumnFilter>& filter);
  const TColumnFilter* ColumnFilter(int column) const;
  bool HasColumnFilters() const { return !FColumnFilters.empty(); }
  void ClearColumnFilters();
  // The filter bar's check box: filters kept but not applied when false.
  void SetColumnFiltersActive(bool active);
  bool ColumnFiltersActive() const { return FColumnFiltersActive; }
  // The column filters joined by "И", each named by its column's caption.
  QString ColumnFiltersText() const;

  TTextCompare Compare;

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
  const TConversionListDS* Source() const;

  QString FSearch;
  QString FSearchPattern;
  std::map<int, TColumnFilter> FColumnFilters;
  bool FColumnFiltersActive = true;
};
