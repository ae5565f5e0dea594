#pragma once
// What the group editors' grids share: the fixed look of their table views,
// the model base with label columns, and the cell editors (digits-only cells
// and the check-list drop-down of bit sets).
#include <QComboBox>
#include <QList>
#include <QStyledItemDelegate>

#include "editors/framework/SettingsFrame.h"

class QTableView;

// Fixed grid: the given column widths, a header row, no row header, no
// sorting, no moving or resizing of columns, no scroll bars; rows share the
// view's height below the header. Editing starts on a double click, on a
// click into the current cell or by typing. The arrow keys move between
// cells, Tab leaves the grid.
void SetupSettingsGrid(QTableView* view, const QList<int>& widths);

// Widens a column (and the view) where Sample, the longest text the column
// holds, would not fit the product's width in the system's font.
void FitColumnToText(QTableView* view, int column, const QString& sample);

// Model base of the group editors' grids: label columns cannot take the focus
// (they are neither editable nor selectable); cells may be centred.
class TGroupDataSource : public TSettingsDataSource {
  Q_OBJECT
public:
  using TSettingsDataSource::TSettingsDataSource;
  void SetCentred(bool centred) { FCentred = centred; }
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  bool FCentred = false;
};

// Digits-only cell editor. An emptied cell gives no value (a null variant);
// otherwise the digits as text. At most MaxDigits digits.
class TDigitsDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit TDigitsDelegate(QObject* parent, int maxDigits = 9) : QStyledItemDelegate(parent), FMaxDigits(maxDigits) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
  int FMaxDigits;
};

// One check item of a bit set: the description shown in the drop-down and the
// short text shown in the cell.
struct TCheckListItem {
  int Bit;
  QString Description;
  QString ShortText;
};

// The bit set's cell text: the short texts of the set bits joined by the
// delimiter, empty for no bit.
QString CheckListText(const QList<TCheckListItem>& items, int value, const QString& delimiter);

// A drop-down list of check items; clicking an item (or Space on it) toggles
// it and keeps the list open. The box shows the joined short texts.
class TCheckListComboBox : public QComboBox {
  Q_OBJECT
public:
  TCheckListComboBox(const QList<TCheckListItem>& items, const QString& delimiter, QWidget* parent = nullptr);
  // Sum of the bits of the checked items.
  int Value() const;
  // Checks the items whose bit is set in Value.
  void SetValue(int value);
  void ToggleItem(int row);
  void hidePopup() override;

signals:
  void PopupClosed();

protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QList<TCheckListItem> FItems;
  QString FDelimiter;
};

// Cell editor of a bit-set column: the cell shows the joined short texts; the
// editor is a TCheckListComboBox opened at once; closing its list stores the
// decimal text of the bit sum.
class TCheckListDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  TCheckListDelegate(const QList<TCheckListItem>& items, const QString& delimiter, QObject* parent);
  QString displayText(const QVariant& value, const QLocale& locale) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
  QList<TCheckListItem> FItems;
  QString FDelimiter;
};
