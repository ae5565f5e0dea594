// The list editors' grid. Cell texts are read from the table once per change
// and kept with their case-folded forms, so that a search over ten thousand
// rows only walks strings and the grid asks nothing of the table while it
// paints.
#include "editors/conversion/ConversionGrid.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionHeader>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "common/CommonUtils.h"
#include "editors/conversion/ConversionCommon.h"

bool LikeMatch(QStringView text, QStringView pattern) {
  // Greedy matching with one back-tracking point: the last '%' seen.
  qsizetype t = 0, p = 0, starP = -1, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == u'%') {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() && (pattern[p] == u'_' || pattern[p] == text[t])) {
      ++t;
      ++p;
    } else if (starP >= 0) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'%') ++p;
  return p == pattern.size();
}

// ---- filter conditions

const std::vector<TFilterOperator>& FilterOperators() {
  using O = TFilterOperator;
  static const std::vector<TFilterOperator> all = {
      O::Equal,   O::NotEqual, O::Less,       O::LessOrEqual,   O::Greater,  O::GreaterOrEqual,
      O::Like,    O::NotLike,  O::Blank,      O::NotBlank,      O::BeginsWith, O::NotBeginsWith,
      O::EndsWith, O::NotEndsWith, O::Contains, O::NotContains};
  return all;
}

QString FilterOperatorText(TFilterOperator op) {
  switch (op) {
    case TFilterOperator::Equal: return QStringLiteral("равно");
    case TFilterOperator::NotEqual: return QStringLiteral("не равно");
    case TFilterOperator::Less: return QStringLiteral("меньше");
    case TFilterOperator::LessOrEqual: return QStringLiteral("меньше или равно");
    case TFilterOperator::Greater: return QStringLiteral("больше");
    case TFilterOperator::GreaterOrEqual: return QStringLiteral("больше или равно");
    case TFilterOperator::Like: return QStringLiteral("похоже на");
    case TFilterOperator::NotLike: return QStringLiteral("не похоже на");
    case TFilterOperator::Blank: return QStringLiteral("пусто");
    case TFilterOperator::NotBlank: return QStringLiteral("не пусто");
    case TFilterOperator::BeginsWith: return QStringLiteral("начиная с");
    case TFilterOperator::NotBeginsWith: return QStringLiteral("не начиная с");
    case TFilterOperator::EndsWith: return QStringLiteral("заканчивая на");
    case TFilterOperator::NotEndsWith: return QStringLiteral("не заканчивая на");
    case TFilterOperator::Contains: return QStringLiteral("содержит");
    case TFilterOperator::NotContains: return QStringLiteral("не содержит");
  }
  return {};
}

bool FilterOperatorTakesValue(TFilterOperator op) {
  return op != TFilterOperator::Blank && op != TFilterOperator::NotBlank;
}

bool TFilterCondition::Matches(const QString& text, const QString& folded, const TTextCompare& compare) const {
  const auto order = [&] { return compare ? compare(text, Value) : QString::localeAwareCompare(text, Value); };
  const QString value = Value.toCaseFolded();
  switch (Operator) {
    case TFilterOperator::Equal: return order() == 0;
    case TFilterOperator::NotEqual: return order() != 0;
    case TFilterOperator::Less: return order() < 0;
    case TFilterOperator::LessOrEqual: return order() <= 0;
    case TFilterOperator::Greater: return order() > 0;
    case TFilterOperator::GreaterOrEqual: return order() >= 0;
    case TFilterOperator::Like: return LikeMatch(folded, value);
    case TFilterOperator::NotLike: return !LikeMatch(folded, value);
    case TFilterOperator::Blank: return text.isEmpty();
    case TFilterOperator::NotBlank: return !text.isEmpty();
    case TFilterOperator::BeginsWith: return folded.startsWith(value);
    case TFilterOperator::NotBeginsWith: return !folded.startsWith(value);
    case TFilterOperator::EndsWith: return folded.endsWith(value);
    case TFilterOperator::NotEndsWith: return !folded.endsWith(value);
    case TFilterOperator::Contains: return folded.contains(value);
    case TFilterOperator::NotContains: return !folded.contains(value);
  }
  return false;
}

bool TColumnFilter::Matches(const QString& text, const QString& folded, const TTextCompare& compare) const {
  const bool first = First.Matches(text, folded, compare);
  if (!Second) return first;
  if (OrJoin && first) return true;
  if (!OrJoin && !first) return false;
  return Second->Matches(text, folded, compare);
}

QString TColumnFilter::Text(const QString& caption) const {
  const auto condition = [&](const TFilterCondition& c) {
    QString text = caption + u' ' + FilterOperatorText(c.Operator);
    if (FilterOperatorTakesValue(c.Operator)) text += u' ' + c.Value;
    return text;
  };
  QString text = condition(First);
  if (Second)
    text += u' ' + (OrJoin ? ConversionText::FilterOr : ConversionText::FilterAnd) + u' ' + condition(*Second);
  return text;
}

// ---- data source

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

// ---- filter model

const TConversionListDS* TConversionFilterModel::Source() const {
  return qobject_cast<const TConversionListDS*>(sourceModel());
}

// Every change of the filter resets the model instead of refiltering it
// incrementally: one keystroke may hide or show thousands of scattered rows,
// which the view would take range by range. The grid keeps the focus.
void TConversionFilterModel::SetSearchText(const QString& text) {
  beginResetModel();
  FSearch = text;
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
  if (filter) FColumnFiltersActive = true;
  endResetModel();
}

const TColumnFilter* TConversionFilterModel::ColumnFilter(int column) const {
  const auto it = FColumnFilters.find(column);
  return it == FColumnFilters.end() ? nullptr : &it->second;
}

void TConversionFilterModel::ClearColumnFilters() {
  beginResetModel();
  FColumnFilters.clear();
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
    parts << (filter.Second && FColumnFilters.size() > 1 ? u'(' + text + u')' : text);
  }
  return parts.join(u' ' + ConversionText::FilterAnd + u' ');
}

bool TConversionFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  const TConversionListDS* source = Source();
  if (!source) return true;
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
  return (Compare ? Compare(a, b) : QString::localeAwareCompare(a, b)) < 0;
}

// ---- header

namespace {
constexpr int FilterButtonWidth = 16;
}

TFilterHeaderView::TFilterHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsMovable(false);
  setSectionsClickable(false);
  setSortIndicatorShown(false);
  setHighlightSections(false);
}

void TFilterHeaderView::SetFilterListsEnabled(bool enabled) {
  FFilterListsEnabled = enabled;
  viewport()->update();
}

void TFilterHeaderView::SetFilteredColumns(const QList<int>& columns) {
  FFiltered = columns;
  viewport()->update();
}

QRect TFilterHeaderView::FilterButtonRect(int logicalIndex) const {
  const int left = sectionViewportPosition(logicalIndex);
  const int size = sectionSize(logicalIndex);
  if (left < 0 && left + size <= 0) return {};
  return QRect(left + size - FilterButtonWidth - 1, 2, FilterButtonWidth, height() - 4);
}

void TFilterHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (!rect.isValid()) return;
  QStyleOptionHeader option;
  initStyleOptionForIndex(&option, logicalIndex);
  option.rect = rect;
  style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
  QStyleOptionHeader label = option;
  if (FFilterListsEnabled) label.rect = rect.adjusted(0, 0, -FilterButtonWidth, 0);
  style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
  if (!FFilterListsEnabled) return;
  const QRect button(rect.right() - FilterButtonWidth, rect.top() + 2, FilterButtonWidth, rect.height() - 4);
  if (FFiltered.contains(logicalIndex)) painter->fillRect(button, palette().color(QPalette::Highlight).lighter(160));
  QStyleOption arrow;
  arrow.initFrom(this);
  arrow.rect = QRect(button.center().x() - 4, button.center().y() - 3, 9, 7);
  style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, this);
}

void TFilterHeaderView::mousePressEvent(QMouseEvent* event) {
  if (FFilterListsEnabled && event->button() == Qt::LeftButton) {
    const int column = logicalIndexAt(event->position().toPoint());
    if (column >= 0 && FilterButtonRect(column).contains(event->position().toPoint())) {
      emit FilterButtonClicked(column);
      event->accept();
      return;
    }
  }
  QHeaderView::mousePressEvent(event);
}

QSize TFilterHeaderView::sectionSizeFromContents(int logicalIndex) const {
  QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
  size.rwidth() += FilterButtonWidth;
  return size;
}

// ---- custom filter dialog

namespace {

QComboBox* OperatorCombo(QWidget* parent, bool withNone, const char* name) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  if (withNone) combo->addItem(QString(), -1);
  for (TFilterOperator op : FilterOperators()) combo->addItem(FilterOperatorText(op), static_cast<int>(op));
  combo->setAccessibleName(ConversionText::FilterOperator);
  return combo;
}

void ShowCondition(QComboBox* combo, QLineEdit* edit, const TFilterCondition& condition) {
  combo->setCurrentIndex(combo->findData(static_cast<int>(condition.Operator)));
  edit->setText(condition.Value);
}

std::optional<TFilterCondition> ReadCondition(const QComboBox* combo, const QLineEdit* edit) {
  const int op = combo->currentData().toInt();
  if (op < 0) return std::nullopt;
  TFilterCondition condition{static_cast<TFilterOperator>(op), edit->text()};
  if (!FilterOperatorTakesValue(condition.Operator)) condition.Value.clear();
  return condition;
}

}  // namespace

TCustomFilterDialog::TCustomFilterDialog(const QString& columnCaption, const TColumnFilter* current, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("CustomFilterDialog"));
  setWindowTitle(ConversionText::FilterDialogCaption);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(ConversionText::FilterShowRows, this));
  auto* column = new QLabel(columnCaption, this);
  QFont bold = column->font();
  bold.setBold(true);
  column->setFont(bold);
  layout->addWidget(column);

  auto* grid = new QGridLayout;
  FFirstOperator = OperatorCombo(this, false, "FirstOperatorCombo");
  FFirstValue = new QLineEdit(this);
  FFirstValue->setObjectName(QStringLiteral("FirstValueEdit"));
  FFirstValue->setAccessibleName(ConversionText::FilterValue);
  FAnd = new QRadioButton(ConversionText::FilterAnd, this);
  FAnd->setObjectName(QStringLiteral("AndRadio"));
  FOr = new QRadioButton(ConversionText::FilterOr, this);
  FOr->setObjectName(QStringLiteral("OrRadio"));
  FAnd->setChecked(true);
  FSecondOperator = OperatorCombo(this, true, "SecondOperatorCombo");
  FSecondValue = new QLineEdit(this);
  FSecondValue->setObjectName(QStringLiteral("SecondValueEdit"));
  FSecondValue->setAccessibleName(ConversionText::FilterValue);
  grid->addWidget(FFirstOperator, 0, 0);
  grid->addWidget(FFirstValue, 0, 1);
  auto* joins = new QHBoxLayout;
  joins->addSpacing(20);
  joins->addWidget(FAnd);
  joins->addWidget(FOr);
  joins->addStretch();
  grid->addLayout(joins, 1, 0, 1, 2);
  grid->addWidget(FSecondOperator, 2, 0);
  grid->addWidget(FSecondValue, 2, 1);
  grid->setColumnMinimumWidth(0, 170);
  grid->setColumnMinimumWidth(1, 200);
  layout->addLayout(grid);
  layout->addWidget(new QLabel(ConversionText::FilterHint, this));

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(ConversionText::Ok, QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OkButton"));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(ConversionText::Cancel, QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  const auto enableValues = [this] {
    FFirstValue->setEnabled(FilterOperatorTakesValue(static_cast<TFilterOperator>(FFirstOperator->currentData().toInt())));
    const int second = FSecondOperator->currentData().toInt();
    FSecondValue->setEnabled(second >= 0 && FilterOperatorTakesValue(static_cast<TFilterOperator>(second)));
  };
  connect(FFirstOperator, &QComboBox::currentIndexChanged, this, enableValues);
  connect(FSecondOperator, &QComboBox::currentIndexChanged, this, enableValues);
  if (current) {
    ShowCondition(FFirstOperator, FFirstValue, current->First);
    if (current->Second) ShowCondition(FSecondOperator, FSecondValue, *current->Second);
    FOr->setChecked(current->OrJoin);
  }
  enableValues();
  setFixedSize(sizeHint());
}

std::optional<TColumnFilter> TCustomFilterDialog::Filter() const {
  const auto first = ReadCondition(FFirstOperator, FFirstValue);
  if (!first) return std::nullopt;
  TColumnFilter filter;
  filter.First = *first;
  filter.Second = ReadCondition(FSecondOperator, FSecondValue);
  filter.OrJoin = filter.Second && FOr->isChecked();
  return filter;
}

// ---- the grid

TConversionGrid::TConversionGrid(QWidget* parent) : QWidget(parent) {
  FFilter = new TConversionFilterModel(this);
  FView = new TSettingsGridView(this);
  FView->setObjectName(QStringLiteral("GridView"));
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
  FFilterBar->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FView, 1);
  layout->addWidget(FFilterBar);

  connect(FHeader, &TFilterHeaderView::FilterButtonClicked, this, [this](int column) { ShowFilterList(column); });
  FView->installEventFilter(this);
  connect(FFilterClear, &QToolButton::clicked, this, &TConversionGrid::ClearColumnFilters);
  connect(FFilterActive, &QCheckBox::toggled, this,
          [this](bool on) { ChangeFilter([&] { FFilter->SetColumnFiltersActive(on); }); });
}

bool TConversionGrid::eventFilter(QObject* watched, QEvent* event) {
  // From the keyboard: Alt+Down opens the filter list of the focused column.
  if (watched == FView && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
      const QModelIndex current = FView->currentIndex();
      ShowFilterList(current.isValid() ? current.column() : 0);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TConversionGrid::SetSource(TConversionListDS* source) {
  FSource = source;
  FFilter->setSourceModel(source);
  if (!source) return;
  QStringList names;
  for (int c = 0; c < source->columnCount(); ++c) names << ColumnCaption(c);
  FView->setAccessibleName(names.join(QStringLiteral(", ")));
}

void TConversionGrid::SetColumnWidths(const std::vector<int>& widths) {
  for (size_t c = 0; c < widths.size(); ++c) FHeader->resizeSection(static_cast<int>(c), widths[c]);
}

QString TConversionGrid::ColumnCaption(int column) const {
  return FSource ? FSource->headerData(column, Qt::Horizontal).toString() : QString();
}

void TConversionGrid::ChangeFilter(const std::function<void()>& change) {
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
  FHeader->SetFilterListsEnabled(!searching);
  QList<int> filtered;
  for (int c = 0; c < TConversionListDS::ColumnCount; ++c)
    if (FFilter->ColumnFilter(c)) filtered << c;
  FHeader->SetFilteredColumns(filtered);
  const bool showBar = !searching && FFilter->HasColumnFilters();
  if (showBar) {
    const QSignalBlocker block(FFilterActive);
    FFilterActive->setText(FFilter->ColumnFiltersText());
    FFilterActive->setChecked(FFilter->ColumnFiltersActive());
  }
  FFilterBar->setVisible(showBar);
  emit FilterChanged();
}

int TConversionGrid::RowCount() const { return FFilter->rowCount(); }

int TConversionGrid::FocusedRow() const {
  const QModelIndex current = FView->currentIndex();
  return current.isValid() ? current.row() : -1;
}

int TConversionGrid::FocusedRecord() const {
  const QModelIndex current = FView->currentIndex();
  return current.isValid() ? FFilter->mapToSource(current).row() : -1;
}

void TConversionGrid::FocusRow(int viewRow) {
  if (viewRow < 0 || viewRow >= RowCount()) return;
  const QModelIndex index = FFilter->index(viewRow, 0);
  FView->setCurrentIndex(index);
  FView->scrollTo(index);
}

void TConversionGrid::FocusRecord(int record) {
  if (!FSource || record < 0 || record >= FSource->rowCount()) return;
  const QModelIndex index = FFilter->mapFromSource(FSource->index(record, 0));
  if (index.isValid()) FocusRow(index.row());
}

QMenu* TConversionGrid::ShowFilterList(int column) {
  if (!FHeader->FilterListsEnabled() || column < 0 || column >= FFilter->columnCount()) return nullptr;
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("FilterListMenu"));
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
  menu->popup(FHeader->viewport()->mapToGlobal(QPoint(button.left(), FHeader->height())));
  return menu;
}

TCustomFilterDialog* TConversionGrid::OpenCustomFilter(int column) {
  auto* dialog = new TCustomFilterDialog(ColumnCaption(column), FFilter->ColumnFilter(column), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, dialog, column] { SetColumnFilter(column, dialog->Filter()); });
  dialog->open();
  return dialog;
}

void TConversionGrid::SetColumnFilter(int column, const std::optional<TColumnFilter>& filter) {
  ChangeFilter([&] { FFilter->SetColumnFilter(column, filter); });
}

void TConversionGrid::ClearColumnFilters() {
  ChangeFilter([&] { FFilter->ClearColumnFilters(); });
}
