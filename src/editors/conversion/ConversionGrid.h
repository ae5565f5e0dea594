#pragma once
// The grid of the conversion-table list editors: a read-only table view over
// a list's data source, a search over every column, a drop-down filter list
// in each column header ("(Все)", "(Фильтр...)") with its custom-filter
// dialog, and a filter bar under the grid that shows the active column
// filters and clears them.
#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "editors/framework/SettingsFrame.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

// SQL LIKE: '%' matches any run of characters, '_' exactly one, everything
// else itself. Case is the caller's business (fold both sides).
bool LikeMatch(QStringView text, QStringView pattern);

// Operators of the custom column filter.
enum class TFilterOperator {
  Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Like, NotLike,
  Blank, NotBlank, BeginsWith, NotBeginsWith, EndsWith, NotEndsWith, Contains, NotContains
};
// In the order the filter dialog offers them.
const std::vector<TFilterOperator>& FilterOperators();
QString FilterOperatorText(TFilterOperator op);
// Blank and not blank look at no value.
bool FilterOperatorTakesValue(TFilterOperator op);

// Compares two display texts: negative, 0 or positive.
using TTextCompare = std::function<int(const QString&, const QString&)>;

struct TFilterCondition {
  TFilterOperator Operator = TFilterOperator::Equal;
  QString Value;
  // Text is the cell's display text, Folded its case-folded form. Ordering
  // and equality go through Compare; the pattern operators ignore case.
  bool Matches(const QString& text, const QString& folded, const TTextCompare& compare) const;
  bool operator==(const TFilterCondition&) const = default;
};

// One column's filter: a condition, optionally joined by AND or OR to a second.
struct TColumnFilter {
  TFilterCondition First;
  std::optional<TFilterCondition> Second;
  bool OrJoin = false;
  bool Matches(const QString& text, const QString& folded, const TTextCompare& compare) const;
  // "Код EPAF равно AB ИЛИ Код EPAF содержит C".
  QString Text(const QString& caption) const;
  bool operator==(const TColumnFilter&) const = default;
};

// The data source of a list editor: four read-only text columns read from
// the table when it is (re)shown; the grid, its search and filters work on
// these texts.
class TConversionListDS : public TSettingsDataSource {
  Q_OBJECT
public:
  static constexpr int ColumnCount = 4;
  using TRow = std::array<QString, ColumnCount>;

  explicit TConversionListDS(QObject* parent = nullptr) : TSettingsDataSource(parent) {}

  int GetRecordCount() const override { return static_cast<int>(FRows.size()); }
  QVariant GetValue(int row, int column) const override;
  bool SetValue(int row, int column, const QVariant& value) override;
  bool IsReadOnly(int row, int column) const override;

  // Reads every row of the table again and shows them.
  void Refresh();
  // Display text and case-folded text of a cell (model column from 0).
  const QString& CellText(int row, int modelColumn) const { return FRows[row][modelColumn]; }
  const QString& FoldedText(int row, int modelColumn) const { return FFolded[row][modelColumn]; }

protected:
  // The rows in table order, the cells in column order.
  virtual std::vector<TRow> ReadRows() const = 0;
  // The column number carried by a grid column; throws when there is none.
  int GetColumnData(int column) const;

private:
  std::vector<TRow> FRows;
  std::vector<TRow> FFolded;
};

// Search and column filters over a TConversionListDS. A search text replaces
// the column filters (and switches their lists off) while it is present.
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

// Column headers with a drop-down button for the column's filter list.
class TFilterHeaderView : public QHeaderView {
  Q_OBJECT
public:
  explicit TFilterHeaderView(QWidget* parent = nullptr);
  void SetFilterListsEnabled(bool enabled);
  bool FilterListsEnabled() const { return FFilterListsEnabled; }
  void SetFilteredColumns(const QList<int>& columns);
  // The column's drop-down button, in the header's viewport coordinates.
  QRect FilterButtonRect(int logicalIndex) const;

signals:
  void FilterButtonClicked(int logicalIndex);

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void mousePressEvent(QMouseEvent* event) override;
  QSize sectionSizeFromContents(int logicalIndex) const override;

private:
  bool FFilterListsEnabled = true;
  QList<int> FFiltered;
};

// The custom filter of one column: two conditions joined by "И" or "ИЛИ".
class TCustomFilterDialog : public QDialog {
  Q_OBJECT
public:
  TCustomFilterDialog(const QString& columnCaption, const TColumnFilter* current, QWidget* parent = nullptr);
  // The filter as entered; none when the first condition is left out.
  std::optional<TColumnFilter> Filter() const;

private:
  QComboBox* FFirstOperator;
  QLineEdit* FFirstValue;
  QRadioButton* FAnd;
  QRadioButton* FOr;
  QComboBox* FSecondOperator;
  QLineEdit* FSecondValue;
};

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
