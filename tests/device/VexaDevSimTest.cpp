// TVexaController against korvan-devsim on a pseudo-terminal, reached as a
// named port: discovery and restarts through the vanishing link, the command
// set of both programs, transfers both ways, the firmware chain and faults.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "FirmwareImageFixture.h"
#include "FakeDevice.h"
#include "common/CommonUtils.h"

namespace {

// Upper bound for every wait in this file: simulator start-up, connection, each guarded operation
// and each reconnection.
constexpr int cWaitMs = 20000;

// The simulator in a folder of its own; its restarts take 200 ms.
class TSim {
public:
  // Link and State are built from Dir, which works only because Dir is declared before them and so
  // is constructed first; reordering the fields would hand an unconstructed folder to filePath.
  explicit TSim(QStringList args) : Link(Dir.filePath("tty")), State(Dir.filePath("state")) {
    args << "--link" << Link << "--state-dir" << State << "--restart-ms" << "200";
    Process.start(KORVAN_DEVSIM, args);
    // A simulator that stops ends the wait at once instead of running to cWaitMs. Ready then holds
    // only if the first line read starts with "ready".
    Ready = WaitFor([&] { return Process.canReadLine() || Process.state() == QProcess::NotRunning; }, cWaitMs) &&
            Process.readLine().startsWith("ready");
  }
  ~TSim() {
    // The orderly quit goes through standard input. A simulator still running after 5 s is killed,
    // so a hung one cannot outlive the test.
    Process.write("quit\n");
    if (!Process.waitForFinished(5000)) Process.kill();
  }
  // Sends a control line on the simulator's standard input, such as a fault switched on mid-test.
  void Control(const QByteArray& line) { Process.write(line + "\n"); }
  QString StateFile(const QString& name) const { return QDir(State).filePath(name); }

  QTemporaryDir Dir;
  QString Link, State;
  QProcess Process;
  bool Ready = false;
};

// A controller on the simulator's link. The simulator asks for an upload with
// "C" every 500 ms, so the 20 s transfer-start guard must stay above 3 s:
// timers run at a fifth of their length.
struct TSimRig {
  // Sim is declared first, so its Link exists before SetFixedPort uses it. Events is declared
  // after Controller, so it is built around a constructed controller.
  explicit TSimRig(const QStringList& args = {}, double timeScale = 0.2)
      : Sim(args), Controller("Vexa", "USB\\VID_FFFF&PID_2331\\VEXA"), Events(Controller) {
    Controller.SetTimeScale(timeScale);
    Controller.SetFixedPort(Sim.Link);
  }
  // The mode is set before activation, so the controller heads straight for that program. The
  // result is true once IsReady holds within cWaitMs.
  bool Connect(TControllerMode mode = cmCommand) {
    Controller.SetControllerMode(mode);
    Controller.SetActive(true);
    return WaitFor([&] { return Controller.IsReady(); }, cWaitMs);
  }
  // Runs one guarded operation and waits for its completion event.
  bool Completes(const std::function<bool()>& start, uint8_t code) {
    // The log is emptied first so that an older event with the same command code cannot end the
    // wait. A start that is refused returns false without waiting.
    Events.Packets.clear();
    if (!start()) return false;
    // Only the newest event is checked, so events of other commands that arrive earlier do not end
    // the wait.
    return WaitFor([&] { return !Events.Packets.empty() && Events.Packets.back().LastCommand == code; }, cWaitMs);
  }
  QString File(const QString& name) const { return Files.filePath(name); }

  TSim Sim;
  TVexaController Controller;
  TEventLog Events;
  QTemporaryDir Files;
};

// A 4096-byte configuration block: some settings bytes, 0xFF filler, CRC-32.
QByteArray ConfigurationBlock() {
  QByteArray block(4096, '\xFF');
  // Six settings bytes at offsets 0 to 5. Filler runs up to offset 4091.
  block.replace(0, 6, QByteArray("\x01\x04\x02\x02\x39\x30", 6));
  // The CRC-32 covers bytes 0 to 4091 with an initial value of 0.
  const uint32_t crc = GetCrc32(reinterpret_cast<const uint8_t*>(block.constData()), 4092, 0);
  // Stored low byte first: i = 0 writes crc & 0xFF at 4092, and i = 3 writes crc >> 24 at 4095.
  for (int i = 0; i < 4; ++i) block[4092 + i] = static_cast<char>(crc >> (8 * i));
  return block;
}

}  // namespace

TEST(VexaDevSim, ConfiguratorCommandSet) {
  TSimRig rig({"--account", "4321"});
  ASSERT_TRUE(rig.Sim.Ready);
  ASSERT_TRUE(rig.Connect());
  EXPECT_EQ(rig.Controller.MainVersion(), "3.1.0.7");
  EXPECT_EQ(rig.Controller.PortName(), rig.Sim.Link);

  // Each step waits for the event of its own command code, then reads the answer it left in the
  // controller.
  ASSERT_TRUE(rig.Completes([&] { return rig.Controller.StartTraceLvlOff(); }, dcTrace_Lvl_Off));
  EXPECT_TRUE(rig.Controller.AnswerOk());
  ASSERT_TRUE(rig.Completes([&] { return rig.Controller.GetAccount(); }, dcAccount));
  EXPECT_EQ(rig.Controller.Account(), 4321);
  ASSERT_TRUE(rig.Completes([&] { return rig.Controller.SaveParameter("TIME", "1700000000"); }, dcSetParameter));
  EXPECT_TRUE(rig.Controller.AnswerOk());
  // The same parameter with a non-numeric value must come back refused, while the controller still
  // names the parameter it was about.
  ASSERT_TRUE(rig.Completes([&] { return rig.Controller.SaveParameter("TIME", "soon"); }, dcSetParameter));
  EXPECT_FALSE(rig.Controller.AnswerOk());
  EXPECT_EQ(rig.Controller.ParameterName(), "TIME");

  // Clearing the storage reports its progress as trace lines.
  ASSERT_TRUE(rig.Controller.StartMakeFS());
  // Trace mode is switched on between the start and the wait, which is why Completes cannot be
  // used here. The log is not cleared, so the wait looks only for a newest event of
  // dcStorageFormat.
  rig.Controller.SetTraceMode(true);
  ASSERT_TRUE(WaitFor([&] { return !rig.Events.Packets.empty() &&
                                   rig.Events.Packets.back().LastCommand == dcStorageFormat; }, cWaitMs));
  EXPECT_TRUE(rig.Controller.AnswerOk());
  // Once the format event arrives, trace mode is expected to be off again without the test turning
  // it off.
  EXPECT_FALSE(rig.Controller.TraceMode());
  ASSERT_FALSE(rig.Events.Traces.empty());
  EXPECT_EQ(rig.Events.Traces.back(), "#STORAGE:FORMAT 100%");

  // The updater's query of both versions.
  ASSERT_TRUE(rig.Completes([&] { return rig.Controller.GetFirmware(); }, dcFirmware));
  EXPECT_EQ(rig.Controller.BootVersion(), "3.1.0.2");
  // This counts every time-out over the whole test, not just the last step.
  EXPECT_EQ(rig.Events.Timeouts, 0);
}

TEST(VexaDevSim, ModeSwitchesFollowTheVanishingPort) {
  TSimRig rig({"--start-in", "boot"});
  ASSERT_TRUE(rig.Sim.Ready);
  // Found in its bootloader: restarted into the main program, which comes back.
  ASSERT_TRUE(rig.Connect(cmCommand));
  // DeviceState is a set of flags; equality requires exactly these three and no bootloader flag.
  EXPECT_EQ(rig.Controller.DeviceState(), dsFound | dsIdentified | dsMain);

  // Snapshot taken before the switch, so only the changes it causes are counted.
  int changes = rig.Events.StateChanges;
  rig.Controller.SetControllerMode(cmBootLoader);
  ASSERT_TRUE(WaitFor([&] { return rig.Controller.IsReady(); }, cWaitMs));
  EXPECT_EQ(rig.Controller.DeviceState(), dsFound | dsIdentified | dsBootLoader);
  EXPECT_EQ(rig.Controller.BootVersion(), "3.1.0.2");
  // Removal, found again, bootloader identified.
  EXPECT_EQ(rig.Events.StateChanges, changes + 3);

  changes = rig.Events.StateChanges;
  rig.Controller.SetControllerMode(cmCommand);
  ASSERT_TRUE(WaitFor([&] { return rig.Controller.IsReady(); }, cWaitMs));
  EXPECT_EQ(rig.Controller.MainVersion(), "3.1.0.7");
  // Going back to the main program costs the same three changes.
  EXPECT_EQ(rig.Events.StateChanges, changes + 3);
  EXPECT_EQ(rig.Events.Timeouts, 0);
}

TEST(VexaDevSim, ConfigurationAndTablesTravelBothWays) {
  TSimRig rig;
  ASSERT_TRUE(rig.Sim.Ready);
  ASSERT_TRUE(rig.Connect());

  const QByteArray block = ConfigurationBlock();
  const QString upload = rig.File("ConfigSettingsTempFile.KorvanCnf");
  ASSERT_TRUE(WriteAll(upload, block));
  // The upload runs as an XModem transfer. ProtocolResult 0 and an XmodemStatus of at least 1 show
  // that the transfer itself ran and succeeded.
  ASSERT_TRUE(rig.Completes([&] { return rig.Controller.UploadSettings(upload); }, dcUploadSettingsData));
  EXPECT_TRUE(rig.Controller.AnswerOk());
  EXPECT_EQ(rig.Controller.ProtocolResult(), 0);
  EXPECT_GE(rig.Events.XmodemStatus, 1);
  ASSERT_TRUE(rig.Completes([&] { return rig.Controller.SetSettingsRestore(); }, dcSettingsRestore));
  EXPECT_TRUE(rig.Controller.AnswerOk()) << "the device took the block as a whole, checksum included";

  const QString download = rig.File("read.KorvanCnf");
  ASSERT_TRUE(rig.Completes([&] { return rig.Controller.DownloadSettings(download); }, dcDownloadSettingsData));
  EXPECT_TRUE(rig.Controller.AnswerOk());
  // After completion, Command still reports the download.
  EXPECT_EQ(rig.Controller.Command(), dcDownloadSettingsData);
  EXPECT_EQ(rig.Controller.ProtocolResult(), 0);
  EXPECT_EQ(ReadAll(download), block);

  // 2500 bytes do not fill whole blocks, so the file read back may be longer and only its start is
  // compared.
  const QByteArray tables = PatternBytes(2500);
  const QString tableFile = rig.File("ConfigCidEpafTempFile.KorvanCid");
  ASSERT_TRUE(WriteAll(tableFile, tables));
  ASSERT_TRUE(rig.Completes([&] { return rig.Controller.UploadCid2Epaf(tableFile); }, dcUploadCid2EpafData));
  EXPECT_TRUE(rig.Controller.AnswerOk());
  const QString tableRead = rig.File("read.KorvanCid");
  ASSERT_TRUE(rig.Completes([&] { return rig.Controller.DownloadCid2Epaf(tableRead); }, dcDownloadCid2EpafData));
  EXPECT_TRUE(ReadAll(tableRead).startsWith(tables)) << "whole blocks: the last one carries its filler";
  EXPECT_EQ(rig.Events.Timeouts, 0);
  EXPECT_EQ(rig.Events.XmodemErrors, 0);
}

TEST(VexaDevSim, CorruptBlocksAreRetried) {
  // The simulator damages the second block it sends; the controller must refuse it and take the
  // repeat.
  TSimRig rig({"--fault", "corrupt-block=2"});
  ASSERT_TRUE(rig.Sim.Ready);
  ASSERT_TRUE(rig.Connect());
  const QString download = rig.File("read.KorvanCnf");
  ASSERT_TRUE(rig.Completes([&] { return rig.Controller.DownloadSettings(download); }, dcDownloadSettingsData));
  EXPECT_EQ(ReadAll(download).size(), 4096);
  // The expected content is the start of the simulator's own stored configuration.
  EXPECT_EQ(ReadAll(download), ReadAll(rig.Sim.StateFile("factory.KorvanCnf")).left(4096));
  // This proves the fault really fired, so a pass does not come from a clean line.
  EXPECT_TRUE(rig.Sim.Process.readAllStandardError().contains("fault: damaged a sent block"));

  // The fault is changed while the simulator runs, now hitting a block it receives.
  rig.Sim.Control("corrupt-block=3");
  const QByteArray block = ConfigurationBlock();
  const QString upload = rig.File("upload.KorvanCnf");
  ASSERT_TRUE(WriteAll(upload, block));
  ASSERT_TRUE(rig.Completes([&] { return rig.Controller.UploadSettings(upload); }, dcUploadSettingsData));
  EXPECT_TRUE(rig.Controller.AnswerOk());
  EXPECT_EQ(ReadAll(rig.Sim.StateFile("settings-uploaded.KorvanCnf")), block);
  EXPECT_TRUE(rig.Sim.Process.readAllStandardError().contains("fault: damaged a received block"));
}

TEST(VexaDevSim, RefusedUploadEndsInAReaderTimeOut) {
  // No upload completes here, so the timers may run at 1/20.
  TSimRig rig({"--fault", "refuse-upload"}, 0.05);
  ASSERT_TRUE(rig.Sim.Ready);
  ASSERT_TRUE(rig.Connect());
  rig.Events.Packets.clear();
  const int changes = rig.Events.StateChanges;
  const QString upload = rig.File("upload.KorvanCnf");
  ASSERT_TRUE(WriteAll(upload, ConfigurationBlock()));
  // No completion event is awaited; the test waits for exactly one time-out instead.
  ASSERT_TRUE(rig.Controller.UploadSettings(upload));
  ASSERT_TRUE(WaitFor([&] { return rig.Events.Timeouts == 1; }, cWaitMs));
  EXPECT_TRUE(rig.Events.Packets.empty()) << "neither the refusal nor the version answer is delivered";
  EXPECT_EQ(rig.Events.StateChanges, changes + 1);
  EXPECT_FALSE(rig.Controller.IsConnected());
  // The last command sent is the version query, whose answer never arrives.
  EXPECT_EQ(rig.Controller.Command(), dcSoftVersion);
}

TEST(VexaDevSim, UnplugDuringATransferAndBack) {
  TSimRig rig({"--fault", "unplug-after=2000"});
  ASSERT_TRUE(rig.Sim.Ready);
  ASSERT_TRUE(rig.Connect());
  rig.Events.Packets.clear();
  const int changes = rig.Events.StateChanges;
  ASSERT_TRUE(rig.Controller.DownloadSettings(rig.File("read.KorvanCnf")));
  // This waits for exactly dsSearching, with no other flag left set.
  ASSERT_TRUE(WaitFor([&] { return rig.Controller.DeviceState() == dsSearching; }, cWaitMs));
  EXPECT_EQ(rig.Events.StateChanges, changes + 1);
  EXPECT_FALSE(rig.Controller.Protocol()->IsActive());
  // The account is reset to -1 when the device goes away.
  EXPECT_EQ(rig.Controller.Account(), -1);
  // The device comes back and is identified again; the transfer left no event.
  ASSERT_TRUE(WaitFor([&] { return rig.Controller.IsReady(); }, cWaitMs));
  // Exactly one event: the version answer from identifying the device again.
  EXPECT_TRUE(rig.Events.Packets.size() == 1 && rig.Events.Packets[0].LastCommand == dcSoftVersion);
  EXPECT_EQ(rig.Events.XmodemErrors, 0);
}

TEST(VexaDevSim, FirmwareChainInstallsTheMainProgram) {
  TSimRig rig;
  ASSERT_TRUE(rig.Sim.Ready);
  // The updater's way in: learn the running program first, then ask for the bootloader.
  rig.Controller.SetActive(true);
  ASSERT_TRUE(WaitFor([&] { return rig.Controller.DeviceState() & dsMain; }, cWaitMs));
  rig.Controller.SetControllerMode(cmBootLoader);
  ASSERT_TRUE(WaitFor([&] { return rig.Controller.IsReady(); }, cWaitMs));

  const QString image = rig.File("KorvanGsm3_Main.bin");
  ASSERT_TRUE(WriteAll(image, MakeFirmwareImage("3.1.0.12", 5000)));
  rig.Events.Packets.clear();
  ASSERT_TRUE(rig.Controller.UploadMain(image));
  // The wait ends at four events, and the exact comparison that follows catches any extra or
  // out-of-order event.
  ASSERT_TRUE(WaitFor([&] { return rig.Events.Packets.size() >= 4; }, cWaitMs));
  const std::vector<std::pair<uint8_t, bool>> expected = {
      {dcUploadMainData, true}, {dcUpdateMain, true}, {dcUpdateMain, true}, {dcStartMain, true}};
  std::vector<std::pair<uint8_t, bool>> seen;
  for (const auto& p : rig.Events.Packets) seen.emplace_back(p.LastCommand, p.AnswerOk);
  EXPECT_EQ(seen, expected);
  // After starting the main program, the controller is expected back in command mode.
  EXPECT_EQ(rig.Controller.Mode(), cmCommand);
  // The new main program comes back and names its version.
  ASSERT_TRUE(WaitFor([&] { return rig.Controller.IsReady(); }, cWaitMs));
  // The version reported comes from the image written above.
  EXPECT_EQ(rig.Controller.MainVersion(), "3.1.0.12");
}
