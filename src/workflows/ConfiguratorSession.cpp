// TConfiguratorSession: construction, the status line and closing messages,
// the controller's events, the connection check and the wait for a transfer.
// Reading, writing and the clock and storage actions have files of their own.
#include "workflows/ConfiguratorSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "codes/CidEpafImage.h"
#include "device/TimeScale.h"
#include "device/VexaController.h"
#include "workflows/ConfiguratorSessionInternal.h"
#include "workflows/MessageBoxes.h"

using namespace ConfiguratorWorkflow;

// Defined outside the namespace with external linkage to match its extern declaration in the
// header; ShowBox passes it through Text() as the title of every box.
const char* const ConfiguratorCaption = "Конфигуратор Korvan GSM III";

namespace {

// TempSettingsFile joins this name to TempFolder; the tables file takes its name from
// tempTablesFileName instead.
const char* const TempSettingsName = "ConfigSettingsTempFile.KorvanCnf";

// The device accepts configurations of this hardware only.
const char* const SupportedHardware = "3.1";

}  // namespace

// CheckCurrentDevice calls this only while the controller is ready; a false result refuses the
// device and sets FRefused.
bool ConfiguratorAcceptsVersion(const std::string& softVersion) {
  return CheckHardVersion(softVersion, SupportedHardware);
}

TConfiguratorSession::TConfiguratorSession(TVexaController* controller, IMessageBoxes* messages, QObject* parent)
    : QObject(parent), Controller(controller), Messages(messages) {
  // The default folder for both temporary files; SetTempFolder may replace it, and the destructor
  // deletes the files from whichever folder is set then.
  TempFolder = QCoreApplication::applicationDirPath();
  // The long waits follow the controller's time scale.
  const double scale = Controller ? Controller->TimeScale() : KorvanTimeScale();
  CheckAccountTimer.setSingleShot(true);
  // After a state change or an account answer, the connection check runs 50 ms later from the
  // event loop instead of inside the controller's event.
  CheckAccountTimer.setInterval(50);
  // Not single-shot: each XModem status restarts it, so it measures 30 s (scaled) without progress
  // rather than the length of the whole transfer.
  WorkUploadDownloadTimer.setInterval(ScaledMs(30000, scale));
  ShowMessageTimer.setSingleShot(true);
  // The closing information box appears 10 ms later, after the current handler has returned; while
  // this timer is active, FinishTask holds back TaskFinished.
  ShowMessageTimer.setInterval(10);
  BlinkMessageTimer.setInterval(500);
  ResetWaitTimer.setSingleShot(true);
  // How long the apply phase waits for the device to return after "RESET"; on expiry,
  // OnResetWaitTimer fails the write.
  ResetWaitTimer.setInterval(ScaledMs(30000, scale));
  StorageSilenceTimer.setSingleShot(true);
  // Each storage trace line is expected to restart this timer; 60 s (scaled) of silence ends the
  // clearing.
  StorageSilenceTimer.setInterval(ScaledMs(60000, scale));
  connect(&CheckAccountTimer, &QTimer::timeout, this, &TConfiguratorSession::OnCheckAccountTimer);
  connect(&WorkUploadDownloadTimer, &QTimer::timeout, this, &TConfiguratorSession::OnWorkUploadDownloadTimer);
  connect(&ShowMessageTimer, &QTimer::timeout, this, &TConfiguratorSession::OnShowMessageTimer);
  connect(&BlinkMessageTimer, &QTimer::timeout, this, &TConfiguratorSession::OnBlinkMessageTimer);
  connect(&ResetWaitTimer, &QTimer::timeout, this, &TConfiguratorSession::OnResetWaitTimer);
  connect(&StorageSilenceTimer, &QTimer::timeout, this, &TConfiguratorSession::OnStorageSilenceTimer);
  // Controller events are attached only when a controller is given; without one, the actions
  // refuse to start.
  if (Controller) {
    connect(Controller, &TVexaController::OnDeviceStateChange, this, &TConfiguratorSession::OnDeviceStateChange);
    connect(Controller, &TVexaController::OnPortStringPacket, this, &TConfiguratorSession::OnPortStringPacket);
    connect(Controller, &TVexaController::OnPortPacketTimeout, this, &TConfiguratorSession::OnPortPacketTimeout);
    connect(Controller, &TVexaController::OnXmodemStatus, this, &TConfiguratorSession::OnXmodemStatus);
    connect(Controller, &TVexaController::OnTraceMessage, this, &TConfiguratorSession::OnPortTraceMessage);
  }
  FStateMessage = Text(txtConnectDevice);
}

// Removes any transfer files a task left behind when the session goes.
TConfiguratorSession::~TConfiguratorSession() { DeleteTempFiles(); }

// None of the four is owned. A null table pointer makes a read skip the tables download, and a
// null Settings makes a write fail.
void TConfiguratorSession::SetLiveConfiguration(TSettingsList* settings, TCidEpafTypesList* cidEpaf,
                                                TEpafCidList* epafCid, TPartObjNumberList* objects) {
  Settings = settings;
  CidEpafList = cidEpaf;
  EpafCidList = epafCid;
  PartObjNumberList = objects;
}

void TConfiguratorSession::SetTempFolder(const QString& folder) { TempFolder = folder; }

QString TConfiguratorSession::TempSettingsFile() const { return QDir(TempFolder).filePath(TempSettingsName); }

QString TConfiguratorSession::TempCidEpafFile() const { return QDir(TempFolder).filePath(tempTablesFileName); }

void TConfiguratorSession::SetReadDataFromForm(std::function<bool()> readDataFromForm) {
  ReadDataFromForm = std::move(readDataFromForm);
}

void TConfiguratorSession::SetLoadedParameters(std::function<bool()> setLoadedParameters) {
  SetLoadedParametersHook = std::move(setLoadedParameters);
}

void TConfiguratorSession::DeleteTempFiles() {
  GuardedCall("TKorvanGsm3ConfigMainForm.DeleteTempFiles", [&] {
    QFile::remove(TempSettingsFile());
    QFile::remove(TempCidEpafFile());
  });
}

// ---------------------------------------------------------------------------
// Status line, busy state, messages

void TConfiguratorSession::ShowCurrentState() {
  // When disconnected, progress is reset and hidden, and the connect prompt is emitted in place of
  // the stored message, which stays as it is.
  if (!FConnected) {
    ProgressBase = 0;
    SetProgress(0, ProgressMaximum, false);
  }
  emit StateChanged();
  if (FConnected)
    emit StateMessageChanged(FStateMessage, FStateIsError);
  else
    emit StateMessageChanged(Text(txtConnectDevice), false);
}

void TConfiguratorSession::SetBusy(bool busy) {
  FBusy = busy;
  // A disconnected session can always close; a connected one can close only while it is not busy.
  FCanClose = FConnected ? !busy : true;
  emit BusyChanged(busy);
}

void TConfiguratorSession::SetStateMessage(const QString& text, bool error) {
  FStateMessage = text;
  FStateIsError = error;
}

// These values are stored so that later steps can reuse ProgressMaximum and ProgressVisible
// without recomputing them.
void TConfiguratorSession::SetProgress(qint64 position, qint64 maximum, bool visible) {
  ProgressPosition = position;
  ProgressMaximum = maximum;
  ProgressVisible = visible;
  emit ProgressChanged(position, maximum, visible);
}

void TConfiguratorSession::ErrorMessage(const QString& text) {
  // Blinking stops first, otherwise the next tick would blank the error or swap in BlinkText.
  BlinkMessageTimer.stop();
  SetStateMessage(text, true);
  emit StateMessageChanged(text, true);
}

void TConfiguratorSession::ErrorEndCommand(const char* commandName) {
  // Records which command's answer was wrong, then ends the busy state without ending the task;
  // callers decide that.
  LastCommandName = commandName;
  ErrorMessage(Text(txtWrongAnswer));
  SetBusy(false);
}

void TConfiguratorSession::ShowBox(const QString& text, TMsgIcon icon) {
  if (Messages) Messages->Show(Text(ConfiguratorCaption), text, icon, TMsgButton::Ok);
}

void TConfiguratorSession::StartBlink(const QString& text) {
  SetStateMessage(text);
  BlinkText = text;
  BlinkMessageTimer.start();
}

void TConfiguratorSession::StopBlink() { BlinkMessageTimer.stop(); }

// Alternates every 500 ms: a non-empty status becomes empty and an empty one becomes BlinkText,
// always shown as not an error.
void TConfiguratorSession::OnBlinkMessageTimer() {
  if (!FStateMessage.isEmpty())
    SetStateMessage(QString());
  else
    SetStateMessage(BlinkText);
  emit StateMessageChanged(FStateMessage, false);
}

void TConfiguratorSession::OnShowMessageTimer() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnShowMassageTimer", [&] {
    ShowMessageTimer.stop();
    BlinkMessageTimer.stop();
    // The status set by the ending workflow (such as txtReadDone) becomes the box text; the line
    // is cleared afterwards.
    ShowBox(FStateMessage, TMsgIcon::Information);
    SetProgress(0, ProgressMaximum, false);
    SetStateMessage(QString());
    ShowCurrentState();
  });
  // Emits the TaskFinished that FinishTask deferred, with the success value it stored, only after
  // the box has been shown.
  if (FinishPending) {
    FinishPending = false;
    emit TaskFinished(FinishedTask, FinishSuccess);
  }
}

void TConfiguratorSession::FinishTask(bool success) {
  // Stopped on every call, even when no task runs.
  StorageSilenceTimer.stop();
  // A second call for the same task, as OnResetWaitTimer can make, returns here and emits nothing.
  if (FTask == TSessionTask::None) return;
  FinishedTask = FTask;
  FTask = TSessionTask::None;
  Step = TStep::Idle;
  // A closing information box is about to be shown: the task counts as ended
  // once the user has seen it.
  if (ShowMessageTimer.isActive()) {
    FinishPending = true;
    FinishSuccess = success;
    return;
  }
  emit TaskFinished(FinishedTask, success);
}

// ---------------------------------------------------------------------------
// Controller events

void TConfiguratorSession::OnDeviceStateChange() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnDeviceStateChange", [&] {
    // A device reported ready has its status cleared; the version request and the account chain
    // then produce the connected message.
    if (Controller->IsReady()) {
      SetStateMessage(QString());
    } else if ((Controller->DeviceState() & (dsInactive | dsSearching)) && !FIsApplying) {
      StopBlink();
      SetStateMessage(Text(txtConnectDevice));
      FConnected = false;
      FRefused = false;
      FAccount = -1;
      SetBusy(false);
      // The check that follows sees the controller not ready and leaves FConnected false.
      CheckAccountTimer.start();
      Controller->SetControllerMode(cmCommand);
      // A command whose answer can no longer come ends its task; a transfer
      // wait ends below by its own rule.
      if (!IsWaitingTransfer && Step != TStep::Applying) FinishTask(false);
    }
    if (!FIsApplying) ShowCurrentState();
    // A device that is no longer connected ends every wait for a transfer.
    if (IsWaitingTransfer && !Controller->IsConnected()) TransferWaitEnded();
  });
}

void TConfiguratorSession::OnPortStringPacket() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnPortStringPacket", [&] {
    // Answers are handled only in command mode on a ready device, so packets arriving during a
    // transfer or a search are ignored.
    if (!Controller->IsReady() || Controller->Mode() != cmCommand) return;
    const bool ok = Controller->AnswerOk();
    switch (Controller->LastCommand()) {
      // The handshake runs in order: version, then trace level off, then account. The account
      // answer starts the connection check, which needs the version already stored.
      case dcSoftVersion:
        if (!ok) return ErrorEndCommand("dcSoftVersion");
        FSoftVersion = Controller->MainVersion();
        Controller->StartTraceLvlOff();
        SetStateMessage(QString());
        ShowCurrentState();
        break;
      case dcTrace_Lvl_Off:
        if (!ok) return ErrorEndCommand("dcTrace_Lvl_Off");
        FSoftVersion = Controller->MainVersion();
        Controller->GetAccount();
        SetStateMessage(QString());
        ShowCurrentState();
        break;
      case dcAccount:
        if (!ok) return ErrorEndCommand("dcAccount");
        FAccount = Controller->Account();
        CheckAccountTimer.start();
        SetStateMessage(QString());
        break;
      case dcUploadCid2EpafData:
      case dcDownloadCid2EpafData:
      case dcUploadSettingsData:
      case dcDownloadSettingsData:
        // The command's answer means the transfer ended; TransferWaitEnded dispatches on Step to
        // the read or write continuation.
        if (IsWaitingTransfer) {
          IsWaitingTransfer = false;
          TransferWaitEnded();
        }
        break;
      case dcSettingsRestore:
        if (!ok) {
          ErrorEndCommand("dcSettingsRestore");
          return FinishTask(false);
        }
        // From here on, a disconnect is expected. CheckCurrentDevice ends the write when the
        // device is ready again; ResetWaitTimer ends it if the device does not return.
        FIsApplying = true;
        Step = TStep::Applying;
        StartBlink(Text(txtApplying));
        ResetWaitTimer.start();
        Controller->SendReset();
        break;
      case dcStorageFormat:
        SetBusy(false);
        if (!ok) {
          // Trace mode is switched off whether the clearing succeeded or failed.
          Controller->SetTraceMode(false);
          ErrorEndCommand("dcStorageFormat");
          return FinishTask(false);
        }
        StopBlink();
        SetStateMessage(Text(txtFormatDone));
        Controller->SetTraceMode(false);
        SetProgress(ProgressMaximum, ProgressMaximum, ProgressVisible);
        ShowCurrentState();
        ShowMessageTimer.start();
        FinishTask(true);
        break;
      case dcSetParameter:
        SetBusy(false);
        if (!ok) {
          ErrorEndCommand("dcSetParameter");
          return FinishTask(false);
        }
        // The name is compared in upper case, so "DateTime" becomes "DATETIME", which matches;
        // only clock parameters get a closing box.
        if (QString::fromStdString(Controller->ParameterName()).toUpper().contains("TIME")) {
          SetStateMessage(Text(txtTimeSet));
          ShowMessageTimer.start();
        }
        ShowCurrentState();
        FinishTask(true);
        break;
      default:
        break;
    }
  });
}

void TConfiguratorSession::OnPortPacketTimeout() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnPortPacketTimeout", [&] {
    ErrorMessage(Text(txtNoAnswer));
    SetBusy(false);
    // A transfer wait ends by its own rules (inactivity, device loss); any
    // other task has lost its answer for good.
    if (!IsWaitingTransfer && !FIsApplying) FinishTask(false);
  });
}

void TConfiguratorSession::OnXmodemStatus() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnXmodemStatus", [&] {
    const TXModemEngine* engine = Controller->Protocol();
    if (!engine) return;
    // ProgressBase offsets the second transfer. With 100 bytes of the tables read, the position is
    // ConfigBlockSize + 100.
    SetProgress(engine->BytesTransferred() + ProgressBase, ProgressMaximum, ProgressVisible);
    // The inactivity count starts again with every sign of progress.
    if (IsWaitingTransfer) WorkUploadDownloadTimer.start();
  });
}

// ---------------------------------------------------------------------------
// Connection check

void TConfiguratorSession::OnCheckAccountTimer() {
  CheckAccountTimer.stop();
  CheckCurrentDevice();
}

void TConfiguratorSession::CheckCurrentDevice() {
  GuardedCall("TKorvanGsm3ConfigMainForm.CheckCurrentDevice", [&] {
    const bool ready = Controller->IsReady();
    // A controller that is not ready passes this test too, and only sets FConnected to false.
    if (!ready || ConfiguratorAcceptsVersion(FSoftVersion)) {
      FConnected = ready;
      if (!FIsApplying) {
        // An FAccount of -1 means no account answer has arrived yet, so no connected message is
        // shown.
        if (FAccount != -1) {
          SetStateMessage(Text(txtConnected));
          ShowCurrentState();
        }
      } else if (ready) {
        ResetWaitTimer.stop();
        FIsApplying = false;
        SetBusy(false);
        StopBlink();
        SetStateMessage(Text(txtWriteDone));
        ShowCurrentState();
        ShowMessageTimer.start();
        FinishTask(true);
      }
      if (ready) emit DeviceChecked(true);
      return;
    }
    // FConnected is not set on this path, so the actions stay unavailable for a refused device.
    FRefused = true;
    ShowBox(Text(txtNotKorvan).arg(FAccount), TMsgIcon::Error);
    ShowCurrentState();
    emit DeviceChecked(false);
  });
}

// ---------------------------------------------------------------------------
// Transfers

void TConfiguratorSession::StartTransferWait() {
  // Clears the previous transfer's time-out, so the continuation judges only this transfer.
  TransferTimedOut = false;
  IsWaitingTransfer = true;
  WorkUploadDownloadTimer.start();
}

void TConfiguratorSession::OnWorkUploadDownloadTimer() {
  WorkUploadDownloadTimer.stop();
  // Set before the wait ends, so that ReadTransferFailed and ContinueWrite see a failure.
  TransferTimedOut = true;
  if (IsWaitingTransfer) TransferWaitEnded();
}

void TConfiguratorSession::TransferWaitEnded() {
  // Cleared before the dispatch, so a later answer, time-out or state change cannot run the
  // continuation a second time.
  IsWaitingTransfer = false;
  WorkUploadDownloadTimer.stop();
  GuardedCall("TKorvanGsm3ConfigMainForm.TransferWaitEnded", [&] {
    // A transfer still under way when its wait ends (30 s without progress,
    // no go-ahead, an engine error) is cancelled on the line: otherwise the
    // receiver goes on asking with "C" for its whole handshake time, and the
    // device takes the requests for the start of its next command.
    Controller->CancelTransfer();
    // Restore, Applying and Idle have no transfer to continue; their answers arrive through
    // OnPortStringPacket.
    switch (Step) {
      case TStep::ReadSettings:
        return ContinueRead();
      case TStep::ReadTables:
        return FinishReadTables();
      case TStep::WriteSettings:
      case TStep::WriteTables:
        return ContinueWrite();
      default:
        return;
    }
  });
}
