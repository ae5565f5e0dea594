// korvan-devsim as a client sees it on its pseudo-terminal: commands and
// answers of both programs, restarts, transfers with our engine and with
// lrzsz, the state folder, and the faults.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "FirmwareImageFixture.h"
#include "TestSupport.h"
#include "common/CommonUtils.h"
#include "config/CMLEncode.h"
#include "device/XModem.h"

namespace {

constexpr int cAnswerMs = 10000;
constexpr int cRestartMs = 200;

// The simulator process with its link and state folder in a fresh folder.
class TSim {
public:
  TSim(const QString& folder, QStringList args) : Link(folder + "/tty"), State(folder + "/state") {
    Process.setProcessChannelMode(QProcess::SeparateChannels);
    args << "--link" << Link << "--state-dir" << State << "--restart-ms" << QString::number(cRestartMs);
    Process.start(KORVAN_DEVSIM, args);
  }
  ~TSim() { Quit(); }
  bool Ready() {
    return WaitFor([&] { return Process.canReadLine() || Process.state() == QProcess::NotRunning; }, cAnswerMs) &&
           Process.readLine().startsWith("ready");
  }
  void Control(const QByteArray& line) { Process.write(line + "\n"); }
  bool Quit() {
    if (Process.state() == QProcess::NotRunning) return true;
    Control("quit");
    return WaitFor([&] { return Process.state() == QProcess::NotRunning; }, cAnswerMs);
  }
  bool Gone() { return WaitFor([&] { return !QFileInfo::exists(Link); }, cAnswerMs); }
  bool Back() { return WaitFor([&] { return QFileInfo::exists(Link); }, cAnswerMs); }
  QString Log() { return QString::fromLocal8Bit(Process.readAllStandardError()); }

  QString Link, State;
  QProcess Process;
};

// A plain client on the simulator's terminal: lines in, lines out, and the
// XModem engine while a transfer runs.
class TClient {
public:
  TClient() {
    QObject::connect(&Port, &QSerialPort::readyRead, [this] {
      const QByteArray bytes = Port.readAll();
      if (Engine.IsActive()) Engine.Feed(bytes);
      else In.append(bytes);
    });
    Engine.SetWriter([this](const QByteArray& bytes) { Port.write(bytes); });
    QObject::connect(&Engine, &TXModemEngine::Finished, [this](int r) { End(r); });
    QObject::connect(&Engine, &TXModemEngine::Error, [this](int r) { End(r); });
    // The device left the bus (a hung-up terminal reads as ReadError): drop the transfer.
    QObject::connect(&Port, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) {
      if (e != QSerialPort::ResourceError && e != QSerialPort::ReadError) return;
      Lost = true;
      if (Engine.IsActive()) {
        Engine.Abort();
        End(cPortLost);
      }
    });
  }
  static constexpr int cPortLost = 100;
  bool Open(const QString& link) {
    Port.close();
    In.clear();
    Lost = false;
    return WaitFor([&] { return QFileInfo::exists(link); }, cAnswerMs) && OpenTty(Port, link);
  }
  void Send(const QByteArray& line) { Port.write(line + "\r\n"); }
  // The next line that is not a trace line, without its line ends; empty on time-out.
  QByteArray Line(int timeoutMs = cAnswerMs) {
    QByteArray line;
    WaitFor([&] {
      for (qsizetype end = In.indexOf('\n'); end >= 0; end = In.indexOf('\n')) {
        line = In.left(end).trimmed();
        In.remove(0, end + 1);
        if (!line.isEmpty() && !line.startsWith('#')) return true;
      }
      line.clear();
      return false;
    }, timeoutMs);
    return line;
  }
  QByteArray Ask(const QByteArray& line) {
    Send(line);
    return Line();
  }
  // An upload as the device link does it: command, the device's "C"s, the file.
  int Upload(const QByteArray& command, const QString& file) {
    Send(command);
    if (!WaitFor([&] { return In.contains("CC"); }, cAnswerMs)) return -1;
    In.clear();
    return Transfer([&] { Engine.StartSend(file); });
  }
  int Download(const QByteArray& command, const QString& file) {
    Send(command);
    return Transfer([&] { Engine.StartReceive(file); });
  }

  QSerialPort Port;
  TXModemEngine Engine;
  QByteArray In;
  int Result = -1;
  bool Lost = false;  // the terminal hung up: the device left the bus

private:
  int Transfer(const std::function<void()>& start) {
    Result = -1;
    start();
    WaitFor([&] { return Result >= 0; }, 60000);
    return Result;
  }
  void End(int result) {
    Result = result;
    In.append(Engine.TakeRest());
  }
};

// A configuration block holding only the account.
QByteArray ConfigurationBlock(uint32_t account) {
  TByteArray element;
  GetUIntTag(1, account, element);
  QByteArray block(4096, '\xFF');
  std::copy(element.begin(), element.end(), block.begin());
  const uint32_t crc = GetCrc32(reinterpret_cast<const uint8_t*>(block.constData()), 4092, 0);
  for (int i = 0; i < 4; ++i) block[4092 + i] = static_cast<char>(crc >> (8 * i));
  return block;
}

class DevSim : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureCoreApp();
    ASSERT_TRUE(Dir.isValid());
  }
  // Starts a simulator and connects the client.
  TSim& Start(const QStringList& args = {}) {
    Sim = std::make_unique<TSim>(Dir.path(), args);
    EXPECT_TRUE(Sim->Ready()) << Sim->Log().toStdString();
    EXPECT_TRUE(Client.Open(Sim->Link));
    return *Sim;
  }
  // Waits for the device to leave the bus (the terminal hangs up; the link may
  // be back already on a busy machine) and reconnects when it is back.
  bool Reconnect() {
    return WaitFor([&] { return Client.Lost || !QFileInfo::exists(Sim->Link); }, cAnswerMs) &&
           Client.Open(Sim->Link);
  }
  QString File(const char* name) const { return Dir.filePath(name); }

  QTemporaryDir Dir;
  std::unique_ptr<TSim> Sim;
  TClient Client;
};

struct TCase {
  const char* Command;
  const char* Answer;
};

TEST_F(DevSim, MainProgramAnswers) {
  Start({"--main-version", "3.1.0.9", "--account", "4321"});
  const TCase cases[] = {
      {"VERSION?", "Vexa Main ver=3.1.0.9"},
      {"ACCOUNT?", "ACCOUNT=4321"},
      {"TRACE_LVL_OFF", "OK"},
      {"TIME=1362492451", "OK"},
      {"TIME=soon", "ERROR"},
      {"SETTINGS_RESTORE", "ERROR"},  // nothing uploaded to apply
      {"update_boot", "ERROR"},       // no bootloader image received
      {"UPLOAD_MAIN", "UNKNOWN_COMMAND"},
      {"UPDATE_MAIN", "UNKNOWN_COMMAND"},
      {"version?", "UNKNOWN_COMMAND"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Client.Ask(c.Command), c.Answer) << c.Command;
  Client.Send("FIRMWARE?");
  EXPECT_EQ(Client.Line(), "\"Vexa Main ver=3.1.0.9 \"");
  EXPECT_EQ(Client.Line(), "\"Vexa Bootloader ver=3.1.0.2 \"");
  // Lines end in CR LF, so a reader that stops at CR sees the LF next.
  Client.In.clear();
  Client.Send("VERSION?");
  ASSERT_TRUE(WaitFor([&] { return Client.In.endsWith("\r\n"); }, cAnswerMs));
  EXPECT_EQ(Client.In, "Vexa Main ver=3.1.0.9\r\n");
}

TEST_F(DevSim, BootloaderAnswers) {
  Start({"--start-in", "boot", "--boot-version", "3.1.0.5"});
  const TCase cases[] = {
      {"VERSION?", "Vexa Bootloader ver=3.1.0.5"},
      {"UPDATE_MAIN", "ERROR"},  // no main program image received
      {"ACCOUNT?", "UNKNOWN_COMMAND"},
      {"UPLOAD_SETTINGS", "UNKNOWN_COMMAND"},
      {"storage_format", "UNKNOWN_COMMAND"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Client.Ask(c.Command), c.Answer) << c.Command;
  Client.Send("FIRMWARE?");
  EXPECT_EQ(Client.Line(), "\"Vexa Main ver=3.1.0.7 \"");
  EXPECT_EQ(Client.Line(), "\"Vexa Bootloader ver=3.1.0.5 \"");
}

TEST_F(DevSim, StorageFormatReportsProgress) {
  Start();
  Client.Send("storage_format");
  std::vector<int> percents;
  ASSERT_TRUE(WaitFor([&] { return Client.In.contains("OK\r\n"); }, cAnswerMs));
  for (const QByteArray& line : Client.In.split('\n')) {
    const QByteArray text = line.trimmed();
    if (text.startsWith("#STORAGE:FORMAT ")) {
      EXPECT_TRUE(text.endsWith('%')) << text.toStdString();
      percents.push_back(text.mid(16, text.size() - 17).toInt());
    }
  }
  ASSERT_FALSE(percents.empty());
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_EQ(percents.back(), 100);
}

TEST_F(DevSim, RestartsSwitchPrograms) {
  Start();
  const struct {
    const char* Command;
    const char* Version;
  } steps[] = {
      {"RESET", "Vexa Bootloader ver=3.1.0.2"},  // main program -> bootloader
      {"RESET", "Vexa Main ver=3.1.0.7"},        // bootloader -> main program
      {"START_MAIN", "Vexa Main ver=3.1.0.7"},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(Client.Ask(step.Command), "OK") << step.Command;
    ASSERT_TRUE(Reconnect()) << step.Command;
    EXPECT_EQ(Client.Ask("VERSION?"), step.Version) << step.Command;
  }
  EXPECT_TRUE(Sim->Quit());
  EXPECT_FALSE(QFileInfo::exists(Sim->Link));
}

TEST_F(DevSim, SettingsTravelAndSurviveASimulatorRestart) {
  Start({"--account", "17"});
  // Nothing stored yet: the factory configuration (every default), with the account.
  ASSERT_EQ(Client.Download("DOWNLOAD_SETTINGS", File("factory")), xmOk);
  EXPECT_EQ(Client.Line(), "OK");
  const QByteArray factory = ReadAll(File("factory"));
  ASSERT_EQ(factory.size(), 4096);
  EXPECT_EQ(factory.left(6), QByteArray::fromHex("01011102AD02"));  // ACCOUNT 17, then the CSP group
  const uint32_t crc = GetCrc32(reinterpret_cast<const uint8_t*>(factory.constData()), 4092, 0);
  EXPECT_EQ(factory.right(4), QByteArray(reinterpret_cast<const char*>(&crc), 4));

  ASSERT_TRUE(WriteAll(File("mine"), ConfigurationBlock(9999)));
  ASSERT_EQ(Client.Upload("UPLOAD_SETTINGS", File("mine")), xmOk);
  EXPECT_EQ(Client.Line(), "OK");
  EXPECT_EQ(Client.Ask("ACCOUNT?"), "ACCOUNT=17");  // received, not applied yet
  EXPECT_EQ(Client.Ask("SETTINGS_RESTORE"), "OK");
  EXPECT_EQ(Client.Ask("ACCOUNT?"), "ACCOUNT=9999");

  // A damaged block is not applied.
  QByteArray damaged = ConfigurationBlock(5);
  damaged[4095] = static_cast<char>(damaged[4095] ^ 1);
  ASSERT_TRUE(WriteAll(File("damaged"), damaged));
  ASSERT_EQ(Client.Upload("UPLOAD_SETTINGS", File("damaged")), xmOk);
  EXPECT_EQ(Client.Line(), "OK");
  EXPECT_EQ(Client.Ask("SETTINGS_RESTORE"), "ERROR");

  Client.Port.close();
  ASSERT_TRUE(Sim->Quit());
  Start({"--account", "17"});
  EXPECT_EQ(Client.Ask("ACCOUNT?"), "ACCOUNT=9999");
  ASSERT_EQ(Client.Download("DOWNLOAD_SETTINGS", File("back")), xmOk);
  EXPECT_EQ(Client.Line(), "OK");
  EXPECT_EQ(ReadAll(File("back")), ConfigurationBlock(9999));
}

TEST_F(DevSim, FirmwareIsInstalledAndReported) {
  Start();
  ASSERT_TRUE(WriteAll(File("boot.bin"), MakeFirmwareImage("3.1.0.4", 3000)));
  ASSERT_EQ(Client.Upload("UPLOAD_BOOT", File("boot.bin")), xmOk);
  EXPECT_EQ(Client.Line(), "OK");
  EXPECT_EQ(Client.Ask("update_boot"), "OK");
  EXPECT_EQ(Client.Ask("RESET"), "OK");
  ASSERT_TRUE(Reconnect());
  EXPECT_EQ(Client.Ask("VERSION?"), "Vexa Bootloader ver=3.1.0.4");

  ASSERT_TRUE(WriteAll(File("main.bin"), MakeFirmwareImage("3.1.0.12", 3000)));
  ASSERT_EQ(Client.Upload("UPLOAD_MAIN", File("main.bin")), xmOk);
  EXPECT_EQ(Client.Line(), "OK");
  EXPECT_EQ(Client.Ask("UPDATE_MAIN"), "OK");
  // The new main program starts by itself.
  ASSERT_TRUE(Reconnect());
  EXPECT_EQ(Client.Ask("VERSION?"), "Vexa Main ver=3.1.0.12");
}

// The device against lrzsz, run on pipes behind socat after the command line.
TEST_F(DevSim, TablesTravelWithLrzsz) {
  Start();
  EXPECT_EQ(Client.Ask("TRACE_LVL_OFF"), "OK");
  Client.Port.close();
  const QByteArray tables = PatternBytes(3000);
  ASSERT_TRUE(WriteAll(File("tables"), tables));
  auto runPeer = [&](const QByteArray& script) {
    ASSERT_TRUE(WriteAll(File("peer.sh"), script));
    QProcess peer;
    peer.setWorkingDirectory(Dir.path());
    peer.setProcessChannelMode(QProcess::MergedChannels);
    peer.start("socat", {"-t", "0.5", "OPEN:" + Sim->Link + ",rawer", "EXEC:sh peer.sh,pipes"});
    EXPECT_TRUE(peer.waitForFinished(60000));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAll().toStdString();
  };
  runPeer("printf 'UPLOAD_CID2EPAF\\r\\n'; exec sx -k tables");
  runPeer("printf 'DOWNLOAD_CID2EPAF\\r\\n'; exec rx -c back");
  const QByteArray back = ReadAll(File("back"));
  ASSERT_GE(back.size(), tables.size());
  EXPECT_TRUE(back.left(tables.size()) == tables);
  EXPECT_EQ(back.mid(tables.size()).count('\x1A'), back.size() - tables.size());
}

TEST_F(DevSim, FaultsFromTheCommandLine) {
  Start({"--fault", "refuse-upload", "--fault", "silent=ACCOUNT?", "--fault", "hardware=1.4"});
  EXPECT_EQ(Client.Ask("UPLOAD_SETTINGS"), "ERROR");
  EXPECT_EQ(Client.Ask("VERSION?"), "Vexa Main ver=1.4.0.7");
  Client.Send("ACCOUNT?");
  EXPECT_TRUE(Client.Line(500).isEmpty());
  EXPECT_EQ(Client.Ask("TIME=1"), "OK");
}

// Firmware too old to know a command: each program refuses only what its own
// fault names, and taking one fault back leaves the other program's in place.
TEST_F(DevSim, EachProgramRefusesTheCommandsItDoesNotKnow) {
  Start({"--fault", "main-unknown=FIRMWARE?", "--fault", "boot-unknown=FIRMWARE?"});
  for (const char* version : {"Vexa Main ver=3.1.0.7", "Vexa Bootloader ver=3.1.0.2"}) {
    EXPECT_EQ(Client.Ask("VERSION?"), version);
    EXPECT_EQ(Client.Ask("FIRMWARE?"), "UNKNOWN_COMMAND") << version;
    EXPECT_EQ(Client.Ask("RESET"), "OK");
    ASSERT_TRUE(Reconnect()) << version;
  }
  Sim->Control("clear main-unknown");
  QString log;
  ASSERT_TRUE(WaitFor([&] { return (log += Sim->Log()).contains("ok: clear main-unknown"); }, cAnswerMs));
  Client.Send("FIRMWARE?");
  EXPECT_EQ(Client.Line(), "\"Vexa Main ver=3.1.0.7 \"");
  EXPECT_EQ(Client.Line(), "\"Vexa Bootloader ver=3.1.0.2 \"");
  EXPECT_EQ(Client.Ask("RESET"), "OK");
  ASSERT_TRUE(Reconnect());
  EXPECT_EQ(Client.Ask("FIRMWARE?"), "UNKNOWN_COMMAND");
}

TEST_F(DevSim, DamagedBlocksAreSentAgain) {
  Start({"--fault", "corrupt-block=2"});
  const QByteArray data = PatternBytes(5000);
  ASSERT_TRUE(WriteAll(File("tables"), data));
  ASSERT_EQ(Client.Upload("UPLOAD_CID2EPAF", File("tables")), xmOk);
  EXPECT_EQ(Client.Line(), "OK");
  Sim->Control("corrupt-block=3");
  ASSERT_EQ(Client.Download("DOWNLOAD_CID2EPAF", File("back")), xmOk);
  EXPECT_EQ(Client.Line(), "OK");
  EXPECT_EQ(ReadAll(File("back")), data + QByteArray(120, '\x1A'));
  const QString log = Sim->Log();
  EXPECT_TRUE(log.contains("damaged a received block")) << log.toStdString();
  EXPECT_TRUE(log.contains("damaged a sent block")) << log.toStdString();
}

TEST_F(DevSim, NoOkAfterTransfer) {
  Start({"--fault", "no-ok-after-transfer"});
  ASSERT_TRUE(WriteAll(File("tables"), "x"));
  ASSERT_EQ(Client.Upload("UPLOAD_CID2EPAF", File("tables")), xmOk);
  EXPECT_TRUE(Client.Line(500).isEmpty());
}

TEST_F(DevSim, UnplugMidTransferAndComeBack) {
  Start({"--fault", "unplug-after=3000"});
  ASSERT_TRUE(WriteAll(File("tables"), PatternBytes(20000)));
  EXPECT_EQ(Client.Upload("UPLOAD_CID2EPAF", File("tables")), TClient::cPortLost);
  ASSERT_TRUE(Client.Open(Sim->Link)) << Sim->Log().toStdString();
  EXPECT_EQ(Client.Ask("VERSION?"), "Vexa Main ver=3.1.0.7");
}

TEST_F(DevSim, StandardInputControls) {
  Start({"--fault", "stay-away"});
  // stay-away: a restart does not come back until "plug".
  EXPECT_EQ(Client.Ask("RESET"), "OK");
  ASSERT_TRUE(Sim->Gone());
  EXPECT_FALSE(WaitFor([&] { return QFileInfo::exists(Sim->Link); }, 3 * cRestartMs));
  Sim->Control("plug");
  ASSERT_TRUE(Client.Open(Sim->Link));
  EXPECT_EQ(Client.Ask("VERSION?"), "Vexa Bootloader ver=3.1.0.2");
  Sim->Control("unplug");
  ASSERT_TRUE(Sim->Gone());
  Sim->Control("plug");
  ASSERT_TRUE(Client.Open(Sim->Link));
  // Fault words at run time; slow delays every answer.
  Sim->Control("slow=300");
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(Client.Ask("VERSION?"), "Vexa Bootloader ver=3.1.0.2");
  EXPECT_GE(clock.elapsed(), 300);
}

// Whatever the state folder holds, the device answers and keeps running: an
// image without a version block is an error answer, an entry that cannot be
// read is factory state.
TEST_F(DevSim, UnusableStateFilesNeverEndTheSimulator) {
  const QDir state(Dir.filePath("state"));
  ASSERT_TRUE(state.mkpath("."));
  ASSERT_TRUE(WriteAll(state.filePath("main.bin"), QByteArray(20, '\x5A')));
  ASSERT_TRUE(WriteAll(state.filePath("main-uploaded.bin"), QByteArray(30, '\x5A')));
  ASSERT_TRUE(state.mkpath("settings.KorvanCnf"));  // cannot be read as a file
  Start({"--account", "23"});
  EXPECT_EQ(Client.Ask("VERSION?"), "ERROR");
  EXPECT_EQ(Client.Ask("FIRMWARE?"), "ERROR");
  ASSERT_EQ(Client.Download("DOWNLOAD_SETTINGS", File("factory")), xmOk);
  EXPECT_EQ(Client.Line(), "OK");
  EXPECT_EQ(ReadAll(File("factory")).left(3), QByteArray::fromHex("010117"));  // factory block, account 23
  EXPECT_EQ(Client.Ask("RESET"), "OK");
  ASSERT_TRUE(Reconnect());
  EXPECT_EQ(Client.Ask("UPDATE_MAIN"), "ERROR");
  EXPECT_EQ(Client.Ask("VERSION?"), "Vexa Bootloader ver=3.1.0.2");
  EXPECT_EQ(Sim->Process.state(), QProcess::Running);
  const QString log = Sim->Log();
  EXPECT_TRUE(log.contains("warning: ") && log.contains("settings.KorvanCnf")) << log.toStdString();
}

TEST_F(DevSim, RunTimeFaultsCanBeCleared) {
  Start();
  QString log;
  auto logged = [&](const QString& text) {
    return WaitFor([&] {
      log += Sim->Log();
      return log.contains(text);
    }, cAnswerMs);
  };
  Sim->Control("silent=VERSION?");
  Sim->Control("refuse-upload");
  ASSERT_TRUE(logged("ok: refuse-upload"));
  Client.Send("VERSION?");
  EXPECT_TRUE(Client.Line(300).isEmpty());
  Sim->Control("clear silent");
  ASSERT_TRUE(logged("ok: clear silent"));
  EXPECT_EQ(Client.Ask("VERSION?"), "Vexa Main ver=3.1.0.7");
  EXPECT_EQ(Client.Ask("UPLOAD_SETTINGS"), "ERROR");
  Sim->Control("clear");
  Sim->Control("clear bogus");
  ASSERT_TRUE(logged("unknown: clear bogus"));
  ASSERT_TRUE(WriteAll(File("tables"), PatternBytes(1500)));
  EXPECT_EQ(Client.Upload("UPLOAD_CID2EPAF", File("tables")), xmOk);
  EXPECT_EQ(Client.Line(), "OK");
}

TEST_F(DevSim, HelpNamesDefaultsRequiredOptionsAndFaultKinds) {
  QProcess help;
  help.start(KORVAN_DEVSIM, {"--help"});
  ASSERT_TRUE(help.waitForFinished(cAnswerMs));
  EXPECT_EQ(help.exitCode(), 0);
  const QString text = QString::fromLocal8Bit(help.readAllStandardOutput());
  for (const char* part : {"--link <PATH>", "(required)", "(default 1500)", "(default 3.1.0.7)", "once:",
                           "stay until cleared:", "unplug-after=BYTES", "ack-delay=MS", "update-delay=MS",
                           "upload-traces", "c-interval=MS", "late-sender=MS", "boot-unknown=COMMAND",
                           "\"clear NAME\"", "--time-scale"})
    EXPECT_TRUE(text.contains(QString::fromLatin1(part))) << part << "\n" << text.toStdString();
}

// --baud paces what the peer sends as well: an upload takes its line time.
TEST_F(DevSim, LineRatePacesBothDirections) {
  Start({"--baud", "38400", "--time-scale", "0.1"});  // 384000 bit/s
  ASSERT_TRUE(WriteAll(File("tables"), PatternBytes(24 * 1024)));
  QElapsedTimer clock;
  clock.start();
  ASSERT_EQ(Client.Upload("UPLOAD_CID2EPAF", File("tables")), xmOk);
  EXPECT_GE(clock.elapsed(), 24 * 1029 / 38.4 - 10);
  EXPECT_EQ(Client.Line(), "OK");
}

// Both programs a newcomer runs name themselves and the product version.
TEST(CommandLinePrograms, VersionNamesTheProgram) {
  for (const auto& [program, option] : {std::pair{KORVAN_DEVSIM, "--version"}, std::pair{KORVAN_CLI, "--version"},
                                        std::pair{KORVAN_CLI, "-V"}}) {
    QProcess p;
    p.start(QString::fromUtf8(program), {QString::fromLatin1(option)});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardOutput().toStdString(),
              QFileInfo(program).fileName().toStdString() + " " KORVAN_PROJECT_VERSION "\n")
        << program << " " << option;
  }
}

// Many simulators run side by side, each with its own link and state folder;
// one started on another's link or state folder refuses to start and leaves
// the running one alone.
TEST_F(DevSim, SideBySideSimulatorsKeepTheirOwnLinkAndStateFolder) {
  Start({"--account", "41"});
  struct TCase {
    const char* Name;
    QString Link, State;
    bool Starts;
    const char* Error;
  };
  QTemporaryDir other;
  const TCase cases[] = {
      {"same state folder", other.filePath("tty"), Sim->State, false, "is in use by another korvan-devsim"},
      {"same link", Sim->Link, other.filePath("state"), false, "is in use by another korvan-devsim"},
      {"both its own", other.filePath("tty"), other.filePath("state"), true, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QProcess second;
    second.start(KORVAN_DEVSIM, {"--link", c.Link, "--state-dir", c.State, "--account", "42"});
    ASSERT_TRUE(second.waitForStarted(cAnswerMs));
    if (c.Starts) {
      ASSERT_TRUE(second.waitForReadyRead(cAnswerMs));
      EXPECT_TRUE(second.readLine().startsWith("ready"));
      TClient client;
      ASSERT_TRUE(client.Open(c.Link));
      client.Send("ACCOUNT?");
      EXPECT_EQ(client.Line(), "ACCOUNT=42");
      second.terminate();
    }
    ASSERT_TRUE(second.waitForFinished(cAnswerMs));
    EXPECT_EQ(second.exitCode(), c.Starts ? 0 : 1);
    EXPECT_TRUE(QString::fromLocal8Bit(second.readAllStandardError()).contains(c.Error));
  }
  Client.Send("ACCOUNT?");
  EXPECT_EQ(Client.Line(), "ACCOUNT=41");
}

TEST_F(DevSim, TerminateRemovesTheLink) {
  Start();
  Sim->Process.terminate();
  ASSERT_TRUE(WaitFor([&] { return Sim->Process.state() == QProcess::NotRunning; }, cAnswerMs));
  EXPECT_EQ(Sim->Process.exitCode(), 0);
  EXPECT_FALSE(QFileInfo::exists(Sim->Link));
  EXPECT_TRUE(QDir(QFileInfo(Sim->Link).path()).entryList(QDir::Hidden | QDir::Files | QDir::System).filter(".lock").isEmpty());
}

// A simulator killed outright leaves its link; once another program has its
// terminal, the next simulator on that link still starts.
TEST_F(DevSim, ALinkAKilledSimulatorLeftIsTakenOver) {
  const int other = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::grantpt(other), 0);
  ASSERT_EQ(::unlockpt(other), 0);
  const QString reused = QString::fromLocal8Bit(::ptsname(other));
  QTemporaryDir dir;
  const QString link = dir.filePath("tty");
  ASSERT_TRUE(QFile::link(reused, link));
  QProcess sim;
  sim.start(KORVAN_DEVSIM, {"--link", link, "--state-dir", dir.filePath("state")});
  ASSERT_TRUE(sim.waitForStarted(cAnswerMs));
  EXPECT_TRUE(sim.waitForReadyRead(cAnswerMs)) << sim.readAllStandardError().toStdString();
  EXPECT_TRUE(sim.readLine().startsWith("ready"));
  EXPECT_NE(QFileInfo(link).symLinkTarget(), reused);
  sim.terminate();
  EXPECT_TRUE(sim.waitForFinished(cAnswerMs));
  ::close(other);
}

}  // namespace
