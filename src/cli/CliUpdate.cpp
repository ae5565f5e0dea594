// Firmware commands: image-info (what an image file holds) and update (the
// updater's workflow on the command line).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimer>
#include <memory>
#include <unistd.h>

#include "cli/CliCommand.h"
#include "cli/CliFirmwareImage.h"
#include "cli/CliPort.h"
#include "cli/CliProgress.h"
#include "cli/CliTransferWatch.h"
#include "device/VexaController.h"
#include "workflows/MessageBoxes.h"
#include "workflows/UpdaterSession.h"
#include "workflows/UpdaterTexts.h"

namespace {

void PrintJson(const QJsonObject& o) { CliOut(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact))); }

// One line on what stopped an update that had started: which step, which
// image, and why.
QString WhatFailed(const TUpdaterSession& session, const TCliTransferWatch& transfers, const QString& mainFile,
                   const QString& bootFile) {
  const bool bootStep = session.StepCount() >= 2 && session.Step() == 1;
  return QStringLiteral("Обновление не завершено: шаг %1 из %2 (%3): %4.")
      .arg(session.Step())
      .arg(session.StepCount())
      .arg(bootStep ? bootFile : mainFile, transfers.UpdateStopCause());
}

int RunImageInfo(const QStringList& args) {
  TCliArguments cl("image-info", "ФАЙЛ.bin [--json]",
                   {QStringLiteral("Печатает, что в образе микропрограммы: версию из его блока версии, размер и вид "
                                   "программы."),
                    QStringLiteral("Вид в образе не записан; его показывает размер: загрузчик не больше %1 байт, "
                                   "основная программа больше.")
                        .arg(cliBootImageMaxSize)},
                   TCliArguments::FileOnly);
  const QCommandLineOption jsonOption("json", QStringLiteral("одна строка JSON: file, version, size, kind (boot|main)"));
  cl.AddOption(jsonOption);
  if (auto rc = cl.Parse(args, 1, 1)) return *rc;
  const TCliImage image = CliReadImage(cl.Plain().first());
  if (CliExplainUnusableImage(image, QFileInfo(image.File).fileName())) return cliFailed;
  if (cl.IsSet(jsonOption)) {
    PrintJson(CliImageJson(image));
  } else {
    CliOut(QStringLiteral("Файл: %1").arg(image.File));
    CliOut(QStringLiteral("Версия: %1").arg(image.Version));
    CliOut(QStringLiteral("Размер: %1 байт").arg(image.Size));
    CliOut(QStringLiteral("Вид по размеру: %1").arg(CliImageKindName(CliImageKindBySize(image.Size))));
  }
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

// The closing line of an update: what went into the device and how long it took.
QString UpdateSummary(const std::vector<TCliTransferDone>& transfers, const TCliUpdateImages& images, qint64 ms) {
  QStringList parts;
  for (const TCliTransferDone& t : transfers) {
    if (t.Command == dcUploadBootData)
      parts << QStringLiteral("загрузчик %1 %2 (%3 байт)").arg(images.Boot.File, images.Boot.Version).arg(t.Bytes);
    else if (t.Command == dcUploadMainData)
      parts << QStringLiteral("основная программа %1 %2 (%3 байт)").arg(images.Main.File, images.Main.Version).arg(t.Bytes);
  }
  return QStringLiteral("Записано в Korvan GSM III за %1: %2").arg(CliSeconds(ms), parts.join(QStringLiteral(", ")));
}

int RunUpdate(const QStringList& args) {
  TCliArguments cl("update", "--main ОСНОВНАЯ.bin --boot ЗАГРУЗЧИК.bin [--force] [--json]",
                   {QStringLiteral("Обновляет программное обеспечение Korvan GSM III так же, как программа обновления:"),
                    QStringLiteral("загрузчик, когда он в устройстве старше, затем всегда основная программа."),
                    QStringLiteral("Образ, размер которого не подходит к виду программы (загрузчик не больше %1 байт, "
                                   "основная программа больше), не устанавливается без --force.")
                        .arg(cliBootImageMaxSize),
                    QStringLiteral("Код выхода 0 только после успешной проверки новой версии.")});
  const QCommandLineOption mainOption("main", QStringLiteral("образ основной программы"), QStringLiteral("ФАЙЛ"));
  const QCommandLineOption bootOption("boot", QStringLiteral("образ загрузчика"), QStringLiteral("ФАЙЛ"));
  const QCommandLineOption forceOption("force", QStringLiteral("установить образ и тогда, когда его размер не подходит"));
  const QCommandLineOption jsonOption(
      "json", QStringLiteral("итог одной строкой JSON на стандартный вывод, остальные тексты в поток ошибок"));
  for (const auto& option : {mainOption, bootOption, forceOption, jsonOption}) cl.AddOption(option);
  cl.SetDefaultWait(60);
  if (auto rc = cl.Parse(args, 0, 0)) return *rc;
  const QString mainFile = cl.Value(mainOption), bootFile = cl.Value(bootOption);
  const QString port = cl.Global().Port, log = cl.Global().LogFile;
  const int waitSeconds = cl.Global().WaitSeconds;
  if (mainFile.isEmpty() || bootFile.isEmpty()) return cl.UsageError(QStringLiteral("Нужны --main и --boot"));
  const bool json = cl.IsSet(jsonOption);
  // With --json standard output holds the result alone.
  const std::function<void(const QString&)> say = json ? CliError : CliOut;

  QElapsedTimer started;
  started.start();
  const TCliUpdateImages images{CliReadImage(mainFile), CliReadImage(bootFile)};
  if (auto rc = CliCheckUpdateImages(images, cl.IsSet(forceOption), say)) return *rc;

  const TUpdaterIni ini = CliUpdaterIni(mainFile, bootFile, log);

  TCliMessageBoxes messages;
  TCliProgress progress(::isatty(STDERR_FILENO) != 0);
  TUpdaterSession session(ini, messages);
  std::unique_ptr<TCliTransferWatch> transfers;         // once the session has its controller
  std::unique_ptr<TCliTransferProgress> transferLines;  // likewise
  QEventLoop loop;
  // Waiting: for the device and the go-ahead. ClickQueued: the click is on its
  // way through the event loop; views that change before it arrives (several
  // can come in one dispatch) decide nothing. Running: the workflow took the
  // click; the first view that is no longer updating is the outcome.
  enum class TStage { Waiting, ClickQueued, Running } stage = TStage::Waiting;
  bool deviceSeen = false;
  bool finished = false;
  QString shown, stepText;
  // The device's versions and the verdict, once for each state the device is in.
  auto showState = [&](const TUpdaterView& view, bool withInfo) {
    QStringList lines{UpdaterText::CurrBootVersionLabel + ' ' + UpdaterShownVersion(view.DevBootVersion),
                      UpdaterText::CurrMainVersionLabel + ' ' + UpdaterShownVersion(view.DevMainVersion)};
    if (withInfo) lines << UpdaterPlainText(view.InfoText);
    if (lines.join('\n') == shown) return;
    shown = lines.join('\n');
    progress.End();
    for (const QString& line : lines) say(line);
  };
  auto showStep = [&] {
    const QString step = QStringLiteral("Шаг %1 из %2").arg(session.Step()).arg(session.StepCount());
    if (step == stepText) return;
    stepText = step;
    progress.End();
    CliError(step);
  };
  auto finish = [&](int code, const QString& reason) {
    if (finished) return;
    finished = true;
    progress.End();
    if (!reason.isEmpty()) CliError(reason);
    if (json) {
      QJsonObject o;
      o["updated"] = code == cliOk;
      o["seconds"] = started.elapsed() / 1000.0;
      o["main"] = CliImageJson(images.Main);
      o["boot"] = CliImageJson(images.Boot);
      o["deviceMainVersion"] = session.View().DevMainVersion;
      o["deviceBootVersion"] = session.View().DevBootVersion;
      if (!reason.isEmpty()) o["error"] = reason;
      PrintJson(o);
    }
    loop.exit(code);
  };
  // The bound and the signals: a transfer is cancelled on the line and the
  // port closed before the command ends.
  TCliStop stop(cl.Global().TimeoutSeconds);
  QObject::connect(&stop, &TCliStop::Stop, &loop, [&] {
    progress.End();
    if (TVexaController* controller = session.Controller()) {
      CliCancelTransfer(*controller);
      controller->SetActive(false);
    }
    finish(cliFailed, stop.Reason());
  });
  QObject::connect(&session, &TUpdaterSession::ViewChanged, &loop, [&](const TUpdaterView& view) {
    if (stop.Stopped()) return;
    deviceSeen = deviceSeen || !view.DevBootVersion.isEmpty() || !view.DevMainVersion.isEmpty();
    switch (stage) {
      case TStage::Waiting:
        // Until the device has answered, what the window shows (connect the
        // device, unknown versions) is not so: it is being asked.
        if (!session.DeviceReady() || session.IsUpdating()) return;
        showState(view, view.UpdateEnabled);
        if (view.UpdateEnabled) {
          // Clicked from the event loop, like the window's button.
          stage = TStage::ClickQueued;
          QTimer::singleShot(0, &session, [&] {
            session.OnUpdateButtonClick();
            // A click the workflow no longer accepts leaves the decision to the next view.
            stage = session.IsUpdating() ? TStage::Running : TStage::Waiting;
            if (stage == TStage::Running) showStep();
          });
        } else if (view.Icon == uiWrongHardware || view.Icon == uiFailure) {
          finish(cliFailed, UpdaterPlainText(view.InfoText));
        }
        return;
      case TStage::ClickQueued:
        return;
      case TStage::Running:
        if (session.IsUpdating()) {
          showStep();
          return;
        }
        // The final check has spoken, the watchdog fired, or the device went away.
        if (view.InfoText == UpdaterText::Updated) {
          showState(view, true);
          say(UpdateSummary(transferLines->Done(), images, started.elapsed()));
          finish(cliOk, QString());
        } else {
          showState(view, false);
          CliError(UpdaterPlainText(view.InfoText));
          finish(cliFailed, WhatFailed(session, *transfers, mainFile, bootFile));
        }
        return;
    }
  });
  QTimer waitForDevice;
  waitForDevice.setSingleShot(true);
  QObject::connect(&waitForDevice, &QTimer::timeout, &loop, [&] {
    if (stage == TStage::Running || stop.Stopped()) return;
    CliError(UpdaterPlainText(session.View().InfoText));
    if (session.Controller()) CliReportPortOpenError(*session.Controller());
    finish(cliFailed, deviceSeen ? QStringLiteral("Обновление не началось за %1 с: Korvan GSM III не готов к "
                                                  "обновлению.")
                                       .arg(waitSeconds)
                                 : QStringLiteral("Korvan GSM III не найден за %1 с.").arg(waitSeconds));
  });
  if (!session.Start(TVexaController::ResolvePortName(port, QString()))) return cliFailed;
  transfers = std::make_unique<TCliTransferWatch>(session.Controller());
  transferLines = std::make_unique<TCliTransferProgress>(
      session.Controller(), progress, [&](uint8_t command) -> TCliTransferKind {
        if (command == dcUploadBootData) return {QStringLiteral("Загрузчик %1").arg(QFileInfo(bootFile).fileName())};
        if (command == dcUploadMainData)
          return {QStringLiteral("Основная программа %1").arg(QFileInfo(mainFile).fileName())};
        return {QStringLiteral("Таблицы преобразования")};
      });
  waitForDevice.start(waitSeconds * 1000);
  return loop.exec();
}

TCliCommandRegistrar imageInfo{
    TCliCommand{"image-info", QStringLiteral("версия, размер и вид образа микропрограммы"), RunImageInfo}};
TCliCommandRegistrar update{TCliCommand{
    "update", QStringLiteral("обновление программного обеспечения устройства (загрузчик и основная программа)"),
    RunUpdate}};

}  // namespace
