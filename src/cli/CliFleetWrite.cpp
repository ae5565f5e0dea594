/*
 * Runs a configuration write on one fleet device through a configurator session on a controller of
 * the job's own. Start opens the port in command mode and arms the wait timer. The session's
 * device check records version and account, and a firmware request fills in the versions before
 * StartWrite. FStage gates every handler: check-ins count only while Connecting, firmware answers
 * only in the two version stages, and task ends only in Writing or Verifying. After the write, an
 * optional read-back into FReadBack is compared with what was written, and a last firmware request
 * records the versions after.
 */
#include "cli/CliFleetWrite.h"

#include "cli/CliCommand.h"
#include "cli/CliFleetAccounts.h"
#include "cli/CliFleetTexts.h"
#include "cli/CliTransferWatch.h"
#include "codes/CidEpafImage.h"
#include "config/SettingsFile.h"
#include "device/VexaController.h"

namespace {

// Fills the job's configuration from the shared one, part by part; StartWrite later puts the
// device's own account into the job's settings, not into options.Configuration.
void CopyConfiguration(const TCliConfiguration& from, TCliConfiguration& to) {
  to.Settings.Assign(from.Settings);
  to.CidEpaf.Assign(&from.CidEpaf);
  to.EpafCid.Assign(&from.EpafCid);
  to.Objects.Assign(&from.Objects);
}

}  // namespace

// A box that offers Yes is answered Yes and records nothing. Any other box gets Ok. Only errors
// and warnings overwrite LastError; information boxes leave the previous reason standing.
TMsgButton TFleetMessageBoxes::Show(const QString&, const QString& text, TMsgIcon icon, TMsgButtons buttons) {
  if (buttons & TMsgButton::Yes) return TMsgButton::Yes;
  if (icon == TMsgIcon::Error || icon == TMsgIcon::Warning) LastError = text;
  return TMsgButton::Ok;
}

TFleetWriteJob::TFleetWriteJob(const TFleetPort& port, const TFleetWriteOptions& options, QObject* parent)
    : TFleetJob(port, parent), FOptions(options) {
  // options.Configuration must be set here, since it is dereferenced without a check.
  CopyConfiguration(*options.Configuration, FConfiguration);
  FWait.setSingleShot(true);
  // Seconds to milliseconds: the default 30 gives 30000 ms. As a single shot, OnWaitEnded runs at
  // most once per start.
  FWait.setInterval(options.WaitSeconds * 1000);
  connect(&FWait, &QTimer::timeout, this, &TFleetWriteJob::OnWaitEnded);
}

TFleetWriteJob::~TFleetWriteJob() = default;

void TFleetWriteJob::Start() {
  FController = std::make_unique<TVexaController>(vexaDeviceMatch, vexaInstanceId);
  // The controller uses this job's port instead of looking for a device itself.
  FController->SetFixedPort(FRecord.Port.OpenPath());
  if (!FOptions.LogFile.isEmpty()) {
    FController->SetControllerLogFileName(FOptions.LogFile);
    FController->SetIsControllerLog(true);
  }
  // The watch hears the controller before the session does, so it knows what
  // stopped a transfer by the time the session reports the end of the write.
  FTransfers = std::make_unique<TCliTransferWatch>(FController.get());
  FSession = std::make_unique<TConfiguratorSession>(FController.get(), &FBoxes);
  // Each device has transfer files of its own.
  if (FTempDir.isValid()) FSession->SetTempFolder(FTempDir.path());
  // The session reads and writes through these four parts of FConfiguration. StartVerify later
  // points it at FReadBack, so the written data stays intact for Differences.
  FSession->SetLiveConfiguration(&FConfiguration.Settings, &FConfiguration.CidEpaf, &FConfiguration.EpafCid,
                                 &FConfiguration.Objects);
  connect(FSession.get(), &TConfiguratorSession::DeviceChecked, this, &TFleetWriteJob::OnDeviceChecked);
  connect(FSession.get(), &TConfiguratorSession::StateMessageChanged, this, &TFleetWriteJob::OnStateMessage);
  connect(FSession.get(), &TConfiguratorSession::ProgressChanged, this, &TFleetWriteJob::OnProgress);
  connect(FSession.get(), &TConfiguratorSession::TaskFinished, this, &TFleetWriteJob::OnTaskFinished);
  // Firmware answers come straight from the controller, not from the session; OnPortStringPacket
  // picks them out.
  connect(FController.get(), &TVexaController::OnPortStringPacket, this, &TFleetWriteJob::OnPortStringPacket);
  SetState(FleetText::Connecting);
  FController->SetControllerMode(cmCommand);
  FController->SetActive(true);
  // The timer starts last, so its bound covers opening the port and the device's first answer.
  FWait.start();
}

void TFleetWriteJob::Abort(const QString& reason) {
  if (IsFinished()) return;
  // A running transfer is cancelled before Finish, so the device is not left mid-transfer when the
  // port closes.
  if (FController) CliCancelTransfer(*FController);
  Finish(TFleetResult::Failed, reason);
}

void TFleetWriteJob::ClosePort() {
  // The timer stops first so it cannot fire on a finished job; the temporary transfer files go
  // last.
  FWait.stop();
  if (FController) FController->SetActive(false);
  if (FSession) FSession->DeleteTempFiles();
}

void TFleetWriteJob::OnWaitEnded() {
  // The bound only matters until the device has checked in. The reason is chosen in order: the
  // port's open error, then the last error status line, then "no answer in N seconds".
  if (FStage != TStage::Connecting) return;
  const QString openError = FController->PortOpenError();
  Finish(TFleetResult::Failed, !openError.isEmpty()     ? FleetText::PortOpenFailed.arg(openError)
                               : !FStateError.isEmpty() ? FStateError
                                                        : FleetText::NoAnswerIn.arg(FOptions.WaitSeconds));
}

void TFleetWriteJob::OnDeviceChecked(bool accepted) {
  // The device checks in again after it has applied the configuration.
  if (FStage != TStage::Connecting || IsFinished()) return;
  FWait.stop();
  FRecord.MainBefore = FromCp1251(FSession->SoftVersion());
  FRecord.Account = FSession->Account();
  // The second check-in after the device applies the configuration falls through the stage test
  // above.
  if (!accepted) return Finish(TFleetResult::Failed, FBoxes.LastError);
  FStage = TStage::VersionsBefore;
  // When the firmware request is not sent, the write starts with only the session's main version
  // and no boot version.
  if (!FController->GetFirmware()) StartWrite();
}

void TFleetWriteJob::OnPortStringPacket() {
  // Only answers to the firmware command matter. An empty main version keeps the one already taken
  // from the session, and the boot version counts only from an answer that is OK.
  if (IsFinished() || FController->LastCommand() != dcFirmware) return;
  const QString main = FromCp1251(FController->MainVersion());
  const QString boot = FController->AnswerOk() ? FromCp1251(FController->BootVersion()) : QString();
  if (FStage == TStage::VersionsBefore) {
    if (!main.isEmpty()) FRecord.MainBefore = main;
    FRecord.BootBefore = boot;
    StartWrite();
  } else if (FStage == TStage::VersionsAfter) {
    if (!main.isEmpty()) FRecord.MainAfter = main;
    FRecord.BootAfter = boot;
    Finish(TFleetResult::Done);
  }
}

void TFleetWriteJob::OnStateMessage(const QString& text, bool error) {
  if (IsFinished()) return;
  // Every error text is kept in FStateError, also in stages that do not act on it, so WhyFailed
  // and OnWaitEnded can report it.
  if (error) FStateError = text;
  switch (FStage) {
    case TStage::Connecting:
    case TStage::VersionsBefore:
      // A wrong or missing answer before anything was written.
      if (error) Finish(TFleetResult::Failed, text);
      return;
    case TStage::Writing:
      // During the write an error does not finish the job here; the session's TaskFinished
      // decides, with WhyFailed supplying the reason.
      if (FSession->IsApplying()) SetState(FleetText::Applying);
      return;
    case TStage::VersionsAfter:
      // The configuration is in and checked; only the versions stay unknown.
      if (error) Finish(TFleetResult::Done);
      return;
    case TStage::Verifying:
      // A failed read-back arrives through OnTaskFinished.
      return;
  }
}

void TFleetWriteJob::OnProgress(qint64 position, qint64 maximum, bool visible) {
  if (IsFinished() || !visible) return;
  // Percentages show only until the session starts applying; from then on OnStateMessage shows the
  // applying state instead.
  if (FStage == TStage::Writing && !FSession->IsApplying())
    SetState(FleetText::Writing, FleetPercent(position, maximum));
  else if (FStage == TStage::Verifying)
    SetState(FleetText::Verifying, FleetPercent(position, maximum));
}

void TFleetWriteJob::StartWrite() {
  const std::optional<TFleetDecision> decision = Decide(FRecord.Account);
  // Without a decision, this method does nothing further.
  if (!decision) return;
  QString error;
  // The account is set in the job's settings before anything is sent; if that fails, nothing has
  // been written yet.
  if (decision->Account && !FleetSetAccount(FConfiguration.Settings, *decision->Account, error))
    return Finish(TFleetResult::Failed, error);
  if (decision->Account) FRecord.Account = *decision->Account;
  FStage = TStage::Writing;
  // Reasons left from the connection stage are cleared, so a failure reason belongs to the write
  // alone.
  FBoxes.LastError.clear();
  FStateError.clear();
  MarkChanged();
  SetState(FleetText::Writing, 0);
  // WriteAction returning false is reported as busy.
  if (!FSession->WriteAction()) Finish(TFleetResult::Failed, FleetText::Busy);
}

void TFleetWriteJob::OnTaskFinished(TSessionTask task, bool success) {
  if (IsFinished()) return;
  // Each stage accepts only its own task, so a stray end of another task is ignored.
  if (FStage == TStage::Writing && task == TSessionTask::Write) {
    if (!success) return Finish(TFleetResult::Failed, WhyFailed());
    // The account is read back from the session after a successful write.
    FRecord.Account = FSession->Account();
    if (FOptions.Verify) return StartVerify();
    return StartVersionsAfter();
  }
  if (FStage == TStage::Verifying && task == TSessionTask::Read) {
    if (!success) return Finish(TFleetResult::Failed, FleetText::VerifyNotRead.arg(WhyFailed()));
    const QString differences = Differences();
    if (!differences.isEmpty()) return Finish(TFleetResult::Failed, differences);
    StartVersionsAfter();
  }
}

void TFleetWriteJob::StartVerify() {
  FStage = TStage::Verifying;
  FBoxes.LastError.clear();
  FStateError.clear();
  // FReadBack is filled fresh before each read-back. The session is then pointed at it, so the
  // read lands beside FConfiguration rather than over it.
  if (!CliNewConfiguration(FReadBack)) return Finish(TFleetResult::Failed, FleetText::VerifyNotRead.arg(QString()));
  FSession->SetLiveConfiguration(&FReadBack.Settings, &FReadBack.CidEpaf, &FReadBack.EpafCid, &FReadBack.Objects);
  SetState(FleetText::Verifying, 0);
  if (!FSession->ReadAction()) Finish(TFleetResult::Failed, FleetText::Busy);
}

void TFleetWriteJob::StartVersionsAfter() {
  FStage = TStage::VersionsAfter;
  // The session's version is taken first; a firmware answer in OnPortStringPacket may replace it,
  // and without a request the job ends with just this one.
  FRecord.MainAfter = FromCp1251(FSession->SoftVersion());
  if (!FController->GetFirmware()) Finish(TFleetResult::Done);
}

// The most telling reason at hand: a transfer the device did not let start,
// a box the workflow showed, a lost device, the status line.
QString TFleetWriteJob::WhyFailed() const {
  // The order runs from the most specific reason to the most general. When none applies, the
  // result is the status line, possibly empty.
  if (!FTransfers->What().isEmpty()) return FTransfers->What();
  if (!FBoxes.LastError.isEmpty()) return FBoxes.LastError;
  if (!FController->IsConnected()) return FleetText::Lost;
  return FStateError;
}

// What the read-back check found; empty when the device holds what was written.
QString TFleetWriteJob::Differences() const {
  TByteArray written, read;
  // Settings are compared as built blocks and tables as encoded images. When both differ the text
  // reads "settings; tables", in the FleetText wording.
  BuildSettingsBlock(&FConfiguration.Settings, written);
  BuildSettingsBlock(&FReadBack.Settings, read);
  QStringList found;
  if (written != read) found << FleetText::VerifySettingsDiffer;
  if (CidEpaf_EncodeImage(&FConfiguration.CidEpaf, &FConfiguration.Objects, &FConfiguration.EpafCid) !=
      CidEpaf_EncodeImage(&FReadBack.CidEpaf, &FReadBack.Objects, &FReadBack.EpafCid))
    found << FleetText::VerifyTablesDiffer;
  return found.join(QStringLiteral("; "));
}
