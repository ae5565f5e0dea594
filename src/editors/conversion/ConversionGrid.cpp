// The list editors' grid: the table view over the filter model, the header
// with the column filter buttons, the drop-down filter lists and the filter
// bar under the grid.
#include "editors/conversion/ConversionGrid.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "editors/conversion/ConversionCommon.h"

TConversionGrid::TConversionGrid(QWidget* parent) : QWidget(parent) {
  FFilter = new TConversionFilterModel(this);
  FView = new TSettingsGridView(this);
  FView->setObjectName(QStringLiteral("GridView"));
  // The header draws the per-column filter buttons, and a click on one reaches ShowFilterList
  // through FilterButtonClicked.
  FHeader = new TFilterHeaderView(FView);
  FHeader->setObjectName(QStringLiteral("GridHeader"));
  FView->setHorizontalHeader(FHeader);
  FView->setModel(FFilter);
  FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FView->setSelectionBehavior(QAbstractItemView::SelectRows);
  FView->setSelectionMode(QAbstractItemView::SingleSelection);
  FView->setSortingEnabled(false);
  FView->setWordWrap(false);
  FView->setAlternatingRowColors(false);
  FView->verticalHeader()->hide();
  FView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows have a fixed height of the font height plus 6, so a 16-pixel font gives 22-pixel rows.
  FView->verticalHeader()->setDefaultSectionSize(FView->fontMetrics().height() + 6);
  FHeader->setMinimumSectionSize(30);

  FFilterBar = new QFrame(this);
  FFilterBar->setObjectName(QStringLiteral("FilterBar"));
  FFilterBar->setFrameShape(QFrame::StyledPanel);
  FFilterClear = new QToolButton(FFilterBar);
  FFilterClear->setObjectName(QStringLiteral("FilterClearButton"));
  FFilterClear->setText(ConversionText::FilterClear);
  FFilterClear->setAutoRaise(true);
  FFilterActive = new QCheckBox(FFilterBar);
  FFilterActive->setObjectName(QStringLiteral("FilterActiveCheckBox"));
  FFilterActive->setAccessibleName(ConversionText::FilterActive);
  auto* bar = new QHBoxLayout(FFilterBar);
  bar->setContentsMargins(2, 1, 2, 1);
  bar->addWidget(FFilterClear);
  bar->addWidget(FFilterActive, 1);
  // The bar starts hidden; UpdateFilterControls shows it only when column filters exist and no
  // search is active.
  FFilterBar->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FView, 1);
  layout->addWidget(FFilterBar);

  connect(FHeader, &TFilterHeaderView::FilterButtonClicked, this, [this](int column) { ShowFilterList(column); });
  // Filtering the view's key events catches Alt+Down before the view handles it as a plain Down.
  FView->installEventFilter(this);
  connect(FFilterClear, &QToolButton::clicked, this, &TConversionGrid::ClearColumnFilters);
  // The check box goes through ChangeFilter so the focus is kept and the bar text is redrawn.
  // UpdateFilterControls blocks its signals while it sets the state, so that call does not
  // re-enter here.
  connect(FFilterActive, &QCheckBox::toggled, this,
          [this](bool on) { ChangeFilter([&] { FFilter->SetColumnFiltersActive(on); }); });
}

bool TConversionGrid::eventFilter(QObject* watched, QEvent* event) {
  // From the keyboard: Alt+Down opens the filter list of the focused column.
  if (watched == FView && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
      const QModelIndex current = FView->currentIndex();
      // With no current cell, the first column's list opens. The key is consumed even when
      // ShowFilterList refuses because a search has the lists switched off.
      ShowFilterList(current.isValid() ? current.column() : 0);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TConversionGrid::SetSource(TConversionListDS* source) {
  FSource = source;
  // A null source empties the proxy and leaves the accessible name as it was.
  FFilter->setSourceModel(source);
  if (!source) return;
  QStringList names;
  // The view's accessible name lists the column captions joined by commas, for example "A, B, C,
  // D".
  for (int c = 0; c < source->columnCount(); ++c) names << ColumnCaption(c);
  FView->setAccessibleName(names.join(QStringLiteral(", ")));
}

void TConversionGrid::SetColumnWidths(const std::vector<int>& widths) {
  // Widths apply by position from column 0; columns without an entry keep their width.
  for (size_t c = 0; c < widths.size(); ++c) FHeader->resizeSection(static_cast<int>(c), widths[c]);
}

QString TConversionGrid::ColumnCaption(int column) const {
  return FSource ? FSource->headerData(column, Qt::Horizontal).toString() : QString();
}

void TConversionGrid::ChangeFilter(const std::function<void()>& change) {
  // The focus is saved as a source record, because view row numbers shift with the filter. After
  // the reset, FocusRecord restores it only if that record still passes; otherwise this call
  // focuses nothing.
  const int focused = FocusedRecord();
  change();
  FocusRecord(focused);
  UpdateFilterControls();
}

void TConversionGrid::SetSearchText(const QString& text) {
  ChangeFilter([&] { FFilter->SetSearchText(text); });
}

void TConversionGrid::UpdateFilterControls() {
  const bool searching = !FFilter->SearchText().isEmpty();
  // While a search is active the header's lists are disabled, and ShowFilterList returns null.
  FHeader->SetFilterListsEnabled(!searching);
  QList<int> filtered;
  for (int c = 0; c < TConversionListDS::ColumnCount; ++c)
    if (FFilter->ColumnFilter(c)) filtered << c;
  FHeader->SetFilteredColumns(filtered);
  const bool showBar = !searching && FFilter->HasColumnFilters();
  if (showBar) {
    // Blocking keeps setChecked from calling SetColumnFiltersActive and running ChangeFilter
    // again.
    const QSignalBlocker block(FFilterActive);
    FFilterActive->setText(FFilter->ColumnFiltersText());
    FFilterActive->setChecked(FFilter->ColumnFiltersActive());
  }
  FFilterBar->setVisible(showBar);
  // Emitted after every change of the filter, searches included, once the controls show the new
  // state.
  emit FilterChanged();
}

int TConversionGrid::RowCount() const { return FFilter->rowCount(); }

int TConversionGrid::FocusedRow() const {
  const QModelIndex current = FView->currentIndex();
  return current.isValid() ? current.row() : -1;
}

int TConversionGrid::FocusedRecord() const {
  const QModelIndex current = FView->currentIndex();
  // The row is mapped to the source so it survives later filter changes; -1 means nothing is
  // focused.
  return current.isValid() ? FFilter->mapToSource(current).row() : -1;
}

void TConversionGrid::FocusRow(int viewRow) {
  // Rows outside the visible range are ignored without changing the focus.
  if (viewRow < 0 || viewRow >= RowCount()) return;
  const QModelIndex index = FFilter->index(viewRow, 0);
  FView->setCurrentIndex(index);
  FView->scrollTo(index);
}

void TConversionGrid::FocusRecord(int record) {
  if (!FSource || record < 0 || record >= FSource->rowCount()) return;
  // mapFromSource gives an invalid index when the record is filtered out, and the focus then stays
  // as it is.
  const QModelIndex index = FFilter->mapFromSource(FSource->index(record, 0));
  if (index.isValid()) FocusRow(index.row());
}

QMenu* TConversionGrid::ShowFilterList(int column) {
  if (!FHeader->FilterListsEnabled() || column < 0 || column >= FFilter->columnCount()) return nullptr;
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("FilterListMenu"));
  // The menu deletes itself when closed, so the returned pointer is good only while it is open.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  auto* group = new QActionGroup(menu);
  group->setExclusive(true);
  QAction* all = menu->addAction(ConversionText::FilterAll);
  QAction* custom = menu->addAction(ConversionText::FilterCustom);
  for (QAction* action : {all, custom}) {
    action->setCheckable(true);
    group->addAction(action);
  }
  (FFilter->ColumnFilter(column) ? custom : all)->setChecked(true);
  connect(all, &QAction::triggered, this, [this, column] { SetColumnFilter(column, std::nullopt); });
  connect(custom, &QAction::triggered, this, [this, column] { OpenCustomFilter(column); });
  const QRect button = FHeader->FilterButtonRect(column);
  // The menu opens just under the header, left-aligned with the column's button, whose rectangle
  // is in viewport coordinates.
  menu->popup(FHeader->viewport()->mapToGlobal(QPoint(button.left(), FHeader->height())));
  return menu;
}

TCustomFilterDialog* TConversionGrid::OpenCustomFilter(int column) {
  // The dialog starts from the column's current filter, or from none.
  auto* dialog = new TCustomFilterDialog(ColumnCaption(column), FFilter->ColumnFilter(column), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Only OK applies the dialog's filter; Cancel leaves the column as it was.
  connect(dialog, &QDialog::accepted, this, [this, dialog, column] { SetColumnFilter(column, dialog->Filter()); });
  // open() returns at once with the dialog window-modal, so the caller gets it before it is
  // answered.
  dialog->open();
  return dialog;
}

void TConversionGrid::SetColumnFilter(int column, const std::optional<TColumnFilter>& filter) {
  ChangeFilter([&] { FFilter->SetColumnFilter(column, filter); });
}

void TConversionGrid::ClearColumnFilters() {
  ChangeFilter([&] { FFilter->ClearColumnFilters(); });
}
