#pragma once
// The grid of the conversion-table list editors: a read-only table view over
// a list's data source, a search over every column, a drop-down filter list
// in each column header ("(Все)", "(Фильтр...)") with its custom-filter
// dialog, and a filter bar under the grid that shows the active column
// filters and clears them.
#include <QFrame>
#include <functional>
#include <optional>
#include <vector>

#include "editors/conversion/ColumnFilter.h"
#include "editors/conversion/ConversionFilterModel.h"
#include "editors/conversion/ConversionListDS.h"
#include "editors/conversion/CustomFilterDialog.h"
#include "editors/conversion/FilterHeaderView.h"
#include "editors/framework/SettingsFrame.h"

class QCheckBox;
class QMenu;
class QToolButton;

class TConversionGrid : public QWidget {
  Q_OBJECT
public:
  explicit TConversionGrid(QWidget* parent = nullptr);

  // Binds the source (not owned) and names the header's columns.
  void SetSource(TConversionListDS* source);
  void SetColumnWidths(const std::vector<int>& widths);
  void SetCompare(TTextCompare compare) { FFilter->Compare = std::move(compare); }

  QTableView* View() const { return FView; }
  TConversionFilterModel* FilterModel() const { return FFilter; }
  TFilterHeaderView* Header() const { return FHeader; }
  QFrame* FilterBar() const { return FFilterBar; }

  // Search of the list editors: a text replaces the filter, hides the
  // filter bar and switches the column filter lists off; an empty text
  // clears the filter and switches them on again.
  void SetSearchText(const QString& text);

  int RowCount() const;
  // Focused row of the view (-1 for none) and the table row it shows.
  int FocusedRow() const;
  int FocusedRecord() const;
  void FocusRow(int viewRow);
  void FocusRecord(int record);

  // The column's drop-down filter list, shown under its header button.
  QMenu* ShowFilterList(int column);
  // The custom filter dialog of the column, opened (not yet answered).
  TCustomFilterDialog* OpenCustomFilter(int column);
  void SetColumnFilter(int column, const std::optional<TColumnFilter>& filter);
  void ClearColumnFilters();

signals:
  void FilterChanged();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Runs a change of the filter, keeps the focused conversion when it stays
  // visible, and shows the filter's state in the header and the filter bar.
  void ChangeFilter(const std::function<void()>& change);
  void UpdateFilterControls();
  QString ColumnCaption(int column) const;

  TConversionListDS* FSource = nullptr;
  TConversionFilterModel* FFilter;
  TSettingsGridView* FView;
  TFilterHeaderView* FHeader;
  QFrame* FFilterBar;
  QCheckBox* FFilterActive;
  QToolButton* FFilterClear;
};
