// Firmware commands: image-info (the version inside an image file).
#include <QFileInfo>

#include "cli/CliCommand.h"
#include "workflows/UpdaterIni.h"
#include "workflows/UpdaterTexts.h"

namespace {

int RunImageInfo(const QStringList& args) {
  if (args.size() != 1 || args.first() == "--help" || args.first() == "-h") {
    CliOut(QStringLiteral("Использование: korvan-cli image-info ФАЙЛ.bin"));
    CliOut(QStringLiteral("Печатает версию, записанную в образе микропрограммы."));
    return args.size() == 1 ? cliOk : cliUsage;
  }
  const QString version = UpdaterImageVersion(args.first());
  if (version.isEmpty()) {
    CliError(UpdaterText::FileMissing.arg(QFileInfo(args.first()).fileName()));
    return cliFailed;
  }
  CliOut(version);
  return cliOk;
}

TCliCommandRegistrar imageInfo{
    TCliCommand{"image-info", QStringLiteral("версия, записанная в образе микропрограммы"), RunImageInfo}};

}  // namespace
