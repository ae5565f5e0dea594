// Firmware commands: image-info (the version inside an image file) and update
// (the updater's workflow on the command line).
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include "cli/CliCommand.h"
#include "device/VexaController.h"
#include "workflows/MessageBoxes.h"
#include "workflows/UpdaterIni.h"
#include "workflows/UpdaterSession.h"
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

// Messages of the workflow go to standard error; nothing is confirmed unasked.
class TCliMessageBoxes : public IMessageBoxes {
public:
  TMsgButton Show(const QString&, const QString& text, TMsgIcon, TMsgButtons buttons) override {
    CliError(UpdaterPlainText(text));
    return CautiousAnswer(buttons);
  }
};

void PrintUpdateHelp() {
  CliOut(QStringLiteral("Использование: korvan-cli update --main ОСНОВНАЯ.bin --boot ЗАГРУЗЧИК.bin "
                        "[--port ПУТЬ] [--wait СЕКУНДЫ] [--log ФАЙЛ]"));
  CliOut(QStringLiteral("Обновляет программное обеспечение Korvan GSM III так же, как программа обновления:"));
  CliOut(QStringLiteral("загрузчик, когда он в устройстве старше, затем всегда основная программа."));
  CliOut(QStringLiteral("  --port ПУТЬ      последовательный порт вместо поиска по USB (или KORVAN_PORT)"));
  CliOut(QStringLiteral("  --wait СЕКУНДЫ   сколько ждать готовности устройства (по умолчанию 60)"));
  CliOut(QStringLiteral("  --log ФАЙЛ       журнал обмена с устройством"));
  CliOut(QStringLiteral("Код выхода 0 только после успешной проверки новой версии."));
}

// Prints what changed between two views: versions, info text, progress in tenths.
class TUpdatePrinter {
public:
  void Print(const TUpdaterView& v) {
    auto version = [](const QString& label, const QString& now, const QString& before, bool device) {
      if (now != before) CliOut(label + QChar(' ') + (device ? UpdaterShownVersion(now) : now));
    };
    version(UpdaterText::CurrBootVersionLabel, v.DevBootVersion, FLast.DevBootVersion, true);
    version(UpdaterText::CurrMainVersionLabel, v.DevMainVersion, FLast.DevMainVersion, true);
    version(UpdaterText::NewBootVersionLabel, v.NewBootVersion, FLast.NewBootVersion, false);
    version(UpdaterText::NewMainVersionLabel, v.NewMainVersion, FLast.NewMainVersion, false);
    if (v.InfoText != FLast.InfoText && !v.InfoText.isEmpty()) CliOut(UpdaterPlainText(v.InfoText));
    if (v.ProgressVisible && v.ProgressMax > 0) {
      const int tenths = static_cast<int>(std::clamp<qint64>(v.ProgressPos * 10 / v.ProgressMax, 0, 10));
      if (v.ProgressMax != FLast.ProgressMax || tenths != FTenths) {
        CliOut(QStringLiteral("  [%1%2] %3 из %4 байт")
                   .arg(QString(tenths, QChar('#')), QString(10 - tenths, QChar('.')))
                   .arg(v.ProgressPos)
                   .arg(v.ProgressMax));
        FTenths = tenths;
      }
    }
    FLast = v;
  }

private:
  TUpdaterView FLast;
  int FTenths = -1;
};

int RunUpdate(const QStringList& args) {
  QString mainFile, bootFile, port, log;
  int waitSeconds = 60;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--help" || a == "-h") {
      PrintUpdateHelp();
      return cliOk;
    } else if (a == "--main" && hasValue) {
      mainFile = args[++i];
    } else if (a == "--boot" && hasValue) {
      bootFile = args[++i];
    } else if (a == "--port" && hasValue) {
      port = args[++i];
    } else if (a == "--log" && hasValue) {
      log = args[++i];
    } else if (a == "--wait" && hasValue) {
      bool ok = false;
      waitSeconds = args[++i].toInt(&ok);
      if (!ok || waitSeconds <= 0) {
        CliError(QStringLiteral("--wait: ожидается положительное число секунд"));
        return cliUsage;
      }
    } else {
      CliError(QStringLiteral("Неизвестный параметр: %1 (korvan-cli update --help)").arg(a));
      return cliUsage;
    }
  }
  if (mainFile.isEmpty() || bootFile.isEmpty()) {
    PrintUpdateHelp();
    return cliUsage;
  }

  TUpdaterIni ini;
  ini.ProgramFolder = QFileInfo(mainFile).absolutePath();
  ini.IniFolder = ini.ProgramFolder;
  ini.MainBinFile = QFileInfo(mainFile).absoluteFilePath();
  ini.BootBinFile = QFileInfo(bootFile).absoluteFilePath();
  ini.ControllerLogFileName = log.isEmpty() ? QString() : QFileInfo(log).absoluteFilePath();

  TCliMessageBoxes messages;
  TUpdaterSession session(ini, messages);
  TUpdatePrinter printer;
  QEventLoop loop;
  bool started = false;
  auto finish = [&](int code) { loop.exit(code); };
  QObject::connect(&session, &TUpdaterSession::ViewChanged, &loop, [&](const TUpdaterView& view) {
    printer.Print(view);
    if (!started) {
      if (!session.DeviceReady() || session.IsUpdating()) return;
      if (view.UpdateEnabled) {
        // Clicked from the event loop, like the window's button; a click the
        // workflow no longer accepts leaves the decision to the next view.
        started = true;
        QTimer::singleShot(0, &session, [&] {
          session.OnUpdateButtonClick();
          if (!session.IsUpdating()) started = false;
        });
      } else if (view.Icon == uiWrongHardware || view.Icon == uiFailure) {
        finish(cliFailed);
      }
    } else if (!session.IsUpdating()) {
      // The final check has spoken, the watchdog fired, or the device went away.
      finish(view.InfoText == UpdaterText::Updated ? cliOk : cliFailed);
    }
  });
  QTimer waitForDevice;
  waitForDevice.setSingleShot(true);
  QObject::connect(&waitForDevice, &QTimer::timeout, &loop, [&] {
    if (started) return;
    CliError(UpdaterPlainText(session.View().InfoText));
    if (session.Controller() && !session.Controller()->PortOpenError().isEmpty())
      CliError(QStringLiteral("Не удается открыть порт Korvan GSM III: %1").arg(session.Controller()->PortOpenError()));
    finish(cliFailed);
  });
  if (!session.Start(TVexaController::ResolvePortName(port, QString()))) return cliFailed;
  waitForDevice.start(waitSeconds * 1000);
  return loop.exec();
}

TCliCommandRegistrar imageInfo{
    TCliCommand{"image-info", QStringLiteral("версия, записанная в образе микропрограммы"), RunImageInfo}};
TCliCommandRegistrar update{TCliCommand{
    "update", QStringLiteral("обновление программного обеспечения устройства (загрузчик и основная программа)"),
    RunUpdate}};

}  // namespace
