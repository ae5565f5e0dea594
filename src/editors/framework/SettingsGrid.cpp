// Grid look and cell editors of the group editors.
#include "editors/framework/SettingsGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QStylePainter>
#include <QTableView>
#include <QTimer>

#include "common/CommonUtils.h"

void SetupSettingsGrid(QTableView* view, const QList<int>& widths) {
  // Fixes the grid's look: no sorting, no scroll bars, single-cell selection and a header that
  // neither moves nor reacts to clicks.
  view->setSortingEnabled(false);
  view->setCornerButtonEnabled(false);
  view->verticalHeader()->hide();
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectItems);
  // Editing starts on a double click, a click on the selected cell, the platform's edit key or any
  // typed key.
  view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  // The arrow keys move between cells; Tab moves on to the next control.
  view->setTabKeyNavigation(false);
  QHeaderView* header = view->horizontalHeader();
  header->setSectionsMovable(false);
  header->setSectionsClickable(false);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(10);
  // Entry i of widths fixes model column i; columns past the list keep the header's default
  // sizing.
  for (int i = 0; i < widths.size(); ++i) {
    header->setSectionResizeMode(i, QHeaderView::Fixed);
    header->resizeSection(i, widths[i]);
  }
  header->setFixedHeight(20);
  const int rows = view->model() ? view->model()->rowCount() : 0;
  if (rows > 0) {
    // Rows share the height left under the header: a view 120 high with a 1-pixel frame and the
    // 20-pixel header over 4 rows gives (120-2-20)/4 = 24 pixels; never below 16, and the vertical
    // header is left alone with no rows.
    const int rowHeight = std::max(16, (view->height() - 2 * view->frameWidth() - header->height()) / rows);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    view->verticalHeader()->setMinimumSectionSize(rowHeight);
  }
}

void FitColumnToText(QTableView* view, int column, const QString& sample) {
  // The sample's advance plus a 12-pixel margin; a column only grows, and the view widens by the
  // same amount so the other columns keep their widths: needed 80 over 60 gives an 80-pixel column
  // and a view 20 pixels wider.
  const int needed = view->fontMetrics().horizontalAdvance(sample) + 12;
  const int width = view->columnWidth(column);
  if (needed <= width) return;
  view->horizontalHeader()->resizeSection(column, needed);
  view->resize(view->width() + needed - width, view->height());
}

// ---- TGroupDataSource

QVariant TGroupDataSource::data(const QModelIndex& index, int role) const {
  if (role == Qt::TextAlignmentRole && index.isValid()) {
    // Answered for every valid cell: FCentred centres the text, otherwise it is left-aligned and
    // vertically centred; other roles go to the base class.
    if (FCentred) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  }
  return TSettingsDataSource::data(index, role);
}

Qt::ItemFlags TGroupDataSource::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = TSettingsDataSource::flags(index);
  // A label cell can be neither selected nor opened for editing.
  if (index.isValid() && IsLabelColumn(ColumnNumber(index.column()))) f &= ~(Qt::ItemIsSelectable | Qt::ItemIsEditable);
  return f;
}

// ---- TDigitsDelegate

QWidget* TDigitsDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  auto* edit = new QLineEdit(parent);
  edit->setFrame(false);
  edit->setMaxLength(FMaxDigits);
  // Only the digits 0 to 9 are accepted, the empty text included, so no sign can be typed; length
  // is capped at FMaxDigits.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  const QVariant alignment = index.data(Qt::TextAlignmentRole);
  if (alignment.isValid()) edit->setAlignment(alignment.value<Qt::Alignment>());
  (void)option;
  return edit;
}

void TDigitsDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->setText(index.data(Qt::EditRole).toString());
}

void TDigitsDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  auto* edit = qobject_cast<QLineEdit*>(editor);
  if (!edit) return;
  // An empty box becomes a null variant, which SetSettingValue stores as an empty string.
  model->setData(index, edit->text().isEmpty() ? QVariant() : QVariant(edit->text()), Qt::EditRole);
}

// ---- check list

QString CheckListText(const QList<TCheckListItem>& items, int value, const QString& delimiter) {
  QStringList parts;
  for (const TCheckListItem& item : items)
    if (value & item.Bit) parts << item.ShortText;
  return parts.join(delimiter);
}

TCheckListComboBox::TCheckListComboBox(const QList<TCheckListItem>& items, const QString& delimiter,
                                       QWidget* parent)
    : QComboBox(parent), FItems(items), FDelimiter(delimiter) {
  auto* model = new QStandardItemModel(this);
  for (const TCheckListItem& item : items) {
    auto* row = new QStandardItem(item.Description);
    // Rows are checkable but not selectable; each carries its bit in UserRole and starts
    // unchecked.
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    row->setData(item.Bit, Qt::UserRole);
    row->setData(Qt::Unchecked, Qt::CheckStateRole);
    model->appendRow(row);
  }
  setModel(model);
  // Plain item look so that the check boxes show in the list.
  setItemDelegate(new QStyledItemDelegate(this));
  // The list is as tall as the item count, so it never needs to scroll.
  setMaxVisibleItems(static_cast<int>(items.size()));
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // The popup is at least as wide as the widest description plus 24 pixels for the check box.
  view()->setMinimumWidth(view()->sizeHintForColumn(0) + 24);
  // The viewport gets the mouse and the view gets the keys, so clicks and Space toggle rows
  // instead of selecting one and closing the list.
  view()->viewport()->installEventFilter(this);
  view()->installEventFilter(this);
  setAccessibleName(QStringLiteral("Тип"));
}

int TCheckListComboBox::Value() const {
  int value = 0;
  for (int row = 0; row < count(); ++row)
    if (itemData(row, Qt::CheckStateRole).toInt() == Qt::Checked) value |= itemData(row, Qt::UserRole).toInt();
  return value;
}

void TCheckListComboBox::SetValue(int value) {
  for (int row = 0; row < count(); ++row)
    setItemData(row, (value & itemData(row, Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked,
                Qt::CheckStateRole);
  update();
}

void TCheckListComboBox::ToggleItem(int row) {
  if (row < 0 || row >= count()) return;
  const bool checked = itemData(row, Qt::CheckStateRole).toInt() == Qt::Checked;
  setItemData(row, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
  update();
}

void TCheckListComboBox::hidePopup() {
  // Visibility is read before hiding, so PopupClosed fires only when a list was actually open; a
  // second call emits nothing.
  const bool shown = view()->isVisible();
  QComboBox::hidePopup();
  if (shown) emit PopupClosed();
}

void TCheckListComboBox::paintEvent(QPaintEvent* event) {
  (void)event;
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The closed face shows the joined short texts of the checked items rather than the current
  // item's text, and without an icon.
  option.currentText = CheckListText(FItems, Value(), FDelimiter);
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

bool TCheckListComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view()->viewport() &&
      (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)) {
    const QModelIndex index = view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    // Double clicks are swallowed without toggling, and only a release over a row toggles it; both
    // return true so the list stays open.
    if (index.isValid() && event->type() == QEvent::MouseButtonRelease) ToggleItem(index.row());
    return true;
  }
  if (watched == view() && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    // Space toggles the list's current row.
    ToggleItem(view()->currentIndex().row());
    return true;
  }
  return QComboBox::eventFilter(watched, event);
}

TCheckListDelegate::TCheckListDelegate(const QList<TCheckListItem>& items, const QString& delimiter, QObject* parent)
    : QStyledItemDelegate(parent), FItems(items), FDelimiter(delimiter) {}

QString TCheckListDelegate::displayText(const QVariant& value, const QLocale& locale) const {
  (void)locale;
  return CheckListText(FItems, value.toInt(), FDelimiter);
}

void TCheckListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // Always centred, whatever alignment the model gives.
  option->displayAlignment = Qt::AlignCenter;
}

QWidget* TCheckListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
  (void)option;
  (void)index;
  auto* combo = new TCheckListComboBox(FItems, FDelimiter, parent);
  connect(combo, &TCheckListComboBox::PopupClosed, this, [this, combo] {
    // One choice per editor: the editor closes with its list. A view that
    // ends the edit itself (a panel read with the list still open) has
    // already taken the value and hides the editor, which closes the list:
    // nothing is left to do.
    disconnect(combo, &TCheckListComboBox::PopupClosed, this, nullptr);
    if (combo->isHidden()) return;
    auto* self = const_cast<TCheckListDelegate*>(this);
    // The commit comes first, because closeEditor leads the view to release the editor.
    emit self->commitData(combo);
    emit self->closeEditor(combo);
  });
  // The list drops down as soon as the cell is edited.
  QTimer::singleShot(0, combo, [combo] {
    if (combo->isVisible()) combo->showPopup();
  });
  return combo;
}

void TCheckListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  // The editor starts from the model's edit value read as a bit mask.
  if (auto* combo = qobject_cast<TCheckListComboBox*>(editor)) combo->SetValue(index.data(Qt::EditRole).toInt());
}

void TCheckListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  if (auto* combo = qobject_cast<TCheckListComboBox*>(editor))
    model->setData(index, QString::number(combo->Value()), Qt::EditRole);
}
