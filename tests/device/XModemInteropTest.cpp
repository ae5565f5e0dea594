// The engine against an independent XModem implementation (lrzsz) across a
// pseudo-terminal made by socat. lrzsz gets pipes on its side: on a terminal it
// flushes right after its last acknowledgement and may drop that byte.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "TestSupport.h"
#include "device/XModem.h"

namespace {

constexpr int cTransferMs = 60000;

// socat with a pseudo-terminal linked at Link on one side and an lrzsz
// command on pipes, run in Folder, on the other.
class TLrzszPeer {
public:
  TLrzszPeer(const QString& folder, const QString& link, const QString& command) {
    Process.setWorkingDirectory(folder);
    Process.setProcessChannelMode(QProcess::MergedChannels);
    Process.start("socat", {"-t", "0.5", "PTY,link=" + link + ",rawer,wait-slave", "EXEC:" + command + ",pipes"});
  }
  ~TLrzszPeer() {
    if (Process.state() != QProcess::NotRunning) {
      Process.kill();
      Process.waitForFinished(5000);
    }
  }
  // lrzsz ends after its last acknowledgement, and socat half a second later.
  bool Finished() { return WaitFor([&] { return Process.state() == QProcess::NotRunning; }, 20000); }
  QProcess Process;
};

struct TTransfer {
  QSerialPort Port;
  TXModemEngine Engine;
  bool Done = false;
  int Result = -1;

  bool Open(const QString& link) {
    if (!WaitFor([&] { return QFileInfo::exists(link); }, 10000)) return false;
    if (!OpenTty(Port, link)) return false;
    QObject::connect(&Port, &QSerialPort::readyRead, &Engine, [this] { Engine.Feed(Port.readAll()); });
    Engine.SetWriter([this](const QByteArray& bytes) { Port.write(bytes); });
    QObject::connect(&Engine, &TXModemEngine::Finished, [this](int r) { Done = true; Result = r; });
    QObject::connect(&Engine, &TXModemEngine::Error, [this](int r) { Done = true; Result = r; });
    return true;
  }
  // Waits for the end of the transfer and for our last bytes to leave.
  bool Wait() {
    return WaitFor([&] { return Done; }, cTransferMs) && WaitFor([&] { return Port.bytesToWrite() == 0; }, 5000);
  }
};

// What a file becomes after travelling with our sender: whole 1024-byte
// blocks, and a last short part in a 128-byte block when it fits one.
QByteArray FilledLikeOurSender(const QByteArray& data) {
  QByteArray out = data;
  const qsizetype tail = data.size() % 1024;
  if (tail != 0) out.append((tail <= 128 ? 128 : 1024) - tail, '\x1A');
  return out;
}

class XModemInterop : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override {
    EnsureCoreApp();
    ASSERT_TRUE(Dir.isValid());
    Link = Dir.filePath("tty");
    Original = PatternBytes(GetParam());
  }
  QTemporaryDir Dir;
  QString Link;
  QByteArray Original;
};

TEST_P(XModemInterop, OurSenderToRx) {
  ASSERT_TRUE(WriteAll(Dir.filePath("out.bin"), Original));
  TLrzszPeer peer(Dir.path(), Link, "rx -c in.bin");
  TTransfer t;
  ASSERT_TRUE(t.Open(Link)) << peer.Process.readAll().toStdString();
  t.Engine.StartSend(Dir.filePath("out.bin"));
  ASSERT_TRUE(t.Wait());
  EXPECT_EQ(t.Result, xmOk);
  EXPECT_EQ(t.Engine.BytesTransferred(), Original.size());
  ASSERT_TRUE(peer.Finished());
  EXPECT_EQ(peer.Process.exitCode(), 0) << peer.Process.readAll().toStdString();
  const QByteArray received = ReadAll(Dir.filePath("in.bin"));
  EXPECT_EQ(received.size(), FilledLikeOurSender(Original).size());
  EXPECT_TRUE(received == FilledLikeOurSender(Original));
}

TEST_P(XModemInterop, SxToOurReceiver) {
  ASSERT_TRUE(WriteAll(Dir.filePath("out.bin"), Original));
  TLrzszPeer peer(Dir.path(), Link, "sx -k out.bin");
  TTransfer t;
  ASSERT_TRUE(t.Open(Link)) << peer.Process.readAll().toStdString();
  t.Engine.StartReceive(Dir.filePath("in.bin"));
  ASSERT_TRUE(t.Wait());
  EXPECT_EQ(t.Result, xmOk);
  ASSERT_TRUE(peer.Finished());
  EXPECT_EQ(peer.Process.exitCode(), 0) << peer.Process.readAll().toStdString();
  // A received file is made of whole blocks: the original, then fill.
  const QByteArray received = ReadAll(Dir.filePath("in.bin"));
  EXPECT_EQ(received.size() % 128, 0);
  ASSERT_GE(received.size(), Original.size());
  EXPECT_TRUE(received.left(Original.size()) == Original);
  EXPECT_EQ(received.mid(Original.size()).count('\x1A'), received.size() - Original.size());
  EXPECT_EQ(t.Engine.BytesTransferred(), received.size());
}

INSTANTIATE_TEST_SUITE_P(Sizes, XModemInterop, ::testing::Values(0, 1, 1024, 1025, 100000));

}  // namespace
