// TVexaController: what comes from the device. Bytes go to the XModem engine
// while a transfer runs and to the line reader otherwise; each delivered line
// goes to the answer handler of the controller's mode, or, as a trace line, to
// the owner in trace mode; a line that does not come in time is reported.
#include "device/VexaController.h"

#include "common/CommonUtils.h"
#include "device/VexaControllerInternal.h"

using namespace VexaLink;

namespace {

// Blanks and control characters at both ends go; bytes of Cyrillic letters
// (0x80 and above) stay.
std::string TrimLine(const std::string& s) {
  size_t first = 0, last = s.size();
  while (first < last && static_cast<unsigned char>(s[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ') --last;
  return s.substr(first, last - first);
}

}  // namespace

void TVexaController::OnComPortData(const QByteArray& bytes) {
  GuardedCall("TVexaController.OnComPortData", [&] {
    QByteArray rest = bytes;
    if (FProtocol && FProtocol->IsActive()) {
      FProtocol->Feed(bytes);
      // The device's closing line often follows its last acknowledgement in
      // the same read; what the engine did not need goes to the reader.
      rest = FProtocol->IsActive() ? QByteArray() : FProtocol->TakeRest();
    }
    // Between a download command and the engine's start the device's bytes
    // are thrown away anyway.
    if (!rest.isEmpty() && !FDownloadPending && FDataPacket) FDataPacket->Feed(rest);
  });
}

void TVexaController::OnComPortStringPacket(const std::string& data) {
  GuardedCall("TVexaController.OnComPortStringPacket", [&] {
    FAnswer = WaitsForTransferStart(FCommand) ? data : TrimLine(data);
    if (FIsControllerLog && !FAnswer.empty()) WriteControllerLog(logIn, FAnswer);
    if (FAnswer.empty()) return;
    // The request characters of an upload arrive as one packet with whatever
    // the device sent before them; trace lines ahead of them must not hide
    // the go-ahead.
    if (FAnswer[0] == '#' && WaitsForTransferStart(FCommand)) TakeLeadingTraceLines();
    if (FAnswer.empty()) return;
    if (FAnswer[0] != '#') {
      switch (FMode) {
        case cmUnknown:
          InUnknownAnswer();
          break;
        case cmCommand:
          InCommandAnswer();
          break;
        case cmBootLoader:
          InBootLoaderAnswer();
          break;
        case cmEmulator:
          break;
      }
      return;
    }
    if (!FTraceMode) return;
    emit OnTraceMessage(this);
    FDataPacket->SetAutoEnable(true);
    FDataPacket->SetEnabled(true);
  });
}

void TVexaController::TakeLeadingTraceLines() {
  const std::string packet = FAnswer;
  size_t start = 0;
  size_t rest = packet.size();
  while (start < packet.size() && packet[start] == '#') {
    const size_t end = packet.find_first_of("\r\n", start);
    if (FTraceMode) {
      FAnswer = TrimLine(packet.substr(start, end == std::string::npos ? std::string::npos : end - start));
      emit OnTraceMessage(this);
    }
    if (end == std::string::npos) {
      rest = packet.size();
      break;
    }
    // The line break before the rest stays: the request characters then
    // start a line.
    rest = end;
    start = packet.find_first_not_of("\r\n", end);
    if (start == std::string::npos) start = packet.size();
  }
  FAnswer = packet.substr(rest);
}

void TVexaController::OnComPortPacketTimeout() {
  GuardedCall("TVexaController.OnComPortPacketTimeout", [&] {
    if (FTraceMode) return;
    FDataPacket->SetAutoEnable(false);
    FDataPacket->SetEnabled(false);
    emit OnPortPacketTimeout(this);
  });
}
