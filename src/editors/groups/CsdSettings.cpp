/*
 * CSD call editor: a 151 px call-list frame with five parameters (tags 0–4) of group 22 and the
 * numbers of group 23.
 */
#include "editors/groups/CsdSettings.h"

// Parameter tags 0–4 become the left column's rows in this order.
TCsdSettingsFrame::TCsdSettingsFrame(TSettingsPanelFrame* owner)
    : TCallListSettingsFrame(owner, "CsdSettingsFrame", 151, 22, 23,
                             {{0, "CircleCountTitleLabel", "Количество наборов списка номеров", "CircleCountEdit"},
                              {1, "CallPauseTitleLabel", "Пауза между наборами номера, мин", "CallPauseEdit"},
                              {2, "AckTimeTitleLabel", "Интервал ожидания квитанции, сек", "AckTimeEdit"},
                              {3, "RepeatCountTitleLabel", "Количество повторов передачи", "RepeatCountEdit"},
                              {4, "MsgCountTitleLabel", "Лимит сообщений за сеанс передачи", "MsgCountEdit"}}) {}
