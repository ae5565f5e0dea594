/*
 * Holds the user-visible strings as inline constants, so every translation unit shares one
 * definition of each. Their %1, %2 and %3 placeholders are filled with QString::arg where they are
 * used.
 */
#pragma once
// Every text of the device list and of fleet work (korvan-cli devices, fleet
// write, fleet update), in one place.
#include <QString>

namespace FleetText {

// States of a device's live line.
inline const QString Connecting = QStringLiteral("подключение");
// Writing, Applying and Verifying are further states of a device's line, between Connecting, which
// the job constructor sets, and the final states.
inline const QString Writing = QStringLiteral("запись");
inline const QString Applying = QStringLiteral("применение");
inline const QString Verifying = QStringLiteral("проверка");
// %1 is the session's current step and %2 its number of steps. The text is the state during a
// running update and part of WhyFailed's reason.
inline const QString Updating = QStringLiteral("обновление, шаг %1 из %2");
// TFleetJob::Finish picks one of these three final states by result.
inline const QString Done = QStringLiteral("готово");
inline const QString Failed = QStringLiteral("ошибка");
inline const QString Skipped = QStringLiteral("пропущено");

// One line per finished device on stdout: port, its by-path name, details.
inline const QString DoneLine = QStringLiteral("Готово: %1, объект %2, версия %3");
inline const QString FailedLine = QStringLiteral("Ошибка: %1: %2");
inline const QString SkippedLine = QStringLiteral("Пропущено: %1: %2");
// The three counts go in the order done, failed, skipped.
inline const QString Summary = QStringLiteral("Итого: готово %1, с ошибкой %2, пропущено %3");

// Why a device failed or was skipped.
inline const QString NoAnswerIn = QStringLiteral("Korvan GSM III не ответил за %1 с");
inline const QString NoAnswerTo = QStringLiteral("Korvan GSM III не ответил на %1");
// %1 is the controller's port open error. NoAnswerIn above takes the wait in seconds from the
// update options.
inline const QString PortOpenFailed = QStringLiteral("Не удается открыть порт Korvan GSM III: %1");
inline const QString Lost = QStringLiteral("Korvan GSM III отключился во время работы");
inline const QString VerifyNotRead = QStringLiteral("Проверка не выполнена: %1");
inline const QString VerifySettingsDiffer = QStringLiteral("Проверка: конфигурация в устройстве отличается от записанной");
inline const QString VerifyTablesDiffer =
    QStringLiteral("Проверка: таблицы преобразования в устройстве отличаются от записанных");
inline const QString Busy = QStringLiteral("Korvan GSM III занят");
inline const QString NoAccountFor = QStringLiteral("в %1 нет номера объекта для %2");
inline const QString AccountsUsedUp = QStringLiteral("номера объектов закончились (%1)");
// %1 is the account the device reported. The run skips a device when this socket with this account
// was already done, unless Again is set.
inline const QString AlreadyDone =
    QStringLiteral("этот Korvan GSM III (объект %1) уже обслужен в этом запуске (--again — ещё раз)");
// NotUpdated wraps the reason from WhyFailed for an update that ran; UpdateNotStarted wraps why
// one never began.
inline const QString NotUpdated = QStringLiteral("обновление не завершено: %1");
inline const QString UpdateNotStarted = QStringLiteral("обновление не началось: %1");

// The technician's prompts (one after another).
inline const QString PlugNext = QStringLiteral("Подключите следующий Korvan GSM III (Ctrl-C — закончить)");
inline const QString Unplug = QStringLiteral(">>> Отключите Korvan GSM III: %1 <<<");
inline const QString Unplugged = QStringLiteral("Отключён: %1");
inline const QString EndAfterCurrent =
    QStringLiteral("Остановка: работа закончится после текущего устройства (ещё раз Ctrl-C — прервать сразу)");

// Finding the devices.
inline const QString NoDevices = QStringLiteral("Не найдено ни одного Korvan GSM III");
inline const QString PortMissing = QStringLiteral("Порт %1 отсутствует");

// korvan-cli devices.
inline const QString DevicesHeader =
    QStringLiteral("ПОРТ\tГНЕЗДО USB (by-path)\tОСНОВНАЯ\tЗАГРУЗЧИК\tОБЪЕКТ\tРАБОТАЕТ\tКОНФИГУРИРОВАНИЕ");
inline const QString InMain = QStringLiteral("основная программа");
inline const QString InBoot = QStringLiteral("загрузчик");
inline const QString Usable = QStringLiteral("возможно");
inline const QString NotUsable = QStringLiteral("невозможно");
inline const QString Unknown = QStringLiteral("-");

// Lists of accounts and reports.
inline const QString AccountsUnreadable = QStringLiteral("Не могу прочитать список номеров объектов %1: %2");
inline const QString AccountsBadLine = QStringLiteral("%1, строка %2: %3");
// The list of accounts must give a port on every line or on none.
inline const QString AccountsMixed =
    QStringLiteral("строки с портом и без порта вместе: укажите порт в каждой строке или ни в одной");
inline const QString AccountsDuplicateKey = QStringLiteral("порт %1 указан второй раз");
inline const QString AccountsDuplicateAccount = QStringLiteral("номер объекта %1 указан второй раз");
inline const QString AccountsEmpty = QStringLiteral("Список номеров объектов %1 пуст");
// %1 is the report file. Open returns this text when the first line is neither the CSV header nor
// a report's JSON line.
inline const QString ReportNotOurs =
    QStringLiteral("Файл %1 не является отчётом korvan-cli (первая строка другая): отчёт в него не дописывается");
// %1 is the report file and %2 the file's error string.
inline const QString ReportUnwritable = QStringLiteral("Не могу дописать отчёт %1: %2");

}  // namespace FleetText
