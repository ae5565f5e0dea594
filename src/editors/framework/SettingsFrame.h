#pragma once
// The base of every group editor: a frame hosted in a collapsible settings
// panel that shows one group of the shared settings tree, validates what the
// user typed and stores it back. Simple controls reach the tree only through
// Apply; grid cells reach it as soon as they are edited (TSettingsDataSource).
#include <QAbstractTableModel>
#include <QFrame>
#include <QString>
#include <QTableView>
#include <QVariant>
#include <functional>
#include <string>

class QComboBox;
class QLineEdit;
class QScrollArea;
class QWheelEvent;
class IMessageBoxes;
class TSetting;
class TSettingsList;
class TSettingsPanelFrame;

// Device text (windows-1251 bytes) <-> text shown in a control.
QString DeviceToText(const std::string& cp1251);
std::string TextToDevice(const QString& text);

class TSettingsFrame : public QFrame {
  Q_OBJECT
public:
  // The owner panel is required: construction throws std::invalid_argument without one.
  explicit TSettingsFrame(TSettingsPanelFrame* ownerPanel);
  ~TSettingsFrame() override;

  TSettingsPanelFrame* OwnerPanel() const { return FOwnerPanel; }
  // The host's scroll box, taken from the owner panel at construction.
  QScrollArea* ScrollBox() const { return FScrollBox; }

  // Root of the shared settings tree; assigned by the host, not owned.
  void SetSettingsList(TSettingsList* list) { FSettingsList = list; }
  TSettingsList* SettingsList() const { return FSettingsList; }

  // Called by the validators on a failure before their message (opens the panel).
  std::function<void(TSettingsFrame*)> OnApplyError;

  // Where the validators' messages go; the host's boxes unless a test sets its own.
  void SetMessageBoxes(IMessageBoxes* messages) { FMessages = messages; }
  IMessageBoxes* MessageBoxes() const;

  // Binds the frame to the tree and shows the values; false when the list is
  // not assigned or a required setting is missing.
  virtual bool InitSettings() = 0;
  // Validates the controls in the group's order and stores each accepted value;
  // false at the first invalid value (its message shown, its control focused).
  virtual bool Apply() = 0;
  // Shows the tree's current values again after the tree was refilled.
  virtual bool LoadParameters() = 0;

  // Scrolls the host's scroll box by one step of its vertical bar: down for a
  // delta <= 0, up otherwise. Returns true (the event is handled).
  bool OnFrameMouseWheel(int delta);
  // Gives Control the input focus when the frame is visible. A control that
  // cannot take it (its panel hidden by the host) is logged, not an error.
  void FocusControl(QWidget* control);
  // Ends every open cell editor of the frame's grids as Enter would, so that
  // what a cell shows is in the tree (or list) before anything reads the form;
  // focus and the window's state play no part. False when a grid refused a
  // value (its message shown, the cell kept as it was).
  bool CommitEdits();

protected:
  // Frames with combo boxes do not scroll while one of them is dropped down.
  virtual bool AnyComboDroppedDown() const;
  void wheelEvent(QWheelEvent* event) override;
  // Every drop-down list of the frame follows the frame's wheel rule: a closed
  // list never changes its value under the wheel.
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Grid views and other children whose wheel events scroll the panels instead.
  void RouteWheelOf(QWidget* child);

private:
  TSettingsPanelFrame* FOwnerPanel;
  QScrollArea* FScrollBox;
  TSettingsList* FSettingsList = nullptr;
  IMessageBoxes* FMessages = nullptr;
};

// Base of the grids' models: rows from the group's rule, cells read from the
// tree (or list) when shown and written into it as soon as they are edited.
// Columns are numbered from 1 for the leftmost, as the group editors name them.
class TSettingsDataSource : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit TSettingsDataSource(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // The grid's columns: captions in order (column number = index + 1).
  void SetColumns(const QStringList& captions);
  int ColumnNumber(int modelColumn) const { return modelColumn + 1; }

  virtual int GetRecordCount() const = 0;
  // Column is the column number (1 = leftmost).
  virtual QVariant GetValue(int row, int column) const = 0;
  virtual bool SetValue(int row, int column, const QVariant& value) = 0;
  // Label columns are read-only and shown on the button-face background.
  virtual bool IsLabelColumn(int column) const { (void)column; return false; }
  virtual bool IsReadOnly(int row, int column) const { return IsLabelColumn(column) || row < 0; }
  // The tree or list changed underneath: every cell is shown again.
  void DataChanged();
  // How many typed values the grid refused with a message so far.
  int Refusals() const { return FRefusals; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // String fields of array elements (operators, servers): the field's current
  // string, and storing a cell's text (empty when the cell holds no value).
  static QString GetSettingValue(const TSetting* element, int field);
  static void SetSettingValue(TSetting* element, int field, const QVariant& value);

protected:
  // Class name used in the error log ("TCspDS.GetValue" ...).
  virtual const char* ClassName() const { return "TSettingsDataSource"; }
  // A typed number the cell cannot hold: the field's range message (Limits
  // and Label as Apply checks them) from the frame that owns the grid, and the
  // cell keeps its value. Returns false for SetValue to pass on.
  bool RefuseNumber(const TSetting* limits, int64_t number, const QString& label);

private:
  QStringList FCaptions;
  int FRefusals = 0;
};

// The grid view of the group editors: a table over a TSettingsDataSource that
// shows "<Нет данных для отображения>" while it has no rows.
class TSettingsGridView : public QTableView {
  Q_OBJECT
public:
  explicit TSettingsGridView(QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;
};

// The validators' widget forms. On failure each calls the frame's OnApplyError
// (the panel opens), then shows the product's error message; the tree is never
// changed. Label is the field's label as the user sees it.
namespace SettingsEdit {
// Combo form: any selected item; Value is the number the item carries (its data).
bool CheckNumberEdit(const TSetting* setting, QComboBox* combo, const QString& label, TSettingsFrame* frame,
                     int64_t& value);
// Edit form: a decimal integer among the node's values or within its limits.
bool CheckNumberEdit(const TSetting* setting, QLineEdit* edit, const QString& label, TSettingsFrame* frame,
                     int64_t& value);
bool CheckNumber(const TSetting* setting, int64_t value, const QString& label, TSettingsFrame* frame);
// Value receives the windows-1251 text of the box.
bool CheckStringEdit(const TSetting* setting, QLineEdit* edit, const QString& label, TSettingsFrame* frame,
                     std::string& value);
bool CheckString(const TSetting* setting, const std::string& cp1251, const QString& label, TSettingsFrame* frame);
bool CheckPhoneEdit(const TSetting* setting, QLineEdit* edit, const QString& label, TSettingsFrame* frame,
                    std::string& value);
}  // namespace SettingsEdit

// Combo boxes whose items carry the numbers they stand for: selects the first
// item whose number equals Value; false (selection unchanged) when none does.
bool SelectComboNumber(QComboBox* combo, int64_t value);
// The number of the selected item, or Fallback when nothing is selected.
int64_t ComboNumber(const QComboBox* combo, int64_t fallback);
