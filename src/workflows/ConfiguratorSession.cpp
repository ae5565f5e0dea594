#include "workflows/ConfiguratorSession.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "codes/CidEpaf.h"
#include "codes/CidEpafImage.h"
#include "codes/CodesMessages.h"
#include "codes/EpafCid.h"
#include "codes/PartObjNumber.h"
#include "config/CMLEncode.h"
#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "device/VexaController.h"
#include "workflows/MessageBoxes.h"
#include "device/TimeScale.h"

const char* const ConfiguratorCaption = "Конфигуратор Korvan GSM III";

namespace {

// The configurator's texts of the device workflows.
const char* const txtConnectDevice = "Пожалуйста, подключите Korvan GSM III к компьютеру!";
const char* const txtConnected = "Korvan GSM III подключен";
const char* const txtWrongAnswer = "Неправильный ответ от Korvan GSM III. Переподключите Korvan GSM III.";
const char* const txtNoAnswer = "Не получен ответ от Korvan GSM III. Переподключите Korvan GSM III.";
const char* const txtReading = "Чтение конфигурации. Ждите...";
const char* const txtReadFailed = "Ошибочное завершение чтения конфигурации";
const char* const txtReadDone = "Чтение конфигурации завершено";
const char* const txtNoConfiguration = "Правильная конфигурация отсутствует.";
const char* const txtNoCidEpaf = "Преобразование CID -> EPAF отсутствует.";
const char* const txtNoEpafCid = "Преобразование EPAF -> CID отсутствует.";
const char* const txtWriteQuestion = "Записать новую конфигурацию в Korvan GSM III?";
const char* const txtWriting = "Запись конфигурации. Ждите...";
const char* const txtWriteFailed = "Ошибочное завершение записи";
const char* const txtConfigTooLarge = "Размер конфигурации слишком большой. Конфигурация не записана.";
const char* const txtNoTempConfig = "Не могу создать временный файл конфигурации. Конфигурация не записана.";
const char* const txtApplying = "Применение записаной конфигурации. Ждите...";
const char* const txtWriteDone = "Запись конфигурации завершена";
const char* const txtApplyFailed = "Ошибка примененя конфигурации.\r\nПожалуйста, переподключите Korvan GSM III!";
const char* const txtTimeSet = "Текущее время установлено в Korvan GSM III";
const char* const txtFormatQuestion = "Удалить все события из хранилища Korvan GSM III?";
const char* const txtFormatting = "Очистка хранилища. Ждите...";
const char* const txtFormatDone = "Очистка хранилища завершена";

const char* const TempSettingsName = "ConfigSettingsTempFile.KorvanCnf";

// Sizes of what travels: the configuration block and the largest table image
// the device takes.
constexpr qint64 ConfigBlockSize = settingsBlockSize;
constexpr qint64 MaxCidEpafSize = cidEpafMaxDeviceImageSize;
// The device accepts configurations of this hardware only.
const char* const SupportedHardware = "3.1";

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

bool ConfiguratorAcceptsVersion(const std::string& softVersion) {
  return CheckHardVersion(softVersion, SupportedHardware);
}

TConfiguratorSession::TConfiguratorSession(TVexaController* controller, IMessageBoxes* messages, QObject* parent)
    : QObject(parent), Controller(controller), Messages(messages) {
  TempFolder = QCoreApplication::applicationDirPath();
  // The long waits follow the controller's time scale.
  const double scale = Controller ? Controller->TimeScale() : KorvanTimeScale();
  CheckAccountTimer.setSingleShot(true);
  CheckAccountTimer.setInterval(50);
  WorkUploadDownloadTimer.setInterval(ScaledMs(30000, scale));
  ShowMessageTimer.setSingleShot(true);
  ShowMessageTimer.setInterval(10);
  BlinkMessageTimer.setInterval(500);
  ResetWaitTimer.setSingleShot(true);
  ResetWaitTimer.setInterval(ScaledMs(30000, scale));
  StorageSilenceTimer.setSingleShot(true);
  StorageSilenceTimer.setInterval(ScaledMs(60000, scale));
  connect(&CheckAccountTimer, &QTimer::timeout, this, &TConfiguratorSession::OnCheckAccountTimer);
  connect(&WorkUploadDownloadTimer, &QTimer::timeout, this, &TConfiguratorSession::OnWorkUploadDownloadTimer);
  connect(&ShowMessageTimer, &QTimer::timeout, this, &TConfiguratorSession::OnShowMessageTimer);
  connect(&BlinkMessageTimer, &QTimer::timeout, this, &TConfiguratorSession::OnBlinkMessageTimer);
  connect(&ResetWaitTimer, &QTimer::timeout, this, &TConfiguratorSession::OnResetWaitTimer);
  connect(&StorageSilenceTimer, &QTimer::timeout, this, &TConfiguratorSession::OnStorageSilenceTimer);
  if (Controller) {
    connect(Controller, &TVexaController::OnDeviceStateChange, this, &TConfiguratorSession::OnDeviceStateChange);
    connect(Controller, &TVexaController::OnPortStringPacket, this, &TConfiguratorSession::OnPortStringPacket);
    connect(Controller, &TVexaController::OnPortPacketTimeout, this, &TConfiguratorSession::OnPortPacketTimeout);
    connect(Controller, &TVexaController::OnXmodemStatus, this, &TConfiguratorSession::OnXmodemStatus);
    connect(Controller, &TVexaController::OnTraceMessage, this, &TConfiguratorSession::OnPortTraceMessage);
  }
  FStateMessage = Text(txtConnectDevice);
}

TConfiguratorSession::~TConfiguratorSession() { DeleteTempFiles(); }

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
  FCanClose = FConnected ? !busy : true;
  emit BusyChanged(busy);
}

void TConfiguratorSession::SetStateMessage(const QString& text, bool error) {
  FStateMessage = text;
  FStateIsError = error;
}

void TConfiguratorSession::SetProgress(qint64 position, qint64 maximum, bool visible) {
  ProgressPosition = position;
  ProgressMaximum = maximum;
  ProgressVisible = visible;
  emit ProgressChanged(position, maximum, visible);
}

void TConfiguratorSession::ErrorMessage(const QString& text) {
  BlinkMessageTimer.stop();
  SetStateMessage(text, true);
  emit StateMessageChanged(text, true);
}

void TConfiguratorSession::ErrorEndCommand(const char* commandName) {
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
    ShowBox(FStateMessage, TMsgIcon::Information);
    SetProgress(0, ProgressMaximum, false);
    SetStateMessage(QString());
    ShowCurrentState();
  });
  if (FinishPending) {
    FinishPending = false;
    emit TaskFinished(FinishedTask, FinishSuccess);
  }
}

void TConfiguratorSession::FinishTask(bool success) {
  StorageSilenceTimer.stop();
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
    if (Controller->IsReady()) {
      SetStateMessage(QString());
    } else if ((Controller->DeviceState() & (dsInactive | dsSearching)) && !FIsApplying) {
      StopBlink();
      SetStateMessage(Text(txtConnectDevice));
      FConnected = false;
      FRefused = false;
      FAccount = -1;
      SetBusy(false);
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
    if (!Controller->IsReady() || Controller->Mode() != cmCommand) return;
    const bool ok = Controller->AnswerOk();
    switch (Controller->LastCommand()) {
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
        FIsApplying = true;
        Step = TStep::Applying;
        StartBlink(Text(txtApplying));
        ResetWaitTimer.start();
        Controller->SendReset();
        break;
      case dcStorageFormat:
        SetBusy(false);
        if (!ok) {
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
    SetProgress(engine->BytesTransferred() + ProgressBase, ProgressMaximum, ProgressVisible);
    // The inactivity count starts again with every sign of progress.
    if (IsWaitingTransfer) WorkUploadDownloadTimer.start();
  });
}

void TConfiguratorSession::OnPortTraceMessage() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnPortTraceMessage", [&] {
    // Any trace line shows the device still at work.
    if (StorageSilenceTimer.isActive()) StorageSilenceTimer.start();
    const QString answer = QString::fromLatin1(Controller->Answer().data(), static_cast<qsizetype>(Controller->Answer().size()));
    const int p = answer.toUpper().indexOf("#STORAGE:FORMAT");
    if (p < 0) return;
    const int from = p + 16;
    if (from >= answer.size()) return;
    bool ok = false;
    const int percent = answer.mid(from, answer.size() - 1 - from).toInt(&ok);
    if (ok) SetProgress(percent, ProgressMaximum, ProgressVisible);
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
    if (!ready || ConfiguratorAcceptsVersion(FSoftVersion)) {
      FConnected = ready;
      if (!FIsApplying) {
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
    FRefused = true;
    const QString text = QStringLiteral("Устройство с номером %1 подключено к компьютеру.\r\n"
                                        "Это не Korvan GSM III, конфигурирование невозможно.\r\n"
                                        "Отключите устройство от компьютера.")
                             .arg(FAccount);
    ShowBox(text, TMsgIcon::Error);
    ShowCurrentState();
    emit DeviceChecked(false);
  });
}

// ---------------------------------------------------------------------------
// Transfers

void TConfiguratorSession::StartTransferWait() {
  TransferTimedOut = false;
  IsWaitingTransfer = true;
  WorkUploadDownloadTimer.start();
}

void TConfiguratorSession::OnWorkUploadDownloadTimer() {
  WorkUploadDownloadTimer.stop();
  TransferTimedOut = true;
  if (IsWaitingTransfer) TransferWaitEnded();
}

void TConfiguratorSession::TransferWaitEnded() {
  IsWaitingTransfer = false;
  WorkUploadDownloadTimer.stop();
  GuardedCall("TKorvanGsm3ConfigMainForm.TransferWaitEnded", [&] {
    // A transfer still under way when its wait ends (30 s without progress,
    // no go-ahead, an engine error) is cancelled on the line: otherwise the
    // receiver goes on asking with "C" for its whole handshake time, and the
    // device takes the requests for the start of its next command.
    Controller->CancelTransfer();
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

// ---------------------------------------------------------------------------
// Read

bool TConfiguratorSession::ReadAction() {
  if (!Controller || !FConnected || FTask != TSessionTask::None) return false;
  FTask = TSessionTask::Read;
  GuardedCall("TKorvanGsm3ConfigMainForm.OnReadActionExecute", [&] { LoadParameters(); });
  return true;
}

void TConfiguratorSession::LoadParameters() {
  StartBlink(Text(txtReading));
  ShowCurrentState();
  SetProgress(0, ConfigBlockSize + MaxCidEpafSize, true);
  SetBusy(true);
  SettingsAccepted = false;

  QFile::remove(TempSettingsFile());
  Controller->SetFileMask(TempSettingsFile());
  ProgressBase = 0;
  Step = TStep::ReadSettings;
  StartTransferWait();
  if (!Controller->DownloadSettings(TempSettingsFile())) {
    IsWaitingTransfer = false;
    WorkUploadDownloadTimer.stop();
    ErrorMessage(Text(txtReadFailed));
    ReadEnded(false);
  }
}

// Ends a read that lost its device or its transfer (steps 3 and 4); false when
// the transfer delivered its file.
bool TConfiguratorSession::ReadTransferFailed() {
  if (!Controller->IsConnected()) {
    FConnected = false;
    StopBlink();
    ShowCurrentState();
    ReadEnded(false);
    return true;
  }
  if (TransferTimedOut || Controller->ProtocolResult() != 0) {
    ErrorMessage(Text(txtReadFailed));
    ReadEnded(false);
    return true;
  }
  return false;
}

void TConfiguratorSession::ContinueRead() {
  if (ReadTransferFailed()) return;
  // The block is tested on a copy of the tree: it is taken only when it holds
  // at least one setting this configurator knows. The live tree takes it only
  // after the tables have arrived too, so a failed read changes nothing.
  TSettingsList copy;
  copy.Assign(*Settings);
  if (!LoadSettingsFromCmlFile(Local(TempSettingsFile()), &copy) || copy.GetLoadCount(0) <= 0) {
    ErrorMessage(Text(txtNoConfiguration));
    return ReadEnded(false);
  }
  SettingsAccepted = true;
  if (!CidEpafList || !EpafCidList || !PartObjNumberList) return CompleteRead();

  QFile::remove(TempCidEpafFile());
  Controller->SetFileMask(TempCidEpafFile());
  ProgressBase = ConfigBlockSize;
  SetProgress(ConfigBlockSize, ConfigBlockSize + MaxCidEpafSize, ProgressVisible);
  Step = TStep::ReadTables;
  StartTransferWait();
  if (!Controller->DownloadCid2Epaf(TempCidEpafFile())) {
    IsWaitingTransfer = false;
    WorkUploadDownloadTimer.stop();
    ErrorMessage(Text(txtReadFailed));
    ReadEnded(false);
  }
}

void TConfiguratorSession::FinishReadTables() {
  if (ReadTransferFailed()) return;
  SetProgress(ProgressMaximum, ProgressMaximum, ProgressVisible);
  TCidEpafTypesList cidEpaf;
  TEpafCidList epafCid;
  TPartObjNumberList objects;
  // A table file that does not decode (a device without tables sends an empty
  // one) counts as both tables missing: the live tables and object numbers stay.
  if (!LoadCidEpafFromCmlFile(Local(TempCidEpafFile()), &cidEpaf, &objects, &epafCid)) {
    ShowBox(Text(txtNoCidEpaf), TMsgIcon::Error);
    ShowBox(Text(txtNoEpafCid), TMsgIcon::Error);
    return CompleteRead();
  }
  if (cidEpaf.GetCount() == 0) {
    ShowBox(Text(txtNoCidEpaf), TMsgIcon::Error);
  } else {
    CidEpafList->Assign(&cidEpaf);
    emit CidEpafChanged();
  }
  if (epafCid.Count() == 0) {
    ShowBox(Text(txtNoEpafCid), TMsgIcon::Error);
  } else {
    EpafCidList->Assign(&epafCid);
    emit EpafCidChanged();
  }
  PartObjNumberList->Assign(&objects);
  emit PartObjNumbersChanged();
  CompleteRead();
}

void TConfiguratorSession::CompleteRead() {
  if (SettingsAccepted) LoadSettingsFromCmlFile(Local(TempSettingsFile()), Settings);
  SettingsAccepted = false;
  StopBlink();
  ShowMessageTimer.start();
  const bool loaded = !SetLoadedParametersHook || SetLoadedParametersHook();
  if (loaded) {
    SetStateMessage(Text(txtReadDone));
    ShowCurrentState();
  } else {
    ErrorMessage(Text(txtReadFailed));
  }
  ReadEnded(loaded);
}

void TConfiguratorSession::ReadEnded(bool success) {
  SettingsAccepted = false;
  DeleteTempFiles();
  SetBusy(false);
  FinishTask(success);
}

// ---------------------------------------------------------------------------
// Write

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

  if (!Settings || !SaveSettingsToCmlFile(Local(TempSettingsFile()), Settings))
    return WriteFailure(Text(txtConfigTooLarge));
  if (!QFileInfo::exists(TempSettingsFile())) return WriteFailure(Text(txtNoTempConfig));
  UploadSettingsSize = ConfigBlockSize;

  // A table image that could not be made is not sent: the device would wait
  // for a file that does not exist. One larger than the device takes is not
  // sent either.
  int64_t tablesSize = 0;
  const TCidEpafDeviceFile tables =
      CidEpaf_SaveDeviceFile(Local(TempCidEpafFile()), CidEpafList, PartObjNumberList, EpafCidList, &tablesSize);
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
    FConnected = false;
    StopBlink();
    SetBusy(false);
    ShowCurrentState();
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

// ---------------------------------------------------------------------------
// Clock and storage

bool TConfiguratorSession::SetDateTimeAction() {
  if (!Controller || !FConnected || FTask != TSessionTask::None) return false;
  FTask = TSessionTask::SetTime;
  GuardedCall("TKorvanGsm3ConfigMainForm.OnSetDateTimeActionExecute", [&] {
    SetBusy(true);
    // The device keeps local wall-clock time: no time-zone conversion.
    const QDateTime now = QDateTime::currentDateTime();
    TCmlTime t;
    t.Year = now.date().year();
    t.Month = now.date().month();
    t.Day = now.date().day();
    t.Hour = now.time().hour();
    t.Minute = now.time().minute();
    t.Second = now.time().second();
    const uint64_t seconds = Time2CmlUInt64(t, false);
    if (!Controller->SaveParameter("TIME", std::to_string(seconds))) {
      // Another command is still outstanding: its answer never came.
      ErrorMessage(Text(txtNoAnswer));
      SetBusy(false);
      FinishTask(false);
    }
  });
  return true;
}

bool TConfiguratorSession::StorageFormatAction() {
  if (!Controller || !FConnected || FTask != TSessionTask::None) return false;
  return GuardedCall("TKorvanGsm3ConfigMainForm.OnStorageFormatActionExecute", false, [&] {
    if (Messages && Messages->Show(Text(ConfiguratorCaption), Text(txtFormatQuestion), TMsgIcon::Question,
                                   TMsgButton::Yes | TMsgButton::No) != TMsgButton::Yes)
      return false;
    FTask = TSessionTask::ClearStorage;
    StartBlink(Text(txtFormatting));
    Controller->SetTraceMode(true);
    SetProgress(0, 100, true);
    if (!Controller->StartMakeFS()) {
      StorageFormatUnanswered();
      return true;
    }
    ShowCurrentState();
    SetBusy(true);
    StorageSilenceTimer.start();
    return true;
  });
}

// As for any answer that does not come: the device is to be reconnected.
void TConfiguratorSession::StorageFormatUnanswered() {
  Controller->SetTraceMode(false);
  ErrorMessage(Text(txtNoAnswer));
  SetBusy(false);
  FinishTask(false);
}

void TConfiguratorSession::OnStorageSilenceTimer() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnStorageSilenceTimer", [&] { StorageFormatUnanswered(); });
}
