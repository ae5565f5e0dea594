// TVexaController: finding the device and following it. A search asks the port
// watcher for the transmitter's port and opens it; arrivals start a search
// after a delay; a removal or a lost port closes the port and resets what was
// known about the device.
#include "device/VexaController.h"

#include "common/CommonUtils.h"
#include "device/DeviceErrors.h"
#include "device/VexaControllerInternal.h"

using namespace VexaLink;

void TVexaController::SetActive(bool value) {
  GuardedCall("TVexaController.SetActive", [&] {
    if (value == FActive) return;
    FActive = value;
    if (value) {
      if (FWatcher) FWatcher->Start();
      CheckDevice();
      return;
    }
    if (FWatcher) FWatcher->Stop();
    if (FComPort) {
      ClosePort();
      if (FDataPacket) {
        FDataPacket->SetEnabled(false);
        FDataPacket->SetAutoEnable(false);
      }
      FTraceMode = false;
    }
    FDeviceState = dsInactive;
    FSearchTimer.stop();
    FArrivalTimer.stop();
  });
}

void TVexaController::CheckDevice() {
  GuardedCall("TVexaController.CheckDevice", [&] {
    if (FEnumerator.isEmpty() || !FWatcher) return;
    const std::optional<QStringList> ports = FWatcher->Enumerate();
    if (!ports) return;
    FDeviceState = dsSearching;
    for (const QString& port : *ports) {
      FDeviceState = dsFound;
      FPortName = port;
    }
    if (FDeviceState & dsFound) {
      try {
        CheckComponents();
        FComNumber = PortNumberOfName(FPortName);
        if (!FComPort->Open(FPortName)) {
          FPortOpenDenied = FComPort->OpenDenied();
          ReportOpenError(FComPort->OpenError());
          throw EDeviceError("Cannot open " + FPortName.toStdString());
        }
        FPortOpenError.clear();
        FPortOpenDenied = false;
        FComPort->SetRTS(true);
        FComPort->SetDTR(false);
      } catch (...) {
        // Retried every 2000 ms by the search timer until the port opens.
        ClosePort();
        FDeviceState = dsSearching;
        FSearchTimer.start();
      }
    }
    emit OnDeviceStateChange(this);
    if (FComPort && FComPort->IsOpen()) {
      ConnectDevice();
      FSearchTimer.start();
    }
  });
}

// The reason is logged once while it stays the same, not at every retry.
void TVexaController::ReportOpenError(const QString& reason) {
  const QString text = FPortName + ": " + (reason.isEmpty() ? QStringLiteral("the port cannot be opened") : reason);
  if (text == FPortOpenError) return;
  FPortOpenError = text;
  if (!ErrLogSkipsUserErrors) WriteErrLog("EDeviceError", text.toStdString(), "TVexaController.CheckDevice");
}

void TVexaController::OnSearchTimer() {
  if (FDeviceState & dsSearching) CheckDevice();
}

void TVexaController::OnDeviceArrivalTimer() {
  FArrivalTimer.stop();
  CheckDevice();
}

void TVexaController::OnDeviceChange(const TDeviceChange& message) {
  GuardedCall("TVexaController.OnDeviceChange", [&] {
    if (message.DeviceType != dbtDevTypDeviceInterface) return;
    if (message.Event == dbtDeviceArrival) {
      if (!FArrivalTimer.isActive()) FArrivalTimer.start();
    } else if (message.Event == dbtDeviceRemoveComplete) {
      DeviceRemoved();
    }
  });
}

void TVexaController::DeviceRemoved() {
  // One unplug may be reported twice (the port hangs up, then the platform
  // removes the node, with a re-check in between that can still see it): a
  // removal while the port is already closed and the device searched for
  // changes nothing, and drops the search the stale re-check asked for.
  if ((FDeviceState & dsSearching) && !(FComPort && FComPort->IsOpen())) {
    FArrivalTimer.stop();
    return;
  }
  FAnswerTimer.stop();
  FDownloadPause.stop();
  FDownloadPending = false;
  ClosePort();
  FDeviceState = dsSearching;
  FPortState = portIdle;
  SetPortPacketDefault();
  FMainVersion.clear();
  FBootVersion.clear();
  FAccount = -1;
  SetPortDefault();
  SetPortPacketDefault();
  SetProtocolDefault();
  emit OnDeviceStateChange(this);
}

void TVexaController::OnComPortLost() {
  GuardedCall("TVexaController.OnComPortLost", [&] {
    if (!FComPort || !FComPort->IsOpen()) return;
    if (FWatcher) FWatcher->PortLost(FPortName);
    DeviceRemoved();
  });
}
