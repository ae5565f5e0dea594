// TConfiguratorSession: writing the configuration to the device and waiting
// for it to apply it. The configuration block and the conversion tables are
// uploaded, "SETTINGS_RESTORE" makes the device take them, and the device's
// return after its reset ends the write.
#include "workflows/ConfiguratorSession.h"

#include <QFile>
#include <QFileInfo>

#include "codes/CidEpafImage.h"
#include "codes/CodesMessages.h"
#include "config/SettingsFile.h"
#include "device/VexaController.h"
#include "workflows/ConfiguratorSessionInternal.h"
#include "workflows/LocalPath.h"

using namespace ConfiguratorWorkflow;

bool TConfiguratorSession::WriteAction() {
  if (!Controller || !FConnected || FTask != TSessionTask::None) return false;
  return GuardedCall("TKorvanGsm3ConfigMainForm.OnWriteActionExecute", false, [&] {
    if (ReadDataFromForm && !ReadDataFromForm()) return false;
    if (Messages && Messages->Show(Text(ConfiguratorCaption), Text(txtWriteQuestion), TMsgIcon::Question,
                                   TMsgButton::Yes | TMsgButton::No) != TMsgButton::Yes)
      return false;
    FTask = TSessionTask::Write;
    SetParameters();
    return true;
  });
}

void TConfiguratorSession::WriteFailure(const QString& boxText) {
  ShowBox(boxText, TMsgIcon::Error);
  SetBusy(false);
  ErrorMessage(Text(txtWriteFailed));
  DeleteTempFiles();
  FinishTask(false);
}

void TConfiguratorSession::SetParameters() {
  StartBlink(Text(txtWriting));
  ShowCurrentState();
  ProgressBase = 0;
  SetProgress(0, 0, true);
  SetBusy(true);

  if (!Settings || !SaveSettingsToCmlFile(LocalPath(TempSettingsFile()), Settings))
    return WriteFailure(Text(txtConfigTooLarge));
  if (!QFileInfo::exists(TempSettingsFile())) return WriteFailure(Text(txtNoTempConfig));
  UploadSettingsSize = ConfigBlockSize;

  // A table image that could not be made is not sent: the device would wait
  // for a file that does not exist. One larger than the device takes is not
  // sent either.
  int64_t tablesSize = 0;
  const TCidEpafDeviceFile tables =
      CidEpaf_SaveDeviceFile(LocalPath(TempCidEpafFile()), CidEpafList, PartObjNumberList, EpafCidList, &tablesSize);
  if (tables == TCidEpafDeviceFile::Ok && !QFileInfo::exists(TempCidEpafFile()))
    return WriteFailure(QString::fromUtf8(CodesMessage::TempFileNotCreated));
  if (tables != TCidEpafDeviceFile::Ok)
    return WriteFailure(QString::fromStdString(CidEpaf_DeviceFileMessage(tables)));
  UploadTablesSize = tablesSize;

  Controller->SetFileMask(TempSettingsFile());
  SetProgress(0, UploadSettingsSize + UploadTablesSize, true);
  Step = TStep::WriteSettings;
  StartTransferWait();
  if (!Controller->UploadSettings(TempSettingsFile())) {
    IsWaitingTransfer = false;
    WorkUploadDownloadTimer.stop();
    ContinueWrite();
  }
}

void TConfiguratorSession::ContinueWrite() {
  if (Step == TStep::WriteSettings) QFile::remove(TempSettingsFile());
  if (!Controller->IsConnected()) {
    // A device still on its port dropped the transfer (no go-ahead in time)
    // and is being asked for its version again: the write failed all the same.
    const bool present = Controller->DeviceState() & dsFound;
    FConnected = false;
    StopBlink();
    SetBusy(false);
    ShowCurrentState();
    if (present) ShowBox(Text(txtWriteFailed), TMsgIcon::Error);
    return EndWrite(false);
  }
  if (TransferTimedOut || !Controller->AnswerOk() || Controller->LastCommand() != (Step == TStep::WriteSettings
                                                                                        ? dcUploadSettingsData
                                                                                        : dcUploadCid2EpafData)) {
    SetBusy(false);
    ErrorMessage(Text(txtWriteFailed));
    return EndWrite(false);
  }
  if (Step == TStep::WriteSettings) {
    Controller->SetFileMask(TempCidEpafFile());
    ProgressBase = UploadSettingsSize;
    SetProgress(UploadSettingsSize, UploadSettingsSize + UploadTablesSize, ProgressVisible);
    Step = TStep::WriteTables;
    StartTransferWait();
    if (!Controller->UploadCid2Epaf(TempCidEpafFile())) {
      IsWaitingTransfer = false;
      WorkUploadDownloadTimer.stop();
      ContinueWrite();
    }
    return;
  }
  SetProgress(ProgressMaximum, ProgressMaximum, ProgressVisible);
  Step = TStep::Restore;
  DeleteTempFiles();
  // The answer to "SETTINGS_RESTORE" leads on to "RESET" and the apply wait.
  if (!Controller->SetSettingsRestore()) {
    ErrorMessage(Text(txtNoAnswer));
    SetBusy(false);
    FinishTask(false);
  }
}

void TConfiguratorSession::EndWrite(bool success) {
  DeleteTempFiles();
  FinishTask(success);
}

void TConfiguratorSession::OnResetWaitTimer() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnResetWaitTimer", [&] {
    ResetWaitTimer.stop();
    StopBlink();
    FIsApplying = false;
    SetProgress(0, ProgressMaximum, false);
    SetStateMessage(QString());
    FConnected = false;
    FAccount = -1;
    ShowCurrentState();
    ShowBox(Text(txtApplyFailed), TMsgIcon::Error);
    SetStateMessage(Text(txtConnectDevice));
    CheckAccountTimer.start();
    Controller->SetControllerMode(cmCommand);
    SetBusy(false);
    ShowCurrentState();
  });
  FinishTask(false);
}
