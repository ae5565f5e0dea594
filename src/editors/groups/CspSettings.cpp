/*
 * Edits the operator list from setting (0, 2) as a grid. TCspDS shows each record element as a
 * row, its seven fields in columns 2–8 and its row number in column 1. Grid edits go straight into
 * the nodes through SetValue. The reset button copies each node's default into its current value.
 * Apply only checks every field's string and selects the first failing record.
 */
#include "editors/groups/CspSettings.h"

#include <QPushButton>
#include <QTableView>

#include "config/Settings.h"
#include "editors/framework/GroupFrameControls.h"

namespace {
constexpr int fieldCount = 7;
// Field index f is column f + 2 in TCspDS and the tag of the node inside a record.
const char* const fieldLabels[fieldCount] = {"Название", "PLMN", "APN", "Пользователь",
                                             "Пароль", "DNS-сервер 1", "DNS-сервер 2"};
}  // namespace

// Only an element with children counts as a record; a leaf element or null does not.
bool IsRecordElement(const TSetting* element) { return element && element->Children.Count() > 0; }

// Eight captions: an empty one for column 0, then the seven field names.
TCspDS::TCspDS(TSetting* csp, QObject* parent) : TGroupDataSource(parent), FCsp(csp) {
  QStringList captions{QString()};
  for (const char* label : fieldLabels) captions << QString::fromUtf8(label);
  SetColumns(captions);
}

// Counts every child, so a child that is not a record still takes a row, which shows no values.
int TCspDS::GetRecordCount() const { return FCsp ? FCsp->Children.Count() : 0; }

// The row number is used as the element's tag.
TSetting* TCspDS::Record(int row) const {
  TSetting* element = FCsp ? FCsp->GetListSettingByTag(row) : nullptr;
  return IsRecordElement(element) ? element : nullptr;
}

QVariant TCspDS::GetValue(int row, int column) const {
  const TSetting* element = Record(row);
  if (!element) return {};
  // Row 0 shows "1".
  if (column == 1) return QString::number(row + 1);
  // Column c reads field c − 2: column 4 gives field 2, APN.
  if (column >= 2 && column <= 1 + fieldCount) return GetSettingValue(element, column - 2);
  return {};
}

bool TCspDS::SetValue(int row, int column, const QVariant& value) {
  TSetting* element = Record(row);
  // Columns 0 and 1 and any unknown column refuse edits.
  if (!element || column < 2 || column > 1 + fieldCount) return false;
  SetSettingValue(element, column - 2, value);
  return true;
}

TCspSettingsFrame::TCspSettingsFrame(TSettingsPanelFrame* owner) : TSettingsFrame(owner) {
  setObjectName(QStringLiteral("CspSettingsFrame"));
  resize(1051, 180);
  setFixedHeight(180);
  View = new QTableView(this);
  View->setObjectName(QStringLiteral("View"));
  View->setAccessibleName(QStringLiteral("Операторы сотовой связи"));
  View->setGeometry(12, 3, 780, 131);
  RouteWheelOf(View);
  ResetButton = PlaceButton(this, "ResetButton", QStringLiteral("Операторы по умолчанию"), 286, 144, 211, 25);
  connect(ResetButton, &QPushButton::clicked, this, [this] { OnResetButtonClick(); });
}

void TCspSettingsFrame::InitColumn() {
  View->setModel(FDataSource);
  // One width per column, eight in all. Column 2 (PLMN) is then widened if five digits would not
  // fit.
  SetupSettingsGrid(View, {20, 105, 40, 190, 105, 105, 105, 105});
  FitColumnToText(View, 2, QStringLiteral("00000"));
}

bool TCspSettingsFrame::InitSettings() {
  return GuardedCall("TCspSettingsFrame.InitSettings", false, [&] {
    if (!SettingsList()) return false;
    FCsp = SettingsList()->GetSetting(0, 2, -1, -1, -1);
    if (!FCsp) return false;
    View->setUpdatesEnabled(false);
    // The data source and column setup are built on the first successful call only. Updates stay
    // off meanwhile to avoid repaints of a half-set-up grid.
    if (!FDataSource) {
      FDataSource = new TCspDS(FCsp, this);
      InitColumn();
    }
    View->setUpdatesEnabled(true);
    SetListToValues();
    return true;
  });
}

void TCspSettingsFrame::SetListToValues() { WriteToForm(); }

void TCspSettingsFrame::WriteToForm() {
  if (FDataSource) FDataSource->DataChanged();
}

bool TCspSettingsFrame::LoadParameters() {
  return GuardedCall("TCspSettingsFrame.LoadParameters", false, [&] {
    SetListToValues();
    return true;
  });
}

void TCspSettingsFrame::OnResetButtonClick() {
  GuardedCall("TCspSettingsFrame.OnResetButtonClick", [&] {
    // Does nothing before InitSettings has found the operator list.
    if (!FCsp) return;
    FCsp->SetDefaultToCurrent();
    SetListToValues();
  });
}

bool TCspSettingsFrame::Apply() {
  return GuardedCall("TCspSettingsFrame.Apply", false, [&] {
    if (!FCsp) return false;
    // Walks every child and skips non-records. Only the fields a record actually has are checked.
    for (int e = 0; e < FCsp->Children.Count(); ++e) {
      const TSetting* element = FCsp->Children.GetItem(e);
      if (!IsRecordElement(element)) continue;
      for (int field = 0; field < fieldCount; ++field) {
        const TSetting* node = element->GetListSettingByTag(field);
        if (!node) continue;
        if (!SettingsEdit::CheckString(node, node->GetStrValue(), QString::fromUtf8(fieldLabels[field]), this)) {
          // The failing record's SelfTag is used as the row of the cell to select.
          if (FDataSource) View->setCurrentIndex(FDataSource->index(element->SelfTag, field + 1));
          FocusControl(View);
          return false;
        }
      }
    }
    return true;
  });
}
