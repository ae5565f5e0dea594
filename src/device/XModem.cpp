#include "device/XModem.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <array>
#include <utility>

#include "common/FileUtils.h"

namespace {

constexpr char cSOH = 0x01;  // 128-byte block
constexpr char cSTX = 0x02;  // 1024-byte block
constexpr char cEOT = 0x04;
constexpr char cACK = 0x06;
constexpr char cNAK = 0x15;
constexpr char cCAN = 0x18;
constexpr char cCRC = 'C';   // the receiver asks for CRC-16 block checks
constexpr char cFill = 0x1A; // fills the last block of a file, as XModem always did

constexpr int cBigBlock = 1024;
constexpr int cSmallBlock = 128;

const std::array<uint16_t, 256>& CrcTable() {
  static const std::array<uint16_t, 256> table = [] {
    std::array<uint16_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
      uint16_t crc = static_cast<uint16_t>(i << 8);
      for (int bit = 0; bit < 8; ++bit)
        crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
      t[i] = crc;
    }
    return t;
  }();
  return table;
}

}  // namespace

uint16_t XModemCrc16(const char* data, qsizetype count) {
  const auto& table = CrcTable();
  uint16_t crc = 0;
  for (qsizetype i = 0; i < count; ++i)
    crc = static_cast<uint16_t>((crc << 8) ^ table[((crc >> 8) ^ static_cast<uint8_t>(data[i])) & 0xFF]);
  return crc;
}

QByteArray XModemBlock(int number, const QByteArray& payload, bool crc) {
  const int size = payload.size() > cSmallBlock ? cBigBlock : cSmallBlock;
  QByteArray block;
  block.reserve(size + 5);
  block.append(size == cBigBlock ? cSTX : cSOH);
  block.append(static_cast<char>(number & 0xFF));
  block.append(static_cast<char>(~number & 0xFF));
  block.append(payload.left(size));
  if (block.size() < size + 3) block.append(size + 3 - block.size(), cFill);
  const char* data = block.constData() + 3;
  if (crc) {
    const uint16_t c = XModemCrc16(data, size);
    block.append(static_cast<char>(c >> 8));
    block.append(static_cast<char>(c & 0xFF));
  } else {
    uint8_t sum = 0;
    for (int i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(data[i]));
    block.append(static_cast<char>(sum));
  }
  return block;
}

struct TXModemEngine::TImpl {
  enum TState {
    stIdle,
    stSendWaitStart,  // sender: waiting for "C" or NAK
    stSendWaitAck,    // sender: block sent, waiting for its ACK
    stSendWaitEotAck, // sender: EOT sent
    stRecvWaitStart,  // receiver: asking with "C"/NAK for the first block
    stRecvBlocks,     // receiver: blocks are arriving
  };

  explicit TImpl(TXModemEngine* owner) : Owner(owner) {
    Timer.setSingleShot(true);
    Timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&Timer, &QTimer::timeout, owner, [this] { OnTimer(); });
    QObject::connect(&ProgressTimer, &QTimer::timeout, owner, [this] { ReportProgress(); });
  }

  TXModemEngine* Owner;
  std::function<void(const QByteArray&)> Writer;
  TXModemTimings Timings;
  TState State = stIdle;
  int Run = 0;              // counts transfers: a handler that starts the next one ends the old Feed()
  bool Sending = false;
  bool Crc = true;
  QByteArray Data;          // the file being sent, or what has been received
  qint64 Total = -1;        // size of the file being sent
  QString FileName;
  qint64 Done = 0;          // bytes acknowledged (sender) or accepted (receiver)
  qint64 Reported = -1;     // bytes in the last Progress()
  int Block = 1;            // number of the block being sent / expected
  int BlockSize = 0;        // payload bytes of the block being sent
  int Tries = 0;            // failures of the current block / request
  int Requests = 0;         // "C"/NAK requests sent while waiting for the first block
  bool CanSeen = false;     // one CAN received; the next one cancels
  QByteArray Pending;       // receiver: bytes of an incomplete block
  QByteArray LastBlock;     // sender: the block waiting for its ACK
  const QByteArray* FeedBytes = nullptr;  // the bytes being fed, and the first one not yet used
  qsizetype FeedNext = 0;
  QByteArray Rest;          // what followed the end of the transfer
  QElapsedTimer HandshakeClock;
  QTimer Timer;
  QTimer ProgressTimer;

  void Write(const QByteArray& bytes) {
    if (Writer) Writer(bytes);
  }

  void Begin(bool sending, TState state) {
    ++Run;
    Sending = sending;
    State = state;
    Crc = true;
    Done = 0;
    Reported = -1;
    Block = 1;
    Tries = 0;
    Requests = 0;
    CanSeen = false;
    Pending.clear();
    LastBlock.clear();
    HandshakeClock.start();
    ProgressTimer.start(Timings.ProgressIntervalMs);
  }

  void Stop() {
    Rest = FeedBytes ? FeedBytes->mid(FeedNext) : QByteArray();
    FeedBytes = nullptr;
    State = stIdle;
    Timer.stop();
    ProgressTimer.stop();
    Pending.clear();
    LastBlock.clear();
  }

  void ReportProgress() {
    if (Done == Reported) return;
    Reported = Done;
    emit Owner->Progress(Done);
  }

  void Finish() {
    ReportProgress();
    Stop();
    Data.clear();
    emit Owner->Finished(xmOk);
  }

  void Fail(int result, bool cancelPeer) {
    if (cancelPeer) Write(QByteArray(2, cCAN));
    Stop();
    Data.clear();
    emit Owner->Error(result);
  }

  // One more failure of the current block or request; false when the retry
  // limit is reached (the transfer has then ended).
  bool CountFailure(bool timeout) {
    if (++Tries < Timings.Retries) return true;
    Fail(timeout ? xmTimeout : xmTooManyErrors, true);
    return false;
  }

  // ---- sender ----

  void SendCurrentBlock() {
    const qint64 offset = Done;
    const qint64 left = Data.size() - offset;
    if (left <= 0) {
      State = stSendWaitEotAck;
      Write(QByteArray(1, cEOT));
      Timer.start(Timings.BlockMs);
      return;
    }
    // Whole 1024-byte blocks; a short tail that fits a 128-byte block goes as one.
    BlockSize = static_cast<int>(std::min<qint64>(left, left > cSmallBlock ? cBigBlock : cSmallBlock));
    LastBlock = XModemBlock(Block, Data.mid(offset, BlockSize), Crc);
    State = stSendWaitAck;
    Write(LastBlock);
    Timer.start(Timings.BlockMs);
  }

  void SenderByte(char c) {
    if (c == cCAN) {
      if (CanSeen) {
        Fail(xmCancelled, false);
        return;
      }
      CanSeen = true;
      return;
    }
    CanSeen = false;
    switch (State) {
      case stSendWaitStart:
        if (c == cCRC || (c == cNAK && !Timings.CrcOnly)) {
          Crc = c == cCRC;
          Tries = 0;
          SendCurrentBlock();
        }
        break;
      case stSendWaitAck:
        // A "C" here is a late start request, not a NAK: answering it would send
        // block 1 twice and shift every later acknowledgement by one.
        if (c == cACK) {
          Done += BlockSize;
          Block = (Block + 1) & 0xFF;
          Tries = 0;
          SendCurrentBlock();
        } else if (c == cNAK) {
          if (CountFailure(false)) Resend();
        }
        break;
      case stSendWaitEotAck:
        if (c == cACK) {
          Finish();
        } else if (c == cNAK) {
          if (CountFailure(false)) Resend();
        }
        break;
      default:
        break;
    }
  }

  void Resend() {
    Write(State == stSendWaitEotAck ? QByteArray(1, cEOT) : LastBlock);
    Timer.start(Timings.BlockMs);
  }

  // ---- receiver ----

  void Request() {
    ++Requests;
    if (Requests > Timings.CrcRequests) Crc = false;
    Write(QByteArray(1, Crc ? cCRC : cNAK));
    // Never wait past the handshake limit for the next request.
    Timer.start(static_cast<int>(std::max<qint64>(
        0, std::min<qint64>(Timings.RequestIntervalMs, Timings.HandshakeMs - HandshakeClock.elapsed()))));
  }

  int ExpectedLength(char head) const {
    return (head == cSTX ? cBigBlock : cSmallBlock) + 3 + (Crc ? 2 : 1);
  }

  void ReceiverBytes(const QByteArray& bytes) {
    const int run = Run;
    Pending.append(bytes);
    qsizetype pos = 0;
    while (State != stIdle && run == Run && pos < Pending.size()) {
      const char head = Pending[pos];
      if (head == cSOH || head == cSTX) {
        // The first block has begun: no more requests, the block wait applies.
        if (State == stRecvWaitStart) State = stRecvBlocks;
        const int length = ExpectedLength(head);
        if (Pending.size() - pos < length) break;  // the rest of the block is still on its way
        CanSeen = false;
        AcceptBlock(Pending.constData() + pos, head == cSTX ? cBigBlock : cSmallBlock);
        pos += length;
      } else if (head == cEOT) {
        ++pos;
        CanSeen = false;
        FeedBytes = &Pending;
        FeedNext = pos;
        AcceptEot();
      } else if (head == cCAN) {
        ++pos;
        if (CanSeen) {
          FeedBytes = &Pending;
          FeedNext = pos;
          Fail(xmCancelled, false);
          return;
        }
        CanSeen = true;
      } else {
        // Line noise between blocks (a leftover line end, a repeated request).
        ++pos;
      }
    }
    if (State == stIdle || run != Run) return;
    Pending.remove(0, pos);
    // Blocks are still arriving: the wait for the next one starts again.
    if (State == stRecvBlocks) Timer.start(Timings.BlockMs);
  }

  void AcceptBlock(const char* block, int size) {
    const uint8_t number = static_cast<uint8_t>(block[1]);
    const uint8_t complement = static_cast<uint8_t>(block[2]);
    const char* data = block + 3;
    bool intact = static_cast<uint8_t>(number + complement) == 0xFF;
    if (intact) {
      if (Crc) {
        const uint16_t crc = static_cast<uint16_t>((static_cast<uint8_t>(data[size]) << 8) |
                                                   static_cast<uint8_t>(data[size + 1]));
        intact = XModemCrc16(data, size) == crc;
      } else {
        uint8_t sum = 0;
        for (int i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(data[i]));
        intact = sum == static_cast<uint8_t>(data[size]);
      }
    }
    if (!intact) {
      if (CountFailure(false)) Write(QByteArray(1, cNAK));
      return;
    }
    if (number == ((Block - 1) & 0xFF)) {
      // Our ACK of the previous block was lost: acknowledge again, keep nothing.
      Write(QByteArray(1, cACK));
      return;
    }
    if (number != (Block & 0xFF)) {
      Fail(xmProtocolError, true);
      return;
    }
    Data.append(data, size);
    Done += size;
    Block = (Block + 1) & 0xFF;
    Tries = 0;
    Write(QByteArray(1, cACK));
  }

  void AcceptEot() {
    // The file is saved before the EOT is acknowledged, so the sender never
    // believes in a file that could not be written.
    std::string error;
    const TByteArray bytes(Data.begin(), Data.end());
    if (!SaveFileAtomic(FileName.toStdString(), bytes, &error)) {
      WriteErrLog("EFileError", FileName.toStdString() + ": " + error, "TXModemEngine.Feed");
      Fail(xmFileError, true);
      return;
    }
    Write(QByteArray(1, cACK));
    Finish();
  }

  // ---- time-outs ----

  void OnTimer() {
    switch (State) {
      case stSendWaitStart:
        Fail(xmTimeout, true);
        break;
      case stSendWaitAck:
      case stSendWaitEotAck:
        if (CountFailure(true)) Resend();
        break;
      case stRecvWaitStart:
        if (HandshakeClock.elapsed() >= Timings.HandshakeMs) {
          Fail(xmTimeout, true);
          return;
        }
        Request();
        break;
      case stRecvBlocks:
        // Nothing (or half a block) arrived in time: ask for the block again.
        Pending.clear();
        if (CountFailure(true)) {
          Write(QByteArray(1, cNAK));
          Timer.start(Timings.BlockMs);
        }
        break;
      case stIdle:
        break;
    }
  }
};

TXModemEngine::TXModemEngine(QObject* parent) : QObject(parent), FImpl(new TImpl(this)) {}

TXModemEngine::~TXModemEngine() { delete FImpl; }

void TXModemEngine::SetWriter(std::function<void(const QByteArray&)> writer) { FImpl->Writer = std::move(writer); }

void TXModemEngine::SetTimings(const TXModemTimings& timings) { FImpl->Timings = timings; }

const TXModemTimings& TXModemEngine::Timings() const { return FImpl->Timings; }

void TXModemEngine::StartSend(const QString& fileName) {
  GuardedCall("TXModemEngine.StartSend", [&] {
    FImpl->Stop();
    FImpl->FileName = fileName;
    FImpl->Sending = true;
    TByteArray bytes;
    std::string error;
    if (!ReadFileBytes(fileName.toStdString(), bytes, &error)) {
      WriteErrLog("EFileError", fileName.toStdString() + ": " + error, "TXModemEngine.StartSend");
      FImpl->Data.clear();
      emit Error(xmFileError);
      return;
    }
    FImpl->Data = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    FImpl->Total = FImpl->Data.size();
    FImpl->Begin(true, TImpl::stSendWaitStart);
    FImpl->Timer.start(FImpl->Timings.HandshakeMs);
  });
}

void TXModemEngine::StartReceive(const QString& fileName) {
  GuardedCall("TXModemEngine.StartReceive", [&] {
    FImpl->Stop();
    FImpl->FileName = fileName;
    FImpl->Sending = false;
    FImpl->Data.clear();
    FImpl->Total = -1;
    const QFileInfo folder(QFileInfo(fileName).absolutePath());
    if (fileName.isEmpty() || !folder.isDir() || !folder.isWritable()) {
      WriteErrLog("EFileError", fileName.toStdString() + ": folder not writable", "TXModemEngine.StartReceive");
      emit Error(xmFileError);
      return;
    }
    FImpl->Begin(false, TImpl::stRecvWaitStart);
    FImpl->Request();
  });
}

void TXModemEngine::Feed(const QByteArray& bytes) {
  GuardedCall("TXModemEngine.Feed", [&] {
    if (FImpl->State == TImpl::stIdle) return;
    if (FImpl->Sending) {
      const int run = FImpl->Run;
      FImpl->FeedBytes = &bytes;
      for (qsizetype i = 0; i < bytes.size() && FImpl->State != TImpl::stIdle && FImpl->Run == run; ++i) {
        FImpl->FeedNext = i + 1;
        FImpl->SenderByte(bytes[i]);
      }
      FImpl->FeedBytes = nullptr;
    } else {
      FImpl->ReceiverBytes(bytes);
    }
  });
}

QByteArray TXModemEngine::TakeRest() { return std::exchange(FImpl->Rest, QByteArray()); }

void TXModemEngine::Cancel() {
  GuardedCall("TXModemEngine.Cancel", [&] {
    if (FImpl->State == TImpl::stIdle) return;
    FImpl->Fail(xmCancelled, true);
  });
}

void TXModemEngine::Abort() {
  FImpl->Stop();
  FImpl->Data.clear();
}

bool TXModemEngine::IsActive() const { return FImpl->State != TImpl::stIdle; }

bool TXModemEngine::IsSending() const { return FImpl->Sending; }

qint64 TXModemEngine::BytesTransferred() const { return FImpl->Done; }

qint64 TXModemEngine::TotalBytes() const { return FImpl->Sending ? FImpl->Total : -1; }
