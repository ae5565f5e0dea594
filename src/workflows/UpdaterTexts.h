/*
 * Keeps the updater's file and settings names, window labels, button texts and status messages as
 * inline QString constants in one namespace, so each has a single definition however many files
 * include this header. Callers fill the %1 and %2 placeholders with QString::arg. UpdaterPlainText
 * turns the "\r" breaks into newlines. Step's break is "\r\n\r\n", so it becomes the progress
 * sentence, one blank line, then the line with the step counts, the form the CLI test searches for
 * with a trailing newline.
 */
#pragma once
// Every text the updater shows, in one place. "\r" marks a line break inside
// an info text, as the device-era texts were written; the front ends turn it
// into their own line breaks.
#include <QString>

namespace UpdaterText {

inline const QString Caption = QStringLiteral("Обновление Korvan GSM III v");
inline const QString MessageCaption = QStringLiteral("Обновление Korvan GSM III");
inline const QString IniFileName = QStringLiteral("KorvanGsm3Updater.ini");
inline const QString IniSection = QStringLiteral("ProgrammSet");
inline const QString MainBinFileName = QStringLiteral("KorvanGsm3_Main.bin");
inline const QString BootBinFileName = QStringLiteral("KorvanGsm3_Boot.bin");
inline const QString Cid2EpafFileName = QStringLiteral("KorvanGsm3.KorvanCid");
inline const QString ErrorLogFileName = QStringLiteral("ErrorLog.log");

// %1 takes the default file name of the image, not the path given: the CLI test expects the main
// image's default name here even when --main named another file, whose path is then printed on a
// separate line.
inline const QString FileMissing = QStringLiteral("Не обнаружен файл программного обеспечения Korvan GSM III! (%1)");

inline const QString CurrBootVersionLabel = QStringLiteral("Текущая версия  бутлоадера :");
inline const QString CurrMainVersionLabel = QStringLiteral("Текущая версия  программы :");
inline const QString NewBootVersionLabel = QStringLiteral("Версия обновления бутлоадера :");
inline const QString NewMainVersionLabel = QStringLiteral("Версия обновления программы :");
// This is what UpdaterShownVersion returns for an empty version, and a successful CLI update must
// never print it.
inline const QString UnknownVersion = QStringLiteral("Неизвестна");
inline const QString SetCidEpaf = QStringLiteral("Загрузить преобразование CID <-> EPAF");
inline const QString UpdateButton = QStringLiteral("Обновить устройство");

inline const QString ConnectDevice = QStringLiteral("Пожалуйста, подключите Korvan GSM III к компьютеру!");
inline const QString Connecting = QStringLiteral("Идет подключение Korvan GSM III к компьютеру ...");
inline const QString NoAnswerReconnect = QStringLiteral(
    "Не удается получить ответ от Korvan GSM III. Пожалуйста, отключите его от компьютера и подключите снова.");
inline const QString NoAnswerDevice = QStringLiteral(
    "Не удается получить ответ от устройства. Пожалуйста, отключите его от компьютера и подключите снова.");
inline const QString NoHardVersion = QStringLiteral(
    "Не удалось получить аппаратную версию подключенного к компьютеру Korvan GSM III.\r"
    "Попробуйте отключить Korvan GSM III от компьютера и подключить его снова.");
// %1 is fields 1 and 2 of the main image's version.
inline const QString WrongHardware =
    QStringLiteral("Это обновление для Korvan GSM III с аппаратной версией %1. \rОбновление Korvan GSM III невозможно.");
// The CLI test looks only for the sentence before the "\r", because the break reaches standard
// output as a newline.
inline const QString Updated = QStringLiteral(
    "Программное обеспечение подключенного к компьютеру Korvan GSM III успешно обновлено.\r"
    "Теперь можно отключить Korvan GSM III от компьютера");
inline const QString Problems = QStringLiteral(
    "При обновлении программого обеспечения возникли проблемы.\r"
    "Попробуйте отключить Korvan GSM III от компьютера и подключить его снова.");
// CanUpdate has no second sentence, while the last three of these texts end with the same one
// saying that the update is still possible.
inline const QString CanUpdate =
    QStringLiteral("Программное обеспечение подключенного к компьютеру Korvan GSM III можно обновить.");
inline const QString Downgrade = QStringLiteral(
    "В результате обновления в Korvan GSM III будет установлена предыдущая версия программного обеспечения.");
inline const QString SameVersion = QStringLiteral(
    "Версия программного обеспечения, установленного в Korvan GSM III, совпадает с новой версией.\r"
    "Тем не менее, программное обеспечение Korvan GSM III можно обновить.");
inline const QString DeviceVersionUnknown = QStringLiteral(
    "Не удалось получить версию программного обеспечения, установленного в Korvan GSM III.\r"
    "Тем не менее, программное обеспечение Korvan GSM III можно обновить.");
inline const QString FileVersionUnknown = QStringLiteral(
    "Не удалось получить версию загружаемого программного обеспечения.\r"
    "Тем не менее, программное обеспечение Korvan GSM III можно обновить.");
// %1 the running step, %2 the number of steps.
inline const QString Step =
    QStringLiteral("Идет процесс обновления программного обеспечения Korvan GSM III.\r\n\r\n          Шаг %1 из %2");

}  // namespace UpdaterText
