// TVexaController: the answers of the device, per controller mode. Every line
// the device sends (trace lines aside) comes to the handler of the mode the
// owner asked for; the handler recognises it against the outstanding command
// and decides what it does. A line that none of the rules below names is no
// answer: the reader waits for the next one.
//
// To complete a command: nothing is outstanding any more and the owner hears
// of it through OnPortStringPacket (LastCommand keeps the code, AnswerOk says
// success or failure). With reset time-out: the reader's answer time-out goes
// back to its default first.
#include "device/VexaController.h"

#include <algorithm>
#include <charconv>

#include "device/VexaControllerInternal.h"

using namespace VexaLink;

namespace {

int32_t NumberOrMinusOne(const std::string& text) {
  int32_t value = -1;
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (begin == end || ec != std::errc() || ptr != end) return -1;
  return value;
}

}  // namespace

void TVexaController::Complete() {
  FCommand = dcNone;
  emit OnPortStringPacket(this);
}

void TVexaController::CompleteWithResetTimeout() {
  FDataPacket->SetTimeoutTicks(ticksDefault);
  Complete();
}

// ---------------------------------------------------------------- command mode
// The device must run its main program.

void TVexaController::InCommandAnswer() {
  bool inBootLoader = false;
  // Not identified yet: only the answer to "VERSION?" counts. A bootloader is
  // sent on to its main program; a main program is the device asked for.
  if (!(FDeviceState & dsIdentified)) {
    if (FCommand != dcSoftVersion || !CheckVersionAnswer(inBootLoader)) return;
    if (inBootLoader) {
      FDeviceState |= dsBootLoader;
      SendStart_Main();
    } else {
      FDeviceState |= dsIdentified | dsMain;
      emit OnDeviceStateChange(this);
      Complete();
    }
    return;
  }
  // Failure answers. Those of other commands are recognised (AnswerOk false,
  // nothing outstanding) but complete nothing.
  if (CheckErrorAnswer()) {
    switch (FCommand) {
      case dcUploadBoot:  // refused go-ahead: its 20 s guard ends too
        FAnswerTimer.stop();
        CompleteWithResetTimeout();
        break;
      case dcSoftVersion:
      case dcAccount:
      case dcTrace_Lvl_Off:
      case dcSettingsRestore:
      case dcFirmware:
      case dcStorageFormat:
      case dcSetParameter:
        CompleteWithResetTimeout();
        break;
      default:
        break;
    }
    return;
  }
  // Success answers.
  if (CheckOkAnswer()) {
    switch (FCommand) {
      case dcAccount:  // "ACCOUNT=" and the number; not a number gives -1
        FCommand = dcNone;
        FAccount = NumberOrMinusOne(FAnswer.substr(std::min<size_t>(8, FAnswer.size())));
        emit OnPortStringPacket(this);
        break;
      case dcSoftVersion:  // a device now in its bootloader is no longer the one asked for
        if (CheckVersionAnswer(inBootLoader)) {
          FCommand = dcNone;
          if (inBootLoader) {
            FDeviceState = (FDeviceState & ~(dsIdentified | dsMain)) | dsBootLoader;
            emit OnDeviceStateChange(this);
          }
        }
        break;
      case dcUploadBoot:  // "CCC", the go-ahead: the transmission starts, no event
      case dcUploadCid2Epaf:
      case dcUploadSettings:
        StartTransmission();
        break;
      case dcDownloadCid2Epaf:  // the closing "OK" of a download: completes with its data code
      case dcDownloadSettings:
        FAnswerTimer.stop();
        FCommand = FLastCommand = FCommand + 1;
        emit OnPortStringPacket(this);
        break;
      case dcUploadBootData:  // the closing "OK" of an upload
      case dcUploadCid2EpafData:
      case dcDownloadCid2EpafData:
      case dcUploadSettingsData:
      case dcDownloadSettingsData:
      case dcUpdateBoot:
      case dcTrace_Lvl_Off:
      case dcSettingsRestore:
      case dcStorageFormat:
      case dcSetParameter:
        CompleteWithResetTimeout();
        break;
      case dcFirmware:  // completed by the bootloader's version line
        if (CheckFirmwareAnswer()) Complete();
        break;
      default:
        break;
    }
    return;
  }
  // Any other line: the main program's version line of "FIRMWARE?".
  if (FCommand == dcFirmware) CheckFirmwareAnswer();
}

// ---------------------------------------------------------------- bootloader mode
// The device must run its bootloader.

void TVexaController::InBootLoaderAnswer() {
  bool inBootLoader = false;
  // Not identified yet: only the answer to "VERSION?" counts. A main program
  // is reset into its bootloader; a bootloader is the device asked for.
  if (!(FDeviceState & dsIdentified)) {
    if (FCommand != dcSoftVersion || !CheckVersionAnswer(inBootLoader)) return;
    if (inBootLoader) {
      FDeviceState |= dsIdentified | dsBootLoader;
      emit OnDeviceStateChange(this);
      Complete();
    } else {
      FDeviceState |= dsMain;
      SendReset();
    }
    return;
  }
  // Failure answers; those of other commands complete nothing.
  if (CheckErrorAnswer()) {
    switch (FCommand) {
      case dcUploadMain:  // refused go-ahead: its 20 s guard ends too
      case dcUploadBoot:
        FAnswerTimer.stop();
        CompleteWithResetTimeout();
        break;
      case dcTrace_Lvl_Off:
      case dcFirmware:
      case dcStorageFormat:
        CompleteWithResetTimeout();
        break;
      default:
        break;
    }
    return;
  }
  // Success answers.
  if (CheckOkAnswer()) {
    switch (FCommand) {
      case dcSoftVersion:  // a device now in its main program is no longer the one asked for
        if (CheckVersionAnswer(inBootLoader)) {
          FCommand = dcNone;
          if (!inBootLoader) {
            FDeviceState = (FDeviceState & ~(dsIdentified | dsBootLoader)) | dsMain;
            emit OnDeviceStateChange(this);
          }
        }
        break;
      case dcUploadMain:  // "CCC", the go-ahead: the transmission starts and the owner hears of it
        StartTransmission();
        break;
      case dcUploadMainData:  // the image arrived: the device installs it
        FDataPacket->SetTimeoutTicks(ticksUpdate);
        FCommand = FLastCommand = dcUpdateMain;
        SendString("UPDATE_MAIN", "OK", "ERROR");
        emit OnPortStringPacket(this);
        break;
      case dcUpdateMain:  // installed: completes, then the new main program is started
        FDataPacket->SetTimeoutTicks(ticksDefault);
        Complete();
        SendStart_Main();
        FMode = cmCommand;
        emit OnPortStringPacket(this);
        break;
      case dcTrace_Lvl_Off:
      case dcStorageFormat:
        CompleteWithResetTimeout();
        break;
      case dcFirmware:  // completed by the bootloader's version line
        if (CheckFirmwareAnswer()) Complete();
        break;
      default:
        break;
    }
    return;
  }
  // Any other line: the main program's version line of "FIRMWARE?".
  if (FCommand == dcFirmware) CheckFirmwareAnswer();
}

// ---------------------------------------------------------------- unknown mode
// The device is not asked to be in either program yet: the answers only say
// which one it runs. The reader's time-out is left as it is.

void TVexaController::InUnknownAnswer() {
  if (!(FDeviceState & dsFound)) return;
  // "VERSION?": a failure is ignored; a version answer names the program.
  // No completion event.
  if (FCommand == dcSoftVersion) {
    bool inBootLoader = false;
    if (!CheckVersionAnswer(inBootLoader)) return;
    FCommand = dcNone;
    FDeviceState |= inBootLoader ? dsBootLoader : dsMain;
    emit OnDeviceStateChange(this);
    return;
  }
  if (CheckErrorAnswer()) {
    // A main program too old to know "FIRMWARE?" refuses it: the owner must
    // hear that, or it waits for the versions for ever.
    if (FCommand == dcTrace_Lvl_Off || FCommand == dcFirmware) Complete();
    return;
  }
  if (CheckOkAnswer()) {
    if (FCommand == dcTrace_Lvl_Off || (FCommand == dcFirmware && CheckFirmwareAnswer())) Complete();
    return;
  }
  // Any other line: the main program's version line of "FIRMWARE?".
  if (FCommand == dcFirmware) CheckFirmwareAnswer();
}
