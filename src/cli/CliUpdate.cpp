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
  TCliArguments cl("image-info", "ФАЙЛ.bin", {QStringLiteral("Печатает версию, записанную в образе микропрограммы.")});
  if (auto rc = cl.Parse(args, 1, 1)) return *rc;
  const QString file = cl.Plain().first();
  const QString version = UpdaterImageVersion(file);
  if (version.isEmpty()) {
    CliError(UpdaterText::FileMissing.arg(QFileInfo(file).fileName()));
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
  TCliArguments cl("update", "--main ОСНОВНАЯ.bin --boot ЗАГРУЗЧИК.bin",
                   {QStringLiteral("Обновляет программное обеспечение Korvan GSM III так же, как программа обновления:"),
                    QStringLiteral("загрузчик, когда он в устройстве старше, затем всегда основная программа."),
                    QStringLiteral("Код выхода 0 только после успешной проверки новой версии.")});
  const QCommandLineOption mainOption("main", QStringLiteral("образ основной программы"), QStringLiteral("ФАЙЛ"));
  const QCommandLineOption bootOption("boot", QStringLiteral("образ загрузчика"), QStringLiteral("ФАЙЛ"));
  cl.AddOption(mainOption);
  cl.AddOption(bootOption);
  cl.SetDefaultWait(60);
  if (auto rc = cl.Parse(args, 0, 0)) return *rc;
  const QString mainFile = cl.Value(mainOption), bootFile = cl.Value(bootOption);
  const QString port = cl.Global().Port, log = cl.Global().LogFile;
  const int waitSeconds = cl.Global().WaitSeconds;
  if (mainFile.isEmpty() || bootFile.isEmpty()) return cl.UsageError(QStringLiteral("Нужны --main и --boot"));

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
  // The bound and the signals: a transfer is cancelled on the line and the
  // port closed before the command ends.
  TCliStop stop(cl.Global().TimeoutSeconds);
  QObject::connect(&stop, &TCliStop::Stop, &loop, [&] {
    if (TVexaController* controller = session.Controller()) {
      CliCancelTransfer(*controller);
      controller->SetActive(false);
    }
    CliError(stop.Reason());
    finish(cliFailed);
  });
  QObject::connect(&session, &TUpdaterSession::ViewChanged, &loop, [&](const TUpdaterView& view) {
    if (stop.Stopped()) return;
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
    if (started || stop.Stopped()) return;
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
