// TVexaController: starting commands. Every command is one line with the texts
// of its success and failure answers; the guarded ones refuse while another is
// outstanding. Restarts into the other program, the controller mode and trace
// mode live here too.
#include "device/VexaController.h"

#include "common/CommonUtils.h"
#include "device/VexaControllerInternal.h"

using namespace VexaLink;

// Does nothing until discovery has set dsFound. Otherwise it stores the expected success and error
// texts, builds any missing component, switches the line reader on and writes the line with CR LF
// appended. Only non-empty lines reach the protocol log.
void TVexaController::SendString(const std::string& line, const std::string& ok, const std::string& error) {
  GuardedCall("TVexaController.SendString", [&] {
    if (!(FDeviceState & dsFound)) return;
    FOkAnswer = ok;
    FErrorAnswer = error;
    // Sets psWaiting and clears psAnswered. While psWaiting stays set, every StartCommand call
    // refuses.
    FPortState = (FPortState & ~psAnswered) | psWaiting;
    CheckComponents();
    FDataPacket->SetAutoEnable(true);
    FDataPacket->SetEnabled(true);
    const std::string wire = line + "\r\n";
    FComPort->Write(QByteArray(wire.data(), static_cast<qsizetype>(wire.size())));
    if (FIsControllerLog && !line.empty()) WriteControllerLog(logOut, line);
  });
}

void TVexaController::ConnectDevice() {
  GuardedCall("TVexaController.ConnectDevice", [&] {
    // Both code fields get dcSoftVersion. ConnectDevice bypasses the psWaiting check, so it can
    // replace an outstanding command.
    FCommand = FLastCommand = dcSoftVersion;
    if (FComPort) FComPort->SetDTR(false);
    FMainVersion.clear();
    FBootVersion.clear();
    SendString("VERSION?", "Vexa", "ERROR");
  });
}

bool TVexaController::StartCommand(uint8_t code, const std::string& line, const std::string& ok,
                                   const std::string& error, int timeoutTicks) {
  // The code is recorded before sending. A timeoutTicks of ticksKept (-1) leaves the reader's
  // time-out as it is; ticksStorage, for example, sets 1000 ticks.
  if (FPortState & psWaiting) return false;
  FCommand = FLastCommand = code;
  if (timeoutTicks != ticksKept && FDataPacket) FDataPacket->SetTimeoutTicks(timeoutTicks);
  SendString(line, ok, error);
  return true;
}

bool TVexaController::GetAccount() {
  return GuardedCall("TVexaController.GetAccount", false, [&] {
    // The busy check comes before FAccount is reset, so a refused call keeps the previous account
    // value.
    if (FPortState & psWaiting) return false;
    FAccount = -1;
    return StartCommand(dcAccount, "ACCOUNT?", "ACCOUNT=", "ERROR", ticksKept);
  });
}

bool TVexaController::StartTraceLvlOff() {
  return GuardedCall("TVexaController.StartTraceLvlOff", false, [&] {
    return StartCommand(dcTrace_Lvl_Off, "TRACE_LVL_OFF", "OK", "ERROR", ticksKept);
  });
}

bool TVexaController::SetSettingsRestore() {
  return GuardedCall("TVexaController.SetSettingsRestore", false, [&] {
    return StartCommand(dcSettingsRestore, "SETTINGS_RESTORE", "OK", "ERROR", ticksKept);
  });
}

bool TVexaController::StartMakeFS() {
  return GuardedCall("TVexaController.StartMakeFS", false, [&] {
    return StartCommand(dcStorageFormat, "storage_format", "OK", "ERROR", ticksStorage);
  });
}

bool TVexaController::GetFirmware() {
  return GuardedCall("TVexaController.GetFirmware", false, [&] {
    return StartCommand(dcFirmware, "FIRMWARE?", "\"Vexa Bootloader", "UNKNOWN_COMMAND", ticksKept);
  });
}

bool TVexaController::StartUpdateBoot() {
  return GuardedCall("TVexaController.StartUpdateBoot", false, [&] {
    return StartCommand(dcUpdateBoot, "update_boot", "OK", "ERROR", ticksUpdate);
  });
}

bool TVexaController::SaveParameter(const std::string& name, const std::string& value) {
  return GuardedCall("TVexaController.SaveParameter", false, [&] {
    // The busy check comes first so that a refused call leaves FParameterName naming the
    // outstanding parameter. The line sent is name=value, for example "X=5".
    if (FPortState & psWaiting) return false;
    FParameterName = name;
    return StartCommand(dcSetParameter, name + "=" + value, "OK", "ERROR", ticksKept);
  });
}

void TVexaController::SendReset() {
  GuardedCall("TVexaController.SendReset", [&] { SendRestart(dcReset, "RESET"); });
}

void TVexaController::SendStart_Main() {
  GuardedCall("TVexaController.SendStart_Main", [&] { SendRestart(dcStartMain, "START_MAIN"); });
}

// The device restarts into its other program once the command has left the
// port; until the transmit buffer is empty the event loop keeps running.
void TVexaController::SendRestart(uint8_t code, const std::string& line) {
  // Both discovery timers are stopped so that neither can run CheckDevice while the device
  // restarts.
  FArrivalTimer.stop();
  FCommand = FLastCommand = code;
  FSearchTimer.stop();
  SendString(line, "OK", "ERROR");
  // Only RESET marks the restart, so FinishRestart gives the reader ticksTransfer; START_MAIN
  // keeps the reader's time-out.
  if (code == dcReset) FRestartSetsResetTimeout = true;
  // If bytes are still queued, the repeating drain timer polls every 10 ms (scaled) instead of
  // blocking. An empty buffer or a closed port finishes at once.
  if (FComPort && FComPort->IsOpen() && FComPort->BytesToWrite() > 0) {
    if (!FDrainTimer.isActive()) FDrainTimer.start();
    return;
  }
  FinishRestart();
}

void TVexaController::OnDrainTimer() {
  GuardedCall("TVexaController.OnDrainTimer", [&] {
    // Returns while bytes remain, so the non-single-shot timer fires again.
    if (FComPort && FComPort->IsOpen() && FComPort->BytesToWrite() > 0) return;
    FinishRestart();
  });
}

void TVexaController::FinishRestart() {
  FDrainTimer.stop();
  if (FRestartSetsResetTimeout && FDataPacket) FDataPacket->SetTimeoutTicks(ticksTransfer);
  FRestartSetsResetTimeout = false;
  // portIdle clears both psWaiting and psAnswered, so the next command can start without an answer
  // to the restart.
  FPortState = portIdle;
}

void TVexaController::SetControllerMode(TControllerMode value) {
  GuardedCall("TVexaController.SetControllerMode", [&] {
    if (value == FMode) return;
    const TControllerMode old = FMode;
    FMode = value;
    // From cmUnknown, a device already running the wanted program is only marked identified.
    // Otherwise it is told to restart into that program. Moving between command and boot-loader
    // modes clears dsIdentified first. Any other change, such as to cmEmulator, only stores the
    // mode.
    if (old == cmUnknown && value == cmCommand) {
      if (FDeviceState & dsMain) {
        FDeviceState |= dsIdentified;
        emit OnDeviceStateChange(this);
      } else {
        SendStart_Main();
      }
    } else if (old == cmUnknown && value == cmBootLoader) {
      if (FDeviceState & dsBootLoader) {
        FDeviceState |= dsIdentified;
        emit OnDeviceStateChange(this);
      } else {
        SendReset();
      }
    } else if (old == cmCommand && value == cmBootLoader) {
      FDeviceState &= ~dsIdentified;
      SendReset();
    } else if (old == cmBootLoader && value == cmCommand) {
      FDeviceState &= ~dsIdentified;
      SendStart_Main();
    }
  });
}

void TVexaController::SetTraceMode(bool value) {
  GuardedCall("TVexaController.SetTraceMode", [&] {
    if (value == FTraceMode) return;
    FTraceMode = value;
    // Without a reader, only the flag changes. Turning trace on enables the reader with a time-out
    // of 0 ticks, and turning it off disables the reader.
    if (!FDataPacket) return;
    if (value) {
      FDataPacket->SetAutoEnable(true);
      FDataPacket->SetEnabled(true);
      FDataPacket->SetTimeoutTicks(0);
    } else {
      FDataPacket->SetEnabled(false);
    }
  });
}
