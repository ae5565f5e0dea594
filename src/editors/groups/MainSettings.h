#pragma once
// The device's own settings: its subscriber number (ACCOUNT), in the first panel.
#include <cstdint>

#include "editors/framework/SettingsFrame.h"

class QLabel;
class QLineEdit;

class TMainSettingsFrame : public TSettingsFrame {
  Q_OBJECT
public:
  explicit TMainSettingsFrame(TSettingsPanelFrame* owner);

  bool InitSettings() override;
  bool Apply() override;
  bool LoadParameters() override;

  QLabel* AccountTitleLabel;
  QLineEdit* AccountEdit;

private:
  void SetListToValues();
  void WriteToForm();

  TSetting* AccountSetting = nullptr;
  uint32_t Account = 0;
};
