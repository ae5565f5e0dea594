// TVexaController: the recognisers of answer lines. Each looks for its text in
// the last line received and, when it finds an answer, marks the command
// answered; the version and firmware answers also take the versions they name.
#include "device/VexaController.h"

namespace {

bool Contains(const std::string& s, const std::string& what) {
  return !what.empty() && s.find(what) != std::string::npos;
}

// Text found at the first character or right after a line break.
bool StartsALine(const std::string& s, size_t pos) {
  return pos == 0 || s[pos - 1] == '\r' || s[pos - 1] == '\n';
}

}  // namespace

void TVexaController::SetAnswered(bool ok) {
  FPortState = (FPortState & ~psWaiting) | psAnswered;
  FDataPacket->SetAutoEnable(false);
  FDataPacket->SetEnabled(false);
  FTraceMode = false;
  FAnswerOk = ok;
}

bool TVexaController::CheckOkAnswer() {
  if (FOkAnswer.empty()) return false;
  const size_t pos = FAnswer.find(FOkAnswer);
  if (pos == std::string::npos || !StartsALine(FAnswer, pos)) return false;
  SetAnswered(true);
  return true;
}

bool TVexaController::CheckErrorAnswer() {
  size_t pos = FErrorAnswer.empty() ? std::string::npos : FAnswer.find(FErrorAnswer);
  if (pos == std::string::npos) pos = FAnswer.find("UNKNOWN_COMMAND");
  if (pos == std::string::npos || !StartsALine(FAnswer, pos)) return false;
  SetAnswered(false);
  return true;
}

bool TVexaController::CheckVersionAnswer(bool& inBootLoader) {
  if (!Contains(FAnswer, FOkAnswer)) return false;
  if (Contains(FAnswer, "Bootloader")) {
    FBootVersion = GetAnswerValue();
    inBootLoader = true;
  } else if (Contains(FAnswer, "Main")) {
    FMainVersion = GetAnswerValue();
    inBootLoader = false;
  } else {
    return false;
  }
  SetAnswered(true);
  FArrivalTimer.stop();
  FSearchTimer.stop();
  return true;
}

bool TVexaController::CheckFirmwareAnswer() {
  if (!Contains(FAnswer, "Vexa")) return false;
  if (Contains(FAnswer, "Main")) {
    FMainVersion = GetFirmwareValue();
    return false;
  }
  if (!Contains(FAnswer, "Bootloader")) return false;
  FBootVersion = GetFirmwareValue();
  SetAnswered(true);
  return true;
}

std::string TVexaController::GetAnswerValue() const {
  const size_t pos = FAnswer.find("ver=");
  return pos == std::string::npos ? std::string() : FAnswer.substr(pos + 4);
}

std::string TVexaController::GetFirmwareValue() const {
  const size_t pos = FAnswer.find("ver=");
  if (pos == std::string::npos) return {};
  const size_t blank = FAnswer.find(' ', pos + 4);
  return blank == std::string::npos ? std::string() : FAnswer.substr(pos + 4, blank - pos - 4);
}
