/*
 * Edits two settings nodes through two combo boxes: a device type that is either off (0) or on
 * (4), and a line speed whose row stays hidden and disabled. InitSettings looks both nodes up and
 * must succeed first, because SetListToValues, LoadParameters and Apply use them without checks.
 * SetListToValues copies the nodes into DevType and Speed, and WriteToForm selects the matching
 * items. Choosing a non-zero type forces Speed to 2400 and reselects it. Apply validates each box
 * against its node and writes the type first, then the speed.
 */
#include "editors/groups/Ext232Settings.h"

#include <QComboBox>
#include <QLabel>

#include "common/CommonUtils.h"
#include "config/Settings.h"

namespace {
// Both labels are also passed to CheckNumberEdit in Apply as the field names of its messages.
const char* const txtDevType = "Удаленная клавиатура";
const char* const txtComSpeed = "Скорость передачи данных";
// The keyboard's type number, and the speed it always works at.
constexpr int64_t KeyboardOn = 4;
// This is the first entry of the speed list, so switching the keyboard on always finds an item to
// select.
constexpr uint32_t KeyboardSpeed = 2400;
}  // namespace

TExt232SettingsFrame::TExt232SettingsFrame(TSettingsPanelFrame* owner) : TSettingsFrame(owner) {
  setObjectName(QStringLiteral("Ext232SettingsFrame"));
  resize(width(), 38);
  DevTypeTitleLabel = new QLabel(QStringLiteral("Тип оборудования"), this);
  DevTypeTitleLabel->setObjectName(QStringLiteral("DevTypeTitleLabel"));
  DevTypeTitleLabel->move(20, 11);
  DevTypeCB = new QComboBox(this);
  DevTypeCB->setObjectName(QStringLiteral("DevTypeCB"));
  DevTypeCB->setGeometry(176, 8, 218, 21);
  ComSpeedTitleLabel = new QLabel(QString::fromUtf8(txtComSpeed), this);
  ComSpeedTitleLabel->setObjectName(QStringLiteral("ComSpeedTitleLabel"));
  ComSpeedTitleLabel->move(20, 38);
  ComSpeedCB = new QComboBox(this);
  ComSpeedCB->setObjectName(QStringLiteral("ComSpeedCB"));
  ComSpeedCB->setGeometry(176, 35, 105, 21);
  // The speed follows the keyboard: its row is not shown and never edited.
  ComSpeedTitleLabel->hide();
  ComSpeedTitleLabel->setEnabled(false);
  ComSpeedCB->hide();
  ComSpeedCB->setEnabled(false);

  DevTypeTitleLabel->setText(QString::fromUtf8(txtDevType));
  DevTypeTitleLabel->setBuddy(DevTypeCB);
  // This runs after the label gets its final text above. The speed label was created with its
  // text, so its box's accessible name matches too.
  DevTypeCB->setAccessibleName(DevTypeTitleLabel->text());
  ComSpeedTitleLabel->setBuddy(ComSpeedCB);
  ComSpeedCB->setAccessibleName(ComSpeedTitleLabel->text());
  InitDevTypeComboBox();
  InitComSpeedComboBox();
  // activated is emitted only when a user chooses an item, so code that selects items itself calls
  // these handlers directly.
  connect(DevTypeCB, &QComboBox::activated, this, [this] { OnDevTypeCBChange(); });
  connect(ComSpeedCB, &QComboBox::activated, this, [this] { OnComSpeedCBChange(); });
}

void TExt232SettingsFrame::InitDevTypeComboBox() {
  DevTypeCB->addItem(QStringLiteral("Выключено"), 0);
  DevTypeCB->addItem(QStringLiteral("Включено"), QVariant::fromValue<qlonglong>(KeyboardOn));
  // No item is selected until values are loaded, and a stored type that the box does not offer
  // leaves it empty.
  DevTypeCB->setCurrentIndex(-1);
}

void TExt232SettingsFrame::InitComSpeedComboBox() {
  for (int speed : {2400, 4800, 7200, 9600, 14400, 19200, 38400, 56000, 57600, 115200})
    ComSpeedCB->addItem(QString::number(speed), speed);
  ComSpeedCB->setCurrentIndex(-1);
}

bool TExt232SettingsFrame::InitSettings() {
  return GuardedCall("TExt232SettingsFrame.InitSettings", false, [&] {
    if (!SettingsList()) return false;
    SpeedSetting = SettingsList()->GetSetting(1, 17, 0, -1, -1);
    DevTypeSetting = SettingsList()->GetSetting(1, 17, 1, -1, -1);
    // Both nodes are required: if either is missing, nothing is read and false is returned.
    if (!SpeedSetting || !DevTypeSetting) return false;
    SetListToValues();
    return true;
  });
}

void TExt232SettingsFrame::SetListToValues() {
  DevType = static_cast<uint8_t>(DevTypeSetting->GetIntValue());
  Speed = static_cast<uint32_t>(SpeedSetting->GetIntValue());
  WriteToForm();
}

void TExt232SettingsFrame::WriteToForm() {
  Set_DEV_TYPE_ComboBox();
  Set_SPEED_ComboBox();
}

// Example: a stored 5 selects the on item, and the handler then reads 4 from it into DevType and
// forces Speed to 2400. A stored 2 returns at once, so neither DevType nor Speed changes.
void TExt232SettingsFrame::Set_DEV_TYPE_ComboBox() {
  // Type 5 is a keyboard too; types the editor does not offer keep the choice shown.
  if (DevType == 0)
    SelectComboNumber(DevTypeCB, 0);
  else if (DevType == 4 || DevType == 5)
    SelectComboNumber(DevTypeCB, KeyboardOn);
  else
    return;
  // The handler is called by hand because a programmatic selection emits no activated signal.
  OnDevTypeCBChange();
}

void TExt232SettingsFrame::Set_SPEED(uint32_t value) {
  if (value == Speed) return;
  Speed = value;
  Set_SPEED_ComboBox();
}

void TExt232SettingsFrame::Set_SPEED_ComboBox() {
  // A speed that no item carries, such as 1200, selects nothing and leaves Speed as loaded.
  // Otherwise the handler rereads Speed from the chosen item.
  if (SelectComboNumber(ComSpeedCB, Speed)) OnComSpeedCBChange();
}

void TExt232SettingsFrame::SetEnabledComponets() { ComSpeedCB->setEnabled(false); }

void TExt232SettingsFrame::OnDevTypeCBChange() {
  GuardedCall("TExt232SettingsFrame.OnDevTypeCBChange", [&] {
    DevType = static_cast<uint8_t>(ComboNumber(DevTypeCB, 0));
    SetEnabledComponets();
    // Off leaves Speed at whatever was loaded or chosen before.
    if (DevType != 0) Set_SPEED(KeyboardSpeed);
  });
}

void TExt232SettingsFrame::OnComSpeedCBChange() {
  GuardedCall("TExt232SettingsFrame.OnComSpeedCBChange",
              [&] { Speed = static_cast<uint32_t>(ComboNumber(ComSpeedCB, 0)); });
}

bool TExt232SettingsFrame::LoadParameters() {
  return GuardedCall("TExt232SettingsFrame.LoadParameters", false, [&] {
    SetListToValues();
    return true;
  });
}

bool TExt232SettingsFrame::Apply() {
  return GuardedCall("TExt232SettingsFrame.Apply", false, [&] {
    int64_t value = 0;
    // On failure nothing is written. The type is checked and written first, so a later speed
    // failure leaves the type node already updated.
    if (!SettingsEdit::CheckNumberEdit(DevTypeSetting, DevTypeCB, QString::fromUtf8(txtDevType), this, value)) {
      FocusControl(DevTypeCB);
      return false;
    }
    DevType = static_cast<uint8_t>(value);
    DevTypeSetting->SetIntValue(value);
    if (!SettingsEdit::CheckNumberEdit(SpeedSetting, ComSpeedCB, QString::fromUtf8(txtComSpeed), this, value)) {
      FocusControl(ComSpeedCB);
      return false;
    }
    Speed = static_cast<uint32_t>(value);
    SpeedSetting->SetIntValue(value);
    return true;
  });
}
