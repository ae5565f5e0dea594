/*
 * Edits one zone: its line type, its dead time and three state arrays (type, CID code and
 * interval) indexed by state. TZoneDS shows rows 0 and 1 of those arrays as the normal and alarm
 * states and writes edited cells straight into the tree after a range check. InitSettings binds
 * the nodes of the zone chosen by FZone and must succeed first; SetListToValues and WriteToForm
 * fill the controls, the reset button restores defaults, and Apply checks the line type, every
 * state element and the dead time before storing the boxes.
 */
#include "editors/groups/ZonesSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "config/Settings.h"
#include "editors/framework/GroupFrameControls.h"

namespace {
constexpr int zoneGroupTag = 21;
constexpr int lineTypeTag = 0, eolResisterTag = 1, recoveryTag = 2, typeTag = 3, codeTag = 4, deadTimeTag = 5;

// Largest value a numeric node of this width holds.
int64_t WidthLimit(const TSetting* node) {
  // Any type other than bit, byte or word is limited as a 32-bit value.
  switch (node->TagType) {
    case ttBit: return 1;
    case ttByte: return 0xFF;
    case ttWord: return 0xFFFF;
    default: return 0xFFFFFFFFLL;
  }
}
}  // namespace

// The texts name the field in range messages; columns 2, 3 and 4 match ColumnArray, and any other
// column gets an empty label.
const char* TZoneDS::StateLabel(int column) {
  switch (column) {
    case 2: return "Тип Состояния зоны";
    case 3: return "Код CID Состояния зоны";
    case 4: return "Интервал, c Состояния зоны";
    default: return "";
  }
}

TZoneDS::TZoneDS(TSetting* recovery, TSetting* type, TSetting* code, QObject* parent)
    : TGroupDataSource(parent), FRecovery(recovery), FType(type), FCode(code) {
  SetCentred(true);
  SetColumns({QString(), QStringLiteral("Тип"), QStringLiteral("Код CID"), QStringLiteral("Интервал, c")});
}

// Column 1 holds the state caption, so it maps to no array and is never written.
TSetting* TZoneDS::ColumnArray(int column) const {
  switch (column) {
    case 2: return FType;
    case 3: return FCode;
    case 4: return FRecovery;
    default: return nullptr;
  }
}

QVariant TZoneDS::GetValue(int row, int column) const {
  if (!FRecovery || !FType || !FCode) return {};
  // The row is the element tag in each array; only rows 0 and 1 have captions.
  if (column == 1) return row == 0 ? QStringLiteral("Норма") : QStringLiteral("Тревога");
  const TSetting* array = ColumnArray(column);
  if (!array) return {};
  return QString::number(array->GetListIntValueByTag(row));
}

bool TZoneDS::SetValue(int row, int column, const QVariant& value) {
  TSetting* array = ColumnArray(column);
  if (!array || !FRecovery || !FType || !FCode) return false;
  const TSetting* element = array->GetListSettingByTag(row);
  if (!element) return false;
  // Empty text stores 0.
  const QString text = value.isNull() ? QString() : value.toString().trimmed();
  int64_t number = 0;
  if (!text.isEmpty()) {
    bool ok = false;
    number = text.toLongLong(&ok);
    // A negative number or a text that is no number changes nothing; a number
    // the element cannot hold is refused with the field's range message.
    if (!ok || number < 0) return false;
    // In a byte element "300" fails 300 > 255 and goes to RefuseNumber with the column label,
    // while "255" is stored.
    if (number > WidthLimit(element)) return RefuseNumber(element, number, QString::fromUtf8(StateLabel(column)));
  }
  array->SetListIntValueByTag(row, number);
  return true;
}

TZonesSettingsFrame::TZonesSettingsFrame(TSettingsPanelFrame* owner) : TSettingsFrame(owner) {
  setObjectName(QStringLiteral("ZonesSettingsFrame"));
  resize(700, 105);
  setFixedHeight(105);
  QLabel* l = PlaceLabel(this, "LineTypeTitleLabel", QStringLiteral("Тип зоны"), 20, 15);
  LineTypeCB = PlaceCombo(this, "LineTypeCB", 182, 12, 148, l);
  l = PlaceLabel(this, "DeadTimeTitleLabel", QStringLiteral("Время нечувствительности, с."), 20, 42);
  DeadTimeEdit = PlaceEdit(this, "DeadTimeEdit", 182, 39, 148, l);
  ResetButton = PlaceButton(this, "ResetButton", QStringLiteral("Сбросить настройки"), 82, 72, 157, 25);
  PlaceLabel(this, "ZoneStateTitleLabel", QStringLiteral("Состояния зоны"), 466, 3);
  View = new QTableView(this);
  View->setObjectName(QStringLiteral("View"));
  View->setAccessibleName(QStringLiteral("Состояния зоны"));
  View->setGeometry(345, 22, 335, 75);
  // Every column gets the digit delegate except column 1, which the next line gives the state type
  // check list.
  View->setItemDelegate(new TDigitsDelegate(View, 5));
  View->setItemDelegateForColumn(1, new TCheckListDelegate(StateTypeItems(), QStringLiteral("+"), View));
  RouteWheelOf(View);
  FillComboNumbers(LineTypeCB,
                   {{QStringLiteral("Нормально замкнутая"), 0}, {QStringLiteral("Нормально разомкнутая"), 1}});
  // findChild recovers the line type label, because l now holds the dead-time label.
  MakeRoomForLabels(this, {findChild<QLabel*>(QStringLiteral("LineTypeTitleLabel")), l}, LineTypeCB);
  FitComboToItems(this, LineTypeCB);
  // The dead-time box takes the width the combo got from its items, so the two line up.
  DeadTimeEdit->resize(LineTypeCB->width(), DeadTimeEdit->height());
  // currentIndexChanged also fires when WriteToForm selects a value, so FLineTypeValue follows
  // every change of the combo.
  connect(LineTypeCB, &QComboBox::currentIndexChanged, this,
          [this] { FLineTypeValue = static_cast<uint32_t>(ComboNumber(LineTypeCB, 0)); });
  connect(ResetButton, &QPushButton::clicked, this, [this] { OnResetButtonClick(); });
}

QList<TCheckListItem> TZonesSettingsFrame::StateTypeItems() {
  return {{1, QStringLiteral("вход в состояние"), QStringLiteral("Вх")},
          {2, QStringLiteral("выход из \"чужого\" состояния"), QStringLiteral("ВыхПр")},
          {4, QStringLiteral("выход из состояния"), QStringLiteral("Вых")}};
}

void TZonesSettingsFrame::InitColumn() {
  View->setModel(FDataSource);
  SetupSettingsGrid(View, {80, 90, 80, 80});
}

bool TZonesSettingsFrame::InitSettings() {
  return GuardedCall("TZonesSettingsFrame.InitSettings", false, [&] {
    TSettingsList* list = SettingsList();
    if (!list) return false;
    const auto find = [&](int tag) { return list->GetSetting(2, zoneGroupTag, FZone, tag, -1); };
    const auto stateArray = [&](int tag) {
      TSetting* array = find(tag);
      // A state array with three children or fewer counts as missing, which makes InitSettings
      // fail.
      return array && array->Children.Count() > 3 ? array : nullptr;
    };
    if (!(FLineType = find(lineTypeTag))) return false;
    if (!(FEolResister = find(eolResisterTag))) return false;
    if (!(FStateRecovery = stateArray(recoveryTag))) return false;
    if (!(FStateType = stateArray(typeTag))) return false;
    if (!(FStateCode = stateArray(codeTag))) return false;
    if (!(FDeadTime = find(deadTimeTag))) return false;
    View->setUpdatesEnabled(false);
    // The data source is created once, with the arrays found on the first successful call, and
    // reused afterwards.
    if (!FDataSource) {
      FDataSource = new TZoneDS(FStateRecovery, FStateType, FStateCode, this);
      InitColumn();
    }
    View->setUpdatesEnabled(true);
    SetListToValues();
    return true;
  });
}

void TZonesSettingsFrame::SetListToValues() {
  FLineTypeValue = static_cast<uint32_t>(FLineType->GetIntValue());
  FDeadTimeValue = static_cast<uint32_t>(FDeadTime->GetIntValue());
  WriteToForm();
}

void TZonesSettingsFrame::WriteToForm() {
  // After a successful selection the cached value is read back from the combo.
  if (SelectComboNumber(LineTypeCB, FLineTypeValue)) FLineTypeValue = static_cast<uint32_t>(ComboNumber(LineTypeCB, 0));
  DeadTimeEdit->setText(QString::number(FDeadTimeValue));
  if (FDataSource) FDataSource->DataChanged();
}

bool TZonesSettingsFrame::LoadParameters() {
  return GuardedCall("TZonesSettingsFrame.LoadParameters", false, [&] {
    SetListToValues();
    return true;
  });
}

void TZonesSettingsFrame::OnResetButtonClick() {
  GuardedCall("TZonesSettingsFrame.OnResetButtonClick", [&] {
    if (!FLineType) return;
    // Defaults are restored for the line type, the dead time and the three state arrays;
    // FEolResister is bound but not among them.
    for (TSetting* node : {FLineType, FDeadTime, FStateRecovery, FStateType, FStateCode}) node->SetDefaultToCurrent();
    SetListToValues();
  });
}

bool TZonesSettingsFrame::CheckStates(TSetting* array, const char* label) {
  for (int i = 0; i < array->Children.Count(); ++i) {
    const TSetting* state = array->Children.GetItem(i);
    // Each element is checked by its stored value, since the table writes cells straight into the
    // tree.
    if (!SettingsEdit::CheckNumber(state, state->GetIntValue(), QString::fromUtf8(label), this)) {
      if (FDataSource && state->SelfTag < FDataSource->GetRecordCount()) {
        // Cell of the failing element: type in column 1, code in 2, interval in 3; it is selected
        // only when the element's tag has a row.
        const int column = array == FStateType ? 1 : array == FStateCode ? 2 : 3;
        View->setCurrentIndex(FDataSource->index(state->SelfTag, column));
      }
      FocusControl(View);
      return false;
    }
  }
  return true;
}

bool TZonesSettingsFrame::Apply() {
  return GuardedCall("TZonesSettingsFrame.Apply", false, [&] {
    if (!FLineType) return false;
    int64_t value = 0;
    if (!SettingsEdit::CheckNumberEdit(FLineType, LineTypeCB, QStringLiteral("Тип зоны"), this, value)) {
      FocusControl(LineTypeCB);
      return false;
    }
    FLineTypeValue = static_cast<uint32_t>(value);
    // The line type is stored before the states are checked, so a later failure leaves it written.
    FLineType->SetIntValue(value);
    if (!CheckStates(FStateRecovery, TZoneDS::StateLabel(4))) return false;
    if (!CheckStates(FStateType, TZoneDS::StateLabel(2))) return false;
    if (!CheckStates(FStateCode, TZoneDS::StateLabel(3))) return false;
    if (!SettingsEdit::CheckNumberEdit(FDeadTime, DeadTimeEdit, QStringLiteral("Время нечувствительности, с."), this,
                                       value)) {
      FocusControl(DeadTimeEdit);
      return false;
    }
    FDeadTimeValue = static_cast<uint32_t>(value);
    FDeadTime->SetIntValue(value);
    return true;
  });
}
