#pragma once
// Editor of the Korvan output (group KORVAN_OUT): transmission on or off, the
// object number and central-station format, packet timing, event mixing and
// the periodic self-test with its EPAF event code.
#include <cstdint>

#include "editors/framework/SettingsFrame.h"

class QComboBox;
class QLabel;
class QLineEdit;

class TKorvanOutSettingsFrame : public TSettingsFrame {
  Q_OBJECT
public:
  explicit TKorvanOutSettingsFrame(TSettingsPanelFrame* owner);

  bool InitSettings() override;
  bool Apply() override;
  bool LoadParameters() override;

  // KEY as the tree stores it and as the box shows it.
  static uint32_t KeyToShown(uint32_t stored);
  static uint32_t KeyToStored(uint32_t shown);

  void SetListToValues();
  void WriteToForm();
  void SetEnabledComponets(bool on);

  QComboBox* FormatCB;
  QLineEdit* KeyEdit;
  QLineEdit* ObjectEdit;
  QLineEdit* AutoTestTimeHourEdit;
  QLineEdit* AutoTestTimeMinEdit;
  QComboBox* AutoTestUseLastCB;
  QLineEdit* AutoTestEpafCodeEdit;
  QLabel* AutoTestEpafCodeCommentLabel;
  QLineEdit* PacketEdit;
  QLineEdit* CadrEdit;
  QLineEdit* PacketDelayEdit;
  QComboBox* MixCB;
  QLineEdit* MixCountEdit;

private:
  void OnFormatCBChange();
  void OnAutoTestEpafCodeEditChange();
  bool CheckEditNumber(TSetting* node, QLineEdit* edit, const char* label, uint32_t& cached);
  bool CheckCombo(TSetting* node, QComboBox* combo, const char* label, uint32_t& cached);

  TSetting* FFormat = nullptr;
  TSetting* FObject = nullptr;
  TSetting* FKey = nullptr;
  TSetting* FPacket = nullptr;
  TSetting* FCadr = nullptr;
  TSetting* FPacketDelay = nullptr;
  TSetting* FMix = nullptr;
  TSetting* FMixCount = nullptr;
  TSetting* FAutoTestTime = nullptr;
  TSetting* FAutoTestUseLast = nullptr;
  TSetting* FAutoTestEpafNumber = nullptr;

  uint32_t FFormatValue = 0;
  uint32_t FObjectValue = 0;
  uint32_t FKeyShown = 0;
  uint32_t FPacketValue = 0;
  uint32_t FCadrValue = 0;
  uint32_t FPacketDelayValue = 0;
  uint32_t FMixValue = 0;
  uint32_t FMixCountValue = 0;
  uint32_t FAutoTestTimeValue = 0;
  uint32_t FAutoTestUseLastValue = 0;
  uint32_t FAutoTestEpafNumberValue = 0;
};
