/*
 * Edits one settings node, the station format, through a combo box that offers formats 1 and 2.
 * InitSettings must find the node first. SetListToValues caches the node in Format and selects the
 * matching item, and Apply validates the box against the node and writes the value back.
 */
#include "editors/groups/KorvanInSettings.h"

#include <QComboBox>
#include <QLabel>

#include "common/CommonUtils.h"
#include "config/Settings.h"

namespace {
const char* const txtFormat = "Формат станции";
}

TKorvanInSettingsFrame::TKorvanInSettingsFrame(TSettingsPanelFrame* owner) : TSettingsFrame(owner) {
  setObjectName(QStringLiteral("KorvanInSettingsFrame"));
  resize(width(), 40);
  FormatTitleLabel = new QLabel(QString::fromUtf8(txtFormat), this);
  FormatTitleLabel->setObjectName(QStringLiteral("FormatTitleLabel"));
  FormatTitleLabel->move(20, 11);
  FormatCB = new QComboBox(this);
  FormatCB->setObjectName(QStringLiteral("FormatCB"));
  FormatCB->setGeometry(131, 8, 186, 21);
  FormatTitleLabel->setBuddy(FormatCB);
  FormatCB->setAccessibleName(FormatTitleLabel->text());
  InitFormatComboBox();
  // This fires only on a user's choice; loading calls the handler itself.
  connect(FormatCB, &QComboBox::activated, this, [this] { OnFormatCBChange(); });
}

void TKorvanInSettingsFrame::InitFormatComboBox() {
  FormatCB->addItem(QStringLiteral("Панель в формате EPAF"), 1);
  FormatCB->addItem(QStringLiteral("Панель в формате NEWPAF"), 2);
  // The box stays unselected until loading, and a stored format other than 1 or 2 keeps it empty.
  FormatCB->setCurrentIndex(-1);
}

bool TKorvanInSettingsFrame::InitSettings() {
  return GuardedCall("TKorvanInSettingsFrame.InitSettings", false, [&] {
    if (!SettingsList()) return false;
    FormatSetting = SettingsList()->GetSetting(1, 20, 0, -1, -1);
    if (!FormatSetting) return false;
    SetListToValues();
    return true;
  });
}

void TKorvanInSettingsFrame::SetListToValues() {
  Format = static_cast<uint8_t>(FormatSetting->GetIntValue());
  WriteToForm();
}

void TKorvanInSettingsFrame::WriteToForm() { Set_FORMAT_ComboBox(); }

void TKorvanInSettingsFrame::Set_FORMAT_ComboBox() {
  // Example: a stored 0 matches no item, so nothing is selected and Format stays 0 until the user
  // picks one.
  if (SelectComboNumber(FormatCB, Format)) OnFormatCBChange();
}

void TKorvanInSettingsFrame::OnFormatCBChange() {
  GuardedCall("TKorvanInSettingsFrame.OnFormatCBChange",
              [&] { Format = static_cast<uint8_t>(ComboNumber(FormatCB, 0)); });
}

bool TKorvanInSettingsFrame::LoadParameters() {
  return GuardedCall("TKorvanInSettingsFrame.LoadParameters", false, [&] {
    SetListToValues();
    return true;
  });
}

bool TKorvanInSettingsFrame::Apply() {
  return GuardedCall("TKorvanInSettingsFrame.Apply", false, [&] {
    int64_t value = 0;
    // The value checked against the node's range comes from the box. On failure the node is left
    // unchanged and the box gets focus.
    if (!SettingsEdit::CheckNumberEdit(FormatSetting, FormatCB, QString::fromUtf8(txtFormat), this, value)) {
      FocusControl(FormatCB);
      return false;
    }
    Format = static_cast<uint8_t>(value);
    FormatSetting->SetIntValue(value);
    return true;
  });
}
