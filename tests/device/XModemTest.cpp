// The engine's rules, with the peer played by the test byte by byte: block
// checks, retries, duplicates, cancels, time-outs and file errors.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "../common/TestLog.h"
#include "TestSupport.h"
#include "device/XModem.h"

namespace {

constexpr char SOH = 0x01, STX = 0x02, EOT = 0x04, ACK = 0x06, NAK = 0x15, CAN = 0x18;

// Short timings so that time-out paths take milliseconds.
TXModemTimings FastTimings() {
  TXModemTimings t;
  t.HandshakeMs = 300;
  t.BlockMs = 60;
  t.RequestIntervalMs = 40;
  t.Retries = 10;
  t.ProgressIntervalMs = 5;
  return t;
}

class XModemEngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureCoreApp();
    ASSERT_TRUE(Dir.isValid());
    Engine.SetWriter([this](const QByteArray& b) { Wire.append(b); Writes.append(b); });
    QObject::connect(&Engine, &TXModemEngine::Finished, [this](int r) { Results.push_back(r); Finished = true; });
    QObject::connect(&Engine, &TXModemEngine::Error, [this](int r) { Results.push_back(r); Failed = true; });
    QObject::connect(&Engine, &TXModemEngine::Progress, [this](qint64 b) { ProgressSeen.push_back(b); });
  }
  QString File(const char* name) const { return Dir.filePath(name); }
  QByteArray TakeWire() { QByteArray w = Wire; Wire.clear(); return w; }
  bool Ended() const { return Finished || Failed; }

  QTemporaryDir Dir;
  TXModemEngine Engine;
  QByteArray Wire;          // everything the engine sent, not yet looked at
  QList<QByteArray> Writes; // one entry per write
  std::vector<int> Results;
  std::vector<qint64> ProgressSeen;
  bool Finished = false;
  bool Failed = false;
};

TEST(XModemBlocks, CrcAndLayout) {
  // The check value of CRC-16/XMODEM.
  EXPECT_EQ(XModemCrc16("123456789", 9), 0x31C3);
  const QByteArray big = XModemBlock(1, QByteArray(200, 'a'), true);
  ASSERT_EQ(big.size(), 1029);
  EXPECT_EQ(big[0], STX);
  EXPECT_EQ(static_cast<uint8_t>(big[1]), 1);
  EXPECT_EQ(static_cast<uint8_t>(big[2]), 0xFE);
  EXPECT_EQ(big.mid(3 + 200, 824), QByteArray(824, '\x1A'));
  const QByteArray small = XModemBlock(256, QByteArray(128, 'b'), false);
  ASSERT_EQ(small.size(), 132);
  EXPECT_EQ(small[0], SOH);
  EXPECT_EQ(static_cast<uint8_t>(small[1]), 0);
  EXPECT_EQ(static_cast<uint8_t>(small[131]), static_cast<uint8_t>(128 * 'b'));
}

TEST_F(XModemEngineTest, SenderSendsBlocksFillsTheLastAndEndsWithEot) {
  const QByteArray data = PatternBytes(1024 + 300);
  ASSERT_TRUE(WriteAll(File("out"), data));
  Engine.StartSend(File("out"));
  EXPECT_TRUE(TakeWire().isEmpty());  // nothing before the receiver asks
  Engine.Feed("C");
  EXPECT_EQ(TakeWire(), XModemBlock(1, data.left(1024), true));
  Engine.Feed(QByteArray(1, ACK));
  EXPECT_EQ(TakeWire(), XModemBlock(2, data.mid(1024), true));
  Engine.Feed(QByteArray(1, ACK));
  EXPECT_EQ(TakeWire(), QByteArray(1, EOT));
  EXPECT_FALSE(Ended());
  Engine.Feed(QByteArray(1, ACK));
  EXPECT_TRUE(Finished);
  EXPECT_EQ(Results, std::vector<int>{xmOk});
  ASSERT_FALSE(ProgressSeen.empty());
  EXPECT_EQ(ProgressSeen.back(), data.size());
  EXPECT_EQ(Engine.TotalBytes(), data.size());
}

TEST_F(XModemEngineTest, SenderStartedWithNakUsesChecksums) {
  ASSERT_TRUE(WriteAll(File("out"), "abc"));
  Engine.StartSend(File("out"));
  Engine.Feed(QByteArray(1, NAK));
  EXPECT_EQ(TakeWire(), XModemBlock(1, "abc", false));
}

TEST_F(XModemEngineTest, SenderRepeatsOnNakAndIgnoresALateStartRequest) {
  ASSERT_TRUE(WriteAll(File("out"), PatternBytes(2000)));
  Engine.StartSend(File("out"));
  Engine.Feed("C");
  const QByteArray first = TakeWire();
  Engine.Feed("C");  // a request that crossed block 1 on the line
  EXPECT_TRUE(TakeWire().isEmpty());
  Engine.Feed(QByteArray(1, NAK));
  EXPECT_EQ(TakeWire(), first);
  Engine.Feed(QByteArray(1, ACK));
  EXPECT_EQ(static_cast<uint8_t>(TakeWire()[1]), 2);
}

TEST_F(XModemEngineTest, SenderGivesUpAfterTenNaks) {
  ASSERT_TRUE(WriteAll(File("out"), "x"));
  Engine.StartSend(File("out"));
  Engine.Feed("C");
  for (int i = 0; i < 9; ++i) Engine.Feed(QByteArray(1, NAK));
  EXPECT_FALSE(Ended());
  TakeWire();
  Engine.Feed(QByteArray(1, NAK));
  EXPECT_EQ(Results, std::vector<int>{xmTooManyErrors});
  EXPECT_EQ(TakeWire(), QByteArray(2, CAN));
  EXPECT_FALSE(Engine.IsActive());
}

TEST_F(XModemEngineTest, TimeOuts) {
  Engine.SetTimings(FastTimings());
  ASSERT_TRUE(WriteAll(File("out"), "x"));
  // Sender: nobody asks for the file.
  Engine.StartSend(File("out"));
  ASSERT_TRUE(WaitFor([&] { return Ended(); }, 5000));
  EXPECT_EQ(Results, std::vector<int>{xmTimeout});

  // Sender: the block is never acknowledged; it is sent again until the limit.
  Results.clear();
  Failed = false;
  Writes.clear();
  Engine.StartSend(File("out"));
  Engine.Feed("C");
  ASSERT_TRUE(WaitFor([&] { return Ended(); }, 5000));
  EXPECT_EQ(Results, std::vector<int>{xmTimeout});
  EXPECT_EQ(Writes.count(XModemBlock(1, "x", true)), 10);

  // Receiver: "C" requests first, then NAK (checksum mode), until the handshake wait ends.
  Results.clear();
  Failed = false;
  TakeWire();
  Engine.StartReceive(File("in"));
  ASSERT_TRUE(WaitFor([&] { return Ended(); }, 5000));
  EXPECT_EQ(Results, std::vector<int>{xmTimeout});
  const QByteArray requests = TakeWire();
  EXPECT_TRUE(requests.startsWith("CCC")) << requests.toHex().toStdString();
  EXPECT_TRUE(requests.contains(NAK));
  EXPECT_TRUE(requests.endsWith(QByteArray(2, CAN)));
  EXPECT_FALSE(QFile::exists(File("in")));
}

TEST_F(XModemEngineTest, ReceiverChecksBlocks) {
  const QByteArray one = PatternBytes(1024), two = PatternBytes(100);
  Engine.StartReceive(File("in"));
  EXPECT_EQ(TakeWire(), "C");
  // Leftover line noise before the first block is skipped.
  Engine.Feed("\r\n");
  // Block 1 arriving in pieces.
  const QByteArray b1 = XModemBlock(1, one, true);
  Engine.Feed(b1.left(500));
  EXPECT_TRUE(TakeWire().isEmpty());
  Engine.Feed(b1.mid(500));
  EXPECT_EQ(TakeWire(), QByteArray(1, ACK));
  // The same block again (our ACK was lost): acknowledged and dropped.
  Engine.Feed(b1);
  EXPECT_EQ(TakeWire(), QByteArray(1, ACK));
  // A damaged block 2 is refused, the repeated one accepted.
  QByteArray b2 = XModemBlock(2, two, true);
  QByteArray damaged = b2;
  damaged[10] = static_cast<char>(damaged[10] ^ 0x40);
  Engine.Feed(damaged);
  EXPECT_EQ(TakeWire(), QByteArray(1, NAK));
  QByteArray badNumber = b2;
  badNumber[2] = 0;  // the complement does not match
  Engine.Feed(badNumber);
  EXPECT_EQ(TakeWire(), QByteArray(1, NAK));
  Engine.Feed(b2);
  EXPECT_EQ(TakeWire(), QByteArray(1, ACK));
  EXPECT_FALSE(QFile::exists(File("in")));  // nothing is written before the end
  Engine.Feed(QByteArray(1, EOT));
  EXPECT_EQ(TakeWire(), QByteArray(1, ACK));
  EXPECT_EQ(Results, std::vector<int>{xmOk});
  EXPECT_EQ(ReadAll(File("in")), one + two + QByteArray(28, '\x1A'));
  EXPECT_EQ(Engine.BytesTransferred(), 1024 + 128);
}

// The device's closing line often shares a read with its last acknowledgement.
TEST_F(XModemEngineTest, BytesAfterTheEndAreKeptForTheLineReader) {
  ASSERT_TRUE(WriteAll(File("out"), "x"));
  Engine.StartSend(File("out"));
  Engine.Feed("C");
  Engine.Feed(QByteArray(1, ACK));
  Engine.Feed(QByteArray(1, ACK) + "OK\r\n");
  EXPECT_EQ(Results, std::vector<int>{xmOk});
  EXPECT_EQ(Engine.TakeRest(), "OK\r\n");
  EXPECT_TRUE(Engine.TakeRest().isEmpty());

  Results.clear();
  Engine.StartReceive(File("in"));
  Engine.Feed(XModemBlock(1, "x", true) + QByteArray(1, EOT) + "\r\nOK\r\n");
  EXPECT_EQ(Results, std::vector<int>{xmOk});
  EXPECT_EQ(Engine.TakeRest(), "\r\nOK\r\n");
}

// An owner that starts the next transfer from Finished() gets a clean start:
// the rest of the old read is not taken as the new peer's request.
TEST_F(XModemEngineTest, NextTransferStartedFromFinishedStartsClean) {
  ASSERT_TRUE(WriteAll(File("out"), "x"));
  Engine.StartSend(File("out"));
  Engine.Feed("C");
  Engine.Feed(QByteArray(1, ACK));
  QByteArray rest;
  QObject::connect(&Engine, &TXModemEngine::Finished, [&] {
    rest = Engine.TakeRest();
    Engine.StartSend(File("out"));
  });
  TakeWire();
  Engine.Feed(QByteArray(1, ACK) + "C");
  EXPECT_EQ(rest, "C");
  EXPECT_TRUE(TakeWire().isEmpty());  // no block before the new receiver asks
  EXPECT_TRUE(Engine.IsActive());
}

TEST_F(XModemEngineTest, ReceiverRefusesABlockOutOfSequence) {
  Engine.StartReceive(File("in"));
  TakeWire();
  Engine.Feed(XModemBlock(3, "x", true));
  EXPECT_EQ(Results, std::vector<int>{xmProtocolError});
  EXPECT_EQ(TakeWire(), QByteArray(2, CAN));
  EXPECT_FALSE(QFile::exists(File("in")));
}

TEST_F(XModemEngineTest, ReceiverAsksAgainWhenABlockStalls) {
  Engine.SetTimings(FastTimings());
  Engine.StartReceive(File("in"));
  TakeWire();
  Engine.Feed(XModemBlock(1, "x", true).left(50));
  ASSERT_TRUE(WaitFor([&] { return Wire.contains(NAK); }, 5000));
  EXPECT_FALSE(Ended());
  TakeWire();
  Engine.Feed(XModemBlock(1, "x", true));  // the whole block, sent again
  EXPECT_EQ(TakeWire(), QByteArray(1, ACK));
  Engine.Feed(QByteArray(1, EOT));
  EXPECT_EQ(Results, std::vector<int>{xmOk});
}

TEST_F(XModemEngineTest, CanCanCancelsEitherSide) {
  ASSERT_TRUE(WriteAll(File("out"), "x"));
  for (const bool sending : {true, false}) {
    Results.clear();
    if (sending) {
      Engine.StartSend(File("out"));
      Engine.Feed("C");
    } else {
      Engine.StartReceive(File("in"));
    }
    Engine.Feed(QByteArray(1, CAN));
    EXPECT_TRUE(Engine.IsActive());  // one CAN may be line noise
    Engine.Feed(QByteArray(1, CAN));
    EXPECT_EQ(Results, std::vector<int>{xmCancelled}) << sending;
    EXPECT_FALSE(Engine.IsActive());
  }
}

TEST_F(XModemEngineTest, CancelAndAbort) {
  ASSERT_TRUE(WriteAll(File("out"), "x"));
  Engine.StartSend(File("out"));
  TakeWire();
  Engine.Cancel();
  EXPECT_EQ(TakeWire(), QByteArray(2, CAN));
  EXPECT_EQ(Results, std::vector<int>{xmCancelled});
  Results.clear();
  Engine.StartReceive(File("in"));
  TakeWire();
  Engine.Abort();
  EXPECT_FALSE(Engine.IsActive());
  EXPECT_TRUE(Results.empty());
  EXPECT_TRUE(TakeWire().isEmpty());
}

TEST_F(XModemEngineTest, FileErrors) {
  TTestLog log;
  Engine.StartSend(File("missing"));
  EXPECT_EQ(Results, std::vector<int>{xmFileError});
  EXPECT_FALSE(Engine.IsActive());
  Results.clear();
  Engine.StartReceive(File("no-such-folder/in"));
  EXPECT_EQ(Results, std::vector<int>{xmFileError});
  EXPECT_TRUE(TakeWire().isEmpty());
  EXPECT_EQ(log.Lines(), 2);
  EXPECT_NE(log.Text().find("TXModemEngine.StartReceive"), std::string::npos);
}

// Two engines on one simulated line that damages one block on its way.
TEST_F(XModemEngineTest, EngineToEngineSurvivesADamagedBlock) {
  TXModemEngine receiver;
  int sent = 0;
  Engine.SetWriter([&](const QByteArray& b) {
    QByteArray copy = b;
    if (copy.size() > 100 && ++sent == 3) copy[500] = static_cast<char>(copy[500] ^ 1);
    QMetaObject::invokeMethod(&receiver, [&receiver, copy] { receiver.Feed(copy); }, Qt::QueuedConnection);
  });
  receiver.SetWriter([&](const QByteArray& b) {
    QMetaObject::invokeMethod(&Engine, [this, b] { Engine.Feed(b); }, Qt::QueuedConnection);
  });
  int received = -1;
  QObject::connect(&receiver, &TXModemEngine::Finished, [&](int r) { received = r; });
  const QByteArray data = PatternBytes(5000);
  ASSERT_TRUE(WriteAll(File("out"), data));
  receiver.StartReceive(File("in"));
  Engine.StartSend(File("out"));
  ASSERT_TRUE(WaitFor([&] { return Ended() && received >= 0; }, 10000));
  EXPECT_EQ(Results, std::vector<int>{xmOk});
  EXPECT_EQ(received, xmOk);
  EXPECT_EQ(ReadAll(File("in")), data + QByteArray(120, '\x1A'));
}

}  // namespace
