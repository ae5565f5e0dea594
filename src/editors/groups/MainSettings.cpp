/*
 * Edits the device subscriber number. InitSettings finds its node in the settings tree and loads
 * it, LoadParameters reloads it into the box, and Apply validates the box against the node before
 * storing it; the number is cached in Account in between.
 */
#include "editors/groups/MainSettings.h"

#include <QLabel>
#include <QLineEdit>

#include "common/CommonUtils.h"
#include "config/Settings.h"

namespace {
const char* const txtAccount = "Абонентский номер";
}

TMainSettingsFrame::TMainSettingsFrame(TSettingsPanelFrame* owner) : TSettingsFrame(owner) {
  setObjectName(QStringLiteral("MainSettingsFrame"));
  resize(width(), 40);
  AccountTitleLabel = new QLabel(QString::fromUtf8(txtAccount), this);
  AccountTitleLabel->setObjectName(QStringLiteral("AccountTitleLabel"));
  AccountTitleLabel->move(20, 11);
  AccountEdit = new QLineEdit(this);
  AccountEdit->setObjectName(QStringLiteral("AccountEdit"));
  AccountEdit->setGeometry(137, 8, 60, 21);
  AccountTitleLabel->setBuddy(AccountEdit);
  AccountEdit->setAccessibleName(AccountTitleLabel->text());
  // Account is still 0 here, so the box shows 0 until InitSettings has run.
  AccountEdit->setText(QString::number(Account));
}

bool TMainSettingsFrame::InitSettings() {
  return GuardedCall("TMainSettingsFrame.InitSettings", false, [&] {
    if (!SettingsList()) return false;
    // Every later method dereferences AccountSetting, so InitSettings must succeed before
    // LoadParameters or Apply is called.
    AccountSetting = SettingsList()->GetSetting(0, 1, -1, -1, -1);
    if (!AccountSetting) return false;
    SetListToValues();
    return true;
  });
}

void TMainSettingsFrame::SetListToValues() {
  Account = static_cast<uint32_t>(AccountSetting->GetIntValue());
  WriteToForm();
}

void TMainSettingsFrame::WriteToForm() { AccountEdit->setText(QString::number(Account)); }

bool TMainSettingsFrame::LoadParameters() {
  return GuardedCall("TMainSettingsFrame.LoadParameters", false, [&] {
    SetListToValues();
    return true;
  });
}

bool TMainSettingsFrame::Apply() {
  return GuardedCall("TMainSettingsFrame.Apply", false, [&] {
    int64_t value = 0;
    // CheckNumberEdit validates the box against the node and returns the parsed number in value;
    // on failure nothing is written.
    if (!SettingsEdit::CheckNumberEdit(AccountSetting, AccountEdit, QString::fromUtf8(txtAccount), this, value)) {
      FocusControl(AccountEdit);
      return false;
    }
    Account = static_cast<uint32_t>(value);
    AccountSetting->SetIntValue(value);
    return true;
  });
}
