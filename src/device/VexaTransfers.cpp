// TVexaController: file transfers with XModem-1K. A transfer command hands the
// port to the engine once the device is ready (the go-ahead of an upload, a
// pause before a download); the engine's notifications and the device's
// closing line end it. A 20 s guard re-asks the device when a start never
// comes.
#include "device/VexaController.h"

#include "common/CommonUtils.h"
#include "device/VexaControllerInternal.h"

using namespace VexaLink;

void TVexaController::SetFileMask(const QString& fileName) {
  if (FProtocol) FFileMask = fileName;
}

void TVexaController::StartAnswerTimer() {
  FAnswerTimer.stop();
  FAnswerTimer.start();
}

// No go-ahead of an upload, or no progress of a download, within the guard's
// time: the device is taken for lost and asked for its version again.
void TVexaController::OnAnswerTimer() {
  GuardedCall("TVexaController.OnAnswerTimer", [&] {
    FAnswerTimer.stop();
    FDeviceState &= ~dsIdentified;
    emit OnDeviceStateChange(this);
    ConnectDevice();
  });
}

bool TVexaController::UploadFile(const QString& fileName, uint8_t code, const std::string& commandLine) {
  return GuardedCall("TVexaController.UploadFile", false, [&] {
    if (!IsReady() || (FPortState & psWaiting)) return false;
    FPortState |= psWaiting;
    FCommand = FLastCommand = code;
    CheckComponents();
    FDataPacket->SetEnabled(false);
    FDataPacket->SetTimeoutTicks(ticksDefault);
    FDataPacket->SetEndString(uploadEnd);
    SendString(commandLine, "CCC", "ERROR");
    FFileMask = fileName;
    StartAnswerTimer();
    return true;
  });
}

void TVexaController::StartTransmission() {
  if (!FProtocol) return;
  FAnswerTimer.stop();
  FCommand = FLastCommand = FCommand + 1;
  FDataPacket->SetEndString(lineEnd);
  FDataPacket->SetTimeoutTicks(ticksTransfer);
  FDataPacket->SetAutoEnable(true);
  FDataPacket->SetEnabled(true);
  FOkAnswer = "OK";
  FErrorAnswer = "ERROR";
  FComPort->Discard();
  FPortState |= psWaiting;
  FProtocol->StartSend(FFileMask);
  if (FMode == cmBootLoader) emit OnPortStringPacket(this);
}

bool TVexaController::DownloadFile(const QString& fileName, uint8_t code, const std::string& commandLine) {
  return GuardedCall("TVexaController.DownloadFile", false, [&] {
    if (!IsReady() || (FPortState & psWaiting)) return false;
    FCommand = FLastCommand = code;
    CheckComponents();
    FReceiveFile = fileName;
    if (FDeviceState & dsFound) {
      FPortState = (FPortState & ~psAnswered) | psWaiting;
      const std::string wire = commandLine + "\r\n";
      FComPort->Write(QByteArray(wire.data(), static_cast<qsizetype>(wire.size())));
      if (FIsControllerLog && !commandLine.empty()) WriteControllerLog(logOut, commandLine);
    }
    // The device needs a second before it listens for the receiver's "C".
    FDownloadPending = true;
    FDownloadPause.start();
    return true;
  });
}

void TVexaController::OnDownloadPause() {
  GuardedCall("TVexaController.DownloadFile", [&] {
    FDownloadPending = false;
    FComPort->Discard();
    FProtocol->StartReceive(FReceiveFile);
    StartAnswerTimer();
  });
}

bool TVexaController::UploadSettings(const QString& fileName) {
  return UploadFile(fileName, dcUploadSettings, "UPLOAD_SETTINGS");
}
bool TVexaController::UploadCid2Epaf(const QString& fileName) {
  return UploadFile(fileName, dcUploadCid2Epaf, "UPLOAD_CID2EPAF");
}
bool TVexaController::DownloadSettings(const QString& fileName) {
  return DownloadFile(fileName, dcDownloadSettings, "DOWNLOAD_SETTINGS");
}
bool TVexaController::DownloadCid2Epaf(const QString& fileName) {
  return DownloadFile(fileName, dcDownloadCid2Epaf, "DOWNLOAD_CID2EPAF");
}
bool TVexaController::UploadMain(const QString& fileName) { return UploadFile(fileName, dcUploadMain, "UPLOAD_MAIN"); }
bool TVexaController::UploadBoot(const QString& fileName) { return UploadFile(fileName, dcUploadBoot, "UPLOAD_BOOT"); }

void TVexaController::AbandonCommand() {
  GuardedCall("TVexaController.AbandonCommand", [&] {
    FAnswerTimer.stop();
    // Back to lines, with nothing outstanding; the reader stays off until the
    // next command.
    FCommand = dcNone;
    FPortState = (FPortState & ~psWaiting) | psAnswered;
    if (FDataPacket) {
      FDataPacket->SetAutoEnable(false);
      FDataPacket->SetEnabled(false);
      FDataPacket->SetEndString(lineEnd);
      FDataPacket->SetTimeoutTicks(ticksDefault);
    }
  });
}

bool TVexaController::CancelTransfer() {
  return GuardedCall("TVexaController.CancelTransfer", false, [&] {
    const bool starting = (FPortState & psWaiting) && WaitsForTransferStart(FCommand);
    const bool running = FProtocol && FProtocol->IsActive();
    if (!starting && !running && !FDownloadPending) return false;
    FAnswerTimer.stop();
    FDownloadPause.stop();
    FDownloadPending = false;
    if (FProtocol) FProtocol->Abort();
    // What the device says about the ended transfer is no answer to the next command.
    AbandonCommand();
    // A device that refused or ignored the transfer command has taken the
    // receiver's "C" requests (and the CAN CAN) into its command line: the
    // line end closes that line, so the next command arrives on its own.
    if (FComPort && FComPort->IsOpen()) FComPort->Write(QByteArray(2, '\x18') + "\r\n");
    if (FIsControllerLog) WriteControllerLog(logOut, "CAN CAN");
    return true;
  });
}

void TVexaController::OnProtocolStatus() {
  GuardedCall("TVexaController.OnProtocolStatus", [&] {
    FAnswerTimer.stop();
    // A transfer that moves is no silent device: the answer time-out of the
    // closing line counts from the last progress, and a transfer that stops
    // moving ends through the engine's own block time-outs.
    if (FDataPacket) FDataPacket->RestartTimeout();
    emit OnXmodemStatus(this);
  });
}

void TVexaController::OnProtocolFinish(int errorCode) {
  GuardedCall("TVexaController.OnProtocolFinish", [&] {
    FAnswerTimer.stop();
    FProtocolResult = errorCode;
    FPortState = (FPortState & ~psWaiting) | psAnswered;
    FDataPacket->SetEndString(lineEnd);
    FDataPacket->SetTimeoutTicks(ticksDefault);
    FDataPacket->SetAutoEnable(true);
    FDataPacket->SetEnabled(true);
    FOkAnswer = "OK";
    FErrorAnswer = "ERROR";
  });
}

void TVexaController::OnProtocolError(int errorCode) {
  GuardedCall("TVexaController.OnProtocolError", [&] {
    FAnswerTimer.stop();
    FProtocolResult = errorCode;
    FPortState = (FPortState & ~psWaiting) | psAnswered;
    emit OnXmodemError(this);
  });
}
