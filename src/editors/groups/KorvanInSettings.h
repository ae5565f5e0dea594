#pragma once
// The input side of the Korvan channel (KORVAN_IN): the station format of
// the alarm panel attached there. FILTER_TIME of the group has no editor.
#include <cstdint>

#include "editors/framework/SettingsFrame.h"

class QComboBox;
class QLabel;

class TKorvanInSettingsFrame : public TSettingsFrame {
  Q_OBJECT
public:
  explicit TKorvanInSettingsFrame(TSettingsPanelFrame* owner);

  bool InitSettings() override;
  bool Apply() override;
  bool LoadParameters() override;

  QLabel* FormatTitleLabel;
  QComboBox* FormatCB;

private:
  void InitFormatComboBox();
  void SetListToValues();
  void WriteToForm();
  void Set_FORMAT_ComboBox();
  void OnFormatCBChange();

  TSetting* FormatSetting = nullptr;
  uint8_t Format = 0;
};
