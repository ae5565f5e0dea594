#pragma once
// Editor of event delivery by CSD data call (groups CSD and CSD_NUMBERS).
#include "editors/groups/CallListSettings.h"

class TCsdSettingsFrame : public TCallListSettingsFrame {
  Q_OBJECT
public:
  explicit TCsdSettingsFrame(TSettingsPanelFrame* owner);
};
