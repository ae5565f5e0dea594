// Firmware commands: image-info (the version inside an image file) and update
// (the updater's workflow on the command line).
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <memory>

#include "cli/CliCommand.h"
#include "cli/CliTransferWatch.h"
#include "device/VexaController.h"
#include "workflows/MessageBoxes.h"
#include "workflows/UpdaterIni.h"
#include "workflows/UpdaterSession.h"
#include "workflows/UpdaterTexts.h"

namespace {

// The product's message for an unusable image speaks of a missing file; a file
// that is there but carries no readable version gets a line of its own.
// True when it explained.
bool ExplainUnusableImage(const QString& fileName) {
  const QFileInfo info(fileName);
  if (!info.exists()) {
    CliError(QStringLiteral("Файл %1 не найден.").arg(fileName));
    return true;
  }
  if (!UpdaterImageVersion(fileName).isEmpty()) return false;
  CliError(info.isFile() ? QStringLiteral("Файл %1 есть, но в нём нет блока версии: это не образ "
                                          "программного обеспечения Korvan GSM III.")
                               .arg(fileName)
                         : QStringLiteral("%1 не файл.").arg(fileName));
  return true;
}

// What the device answered to the commands of an update, as the line tells it.
struct TUpdateAnswers {
  bool NotInstalled = false;  // the device answered an install command with ERROR
};

// One line on what stopped an update that had started: which step, which
// image, and whether the device refused it or went silent or away.
QString WhatFailed(const TUpdaterSession& session, const TUpdateAnswers& answers, const TCliTransferWatch& transfers,
                   const QString& mainFile, const QString& bootFile) {
  const bool bootStep = session.StepCount() >= 2 && session.Step() == 1;
  const QString image = bootStep ? bootFile : mainFile;
  const TVexaController* c = session.Controller();
  QString what;
  if (!transfers.What().isEmpty())
    what = transfers.What().chopped(1);
  else if (answers.NotInstalled)
    what = QStringLiteral("Korvan GSM III не установил образ");
  else if (!c || !c->IsConnected())
    what = QStringLiteral("Korvan GSM III отключился и не вернулся");
  else
    what = QStringLiteral("Korvan GSM III не ответил вовремя");
  return QStringLiteral("Обновление не завершено: шаг %1 из %2 (%3): %4.")
      .arg(session.Step())
      .arg(session.StepCount())
      .arg(image, what);
}

int RunImageInfo(const QStringList& args) {
  TCliArguments cl("image-info", "ФАЙЛ.bin", {QStringLiteral("Печатает версию, записанную в образе микропрограммы.")});
  if (auto rc = cl.Parse(args, 1, 1)) return *rc;
  const QString file = cl.Plain().first();
  const QString version = UpdaterImageVersion(file);
  if (version.isEmpty()) {
    CliError(UpdaterText::FileMissing.arg(QFileInfo(file).fileName()));
    // The product's text speaks of a missing file; one that is there is explained.
    if (QFileInfo::exists(file)) ExplainUnusableImage(file);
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
  TUpdateAnswers answers;  // outlives the session whose controller reports into it
  TUpdaterSession session(ini, messages);
  std::unique_ptr<TCliTransferWatch> transfers;  // once the session has its controller
  TUpdatePrinter printer;
  QEventLoop loop;
  // Waiting: for the device and the go-ahead. ClickQueued: the click is on its
  // way through the event loop; views that change before it arrives (several
  // can come in one dispatch) decide nothing. Running: the workflow took the
  // click; the first view that is no longer updating is the outcome.
  enum class TStage { Waiting, ClickQueued, Running } stage = TStage::Waiting;
  bool deviceSeen = false;
  auto fail = [&](const QString& reason) {
    if (!reason.isEmpty()) CliError(reason);
    loop.exit(cliFailed);
  };
  // The bound and the signals: a transfer is cancelled on the line and the
  // port closed before the command ends.
  TCliStop stop(cl.Global().TimeoutSeconds);
  QObject::connect(&stop, &TCliStop::Stop, &loop, [&] {
    if (TVexaController* controller = session.Controller()) {
      CliCancelTransfer(*controller);
      controller->SetActive(false);
    }
    fail(stop.Reason());
  });
  QObject::connect(&session, &TUpdaterSession::ViewChanged, &loop, [&](const TUpdaterView& view) {
    if (stop.Stopped()) return;
    printer.Print(view);
    deviceSeen = deviceSeen || !view.DevBootVersion.isEmpty() || !view.DevMainVersion.isEmpty();
    switch (stage) {
      case TStage::Waiting:
        if (!session.DeviceReady() || session.IsUpdating()) return;
        if (view.UpdateEnabled) {
          // Clicked from the event loop, like the window's button.
          stage = TStage::ClickQueued;
          QTimer::singleShot(0, &session, [&] {
            session.OnUpdateButtonClick();
            // A click the workflow no longer accepts leaves the decision to the next view.
            stage = session.IsUpdating() ? TStage::Running : TStage::Waiting;
          });
        } else if (view.Icon == uiWrongHardware || view.Icon == uiFailure) {
          fail(UpdaterPlainText(view.InfoText));
        }
        return;
      case TStage::ClickQueued:
        return;
      case TStage::Running:
        if (session.IsUpdating()) return;
        // The final check has spoken, the watchdog fired, or the device went away.
        if (view.InfoText == UpdaterText::Updated) {
          loop.exit(cliOk);
        } else {
          CliError(UpdaterPlainText(view.InfoText));
          fail(WhatFailed(session, answers, *transfers, mainFile, bootFile));
        }
        return;
    }
  });
  QTimer waitForDevice;
  waitForDevice.setSingleShot(true);
  QObject::connect(&waitForDevice, &QTimer::timeout, &loop, [&] {
    if (stage == TStage::Running || stop.Stopped()) return;
    CliError(UpdaterPlainText(session.View().InfoText));
    if (session.Controller() && !session.Controller()->PortOpenError().isEmpty())
      CliError(QStringLiteral("Не удается открыть порт Korvan GSM III: %1").arg(session.Controller()->PortOpenError()));
    fail(deviceSeen ? QStringLiteral("Обновление не началось за %1 с: Korvan GSM III не готов к обновлению.")
                          .arg(waitSeconds)
                    : QStringLiteral("Korvan GSM III не найден за %1 с.").arg(waitSeconds));
  });
  if (!session.Start(TVexaController::ResolvePortName(port, QString()))) {
    // The product's text names its default image file; say which file was given.
    for (const QString& image : {mainFile, bootFile})
      if (ExplainUnusableImage(image)) break;
    return cliFailed;
  }
  transfers = std::make_unique<TCliTransferWatch>(session.Controller());
  QObject::connect(session.Controller(), &TVexaController::OnPortStringPacket, &session, [&] {
    const TVexaController* c = session.Controller();
    const uint8_t last = c->LastCommand();
    if ((last == dcUpdateMain || last == dcUpdateBoot) && !c->AnswerOk()) answers.NotInstalled = true;
  });
  waitForDevice.start(waitSeconds * 1000);
  return loop.exec();
}

TCliCommandRegistrar imageInfo{
    TCliCommand{"image-info", QStringLiteral("версия, записанная в образе микропрограммы"), RunImageInfo}};
TCliCommandRegistrar update{TCliCommand{
    "update", QStringLiteral("обновление программного обеспечения устройства (загрузчик и основная программа)"),
    RunUpdate}};

}  // namespace
