#pragma once
// Additional equipment on the device's serial line (EXT232): in practice a
// remote keyboard switched on or off, its line speed tied to it.
#include <cstdint>

#include "editors/framework/SettingsFrame.h"

class QComboBox;
class QLabel;

class TExt232SettingsFrame : public TSettingsFrame {
  Q_OBJECT
public:
  explicit TExt232SettingsFrame(TSettingsPanelFrame* owner);

  bool InitSettings() override;
  bool Apply() override;
  bool LoadParameters() override;

  QLabel* DevTypeTitleLabel;
  QComboBox* DevTypeCB;
  QLabel* ComSpeedTitleLabel;
  QComboBox* ComSpeedCB;

private:
  void InitDevTypeComboBox();
  void InitComSpeedComboBox();
  void SetListToValues();
  void WriteToForm();
  void Set_DEV_TYPE_ComboBox();
  void Set_SPEED(uint32_t value);
  void Set_SPEED_ComboBox();
  void SetEnabledComponets();
  void OnDevTypeCBChange();
  void OnComSpeedCBChange();

  TSetting* SpeedSetting = nullptr;
  TSetting* DevTypeSetting = nullptr;
  uint8_t DevType = 0;
  uint32_t Speed = 0;
};
