#include "workflows/UpdaterSession.h"

#include <QFile>

#include "common/CommonUtils.h"
#include "common/Cp1251.h"
#include "device/TimeScale.h"
#include "device/VexaController.h"
#include "workflows/MessageBoxes.h"
#include "workflows/UpdaterTexts.h"

namespace {

// A step that shows no progress for this long has failed.
constexpr int msWatchDog = 30000;
// The device needs this pause between receiving a bootloader image and installing it.
constexpr int msBootPause = 1000;

std::string Std(const QString& s) { return s.toStdString(); }

// Device text arrives as windows-1251 bytes.
QString VersionOf(const std::string& version) { return QString::fromStdString(Cp1251ToUtf8(version)); }

qint64 FileLength(const QString& fileName) { return GetSoftFileLength(QFile::encodeName(fileName).toStdString()); }

}  // namespace

bool UpdaterBootIsOlder(const QString& devBootVersion, const QString& newBootVersion) {
  return !devBootVersion.isEmpty() && CompareSoftVersion(Std(devBootVersion), Std(newBootVersion)) == 0;
}

TUpdaterVerdict UpdaterVerdict(const TUpdaterVersions& v) {
  TUpdaterVerdict r;
  r.BootUpdateNeeded = v.BootUpdateNeeded;
  auto say = [&](int icon, const QString& text) {
    r.Changed = true;
    r.Icon = icon;
    r.InfoText = text;
  };
  if (v.DevBootVersion.isEmpty() || v.NewMainVersion.isEmpty()) {
    say(uiFailure, UpdaterText::NoHardVersion);
  } else if (!CheckHardVersion(Std(v.DevBootVersion), Std(v.NewMainVersion))) {
    const std::string main = Std(v.NewMainVersion);
    say(uiWrongHardware,
        UpdaterText::WrongHardware.arg(QString::fromStdString(GetField(main, ".", 1) + "." + GetField(main, ".", 2))));
  } else if (v.IsUpdating) {
    // While an update runs the step text stays.
  } else if (v.UpdateDone && !v.BootUpdateNeeded) {
    if (CompareSoftVersion(Std(v.DevMainVersion), Std(v.NewMainVersion)) == 2)
      say(uiReady, UpdaterText::Updated);
    else if (!v.DevMainVersion.isEmpty())
      say(uiFailure, UpdaterText::Problems);
    r.HideProgress = true;
  } else if (!v.DevMainVersion.isEmpty()) {
    if (UpdaterBootIsOlder(v.DevBootVersion, v.NewBootVersion)) r.BootUpdateNeeded = true;
    switch (CompareSoftVersion(Std(v.DevMainVersion), Std(v.NewMainVersion))) {
      case 0: say(uiReady, UpdaterText::CanUpdate); break;
      case 1: say(uiCaution, UpdaterText::Downgrade); break;
      case 2:
        if (r.BootUpdateNeeded)
          say(uiReady, UpdaterText::CanUpdate);
        else
          say(uiCaution, UpdaterText::SameVersion);
        break;
      case 3: say(uiCaution, UpdaterText::DeviceVersionUnknown); break;
      default: say(uiCaution, UpdaterText::FileVersionUnknown); break;
    }
  } else if (v.FoundMode == 2) {
    // Found in its bootloader: no main version is known, the update installs one.
    if (UpdaterBootIsOlder(v.DevBootVersion, v.NewBootVersion)) r.BootUpdateNeeded = true;
    say(uiReady, UpdaterText::CanUpdate);
  } else {
    say(uiCaution, UpdaterText::DeviceVersionUnknown);
  }
  return r;
}

TUpdaterSession::TUpdaterSession(const TUpdaterIni& ini, IMessageBoxes& messages, QObject* parent)
    : QObject(parent), FIni(ini), FMessages(messages) {
  FWatchDogTimer.setSingleShot(true);
  FWatchDogTimer.setInterval(msWatchDog);
  connect(&FWatchDogTimer, &QTimer::timeout, this, &TUpdaterSession::OnWatchDogTimer);
  FBootPauseTimer.setSingleShot(true);
  FBootPauseTimer.setInterval(msBootPause);
  connect(&FBootPauseTimer, &QTimer::timeout, this, &TUpdaterSession::OnBootPauseTimer);
}

// The controller goes first: it closes the port while the timers still exist.
TUpdaterSession::~TUpdaterSession() { FController.reset(); }

bool TUpdaterSession::Start(const QString& portName) {
  return GuardedCall("TUpdaterSession.OnStartProgramTimer", false, [&] {
    if (!UpdaterCheckImages(FIni, FMessages, FNewMainVersion, FNewBootVersion)) return false;
    FSetCidEpafChecked = false;
    FController = std::make_unique<TVexaController>(QString::fromLatin1(vexaDeviceMatch), QString::fromLatin1(vexaInstanceId));
    // Long device waits shrink with the controller's time scale (tests, demonstrations).
    const double scale = FController->TimeScale();
    FWatchDogTimer.setInterval(ScaledMs(msWatchDog, scale));
    FBootPauseTimer.setInterval(std::max(1, qRound(msBootPause * scale)));
    TVexaController* c = FController.get();
    connect(c, &TVexaController::OnDeviceStateChange, this, &TUpdaterSession::OnDeviceStateChange);
    connect(c, &TVexaController::OnPortStringPacket, this, &TUpdaterSession::OnPortStringPacket);
    connect(c, &TVexaController::OnPortPacketTimeout, this, &TUpdaterSession::OnPortPacketTimeout);
    connect(c, &TVexaController::OnXmodemStatus, this, &TUpdaterSession::OnXmodemStatus);
    if (!portName.isEmpty()) c->SetFixedPort(portName);
    c->SetControllerLogFileName(FIni.ControllerLogFileName);
    c->SetIsControllerLog(!FIni.ControllerLogFileName.isEmpty());
    c->SetControllerMode(cmUnknown);
    c->SetActive(true);
    c->SetDTR(false);
    c->SetRTS(true);
    FFoundMode = 0;
    FInfoText = UpdaterText::ConnectDevice;
    ShowCurrentState();
    return true;
  });
}

void TUpdaterSession::OnDeviceStateChange() {
  GuardedCall("TUpdaterSession.OnDeviceStateChange", [&] {
    TVexaController* c = FController.get();
    const uint32_t state = c->DeviceState();
    if (c->IsReady()) {
      if (c->Mode() == cmCommand) {
        StopWatchDog();
        FDevMainVersion = VersionOf(c->MainVersion());
      } else if (c->Mode() == cmBootLoader) {
        StopWatchDog();
        FDevBootVersion = VersionOf(c->BootVersion());
        FDeviceReady = c->IsReady();
      }
    } else if ((state & (dsInactive | dsSearching)) && c->LastCommand() != dcReset &&
               c->LastCommand() != dcStartMain) {
      // The device went away without being told to restart.
      SetDisconnectDeviceState();
    } else if (c->Mode() == cmUnknown) {
      if (state & dsMain)
        FFoundMode = 1;
      else if (state & dsBootLoader)
        FFoundMode = 2;
      if (FFoundMode != 0) c->GetFirmware();
    } else if (c->Mode() == cmCommand) {
      FDevMainVersion = VersionOf(c->MainVersion());
    } else if (c->Mode() == cmBootLoader && (state & dsBootLoader) && c->LastCommand() == dcUpdateBoot) {
      FInfoText = UpdaterText::NoAnswerReconnect;
    }
    ShowCurrentState();
  });
}

void TUpdaterSession::OnPortStringPacket() {
  GuardedCall("TUpdaterSession.OnPortStringPacket", [&] { HandlePortStringPacket(); });
  // A command sent or finished above changes whether the button may be offered.
  UpdateControls();
}

void TUpdaterSession::HandlePortStringPacket() {
  TVexaController* c = FController.get();
  const uint8_t last = c->LastCommand();
  const bool ok = c->AnswerOk();
  const TControllerMode mode = c->Mode();

  if (!c->IsReady() && mode == cmUnknown && last == dcFirmware && !ok) {
    // A main program too old to know "FIRMWARE?": its bootloader reports both
    // versions (and installs the new main program), so the device is asked
    // there. When the bootloader cannot tell them either, the versions stay
    // unknown and the window says so.
    StopWatchDog();
    if (c->DeviceState() & dsMain) {
      FFoundMode = 0;
      FInfoText = UpdaterText::Connecting;
      UpdateControls();
      c->SendReset();
      StartWatchDog();
    } else {
      FDeviceReady = true;
      ShowCurrentState();
    }
    return;
  }

  if (!c->IsReady() && mode == cmUnknown && last == dcFirmware && ok) {
    // Both versions are known: bring the device into the program the first step needs.
    StopWatchDog();
    FDevMainVersion = VersionOf(c->MainVersion());
    FDevBootVersion = VersionOf(c->BootVersion());
    FInfoText = UpdaterText::Connecting;
    UpdateControls();
    if (UpdaterBootIsOlder(FDevBootVersion, FNewBootVersion)) FBootUpdateNeeded = true;
    // The main program installs a bootloader; the bootloader installs a main program.
    c->SetControllerMode(FBootUpdateNeeded ? cmCommand : cmBootLoader);
    FDeviceReady = c->IsReady();
    if (!FDeviceReady) StartWatchDog();
    if (FBootUpdateNeeded) ShowCurrentState();
    return;
  }

  switch (last) {
    case dcSoftVersion:
      if (!c->IsReady() || !ok) return;
      if (!FIsUpdating) {
        // Identified in the wanted program.
        StopWatchDog();
        if (mode == cmCommand) {
          FDevMainVersion = VersionOf(c->MainVersion());
          c->StartTraceLvlOff();
        } else if (mode == cmBootLoader) {
          c->GetFirmware();
        }
      } else if (mode == cmBootLoader) {
        // The new bootloader is running: the main image follows.
        StopWatchDog();
        ShowStepText();
        UpdateControls();
        SetProgress(FileLength(FIni.MainBinFile));
        c->UploadMain(FIni.MainBinFile);
        StartWatchDog();
      } else if (mode == cmCommand && !FBootUpdateNeeded) {
        // Back in the new main program: read what it reports.
        StopWatchDog();
        FDevMainVersion = VersionOf(c->MainVersion());
        c->GetFirmware();
        StartWatchDog();
      }
      return;
    case dcTrace_Lvl_Off:
      if (!ok) return;
      StopWatchDog();
      FDeviceReady = c->IsReady();
      ShowCurrentState();
      return;
    case dcFirmware:
      if (mode == cmBootLoader) {
        StopWatchDog();
        if (ok && FIsUpdating) return;
        if (ok) {
          FDevMainVersion = VersionOf(c->MainVersion());
          FDevBootVersion = VersionOf(c->BootVersion());
        }
        FDeviceReady = c->IsReady();
        ShowCurrentState();
      } else if (mode == cmCommand && FIsUpdating) {
        StopWatchDog();
        if (ok) {
          FDevMainVersion = VersionOf(c->MainVersion());
          FDevBootVersion = VersionOf(c->BootVersion());
        }
        if (FSetCidEpafChecked) {
          ++FStep;
          ShowStepText();
          SetProgress(FileLength(FIni.Cid2EpafFile));
          c->UploadCid2Epaf(FIni.Cid2EpafFile);
          StartWatchDog();
          UpdateControls();
        } else {
          FIsUpdating = false;
          StopWatchDog();
          ShowCurrentState();
        }
      }
      return;
    case dcUploadCid2EpafData:
      if (!ok) return;
      StopWatchDog();
      FIsUpdating = false;
      ShowCurrentState();
      return;
    case dcUploadBootData:
      if (!ok) return;
      StopWatchDog();
      FProgressPos = FProgressMax;
      UpdateControls();
      FBootPauseTimer.start();
      StartWatchDog();
      return;
    case dcUpdateBoot:
      StopWatchDog();
      if (ok) {
        FBootUpdateNeeded = false;
        // The device restarts into its new bootloader.
        c->SetControllerMode(cmBootLoader);
        ++FStep;
      }
      StartWatchDog();
      return;
    case dcUploadMainData:
      // Raised when the image starts to travel: the bar follows the
      // transfer's own progress rather than jumping to full here.
      return;
    case dcUpdateMain:
      // The image is through and the device installs it.
      if (!ok) return;
      FUpdateDone = true;
      FProgressPos = FProgressMax;
      UpdateControls();
      // The installation may take as long as its own answer time-out; once
      // answered, the restart has the usual time.
      StartWatchDog();
      return;
    default:
      return;
  }
}

void TUpdaterSession::OnBootPauseTimer() {
  GuardedCall("TUpdaterSession.OnBootPauseTimer", [&] {
    FController->StartUpdateBoot();
    StartWatchDog();
  });
}

void TUpdaterSession::OnXmodemStatus() {
  GuardedCall("TUpdaterSession.OnXmodemStatus", [&] {
    const TXModemEngine* engine = FController->Protocol();
    if (!engine) return;
    FProgressPos = engine->BytesTransferred();
    StartWatchDog();
    UpdateControls();
  });
}

void TUpdaterSession::OnPortPacketTimeout() {
  GuardedCall("TUpdaterSession.OnPortPacketTimeout", [&] {
    FInfoText = UpdaterText::NoAnswerDevice;
    ShowCurrentState();
  });
}

void TUpdaterSession::OnUpdateButtonClick() {
  GuardedCall("TUpdaterSession.OnUpdateButtonClick", [&] {
    if (!FView.UpdateEnabled) return;
    FStep = 1;
    FUpdateDone = false;
    FProgressVisible = true;
    // The main program receives the bootloader image; the bootloader the main image.
    const QString& image = FBootUpdateNeeded ? FIni.BootBinFile : FIni.MainBinFile;
    const bool accepted = FBootUpdateNeeded ? FController->UploadBoot(image) : FController->UploadMain(image);
    if (!accepted) {
      // The link is busy or the device is gone: nothing started, so nothing
      // may wait for a transfer that will never report.
      FProgressVisible = false;
      UpdateControls();
      return;
    }
    FStepCount = FBootUpdateNeeded ? 2 : 1;
    SetProgress(FileLength(image));
    if (FSetCidEpafChecked) ++FStepCount;
    FIcon = uiReady;
    ShowStepText();
    FIsUpdating = true;
    UpdateControls();
    StartWatchDog();
  });
}

void TUpdaterSession::SetCidEpafChecked(bool checked) {
  FSetCidEpafChecked = checked;
  UpdateControls();
}

void TUpdaterSession::OnWatchDogTimer() {
  GuardedCall("TUpdaterSession.OnWatchDogTimer", [&] {
    StopWatchDog();
    FBootPauseTimer.stop();
    FUpdateDone = FIsUpdating = FDeviceReady = false;
    FDevMainVersion.clear();
    if (FController->IsConnected()) {
      FProgressPos = 0;
      FInfoText = UpdaterText::Problems;
      FIcon = uiFailure;
    } else {
      SetDisconnectDeviceState();
    }
    ShowCurrentState();
  });
}

void TUpdaterSession::SetDisconnectDeviceState() {
  GuardedCall("TUpdaterSession.SetDisconnectDeviceState", [&] {
    FInfoText = UpdaterText::ConnectDevice;
    FIcon = uiNoDevice;
    FProgressPos = 0;
    FProgressVisible = false;
    FDevMainVersion.clear();
    FDevBootVersion.clear();
    FBootUpdateNeeded = FDeviceReady = FUpdateDone = FIsUpdating = false;
    FStepCount = 1;
    StopWatchDog();
    FBootPauseTimer.stop();
    FController->SetControllerMode(cmUnknown);
    FFoundMode = 0;
    UpdateControls();
  });
}

void TUpdaterSession::ShowCurrentState() {
  GuardedCall("TUpdaterSession.ShowCurrentState", [&] {
    if (FDeviceReady) {
      const TUpdaterVerdict verdict =
          UpdaterVerdict({FDevBootVersion, FDevMainVersion, FNewBootVersion, FNewMainVersion, FIsUpdating,
                          FUpdateDone, FBootUpdateNeeded, FFoundMode});
      FBootUpdateNeeded = verdict.BootUpdateNeeded;
      if (verdict.Changed) {
        FIcon = verdict.Icon;
        FInfoText = verdict.InfoText;
      }
      if (verdict.HideProgress) {
        FProgressPos = 0;
        FProgressVisible = false;
      }
    }
    UpdateControls();
  });
}

void TUpdaterSession::UpdateControls() {
  TUpdaterView view;
  view.DevBootVersion = FDevBootVersion;
  view.DevMainVersion = FDevMainVersion;
  view.NewBootVersion = FNewBootVersion;
  view.NewMainVersion = FNewMainVersion;
  view.InfoText = FInfoText;
  view.Icon = FIcon;
  // Firmware for other hardware is never offered. Nor is the button offered
  // while a command is outstanding: the device link would refuse the upload.
  const bool linkIdle = FController && !(FController->PortState() & psWaiting);
  view.UpdateEnabled = FDeviceReady && !FUpdateDone && !FIsUpdating && linkIdle &&
                       CheckHardVersion(Std(FDevBootVersion), Std(FNewMainVersion));
  view.SetCidEpafVisible = false;
  view.SetCidEpafEnabled = view.UpdateEnabled;
  view.SetCidEpafChecked = FSetCidEpafChecked;
  view.ProgressVisible = FProgressVisible;
  view.ProgressMax = FProgressMax;
  view.ProgressPos = FProgressPos;
  if (view == FView) return;
  FView = view;
  emit ViewChanged(FView);
}

void TUpdaterSession::ShowStepText() { FInfoText = UpdaterText::Step.arg(FStep).arg(FStepCount); }

// A step shows progress within 30 s, except while the device works on a
// command whose own answer time-out is longer (installing an image): then the
// watchdog waits as long as the device link does.
void TUpdaterSession::StartWatchDog() {
  double ms = msWatchDog;
  const TVexaController* c = FController.get();
  if (c && (c->PortState() & psWaiting) && (c->Command() == dcUpdateMain || c->Command() == dcUpdateBoot) &&
      c->DataPacket())
    ms = std::max(ms, TicksToMs(c->DataPacket()->TimeoutTicks()));
  FWatchDogTimer.start(ScaledMs(ms, c ? c->TimeScale() : 1.0));
}

void TUpdaterSession::StopWatchDog() { FWatchDogTimer.stop(); }

void TUpdaterSession::SetProgress(qint64 maximum) {
  FProgressMax = maximum;
  FProgressPos = 0;
}
