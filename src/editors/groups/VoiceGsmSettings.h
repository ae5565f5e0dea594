#pragma once
// Editor of event delivery by voice call (groups VOICE_GSM and VOICE_GSM_NUMBERS).
#include "editors/groups/CallListSettings.h"

class TVoiceGsmSettingsFrame : public TCallListSettingsFrame {
  Q_OBJECT
public:
  explicit TVoiceGsmSettingsFrame(TSettingsPanelFrame* owner);
};
