// The simulated transmitter's XModem transfers: receiving an upload, sending a
// download, the faults that hit a running transfer, and the closing answer.
#include "SimDevice.h"

#include <QFileInfo>
#include <limits>

namespace {

constexpr int cStartWaitMs = 60000;    // how long a transfer waits for the other side to start
constexpr int cBlockWaitMs = 10000;    // how long a transfer waits for the next block or its acknowledgement

const char* const cUploadTraceBefore = "#FLASH:ERASE DONE";
const char* const cUploadTraceAfter = "#FLASH:WRITE DONE";

}  // namespace

// The device speaks XModem-1K and asks only with "C".
void TSimDevice::ApplyEngineTimings(bool crcOnly) {
  TXModemTimings timings;
  timings.HandshakeMs = Ms(cStartWaitMs);
  timings.BlockMs = Ms(cBlockWaitMs);
  timings.RequestIntervalMs = Ms(FFaults.RequestMs);
  timings.CrcRequests = std::numeric_limits<int>::max();
  timings.CrcOnly = crcOnly;
  FEngine.SetTimings(timings);
}

void TSimDevice::StartUpload(const QString& target) {
  if (FFaults.RefuseUpload) {
    emit Log("fault: upload refused");
    Answer("ERROR");
    return;
  }
  FTransfer = trUpload;
  FTransferBytes = 0;
  FLine.clear();
  emit Log("upload: receiving " + QFileInfo(target).fileName());
  if (FFaults.UploadTraces) SendNow(QByteArray(cUploadTraceBefore) + "\r\n");
  // The engine asks with "C" (every 500 ms unless told otherwise) until the first block arrives.
  ApplyEngineTimings(false);
  FEngine.StartReceive(target);
}

void TSimDevice::StartDownload(const QString& source) {
  FTransfer = trDownload;
  FTransferBytes = 0;
  FBlocksSeen = 0;
  FLine.clear();
  emit Log("download: sending " + QFileInfo(source).fileName());
  ApplyEngineTimings(FFaults.LateSenderMs.has_value());
  if (!FFaults.LateSenderMs) {
    FEngine.StartSend(source);
    return;
  }
  // Requests that come before the sender has started are lost.
  emit Log("fault: the sender starts late and listens only to \"C\"");
  const int generation = FGeneration;
  QTimer::singleShot(Ms(*FFaults.LateSenderMs), this, [this, source, generation] {
    if (generation == FGeneration && !FAway && FTransfer == trDownload) FEngine.StartSend(source);
  });
}

void TSimDevice::CountTransferBytes(qint64 count) {
  FTransferBytes += count;
  if (FFaults.UnplugAfter && FTransferBytes >= *FFaults.UnplugAfter && FTransfer != trNone) {
    FFaults.UnplugAfter.reset();
    emit Log("fault: unplugged in the middle of the transfer");
    FNextProgram = FProgram;
    // Not from inside the engine's own call.
    const int generation = FGeneration;
    QTimer::singleShot(0, this, [this, generation] {
      if (generation == FGeneration && !FAway) GoAway(true);
    });
  }
}

void TSimDevice::OnTransferEnd(bool ok) {
  const bool upload = FTransfer == trUpload;
  FTransfer = trNone;
  FLine.clear();
  emit Log(QString("transfer %1, %2 bytes").arg(ok ? "done" : "failed").arg(FEngine.BytesTransferred()));
  if (ok && FFaults.NoOkAfterTransfer) {
    emit Log("fault: no OK after the transfer");
    return;
  }
  if (FFaults.UploadTraces && upload) SendNow(QByteArray(cUploadTraceAfter) + "\r\n");
  Answer(ok ? "OK" : "ERROR");
}
