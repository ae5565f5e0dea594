#pragma once
// XModem-1K engine with CRC-16 (1024-byte STX blocks), sender and receiver,
// driven by the event loop. It does not own the port: its owner hands it every
// received byte through Feed() while a transfer runs, and it sends through the
// writer function. No threads, no blocking waits.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

// CRC-16 of XModem (polynomial 0x1021, start 0), sent high byte first.
uint16_t XModemCrc16(const char* data, qsizetype count);
// One block as it goes on the wire: STX for payloads over 128 bytes (filled to
// 1024), else SOH (filled to 128), with CRC-16 or the 8-bit checksum.
QByteArray XModemBlock(int number, const QByteArray& payload, bool crc);

// Status and result codes reported by the engine. Zero is success.
enum TXModemResult : int {
  xmOk = 0,
  xmCancelled = 1,        // CAN CAN from the peer, or Cancel()
  xmTimeout = 2,          // handshake or block wait expired
  xmTooManyErrors = 3,    // retry limit reached
  xmFileError = 4,        // file to send missing/unreadable, or received file not writable
  xmProtocolError = 5,    // out-of-sequence block or other peer error
};

// Timings in milliseconds; the device link sets HandshakeMs from 1000 ticks.
struct TXModemTimings {
  int HandshakeMs = 54945;       // sender: first "C"/NAK; receiver: first block after the first "C"
  int BlockMs = 10000;           // sender: ACK/NAK of a block; receiver: next block
  int RequestIntervalMs = 3000;  // receiver repeats "C" (then NAK) while waiting
  int Retries = 10;              // tries per block / per request
  int ProgressIntervalMs = 110;  // Progress() at most this often (and once at the end)
  int CrcRequests = 3;           // receiver: "C" requests before it falls back to NAK (checksum)
  bool CrcOnly = false;          // sender: starts only on "C"; a NAK asking for checksums is ignored
};

class TXModemEngine : public QObject {
  Q_OBJECT
public:
  explicit TXModemEngine(QObject* parent = nullptr);
  ~TXModemEngine() override;

  void SetWriter(std::function<void(const QByteArray&)> writer);
  void SetTimings(const TXModemTimings& timings);
  const TXModemTimings& Timings() const;

  // Starts sending FileName; the engine then waits for "C" (or NAK).
  // A file that cannot be read ends at once with Error(xmFileError).
  void StartSend(const QString& fileName);
  // Starts receiving into FileName (whole blocks), asking with "C".
  void StartReceive(const QString& fileName);
  // Bytes received from the peer while a transfer runs.
  void Feed(const QByteArray& bytes);
  // The bytes of the last Feed() that came after the end of the transfer (the
  // peer's next line, often in the same read as its last ACK); available from
  // Finished()/Error() on, handed to the line reader by the owner.
  QByteArray TakeRest();
  // Sends CAN CAN and ends the transfer with Error(xmCancelled).
  void Cancel();
  // Ends the transfer silently (the port went away).
  void Abort();

  bool IsActive() const;
  bool IsSending() const;
  qint64 BytesTransferred() const;
  qint64 TotalBytes() const;  // size of the file being sent; -1 while receiving

signals:
  // Regular status while a transfer runs (bytes so far).
  void Progress(qint64 bytes);
  // The transfer ended normally (EOT handshake done, file complete): code xmOk.
  void Finished(int result);
  // The transfer ended with an error; no Finished() follows.
  void Error(int result);

private:
  struct TImpl;
  TImpl* FImpl;
};
