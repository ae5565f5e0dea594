/*
 * Edits the channel regimes of the two SIM cards and the common return time. Regime strings from
 * the tree become numbers through SimRegimCode so that combo items can carry them, and
 * SimRegimString turns them back when Apply stores them. InitSettings binds the nodes,
 * SetListToValues caches tree values and WriteToForm selects them; any second-SIM regime other
 * than "Нет" forces the first SIM to GPRS only and locks its combo. Apply validates both combos
 * and the time box and writes the time to every work-time node found.
 */
#include "editors/groups/SimRegimSettings.h"

#include <QComboBox>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>

#include "common/CommonUtils.h"
#include "config/Settings.h"

namespace {
const char* const txtSim1 = "Каналы SIM 1";
const char* const txtSim2 = "Каналы SIM 2";
const char* const txtWorkTime = "Время безусловного перехода на основной режим, мин";

// Made with the same function as the items' data, so it equals the data of the "Только канал GPRS"
// items.
const uint32_t GprsOnly = SimRegimCode("G");

QLabel* AddLabel(QWidget* parent, const char* name, const char* text, int left, int top) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(left, top);
  return label;
}
}  // namespace

uint32_t SimRegimCode(const std::string& regime) {
  uint32_t code = 0;
  // At most four characters are kept: "GCVX1" keeps "GCVX". Each byte goes to bit 8*i, so "GV" is
  // 71 + 86*256 = 22087.
  for (size_t i = 0; i < regime.size() && i < 4; ++i) code |= static_cast<uint32_t>(static_cast<uint8_t>(regime[i])) << (8 * i);
  return code;
}

std::string SimRegimString(uint32_t code) {
  std::string regime;
  // Stops at the first zero byte, so 0 gives "" and 0x4700, whose low byte is zero, gives "" as
  // well.
  for (; code != 0 && (code & 0xFF) != 0; code >>= 8) regime.push_back(static_cast<char>(code & 0xFF));
  return regime;
}

TSimRegimSettingsFrame::TSimRegimSettingsFrame(TSettingsPanelFrame* owner) : TSettingsFrame(owner) {
  setObjectName(QStringLiteral("SimRegimSettingsFrame"));
  resize(width(), 64);
  Sim1RegimTitleLabel = AddLabel(this, "Sim1RegimTitleLabel", txtSim1, 20, 11);
  Sim1RegimCB = new QComboBox(this);
  Sim1RegimCB->setObjectName(QStringLiteral("Sim1RegimCB"));
  Sim1RegimCB->setGeometry(100, 8, 274, 21);
  Sim2RegimTitleLabel = AddLabel(this, "Sim2RegimTitleLabel", txtSim2, 410, 11);
  Sim2RegimCB = new QComboBox(this);
  Sim2RegimCB->setObjectName(QStringLiteral("Sim2RegimCB"));
  Sim2RegimCB->setGeometry(490, 8, 274, 21);
  WorkTimeTitleLabel = AddLabel(this, "WorkTimeTitleLabel", txtWorkTime, 230, 39);
  WorkTimeEdit = new QLineEdit(this);
  WorkTimeEdit->setObjectName(QStringLiteral("WorkTimeEdit"));
  WorkTimeEdit->setGeometry(522, 36, 50, 21);
  // The label ends where the edit box begins, whatever the font.
  WorkTimeTitleLabel->adjustSize();
  // A label 300 pixels wide goes to x = 214 and ends 8 pixels before the box at 522; one wider
  // than 514 stays at x = 0.
  WorkTimeTitleLabel->move(std::max(0, 522 - 8 - WorkTimeTitleLabel->width()), 39);
  setTabOrder(Sim1RegimCB, Sim2RegimCB);
  setTabOrder(Sim2RegimCB, WorkTimeEdit);
  Sim1RegimTitleLabel->setBuddy(Sim1RegimCB);
  Sim1RegimCB->setAccessibleName(Sim1RegimTitleLabel->text());
  Sim2RegimTitleLabel->setBuddy(Sim2RegimCB);
  Sim2RegimCB->setAccessibleName(Sim2RegimTitleLabel->text());
  WorkTimeTitleLabel->setBuddy(WorkTimeEdit);
  WorkTimeEdit->setAccessibleName(WorkTimeTitleLabel->text());
  InitComboBoxes();
  // activated fires only on a user's choice, not on programmatic selection, which is why
  // Set_Sim1Regim_ComboBox and Set_Sim2Regim_ComboBox call the handlers themselves.
  connect(Sim1RegimCB, &QComboBox::activated, this, [this] { OnSim1RegimCBChange(); });
  connect(Sim2RegimCB, &QComboBox::activated, this, [this] { OnSim2RegimCBChange(); });
}

void TSimRegimSettingsFrame::InitComboBoxes() {
  Sim1RegimCB->addItem(QStringLiteral("Только канал GPRS"), QVariant::fromValue<qlonglong>(SimRegimCode("G")));
  Sim1RegimCB->addItem(QStringLiteral("Канал GPRS - основной, CSD - резервный"), QVariant::fromValue<qlonglong>(SimRegimCode("GC")));
  Sim1RegimCB->addItem(QStringLiteral("Канал GPRS - основной, голосовой - резервный"), QVariant::fromValue<qlonglong>(SimRegimCode("GV")));
  Sim1RegimCB->setCurrentIndex(-1);
  // "Нет" carries 0, the value OnSim2RegimCBChange reads as no second SIM.
  Sim2RegimCB->addItem(QStringLiteral("Нет"), QVariant::fromValue<qlonglong>(SimRegimCode("")));
  Sim2RegimCB->addItem(QStringLiteral("Только канал GPRS"), QVariant::fromValue<qlonglong>(SimRegimCode("G")));
  Sim2RegimCB->addItem(QStringLiteral("Только CSD"), QVariant::fromValue<qlonglong>(SimRegimCode("C")));
  Sim2RegimCB->addItem(QStringLiteral("Каналы GPRS и CSD"), QVariant::fromValue<qlonglong>(SimRegimCode("GC")));
  Sim2RegimCB->addItem(QStringLiteral("Каналы CSD и голос"), QVariant::fromValue<qlonglong>(SimRegimCode("CV")));
  Sim2RegimCB->setCurrentIndex(-1);
}

bool TSimRegimSettingsFrame::InitSettings() {
  return GuardedCall("TSimRegimSettingsFrame.InitSettings", false, [&] {
    if (!SettingsList()) return false;
    Sim1Setting = SettingsList()->GetSetting(2, 15, 2, 1, -1);
    Sim2Setting = SettingsList()->GetSetting(2, 15, 2, 2, -1);
    for (int i = 0; i < 3; ++i) WorkTimeSettings[i] = SettingsList()->GetSetting(2, 15, 3, i, -1);
    // Only work-time element 2 is read, so only it is required; missing elements 0 and 1 are
    // skipped by Apply.
    if (!Sim1Setting || !Sim2Setting || !WorkTimeSettings[2]) return false;
    SetListToValues();
    return true;
  });
}

void TSimRegimSettingsFrame::SetListToValues() {
  Sim1Regim = SimRegimCode(Sim1Setting->GetStrValue());
  Sim2Regim = SimRegimCode(Sim2Setting->GetStrValue());
  WorkTime = static_cast<uint32_t>(WorkTimeSettings[2]->GetIntValue());
  WriteToForm();
}

void TSimRegimSettingsFrame::WriteToForm() {
  // Sim1 is selected before Sim2 so that a second SIM in use overrides the stored first-SIM regime
  // with GPRS only; the override stays in the form until Apply writes it.
  Set_Sim1Regim_ComboBox();
  Set_Sim2Regim_ComboBox();
  WorkTimeEdit->setText(QString::number(WorkTime));
}

void TSimRegimSettingsFrame::Set_Sim1Regim_ComboBox() {
  if (SelectComboNumber(Sim1RegimCB, Sim1Regim)) OnSim1RegimCBChange();
}

void TSimRegimSettingsFrame::Set_Sim2Regim_ComboBox() {
  if (SelectComboNumber(Sim2RegimCB, Sim2Regim)) OnSim2RegimCBChange();
}

void TSimRegimSettingsFrame::OnSim1RegimCBChange() {
  GuardedCall("TSimRegimSettingsFrame.OnSim1RegimCBChange",
              [&] { Sim1Regim = static_cast<uint32_t>(ComboNumber(Sim1RegimCB, GprsOnly)); });
}

void TSimRegimSettingsFrame::OnSim2RegimCBChange() {
  GuardedCall("TSimRegimSettingsFrame.OnSim2RegimCBChange", [&] {
    Sim2Regim = static_cast<uint32_t>(ComboNumber(Sim2RegimCB, 0));
    // With a second SIM card in use the first one works over GPRS only.
    SetEnabledComponets(Sim2Regim == 0);
  });
}

void TSimRegimSettingsFrame::SetEnabledComponets(bool on) {
  if (!on) {
    // The cached value is forced first, then the combo is selected to show it.
    Sim1Regim = GprsOnly;
    Set_Sim1Regim_ComboBox();
  }
  // Enabling again, when "Нет" is chosen, leaves the first SIM on GPRS only until the user picks
  // another regime.
  Sim1RegimCB->setEnabled(on);
}

bool TSimRegimSettingsFrame::LoadParameters() {
  return GuardedCall("TSimRegimSettingsFrame.LoadParameters", false, [&] {
    SetListToValues();
    return true;
  });
}

bool TSimRegimSettingsFrame::Apply() {
  return GuardedCall("TSimRegimSettingsFrame.Apply", false, [&] {
    int64_t value = 0;
    if (!SettingsEdit::CheckNumberEdit(Sim1Setting, Sim1RegimCB, QString::fromUtf8(txtSim1), this, value)) {
      FocusControl(Sim1RegimCB);
      return false;
    }
    Sim1Regim = static_cast<uint32_t>(value);
    // The number goes back to text, so the "GC" item is stored as the string "GC".
    Sim1Setting->SetStrValue(SimRegimString(Sim1Regim));
    if (!SettingsEdit::CheckNumberEdit(Sim2Setting, Sim2RegimCB, QString::fromUtf8(txtSim2), this, value)) {
      FocusControl(Sim2RegimCB);
      return false;
    }
    Sim2Regim = static_cast<uint32_t>(value);
    Sim2Setting->SetStrValue(SimRegimString(Sim2Regim));
    if (!SettingsEdit::CheckNumberEdit(WorkTimeSettings[2], WorkTimeEdit, QString::fromUtf8(txtWorkTime), this,
                                       value)) {
      FocusControl(WorkTimeEdit);
      return false;
    }
    WorkTime = static_cast<uint32_t>(value);
    // One work time for every regime.
    for (TSetting* s : WorkTimeSettings)
      if (s) s->SetIntValue(value);
    return true;
  });
}
