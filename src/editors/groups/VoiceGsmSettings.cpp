/*
 * Builds the voice-call editor entirely through TCallListSettingsFrame, passing its object name,
 * three numbers and six rows, each with an index, a label name, a caption and an edit box name.
 */
#include "editors/groups/VoiceGsmSettings.h"

TVoiceGsmSettingsFrame::TVoiceGsmSettingsFrame(TSettingsPanelFrame* owner)
    : TCallListSettingsFrame(owner, "VoiceGsmSettingsFrame", 177, 24, 25,
                             {{0, "CircleCountTitleLabel", "Количество наборов списка номеров", "CircleCountEdit"},
                              {1, "CallPauseTitleLabel", "Пауза между наборами номера, мин", "CallPauseEdit"},
                              {2, "HSTimeTitleLabel", "Интервал ожидания HandShake, сек", "HSTimeEdit"},
                              {3, "KOTimeTitleLabel", "Интервал ожидания KissOff, сек", "KOTimeEdit"},
                              {4, "RepeatCountTitleLabel", "Количество повторов передачи", "RepeatCountEdit"},
                              {5, "MsgCountTitleLabel", "Лимит сообщений за сеанс передачи", "MsgCountEdit"}}) {}
