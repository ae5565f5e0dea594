#pragma once
// What the source files of TVexaController share and its owners never see:
// the answer time-outs of the line reader, the reader's end strings, the
// directions of the protocol log, and which commands wait for a transfer to
// start.
#include <cstdint>

#include "device/VexaController.h"

namespace VexaLink {

// Answer time-outs of the line reader, in ticks of 1/18.2 s.
inline constexpr int ticksDefault = 500;   // set again by every completion and removal
inline constexpr int ticksTransfer = 1500; // a running transfer; after "RESET"
inline constexpr int ticksStorage = 1000;  // clearing the storage
inline constexpr int ticksUpdate = 5000;   // installing firmware
inline constexpr int ticksKept = -1;       // the command keeps what the reader has

// PortState after a restart command or a removal: neither answered nor waiting.
inline constexpr uint32_t portIdle = 0x1;

// The device ends its lines with this; an upload's go-ahead ends with its
// request characters instead.
inline constexpr const char* lineEnd = "\r";
inline constexpr const char* uploadEnd = "CCCCCC";

// Directions of the protocol log's lines.
inline constexpr const char* logOut = " OUT: ";
inline constexpr const char* logIn = " IN:  ";

// The codes whose answer is the raw request characters of an upload or the
// closing line of a download: their lines are taken untrimmed, and while one
// of them is outstanding a transfer is starting.
inline bool WaitsForTransferStart(uint8_t code) {
  return code == dcUploadMain || code == dcUploadBoot || code == dcUploadCid2Epaf || code == dcDownloadCid2Epaf ||
         code == dcUploadSettings || code == dcDownloadSettings;
}

}  // namespace VexaLink
