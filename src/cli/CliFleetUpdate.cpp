/*
 * Runs a firmware update on one device as a fleet job. A probe first reads the versions and
 * account, and the run's decision may end the job there. Then an updater session is started on the
 * port, and its view changes drive a small stage machine. In Waiting the job clicks the update
 * button once the device is ready; in Running it tracks progress. When updating stops, it records
 * the versions after and finishes done or failed. A single-shot timer bounds the wait for the
 * update to begin.
 */
#include "cli/CliFleetUpdate.h"

#include <QFileInfo>

#include "cli/CliCommand.h"
#include "cli/CliDeviceProbe.h"
#include "cli/CliFirmwareImage.h"
#include "cli/CliFleetTexts.h"
#include "cli/CliTransferWatch.h"
#include "device/VexaController.h"
#include "workflows/UpdaterSession.h"
#include "workflows/UpdaterTexts.h"

TFleetUpdateJob::TFleetUpdateJob(const TFleetPort& port, const TFleetUpdateOptions& options, QObject* parent)
    : TFleetJob(port, parent), FOptions(options) {
  FWait.setSingleShot(true);
  // One bound, WaitSeconds, serves both for the probe and for the update to start.
  FWait.setInterval(options.WaitSeconds * 1000);
  connect(&FWait, &QTimer::timeout, this, &TFleetUpdateJob::OnWaitEnded);
}

TFleetUpdateJob::~TFleetUpdateJob() = default;

void TFleetUpdateJob::Start() {
  SetState(FleetText::Connecting);
  // The probe opens the by-path name, which follows the device across restarts.
  FProbe = std::make_unique<TDeviceProbe>(FRecord.Port.OpenPath(), FOptions.WaitSeconds, FOptions.LogFile);
  connect(FProbe.get(), &TDeviceProbe::Ended, this, &TFleetUpdateJob::OnProbed);
  FProbe->Start();
}

void TFleetUpdateJob::Abort(const QString& reason) {
  if (IsFinished()) return;
  // A transfer on the line is cancelled before the record ends failed; the port itself is closed
  // later, from Finish's deferred call.
  if (FSession && FSession->Controller()) CliCancelTransfer(*FSession->Controller());
  Finish(TFleetResult::Failed, reason);
}

void TFleetUpdateJob::ClosePort() {
  FWait.stop();
  // A probe still working is stopped with an empty reason, and the session's controller is
  // deactivated.
  if (FProbe && !FProbe->Finished()) FProbe->Abort(QString());
  if (FSession && FSession->Controller()) FSession->Controller()->SetActive(false);
}

void TFleetUpdateJob::OnProbed() {
  if (IsFinished()) return;
  const TDeviceInfo& info = FProbe->Info();
  // A probe error ends the job before any decision, so no account is taken for it.
  if (!info.Error.isEmpty()) return Finish(TFleetResult::Failed, info.Error);
  FRecord.MainBefore = info.MainVersion;
  FRecord.BootBefore = info.BootVersion;
  FRecord.Account = info.Account;
  // On a skip or failure, Decide has already finished the job.
  if (!Decide(info.Account)) return;

  // FBoxes collects the session's messages; its LastError becomes the reason when the session
  // cannot start.
  FSession = std::make_unique<TUpdaterSession>(CliUpdaterIni(FOptions.MainFile, FOptions.BootFile, FOptions.LogFile),
                                               FBoxes);
  connect(FSession.get(), &TUpdaterSession::ViewChanged, this, &TFleetUpdateJob::OnView);
  FStage = TStage::Waiting;
  if (!FSession->Start(FRecord.Port.OpenPath())) return Finish(TFleetResult::Failed, FBoxes.LastError);
  FTransfers = std::make_unique<TCliTransferWatch>(FSession->Controller());
  // If no update is running when this wait fires, the job fails.
  FWait.start();
}

void TFleetUpdateJob::OnView(const TUpdaterView& view) {
  if (IsFinished()) return;
  switch (FStage) {
    case TStage::Probing:
    case TStage::ClickQueued:
      return;
    case TStage::Waiting:
      // Nothing happens until the device is ready and while an update already runs.
      if (!FSession->DeviceReady() || FSession->IsUpdating()) return;
      if (view.UpdateEnabled) {
        // Clicked from the event loop, like the window's button.
        FStage = TStage::ClickQueued;
        // ClickQueued stops later view changes from queueing a second click before this one runs.
        QTimer::singleShot(0, this, [this] {
          if (IsFinished()) return;
          FSession->OnUpdateButtonClick();
          // If the click started no update, the stage returns to Waiting and the next view change
          // may click again.
          FStage = FSession->IsUpdating() ? TStage::Running : TStage::Waiting;
          if (FStage == TStage::Running) {
            FWait.stop();
            // From here the device counts as changed, so an account it took is not given back on
            // failure.
            MarkChanged();
          }
        });
      } else if (view.Icon == uiWrongHardware || view.Icon == uiFailure) {
        Finish(TFleetResult::Failed, FleetText::UpdateNotStarted.arg(UpdaterPlainText(view.InfoText)));
      }
      return;
    case TStage::Running:
      if (FSession->IsUpdating()) {
        // Percent is -1 while the progress bar is hidden or its maximum is zero. Example: position
        // 30 of 120 shows 25.
        const int percent = view.ProgressVisible && view.ProgressMax > 0
                                ? FleetPercent(view.ProgressPos, view.ProgressMax)
                                : -1;
        SetState(FleetText::Updating.arg(FSession->Step()).arg(FSession->StepCount()), percent);
        return;
      }
      // The final check has spoken, the watchdog fired, or the device went away.
      FRecord.MainAfter = view.DevMainVersion;
      FRecord.BootAfter = view.DevBootVersion;
      // Only the updater's success text counts as done; any other final text fails with the reason
      // from WhyFailed.
      if (view.InfoText == UpdaterText::Updated) return Finish(TFleetResult::Done);
      Finish(TFleetResult::Failed, FleetText::NotUpdated.arg(WhyFailed()));
      return;
  }
}

void TFleetUpdateJob::OnWaitEnded() {
  // Once running, the wait no longer applies. A session without a controller gives no open error,
  // so the reason is the timeout.
  if (IsFinished() || FStage == TStage::Running) return;
  const TVexaController* controller = FSession ? FSession->Controller() : nullptr;
  // A port open error is preferred over the plain no-answer reason.
  const QString openError = controller ? controller->PortOpenError() : QString();
  Finish(TFleetResult::Failed,
         FleetText::UpdateNotStarted.arg(!openError.isEmpty() ? FleetText::PortOpenFailed.arg(openError)
                                                              : FleetText::NoAnswerIn.arg(FOptions.WaitSeconds)));
}

// Which step stopped, with which image, and whether the device refused, went
// silent or went away.
QString TFleetUpdateJob::WhyFailed() const {
  // The boot image is named when there are at least two steps and step 1 stopped; otherwise the
  // main image is named. Example: step 1 of 2 names BootFile, step 2 of 2 names MainFile.
  const bool bootStep = FSession->StepCount() >= 2 && FSession->Step() == 1;
  return QStringLiteral("%1 %2 (%3): %4")
      .arg(UpdaterPlainText(FSession->View().InfoText),
           FleetText::Updating.arg(FSession->Step()).arg(FSession->StepCount()),
           QFileInfo(bootStep ? FOptions.BootFile : FOptions.MainFile).fileName(), FTransfers->UpdateStopCause());
}
