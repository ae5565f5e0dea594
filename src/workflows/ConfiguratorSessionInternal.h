/*
 * Gives the session's source files, inside ConfiguratorWorkflow, their shared status and box
 * texts, the transfer sizes for the progress bar, and the conversion each text goes through. Every
 * text is a UTF-8 char pointer and reaches the window or a box only through Text().
 */
#pragma once
// What the source files of TConfiguratorSession share and its owners never
// see: every text of the configurator's device workflows, the sizes of what
// travels, and the conversion to the window's text.
#include <QString>

#include "codes/CidEpafImage.h"
#include "config/SettingsFile.h"

namespace ConfiguratorWorkflow {

// Besides being the initial status, ShowCurrentState shows this text whenever the session is
// disconnected, without overwriting the stored FStateMessage.
inline constexpr const char* txtConnectDevice = "Пожалуйста, подключите Korvan GSM III к компьютеру!";
inline constexpr const char* txtConnected = "Korvan GSM III подключен";
// CheckCurrentDevice fills %1 with QString::arg and the account number; the \r\n pairs break the
// error box into three lines.
inline constexpr const char* txtNotKorvan =
    "Устройство с номером %1 подключено к компьютеру.\r\n"
    "Это не Korvan GSM III, конфигурирование невозможно.\r\n"
    "Отключите устройство от компьютера.";
inline constexpr const char* txtWrongAnswer = "Неправильный ответ от Korvan GSM III. Переподключите Korvan GSM III.";
inline constexpr const char* txtNoAnswer = "Не получен ответ от Korvan GSM III. Переподключите Korvan GSM III.";
inline constexpr const char* txtReading = "Чтение конфигурации. Ждите...";
inline constexpr const char* txtReadFailed = "Ошибочное завершение чтения конфигурации";
inline constexpr const char* txtReadDone = "Чтение конфигурации завершено";
inline constexpr const char* txtNoConfiguration = "Правильная конфигурация отсутствует.";
inline constexpr const char* txtNoCidEpaf = "Преобразование CID -> EPAF отсутствует.";
inline constexpr const char* txtNoEpafCid = "Преобразование EPAF -> CID отсутствует.";
inline constexpr const char* txtWriteQuestion = "Записать новую конфигурацию в Korvan GSM III?";
inline constexpr const char* txtWriting = "Запись конфигурации. Ждите...";
inline constexpr const char* txtWriteFailed = "Ошибочное завершение записи";
inline constexpr const char* txtConfigTooLarge = "Размер конфигурации слишком большой. Конфигурация не записана.";
inline constexpr const char* txtNoTempConfig = "Не могу создать временный файл конфигурации. Конфигурация не записана.";
inline constexpr const char* txtApplying = "Применение записаной конфигурации. Ждите...";
inline constexpr const char* txtWriteDone = "Запись конфигурации завершена";
// OnResetWaitTimer shows this when the device has not come back within the reset wait after
// "RESET".
inline constexpr const char* txtApplyFailed = "Ошибка примененя конфигурации.\r\nПожалуйста, переподключите Korvan GSM III!";
inline constexpr const char* txtTimeSet = "Текущее время установлено в Korvan GSM III";
inline constexpr const char* txtFormatQuestion = "Удалить все события из хранилища Korvan GSM III?";
inline constexpr const char* txtFormatting = "Очистка хранилища. Ждите...";
inline constexpr const char* txtFormatDone = "Очистка хранилища завершена";

// Sizes of what travels: the configuration block and the largest table image
// the device takes.
inline constexpr qint64 ConfigBlockSize = settingsBlockSize;
// A read cannot know the table size before the download, so its progress maximum is
// ConfigBlockSize + MaxCidEpafSize; a write uses the actual sizes of the files it made instead.
inline constexpr qint64 MaxCidEpafSize = cidEpafMaxDeviceImageSize;

// The texts above and ConfiguratorCaption are UTF-8 literals, so fromUtf8 is needed for them to
// reach QString unchanged.
inline QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace ConfiguratorWorkflow
