/*
 * Builds a two-column form: a labelled edit box for each TParam on the left and four
 * telephone-number boxes on the right. InitSettings looks up one setting node per box, and
 * SetListToValues copies the node values into the byte and string caches, then WriteToForm shows
 * them. Apply checks the boxes top to bottom and stops at the first failure, focusing that box.
 * Each box that passes is written to its cache and its node. InitSettings must succeed before
 * Apply, or Apply refuses.
 */
#include "editors/groups/CallListSettings.h"

#include <QLabel>
#include <QLineEdit>

#include "config/Settings.h"
#include "editors/framework/GroupFrameControls.h"

namespace {
constexpr int numberCount = 4;
// Labels sit at y 11 + 28·row and edits at 8 + 28·row, so each label lies 3 px lower than its
// edit.
constexpr int rowPitch = 28;
}  // namespace

TCallListSettingsFrame::TCallListSettingsFrame(TSettingsPanelFrame* owner, const char* objectName, int height,
                                               int groupTag, int numbersTag, const QList<TParam>& params)
    : TSettingsFrame(owner), FGroupTag(groupTag), FNumbersTag(numbersTag), FParams(params) {
  setObjectName(QString::fromLatin1(objectName));
  resize(650, height);
  setFixedHeight(height);
  for (int i = 0; i < params.size(); ++i) {
    QLabel* label = PlaceLabel(this, params[i].LabelName, QString::fromUtf8(params[i].LabelText), 20, 11 + i * rowPitch);
    ParamEdits << PlaceEdit(this, params[i].EditName, 252, 8 + i * rowPitch, 50, label);
  }
  for (int n = 0; n < numberCount; ++n) {
    const std::string labelName = "Number" + std::to_string(n + 1) + "TitleLabel";
    const std::string editName = "Number" + std::to_string(n + 1) + "Edit";
    QLabel* label = PlaceLabel(this, labelName.c_str(), QStringLiteral("Телефонный номер %1").arg(n + 1), 369,
                               11 + n * rowPitch);
    NumberEdits << PlaceEdit(this, editName.c_str(), 500, 8 + n * rowPitch, 130, label);
  }
  // Number1Edit holds this 20-digit text until WriteToForm replaces it after InitSettings.
  NumberEdits[0]->setText(QStringLiteral("12345678901234567890"));
  // Splits the labels at the first parameter edit's x (252 before shifting). The parameter labels
  // at x 20 fall left of it and the number labels at x 369 fall right. At least one TParam is
  // needed, since ParamEdits[0] is read.
  QList<QLabel*> paramLabels, numberLabels;
  for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
    (label->x() < ParamEdits[0]->x() ? paramLabels : numberLabels) << label;
  int right = 0;
  for (QLabel* label : paramLabels) right = std::max(right, label->x() + label->width());
  // Shift = widest label end + 6 − edit x. For example, a label ending at 280 shifts by 280 + 6 −
  // 252 = 34.
  ShiftControlsRightOf(this, ParamEdits[0]->x(), right + 6 - ParamEdits[0]->x());
  right = 0;
  // The number labels are measured again after the first shift, because it may have moved them.
  for (QLabel* label : numberLabels) right = std::max(right, label->x() + label->width());
  ShiftControlsRightOf(this, NumberEdits[0]->x(), right + 6 - NumberEdits[0]->x());
  // Tab runs down the parameter boxes, then Number1Edit to Number4Edit.
  QList<QLineEdit*> order = ParamEdits + NumberEdits;
  for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  FParamValues = QList<uint8_t>(params.size(), 0);
  FNumberValues = QList<std::string>(numberCount);
}

// Reads element 0 of FGroupTag (one node per parameter tag) and element 0 of FNumbersTag (numbers
// 0–3). A missing node returns false with the lists partly filled. Apply then fails its size
// check.
bool TCallListSettingsFrame::InitSettings() {
  return GuardedCall(metaObject()->className() + std::string(".InitSettingsGroup"), false, [&] {
    TSettingsList* list = SettingsList();
    if (!list) return false;
    FParamNodes.clear();
    FNumberNodes.clear();
    for (const TParam& p : FParams) {
      TSetting* node = list->GetSetting(2, FGroupTag, 0, p.Tag, -1);
      if (!node) return false;
      FParamNodes << node;
    }
    for (int n = 0; n < numberCount; ++n) {
      TSetting* node = list->GetSetting(2, FNumbersTag, 0, n, -1);
      if (!node) return false;
      FNumberNodes << node;
    }
    SetListToValues();
    return true;
  });
}

void TCallListSettingsFrame::SetListToValues() {
  // Each parameter value is kept as an 8-bit value.
  for (int i = 0; i < FParamNodes.size(); ++i) FParamValues[i] = static_cast<uint8_t>(FParamNodes[i]->GetIntValue());
  for (int n = 0; n < FNumberNodes.size(); ++n) FNumberValues[n] = FNumberNodes[n]->GetStrValue();
  WriteToForm();
}

void TCallListSettingsFrame::WriteToForm() {
  for (int i = 0; i < FParamNodes.size(); ++i) ParamEdits[i]->setText(QString::number(FParamValues[i]));
  for (int n = 0; n < FNumberNodes.size(); ++n) NumberEdits[n]->setText(DeviceToText(FNumberValues[n]));
}

bool TCallListSettingsFrame::LoadParameters() {
  return GuardedCall(metaObject()->className() + std::string(".LoadParameters"), false, [&] {
    SetListToValues();
    return true;
  });
}

// Stops at the first box that fails its check and focuses it. Boxes checked before that point are
// already stored in their nodes.
bool TCallListSettingsFrame::Apply() {
  return GuardedCall(metaObject()->className() + std::string(".Apply"), false, [&] {
    if (FParamNodes.size() != FParams.size() || FNumberNodes.size() != numberCount) return false;
    for (int i = 0; i < FParams.size(); ++i) {
      int64_t value = 0;
      if (!SettingsEdit::CheckNumberEdit(FParamNodes[i], ParamEdits[i], QString::fromUtf8(FParams[i].LabelText), this,
                                         value)) {
        FocusControl(ParamEdits[i]);
        return false;
      }
      // CheckNumberEdit produced Value and it went through; it goes to both the byte cache and the
      // node.
      FParamValues[i] = static_cast<uint8_t>(value);
      FParamNodes[i]->SetIntValue(value);
    }
    for (int n = 0; n < numberCount; ++n) {
      std::string number;
      if (!SettingsEdit::CheckPhoneEdit(FNumberNodes[n], NumberEdits[n], QStringLiteral("Телефонный номер %1").arg(n + 1),
                                        this, number)) {
        FocusControl(NumberEdits[n]);
        return false;
      }
      FNumberValues[n] = number;
      FNumberNodes[n]->SetStrValue(number);
    }
    return true;
  });
}
