// The group editors' base frame, the grids' model base and the validators'
// widget forms over the value checks of the settings tree.
#include "editors/framework/SettingsFrame.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QScrollArea>
#include <QWheelEvent>
#include <stdexcept>

#include "common/CommonUtils.h"
#include "common/Cp1251.h"
#include "config/Settings.h"
#include "editors/framework/SettingsPanel.h"
#include "editors/framework/Translations.h"
#include "editors/framework/WidgetMessageBoxes.h"
#include "workflows/ConfiguratorSession.h"

QString DeviceToText(const std::string& cp1251) { return QString::fromStdString(Cp1251ToUtf8(cp1251)); }

std::string TextToDevice(const QString& text) { return Utf8ToCp1251(text.toStdString()); }

// FScrollBox is read in the initializer list, before the body's null check runs, hence the
// conditional there; a null owner still reaches the throw and the frame is never completed.
TSettingsFrame::TSettingsFrame(TSettingsPanelFrame* ownerPanel)
    : QFrame(ownerPanel), FOwnerPanel(ownerPanel), FScrollBox(ownerPanel ? ownerPanel->ScrollBox() : nullptr) {
  if (!ownerPanel) throw std::invalid_argument("TSettingsFrame: the owner must be a settings panel");
  // Keeps the width the QFrame already has and sets only a starting height of 82 pixels.
  resize(width(), 82);
}

TSettingsFrame::~TSettingsFrame() = default;

// One function-local TWidgetMessageBoxes is shared by every frame and built on the first call;
// boxes set through SetMessageBoxes are returned instead, and the shared instance is then left
// untouched.
IMessageBoxes* TSettingsFrame::MessageBoxes() const {
  static TWidgetMessageBoxes shared;
  if (FMessages) return FMessages;
  // The shared instance is reparented on each call, so its messages appear over the window of the
  // frame that asked last.
  shared.SetParent(window());
  return &shared;
}

bool TSettingsFrame::OnFrameMouseWheel(int delta) {
  // The guarded call's fallback is true, so the wheel is reported handled even when the call
  // fails; with a combo list open the box does not scroll at all.
  return GuardedCall("TSettingsFrame.OnFrameMouseWheel", true, [&] {
    if (AnyComboDroppedDown()) return true;
    ScrollSettingsBox(FScrollBox, delta);
    return true;
  });
}

// A null control or a hidden frame makes this a no-op; an invisible or disabled control raises
// EKorvanError inside the guarded call, named after this frame's object name, instead of taking
// the focus.
void TSettingsFrame::FocusControl(QWidget* control) {
  GuardedCall("TSettingsFrame.FocusControl " + objectName().toStdString(), [&] {
    if (!control || isHidden()) return;
    if (!control->isVisible() || !control->isEnabled())
      throw EKorvanError("Cannot focus a disabled or invisible control " + control->objectName().toStdString());
    control->setFocus(Qt::OtherFocusReason);
  });
}

bool TSettingsFrame::CommitEdits() {
  return GuardedCall("TSettingsFrame.CommitEdits", false, [&] {
    bool accepted = true;
    // Each item view among the frame's descendants is checked, and only one whose current cell has
    // an open editor widget is touched.
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
      const QModelIndex index = view->currentIndex();
      QWidget* editor = index.isValid() ? view->indexWidget(index) : nullptr;
      if (!editor) continue;
      const auto* source = qobject_cast<const TSettingsDataSource*>(view->model());
      // The count is taken before the commit so a rise afterwards shows setData refused this
      // value: 2 before and 3 after marks the whole call as not accepted, while the other grids
      // are still committed.
      const int refusals = source ? source->Refusals() : 0;
      // What the cell editor's delegate signals on Enter: the view stores the
      // editor's value through the delegate, then closes the editor.
      QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
      // commitData makes the view call the delegate's setModelData, which ends in the model's
      // setData; only then does closeEditor with NoHint remove the editor without moving to
      // another cell.
      emit delegate->commitData(editor);
      emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
      if (source && source->Refusals() != refusals) accepted = false;
    }
    return accepted;
  });
}

// A combo counts as dropped down while its popup list view is visible.
bool TSettingsFrame::AnyComboDroppedDown() const {
  for (const QComboBox* combo : findChildren<QComboBox*>())
    if (combo->view() && combo->view()->isVisible()) return true;
  return false;
}

void TSettingsFrame::wheelEvent(QWheelEvent* event) {
  // The vertical angle delta is passed on unchanged, and the event is accepted so it does not also
  // propagate to the parent widgets.
  OnFrameMouseWheel(event->angleDelta().y());
  event->accept();
}

void TSettingsFrame::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  // Each combo's wheel is sent to this frame's eventFilter, so scrolling over a closed list
  // scrolls the panel instead of changing its selection.
  for (QComboBox* combo : findChildren<QComboBox*>()) RouteWheelOf(combo);
}

void TSettingsFrame::RouteWheelOf(QWidget* child) {
  if (!child) return;
  child->installEventFilter(this);
  // Wheel events over a view's cells are delivered to its viewport, not to the view itself, so the
  // filter goes on both.
  if (auto* view = qobject_cast<QAbstractItemView*>(child)) view->viewport()->installEventFilter(this);
}

// Every wheel event that reaches a watched child is consumed here: it scrolls the host box and
// returns true so the child never handles it; other events go on to the base filter.
bool TSettingsFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    OnFrameMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
    event->accept();
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

// ---- TSettingsGridView

TSettingsGridView::TSettingsGridView(QWidget* parent) : QTableView(parent) {
  verticalHeader()->hide();
  setSelectionBehavior(QAbstractItemView::SelectRows);
}

void TSettingsGridView::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  // The table paints first; the note is drawn only when there is no model or it has zero rows,
  // centred horizontally 8 pixels below the viewport's top in the disabled text colour.
  if (model() && model()->rowCount() > 0) return;
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
  painter.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop, EmptyGridNote());
}

// ---- TSettingsDataSource

void TSettingsDataSource::SetColumns(const QStringList& captions) {
  // A reset makes attached views drop their cached rows and columns, since the column count
  // follows the captions.
  beginResetModel();
  FCaptions = captions;
  endResetModel();
}

void TSettingsDataSource::DataChanged() {
  // An empty reset pair is enough: the views query rowCount and every cell again.
  beginResetModel();
  endResetModel();
}

int TSettingsDataSource::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // The guard is named after the subclass, e.g. "TCspDS.GetRecordCount", and gets 0 as its
  // fallback value.
  return GuardedCall(std::string(ClassName()) + ".GetRecordCount", 0, [&] { return GetRecordCount(); });
}

int TSettingsDataSource::columnCount(const QModelIndex& parent) const {
  // One column per caption.
  return parent.isValid() ? 0 : static_cast<int>(FCaptions.size());
}

QVariant TSettingsDataSource::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Views number columns from 0 while subclasses see them from 1: model column 0 is column 1.
  const int column = ColumnNumber(index.column());
  // The background role is answered before the role filter below, which returns an empty variant
  // for every role but display and edit.
  if (role == Qt::BackgroundRole && IsLabelColumn(column)) return QApplication::palette().color(QPalette::Button);
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  return GuardedCall(std::string(ClassName()) + ".GetValue", QVariant(),
                     [&] { return GetValue(index.row(), column); });
}

bool TSettingsDataSource::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  const int column = ColumnNumber(index.column());
  // Only a valid index with the edit role reaches SetValue, under the column number rather than
  // the model column.
  const bool stored = GuardedCall(std::string(ClassName()) + ".SetValue", false,
                                  [&] { return SetValue(index.row(), column, value); });
  // The whole grid is shown again: a cell may change its neighbours.
  emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, columnCount() - 1));
  return stored;
}

Qt::ItemFlags TSettingsDataSource::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Cells are editable unless IsReadOnly says otherwise; by default that is a label column or a
  // negative row.
  if (!IsReadOnly(index.row(), ColumnNumber(index.column()))) f |= Qt::ItemIsEditable;
  return f;
}

bool TSettingsDataSource::RefuseNumber(const TSetting* limits, int64_t number, const QString& label) {
  // Counted before any message so CommitEdits sees the refusal; with null limits only the count
  // changes. The frame is the model's QObject parent, and null when the model is parented
  // elsewhere.
  ++FRefusals;
  if (limits) SettingsEdit::CheckNumber(limits, number, label, qobject_cast<TSettingsFrame*>(QObject::parent()));
  return false;
}

QVariant TSettingsDataSource::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only horizontal display captions within the caption list come from here; every other request
  // goes to the base class.
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FCaptions.size())
    return FCaptions[section];
  return QAbstractTableModel::headerData(section, orientation, role);
}

QString TSettingsDataSource::GetSettingValue(const TSetting* element, int field) {
  if (!element) return {};
  // A missing element or field node gives an empty string.
  const TSetting* node = element->GetListSettingByTag(field);
  return node ? DeviceToText(node->GetStrValue()) : QString();
}

void TSettingsDataSource::SetSettingValue(TSetting* element, int field, const QVariant& value) {
  if (!element) return;
  TSetting* node = element->GetListSettingByTag(field);
  if (!node) return;
  // A null variant, as TDigitsDelegate sends for an emptied cell, stores an empty string; any
  // other value is converted to windows-1251 first.
  node->SetStrValue(value.isNull() ? std::string() : TextToDevice(value.toString()));
}

// ---- validators

namespace {

// What every validator does on a failure: the panel opens, then the message.
void Fail(TSettingsFrame* frame, const std::string& message) {
  // OnApplyError runs before the message so the panel is open when it shows; with a null frame
  // neither step happens.
  if (frame && frame->OnApplyError) frame->OnApplyError(frame);
  IMessageBoxes* boxes = frame ? frame->MessageBoxes() : nullptr;
  if (boxes)
    boxes->Show(QString::fromUtf8(ConfiguratorCaption), QString::fromStdString(message), TMsgIcon::Error,
                TMsgButton::Ok);
}

std::string Utf8(const QString& s) { return s.toStdString(); }

QString ControlName(const QWidget* control) { return control ? control->objectName() : QString(); }

}  // namespace

namespace SettingsEdit {

bool CheckNumberEdit(const TSetting* setting, QComboBox* combo, const QString& label, TSettingsFrame* frame,
                     int64_t& value) {
  // The setting is not consulted in the combo form: any index of 0 or more passes and the value is
  // the item's data read as a 64-bit number, while -1 (nothing selected) fails.
  return GuardedCall("TSetting.CheckNumberEdit " + Utf8(ControlName(combo)), false, [&] {
    (void)setting;
    if (combo->currentIndex() >= 0) {
      value = combo->currentData().toLongLong();
      return true;
    }
    Fail(frame, "Ошибка: Значение поля \"" + Utf8(label) + "\" должно быть выбрано");
    return false;
  });
}

bool CheckNumberEdit(const TSetting* setting, QLineEdit* edit, const QString& label, TSettingsFrame* frame,
                     int64_t& value) {
  return GuardedCall("TSetting.CheckNumberEdit " + Utf8(ControlName(edit)), false, [&] {
    std::string message;
    int64_t number = 0;
    // Text and label go to the setting as UTF-8, and the setting fills both number and message;
    // value is written only on success, so a failure leaves the caller's variable as it was.
    if (setting->CheckNumberText(Utf8(edit->text()), Utf8(label), number, message)) {
      value = number;
      return true;
    }
    Fail(frame, message);
    return false;
  });
}

bool CheckNumber(const TSetting* setting, int64_t value, const QString& label, TSettingsFrame* frame) {
  return GuardedCall("TSetting.CheckNumber " + Utf8(label), false, [&] {
    std::string message;
    if (setting->CheckNumber(value, Utf8(label), message)) return true;
    Fail(frame, message);
    return false;
  });
}

bool CheckStringEdit(const TSetting* setting, QLineEdit* edit, const QString& label, TSettingsFrame* frame,
                     std::string& value) {
  return GuardedCall("TSetting.CheckStringEdit " + Utf8(ControlName(edit)), false, [&] {
    // The text is converted to windows-1251 before the check, so the check and the stored value
    // see the same device bytes.
    const std::string text = TextToDevice(edit->text());
    std::string message;
    if (setting->CheckString(text, Utf8(label), message)) {
      value = text;
      return true;
    }
    Fail(frame, message);
    return false;
  });
}

bool CheckString(const TSetting* setting, const std::string& cp1251, const QString& label, TSettingsFrame* frame) {
  return GuardedCall("TSetting.CheckString " + Utf8(label), false, [&] {
    std::string message;
    if (setting->CheckString(cp1251, Utf8(label), message)) return true;
    Fail(frame, message);
    return false;
  });
}

bool CheckPhoneEdit(const TSetting* setting, QLineEdit* edit, const QString& label, TSettingsFrame* frame,
                    std::string& value) {
  return GuardedCall("TSetting.CheckPhoneEdit " + Utf8(ControlName(edit)), false, [&] {
    const std::string text = TextToDevice(edit->text());
    std::string message;
    // Same flow as the string form, with the setting's phone check deciding.
    if (setting->CheckPhone(text, Utf8(label), message)) {
      value = text;
      return true;
    }
    Fail(frame, message);
    return false;
  });
}

}  // namespace SettingsEdit

bool SelectComboNumber(QComboBox* combo, int64_t value) {
  // A linear scan in item order, so among items carrying the same number the first wins.
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemData(i).toLongLong() == value) {
      combo->setCurrentIndex(i);
      return true;
    }
  return false;
}

int64_t ComboNumber(const QComboBox* combo, int64_t fallback) {
  // An index of -1 means nothing is selected and gives the fallback.
  return combo->currentIndex() >= 0 ? combo->currentData().toLongLong() : fallback;
}
