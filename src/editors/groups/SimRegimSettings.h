#pragma once
// The channels the device uses with each of its two SIM cards (SIM_REGIM
// elements 1 and 2 of GSM) and the time after which it returns to its main
// regime (WORK_TIME). A second SIM card in use restricts the first to GPRS.
#include <cstdint>
#include <string>

#include "editors/framework/SettingsFrame.h"

class QComboBox;
class QLabel;
class QLineEdit;

// A regime string held as a number: its characters as bytes, the first in the
// lowest byte ("G" 71, "GC" 17223, "" 0); and back, up to the first zero byte.
uint32_t SimRegimCode(const std::string& regime);
std::string SimRegimString(uint32_t code);

class TSimRegimSettingsFrame : public TSettingsFrame {
  Q_OBJECT
public:
  explicit TSimRegimSettingsFrame(TSettingsPanelFrame* owner);

  bool InitSettings() override;
  bool Apply() override;
  bool LoadParameters() override;

  QLabel* Sim1RegimTitleLabel;
  QComboBox* Sim1RegimCB;
  QLabel* Sim2RegimTitleLabel;
  QComboBox* Sim2RegimCB;
  QLabel* WorkTimeTitleLabel;
  QLineEdit* WorkTimeEdit;

private:
  void InitComboBoxes();
  void SetListToValues();
  void WriteToForm();
  void Set_Sim1Regim_ComboBox();
  void Set_Sim2Regim_ComboBox();
  void SetEnabledComponets(bool on);
  void OnSim1RegimCBChange();
  void OnSim2RegimCBChange();

  TSetting* Sim1Setting = nullptr;
  TSetting* Sim2Setting = nullptr;
  TSetting* WorkTimeSettings[3] = {nullptr, nullptr, nullptr};
  uint32_t Sim1Regim = 0;
  uint32_t Sim2Regim = 0;
  uint32_t WorkTime = 0;
};
