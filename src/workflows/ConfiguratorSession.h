#pragma once
// The configurator's device workflows without widgets: the connection check,
// reading the configuration, writing it and waiting for the device to apply it,
// setting the device clock and clearing the event storage. The window shows what
// this object signals and forwards the user's actions to it; the command line
// drives the same object. It works on the live settings tree and tables that
// its owner gives it and asks every question through IMessageBoxes.
// The class is defined in one source file per workflow, named beside its
// private members below.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>

#include "common/CommonUtils.h"
#include "workflows/MessageBoxes.h"

class TVexaController;
class TSettingsList;
class TCidEpafTypesList;
class TEpafCidList;
class TPartObjNumberList;

// Caption of every box of the configurator.
extern const char* const ConfiguratorCaption;

// The connection check's version rule: the configurator configures a device
// whose main program is built for hardware 3.1 (fields 1 and 2 of the version).
bool ConfiguratorAcceptsVersion(const std::string& softVersion);

// What the session is busy with; reported when it ends.
enum class TSessionTask { None, Read, Write, SetTime, ClearStorage };

class TConfiguratorSession : public QObject {
  Q_OBJECT
public:
  // Controller and Messages are not owned and must outlive the session.
  TConfiguratorSession(TVexaController* controller, IMessageBoxes* messages, QObject* parent = nullptr);
  ~TConfiguratorSession() override;

  // The live configuration the workflows read into and write from (not owned).
  void SetLiveConfiguration(TSettingsList* settings, TCidEpafTypesList* cidEpaf, TEpafCidList* epafCid,
                            TPartObjNumberList* objects);
  // Folder that holds the two temporary transfer files (the program folder).
  void SetTempFolder(const QString& folder);
  QString TempSettingsFile() const;
  QString TempCidEpafFile() const;
  // Editors validate their controls and store them into the tree before a
  // write; false stops the write (the editor has shown its message).
  void SetReadDataFromForm(std::function<bool()> readDataFromForm);
  // Editors reload their controls after a read; false fails the read.
  void SetLoadedParameters(std::function<bool()> setLoadedParameters);

  // The four device actions; each starts only while the device is connected
  // and nothing else runs, and returns whether it started.
  bool ReadAction();
  bool WriteAction();
  bool SetDateTimeAction();
  bool StorageFormatAction();

  // Removes both temporary transfer files.
  void DeleteTempFiles();

  bool Connected() const { return FConnected; }
  bool IsApplying() const { return FIsApplying; }
  bool Busy() const { return FBusy; }
  // The window may close: no device operation runs.
  bool CanClose() const { return FCanClose; }
  // The device answered but is not one this configurator may configure.
  bool Refused() const { return FRefused; }
  int Account() const { return FAccount; }
  // Main program version of the connected device (windows-1251 text).
  const std::string& SoftVersion() const { return FSoftVersion; }
  // Text of the status line and whether it is an error (shown in red).
  const QString& StateMessage() const { return FStateMessage; }
  bool StateIsError() const { return FStateIsError; }
  TSessionTask Task() const { return FTask; }

  // The controller's events (attached by the constructor; public for the window's tests).
  void OnDeviceStateChange();
  void OnPortStringPacket();
  void OnPortPacketTimeout();
  void OnXmodemStatus();
  void OnPortTraceMessage();

signals:
  // Connection state, software version or the enabled actions changed.
  void StateChanged();
  // The status text changed; Error shows it in red.
  void StateMessageChanged(const QString& text, bool error);
  void ProgressChanged(qint64 position, qint64 maximum, bool visible);
  void BusyChanged(bool busy);
  // The connection check ended: Accepted is false for a device that is refused.
  void DeviceChecked(bool accepted);
  // A read replaced the live tables or object numbers: their editors redisplay.
  void CidEpafChanged();
  void EpafCidChanged();
  void PartObjNumbersChanged();
  // A device action ended, after its closing message was shown.
  void TaskFinished(TSessionTask task, bool success);

private:
  enum class TStep {
    Idle,
    ReadSettings,   // downloading the configuration block
    ReadTables,     // downloading the conversion tables
    WriteSettings,  // uploading the configuration block
    WriteTables,    // uploading the conversion tables
    Restore,        // "SETTINGS_RESTORE" sent, its answer awaited
    Applying,       // "RESET" sent, the device's return awaited
  };

  // Status line, messages, the connection check and the transfer wait
  // (ConfiguratorSession.cpp).
  void ShowCurrentState();
  void SetBusy(bool busy);
  void SetStateMessage(const QString& text, bool error = false);
  void SetProgress(qint64 position, qint64 maximum, bool visible);
  void ErrorMessage(const QString& text);
  void ErrorEndCommand(const char* commandName);
  void ShowBox(const QString& text, TMsgIcon icon);
  void StartBlink(const QString& text);
  void StopBlink();
  void FinishTask(bool success);
  void CheckCurrentDevice();
  void StartTransferWait();
  void TransferWaitEnded();
  void OnCheckAccountTimer();
  void OnWorkUploadDownloadTimer();
  void OnShowMessageTimer();
  void OnBlinkMessageTimer();

  // Read (ConfiguratorRead.cpp).
  void LoadParameters();
  bool ReadTransferFailed();
  void ContinueRead();
  void FinishReadTables();
  void CompleteRead();
  void ReadEnded(bool success);

  // Write and apply (ConfiguratorWrite.cpp).
  void SetParameters();
  void WriteFailure(const QString& boxText);
  void ContinueWrite();
  void EndWrite(bool success);
  void OnResetWaitTimer();

  // Clock and storage (ConfiguratorClockStorage.cpp).
  void StorageFormatUnanswered();
  void OnStorageSilenceTimer();

  TVexaController* Controller;
  IMessageBoxes* Messages;
  TSettingsList* Settings = nullptr;
  TCidEpafTypesList* CidEpafList = nullptr;
  TEpafCidList* EpafCidList = nullptr;
  TPartObjNumberList* PartObjNumberList = nullptr;
  std::function<bool()> ReadDataFromForm;
  std::function<bool()> SetLoadedParametersHook;

  bool FConnected = false;
  bool FRefused = false;
  bool FIsApplying = false;
  bool FBusy = false;
  bool FCanClose = true;
  int FAccount = -1;
  std::string FSoftVersion;
  QString FStateMessage;
  bool FStateIsError = false;
  QString BlinkText;
  std::string LastCommandName;
  bool IsWaitingTransfer = false;
  bool TransferTimedOut = false;
  qint64 ProgressBase = 0;
  qint64 ProgressPosition = 0;
  qint64 ProgressMaximum = 0;
  bool ProgressVisible = false;
  qint64 UploadSettingsSize = 0;
  qint64 UploadTablesSize = 0;
  // The configuration block read from the device passed its test; the live
  // tree takes it together with the tables.
  bool SettingsAccepted = false;

  TStep Step = TStep::Idle;
  TSessionTask FTask = TSessionTask::None;
  TSessionTask FinishedTask = TSessionTask::None;
  bool FinishPending = false;
  bool FinishSuccess = false;

  QString TempFolder;
  QTimer CheckAccountTimer;
  QTimer WorkUploadDownloadTimer;
  QTimer ShowMessageTimer;
  QTimer BlinkMessageTimer;
  QTimer ResetWaitTimer;
  // Clearing the storage has no answer time-out (its trace lines may take
  // long); a device silent this long has given up on it.
  QTimer StorageSilenceTimer;
};
