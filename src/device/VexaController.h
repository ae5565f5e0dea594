#pragma once
// TVexaController: the device link of both programs. It finds the Korvan GSM III
// (udev or a fixed port path), opens its serial port, follows it while it is
// plugged in and out, speaks the line command protocol in the mode the owner
// asks for, and moves whole files with XModem-1K. Everything runs on the
// event loop: waits are timers, never blocking sleeps. The class is defined in
// one source file per unit, named beside its private members below.
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "device/LineReader.h"
#include "device/PortWatcher.h"
#include "device/SerialLink.h"
#include "device/XModem.h"

// The program the owner wants the device to run.
enum TControllerMode : uint8_t {
  cmUnknown = 0,
  cmCommand = 1,
  cmBootLoader = 2,
  cmEmulator = 4,
};

// Command codes; the texts sent for them are the wire protocol.
enum TDeviceCommand : uint8_t {
  dcNone = 0,
  dcAccount = 1,
  dcSoftVersion = 2,
  dcReset = 3,
  dcStartMain = 4,
  dcUploadMain = 5,
  dcUploadMainData = 6,
  dcUpdateMain = 7,
  dcUploadBoot = 8,
  dcUploadBootData = 9,
  dcUpdateBoot = 10,
  dcUploadCid2Epaf = 11,
  dcUploadCid2EpafData = 12,
  dcDownloadCid2Epaf = 13,
  dcDownloadCid2EpafData = 14,
  dcUploadSettings = 15,
  dcUploadSettingsData = 16,
  dcDownloadSettings = 17,
  dcDownloadSettingsData = 18,
  dcTrace_Lvl_Off = 21,
  dcSettingsRestore = 23,
  dcFirmware = 25,
  dcStorageFormat = 27,
  dcSetParameter = 38,
};

// DeviceState flags.
constexpr uint32_t dsInactive = 0x1;
constexpr uint32_t dsSearching = 0x2;
constexpr uint32_t dsFound = 0x4;
constexpr uint32_t dsIdentified = 0x10;
constexpr uint32_t dsBootLoader = 0x100;
constexpr uint32_t dsMain = 0x10000;

// PortState flags; the set starts as 0x1, which means neither of them.
constexpr uint32_t psAnswered = 0x2;
constexpr uint32_t psWaiting = 0x4;

// The transmitter as every program looks for it: the word its answer to
// "VERSION?" carries and its USB instance identifier (vendor ffff, product
// 2331, serial number VEXA). The udev rule the package installs matches the
// same identity.
inline constexpr const char* vexaDeviceMatch = "Vexa";
inline constexpr const char* vexaInstanceId = "USB\\VID_FFFF&PID_2331\\VEXA";

class TVexaController : public QObject {
  Q_OBJECT
public:
  // Every program passes vexaDeviceMatch and vexaInstanceId. The port comes
  // from udev, or from the path in KORVAN_PORT when that is set.
  TVexaController(const QString& deviceMatch, const QString& enumerator, QObject* parent = nullptr);
  ~TVexaController() override;

  // The port named with --port, else KORVAN_PORT, else the INI key PortName;
  // empty means USB discovery.
  static QString ResolvePortName(const QString& optionValue, const QString& iniValue);
  // Uses the fixed port Path instead of USB discovery (empty: back to udev).
  // Call before SetActive(true).
  void SetFixedPort(const QString& path);
  // Replaces the source of ports and arrivals and the maker of serial ports
  // (tests put a recorded device behind them). Call before SetActive(true).
  void SetPortWatcher(std::unique_ptr<TPortWatcher> watcher);
  void SetLinkFactory(std::function<std::unique_ptr<TSerialLink>()> factory);
  // Factor applied to every timer; taken from KORVAN_TIME_SCALE at creation.
  void SetTimeScale(double scale);
  double TimeScale() const { return FTimeScale; }

  // Discovery and port use.
  void SetActive(bool value);
  void CheckDevice();
  void OnDeviceChange(const TDeviceChange& message);
  bool IsConnected() const;
  bool IsReady() const;
  void SetDTR(bool value);
  void SetRTS(bool value);

  // Command protocol.
  void SendString(const std::string& line, const std::string& ok, const std::string& error);
  void ConnectDevice();
  bool GetAccount();
  bool StartTraceLvlOff();
  bool SetSettingsRestore();
  bool StartMakeFS();
  bool GetFirmware();
  bool StartUpdateBoot();
  bool SaveParameter(const std::string& name, const std::string& value);
  void SendReset();
  void SendStart_Main();
  void SetControllerMode(TControllerMode value);
  void SetTraceMode(bool value);
  void SetIsControllerLog(bool value);
  void SetControllerLogFileName(const QString& name);

  // File transfers.
  bool UploadFile(const QString& fileName, uint8_t code, const std::string& commandLine);
  bool DownloadFile(const QString& fileName, uint8_t code, const std::string& commandLine);
  bool UploadSettings(const QString& fileName);
  bool UploadCid2Epaf(const QString& fileName);
  bool DownloadSettings(const QString& fileName);
  bool DownloadCid2Epaf(const QString& fileName);
  bool UploadMain(const QString& fileName);
  bool UploadBoot(const QString& fileName);
  void SetFileMask(const QString& fileName);
  // Ends a transfer that runs or waits for its start (an upload's go-ahead, the
  // pause before a download): CAN CAN and a line end go to the device, which
  // returns to its command mode with an empty command line, the engine stops
  // without reporting and the controller is ready for the next command. False
  // when none was in progress.
  bool CancelTransfer();
  // Gives up the outstanding command whose answer the owner no longer waits
  // for (a command without an answer time-out that the device never
  // answered): nothing is sent, nothing is outstanding afterwards, and the
  // reader stays off until the next command.
  void AbandonCommand();

  // State the owner reads when an event arrives.
  uint32_t DeviceState() const { return FDeviceState; }
  uint32_t PortState() const { return FPortState; }
  TControllerMode Mode() const { return FMode; }
  uint8_t Command() const { return FCommand; }
  uint8_t LastCommand() const { return FLastCommand; }
  bool AnswerOk() const { return FAnswerOk; }
  const std::string& Answer() const { return FAnswer; }
  const std::string& OkAnswer() const { return FOkAnswer; }
  const std::string& ErrorAnswer() const { return FErrorAnswer; }
  int32_t Account() const { return FAccount; }
  const std::string& MainVersion() const { return FMainVersion; }
  const std::string& BootVersion() const { return FBootVersion; }
  const std::string& ParameterName() const { return FParameterName; }
  const QString& DeviceMatch() const { return FDeviceMatch; }
  const QString& Enumerator() const { return FEnumerator; }
  const QString& PortName() const { return FPortName; }
  int ComNumber() const { return FComNumber; }
  // Why the found port could not be opened at the last try ("port: reason");
  // empty once it opens. Lets the owner say more than "not found".
  const QString& PortOpenError() const { return FPortOpenError; }
  // Whether that failure was a permission the user lacks on the port.
  bool PortOpenDenied() const { return FPortOpenDenied; }
  int ProtocolResult() const { return FProtocolResult; }
  bool Active() const { return FActive; }
  bool TraceMode() const { return FTraceMode; }
  bool IsControllerLog() const { return FIsControllerLog; }
  const QString& ControllerLogFileName() const { return FControllerLogFileName; }

  // Components and timers, for the owner's progress display and for tests.
  TSerialLink* ComPort() const { return FComPort.get(); }
  TLineReader* DataPacket() const { return FDataPacket.get(); }
  TXModemEngine* Protocol() const { return FProtocol.get(); }
  TPortWatcher* PortWatcher() const { return FWatcher.get(); }
  const QTimer& SearchTimer() const { return FSearchTimer; }
  const QTimer& ArrivalTimer() const { return FArrivalTimer; }
  // The 20 s guard of a transfer start; "freed" means stopped.
  const QTimer& AnswerTimer() const { return FAnswerTimer; }

signals:
  void OnPortOpen(TVexaController* sender);
  void OnPortStringPacket(TVexaController* sender);
  void OnPortPacketTimeout(TVexaController* sender);
  void OnXmodemStatus(TVexaController* sender);
  void OnXmodemError(TVexaController* sender);
  void OnDeviceStateChange(TVexaController* sender);
  void OnTraceMessage(TVexaController* sender);

private:
  // Components and their settings (VexaController.cpp).
  void CheckComponents();
  void DestroyComponents();
  void SetPortDefault();
  void SetPortPacketDefault();
  void SetProtocolDefault();
  void ClosePort();
  void OnComPortOpen();
  int Scaled(double ms) const;
  int FixedPathPollMs() const;

  // Discovery (VexaDiscovery.cpp).
  void DeviceRemoved();
  void ReportOpenError(const QString& reason);
  void OnComPortLost();
  void OnSearchTimer();
  void OnDeviceArrivalTimer();

  // Commands (VexaCommands.cpp).
  bool StartCommand(uint8_t code, const std::string& line, const std::string& ok, const std::string& error,
                    int timeoutTicks);
  void SendRestart(uint8_t code, const std::string& line);
  void OnDrainTimer();
  void FinishRestart();

  // Received bytes and lines (VexaReceive.cpp).
  void OnComPortData(const QByteArray& bytes);
  void OnComPortStringPacket(const std::string& data);
  void TakeLeadingTraceLines();
  void OnComPortPacketTimeout();

  // Recognisers of answer lines (VexaRecognisers.cpp).
  void SetAnswered(bool ok);
  bool CheckOkAnswer();
  bool CheckErrorAnswer();
  bool CheckVersionAnswer(bool& inBootLoader);
  bool CheckFirmwareAnswer();
  std::string GetAnswerValue() const;
  std::string GetFirmwareValue() const;

  // Answers per controller mode (VexaAnswers.cpp).
  void Complete();
  void CompleteWithResetTimeout();
  void InCommandAnswer();
  void InBootLoaderAnswer();
  void InUnknownAnswer();

  // Transfers (VexaTransfers.cpp).
  void StartAnswerTimer();
  void OnAnswerTimer();
  void StartTransmission();
  void OnDownloadPause();
  void OnProtocolStatus();
  void OnProtocolFinish(int errorCode);
  void OnProtocolError(int errorCode);

  // Protocol log (VexaProtocolLog.cpp).
  void CheckLogFile();
  void WriteControllerLog(const char* direction, const std::string& text);

  QString FDeviceMatch;
  QString FEnumerator;
  std::unique_ptr<TSerialLink> FComPort;
  std::unique_ptr<TLineReader> FDataPacket;
  std::unique_ptr<TXModemEngine> FProtocol;
  std::unique_ptr<TPortWatcher> FWatcher;
  std::function<std::unique_ptr<TSerialLink>()> FLinkFactory;
  int FProtocolResult = 0;
  uint32_t FDeviceState = dsInactive;
  uint32_t FPortState = 0x1;
  TControllerMode FMode = cmUnknown;
  uint8_t FCommand = dcNone;
  uint8_t FLastCommand = dcNone;
  int32_t FAccount = -1;
  std::string FMainVersion;
  std::string FBootVersion;
  QString FPortName;
  int FComNumber = -1;
  QString FPortOpenError;
  bool FPortOpenDenied = false;
  std::string FAnswer;
  std::string FOkAnswer;
  std::string FErrorAnswer;
  bool FAnswerOk = false;
  bool FActive = false;
  std::string FParameterName;
  bool FIsControllerLog = false;
  QString FControllerLogFileName;
  bool FTraceMode = false;
  QString FFileMask;
  QString FReceiveFile;
  double FTimeScale = 1.0;
  bool FDownloadPending = false;
  bool FRestartSetsResetTimeout = false;
  QTimer FSearchTimer;
  QTimer FArrivalTimer;
  QTimer FAnswerTimer;
  QTimer FDrainTimer;
  QTimer FDownloadPause;
};
