#include "cli/CliPort.h"

#include "cli/CliCommand.h"
#include "device/VexaController.h"

namespace {

const QString msgCannotOpen = QStringLiteral("Не удается открыть порт Korvan GSM III: %1");
// The package's udev rule opens the transmitter to the user at the seat; other
// adapters, and users logged in from elsewhere, need the group of serial ports.
const QString msgNoPermission = QStringLiteral(
    "Нет прав на чтение и запись порта. Для Korvan GSM III доступ даёт правило udev пакета "
    "(/usr/lib/udev/rules.d/70-korvan-gsm3.rules; после установки переподключите устройство). Для другого "
    "адаптера или входа по сети добавьте пользователя в группу dialout (sudo usermod -aG dialout %1) и войдите "
    "в систему заново.");

}  // namespace

bool CliReportPortOpenError(const TVexaController& controller) {
  if (controller.PortOpenError().isEmpty()) return false;
  CliError(msgCannotOpen.arg(controller.PortOpenError()));
  if (controller.PortOpenDenied()) {
    const QString user = qEnvironmentVariable("USER");
    CliError(msgNoPermission.arg(user.isEmpty() ? QStringLiteral("$USER") : user));
  }
  return true;
}
