#pragma once
// The firmware update of a Korvan GSM III as a workflow without widgets: it
// waits for the device, reads its versions, decides what an update would do,
// installs the bootloader image (when the device's one is older) and the main
// image, and checks the result. The dialog and korvan-cli show TUpdaterView
// and call OnUpdateButtonClick; nothing else crosses to them.
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "workflows/UpdaterIni.h"
#include "workflows/UpdaterView.h"

class IMessageBoxes;
class TVexaController;

// What the info text and icon say in a state (the rules of ShowCurrentState).
struct TUpdaterVersions {
  QString DevBootVersion, DevMainVersion, NewBootVersion, NewMainVersion;
  bool IsUpdating = false;
  bool UpdateDone = false;
  bool BootUpdateNeeded = false;
  int FoundMode = 0;  // 0 not yet, 1 found in its main program, 2 in its bootloader
};
struct TUpdaterVerdict {
  bool Changed = false;  // false: the info text and icon stay as they are
  int Icon = uiNoDevice;
  QString InfoText;
  bool BootUpdateNeeded = false;
  bool HideProgress = false;  // an update has finished
};
TUpdaterVerdict UpdaterVerdict(const TUpdaterVersions& v);
// True when the device's bootloader is older than the bootloader image.
bool UpdaterBootIsOlder(const QString& devBootVersion, const QString& newBootVersion);

class TUpdaterSession : public QObject {
  Q_OBJECT
public:
  TUpdaterSession(const TUpdaterIni& ini, IMessageBoxes& messages, QObject* parent = nullptr);
  ~TUpdaterSession() override;

  // Start-up: reads both images (a missing one shows the product's message and
  // returns false: the program ends), then starts looking for the device on
  // PortName (empty: USB discovery).
  bool Start(const QString& portName);

  const TUpdaterView& View() const { return FView; }
  TVexaController* Controller() const { return FController.get(); }
  bool DeviceReady() const { return FDeviceReady; }
  bool IsUpdating() const { return FIsUpdating; }
  bool UpdateDone() const { return FUpdateDone; }
  bool BootUpdateNeeded() const { return FBootUpdateNeeded; }
  int Step() const { return FStep; }
  int StepCount() const { return FStepCount; }
  int FoundMode() const { return FFoundMode; }
  const QTimer& WatchDogTimer() const { return FWatchDogTimer; }

public slots:
  void OnUpdateButtonClick();
  void SetCidEpafChecked(bool checked);

signals:
  // Every change of what the window shows.
  void ViewChanged(const TUpdaterView& view);

private:
  void OnDeviceStateChange();
  void OnPortStringPacket();
  void HandlePortStringPacket();
  void OnPortPacketTimeout();
  void OnXmodemStatus();
  void OnWatchDogTimer();
  void OnBootPauseTimer();
  void SetDisconnectDeviceState();
  void ShowCurrentState();
  void UpdateControls();
  void ShowStepText();
  void StartWatchDog();
  void StopWatchDog();
  void SetProgress(qint64 maximum);

  TUpdaterIni FIni;
  IMessageBoxes& FMessages;
  std::unique_ptr<TVexaController> FController;
  TUpdaterView FView;
  QString FDevMainVersion, FDevBootVersion, FNewMainVersion, FNewBootVersion;
  QString FInfoText;
  int FIcon = uiNoDevice;
  int FFoundMode = 0;
  bool FDeviceReady = false;
  int FStep = 1;
  int FStepCount = 1;
  bool FUpdateDone = false;
  bool FBootUpdateNeeded = false;
  bool FIsUpdating = false;
  bool FSetCidEpafChecked = false;
  bool FProgressVisible = false;
  qint64 FProgressMax = 0;
  qint64 FProgressPos = 0;
  QTimer FWatchDogTimer;
  QTimer FBootPauseTimer;
};
