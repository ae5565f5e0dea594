// The controller against a recorded device: lines played into a fake link,
// arrivals and removals from a fake watcher, every timer shortened.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "FakeDevice.h"
#include "TestLog.h"

namespace {

using TPackets = std::vector<std::pair<uint8_t, bool>>;

// Reduces the recorded completion events to pairs of command code and success flag, in the order
// they were raised, so one EXPECT_EQ can compare a whole sequence of completions.
TPackets Packets(const TEventLog& log) {
  TPackets result;
  for (const auto& p : log.Packets) result.emplace_back(p.LastCommand, p.AnswerOk);
  return result;
}

}  // namespace

// ------------------------------------------------------------ discovery

TEST(VexaControllerDiscovery, OpensTheFoundPortAndAsksForTheVersion) {
  TControllerRig rig;
  // Two candidate ports are listed so that the test shows which one the search opens.
  rig.Watcher->Ports = {"/dev/ttyACM0", "/dev/ttyACM7"};
  rig.Controller.SetActive(true);
  EXPECT_TRUE(rig.Watcher->Watching);
  EXPECT_EQ(rig.Controller.DeviceState(), dsFound);
  // With two ports enumerated, the last one is opened, and its trailing digits give ComNumber 7.
  EXPECT_EQ(rig.Link->OpenedName, "/dev/ttyACM7") << "the device enumerated last wins";
  EXPECT_EQ(rig.Controller.PortName(), "/dev/ttyACM7");
  EXPECT_EQ(rig.Controller.ComNumber(), 7);
  // The port is opened with RTS raised and DTR low.
  EXPECT_TRUE(rig.Link->RTS);
  EXPECT_FALSE(rig.Link->DTR);
  // TakeWritten returns what the controller sent and clears it, so the opening query must be
  // exactly one VERSION? line ending in CR LF.
  EXPECT_EQ(rig.Link->TakeWritten(), "VERSION?\r\n");
  EXPECT_EQ(rig.Controller.Command(), dcSoftVersion);
  // While the version query is outstanding, psWaiting is set and the search timer keeps running;
  // only the version answer below stops it.
  EXPECT_TRUE(rig.Controller.PortState() & psWaiting);
  EXPECT_TRUE(rig.Controller.SearchTimer().isActive());
  EXPECT_EQ(rig.Events->PortOpens, 1);
  EXPECT_EQ(rig.Events->StateChanges, 1);

  // Activating again changes nothing.
  rig.Controller.SetActive(true);
  // A second SetActive(true) must not enumerate again, so the count stays at the one enumeration
  // from the first activation.
  EXPECT_EQ(rig.Watcher->Enumerations, 1);

  // Play feeds bytes to the controller as if the device had sent them; a CR ends the line.
  rig.Link->Play("Vexa Main ver=3.1.7\r");
  EXPECT_FALSE(rig.Controller.SearchTimer().isActive()) << "a version answer ends the search";
}

TEST(VexaControllerDiscovery, WithoutADeviceOnlyAnArrivalStartsTheNextSearch) {
  TControllerRig rig;
  rig.Watcher->Ports.clear();
  rig.Controller.SetActive(true);
  // With no port found, the state is dsSearching, but neither the search timer nor the arrival
  // timer is armed, so nothing retries on its own.
  EXPECT_EQ(rig.Controller.DeviceState(), dsSearching);
  EXPECT_FALSE(rig.Controller.SearchTimer().isActive());
  EXPECT_FALSE(rig.Controller.ArrivalTimer().isActive());
  EXPECT_EQ(rig.Events->StateChanges, 1);

  rig.Watcher->Ports = {"/dev/ttyACM0"};
  // The port list changes silently, and 20 ms is past the shortened timers, so an enumeration here
  // would mean a timer searched by itself.
  QTest::qWait(20);
  EXPECT_EQ(rig.Watcher->Enumerations, 1) << "no timer searches on its own";

  // Two arrivals close together: one search, one arrival delay after the first.
  rig.Watcher->Arrive();
  rig.Watcher->Arrive();
  EXPECT_EQ(rig.Watcher->Enumerations, 1);
  ASSERT_TRUE(WaitFor([&] { return rig.Watcher->Enumerations == 2; }));
  QTest::qWait(20);
  EXPECT_EQ(rig.Watcher->Enumerations, 2);
  EXPECT_EQ(rig.Controller.DeviceState(), dsFound);
  EXPECT_TRUE(rig.Link->IsOpen());
}

TEST(VexaControllerDiscovery, APortThatCannotBeOpenedIsRetriedBySearchTimer) {
  TControllerRig rig;
  // While CanOpen is false, every open fails: the controller stays dsSearching with the search
  // timer armed, and the first retry after CanOpen is set opens the port.
  rig.Link->CanOpen = false;
  rig.Controller.SetActive(true);
  EXPECT_EQ(rig.Controller.DeviceState(), dsSearching);
  EXPECT_TRUE(rig.Controller.SearchTimer().isActive());
  rig.Link->CanOpen = true;
  ASSERT_TRUE(WaitFor([&] { return rig.Link->IsOpen(); }));
  EXPECT_EQ(rig.Controller.DeviceState(), dsFound);
  EXPECT_EQ(rig.Link->TakeWritten(), "VERSION?\r\n");
}

TEST(VexaControllerDiscovery, APortThatCannotBeOpenedSaysWhyOnce) {
  TTestLog errors;
  TControllerRig rig;
  rig.Link->CanOpen = false;
  rig.Link->OpenErrorText = "Permission denied";
  rig.Controller.SetActive(true);
  // PortOpenError joins the port name and the link's error text with ": ", and it is emptied again
  // once an open succeeds.
  EXPECT_EQ(rig.Controller.PortOpenError(), "/dev/ttyACM0: Permission denied");
  // At least three failed opens happen before the log is read, so a message per retry would show
  // as three or more lines instead of one.
  ASSERT_TRUE(WaitFor([&] { return rig.Link->Opens >= 3; }));
  EXPECT_EQ(errors.Lines(), 1) << "logged once, not at every retry: " << errors.Text();
  EXPECT_NE(errors.Text().find("/dev/ttyACM0: Permission denied"), std::string::npos) << errors.Text();
  rig.Link->CanOpen = true;
  ASSERT_TRUE(WaitFor([&] { return rig.Link->IsOpen(); }));
  EXPECT_EQ(rig.Controller.PortOpenError(), "");
}

TEST(VexaControllerDiscovery, RefusedEnumerationChangesNothing) {
  TControllerRig rig;
  // Refuse makes enumeration fail; activation then stays dsInactive and raises no state change
  // event.
  rig.Watcher->Refuse = true;
  rig.Controller.SetActive(true);
  EXPECT_EQ(rig.Controller.DeviceState(), dsInactive);
  EXPECT_EQ(rig.Events->StateChanges, 0);
}

TEST(VexaControllerDiscovery, RemovalResetsTheStateWithOneEvent) {
  TControllerRig rig;
  // ConnectMain brings the rig to an identified main program: dsFound, dsIdentified and dsMain,
  // with version 3.1.7.
  rig.ConnectMain();
  ASSERT_TRUE(rig.Controller.IsReady());
  ASSERT_TRUE(rig.Controller.GetAccount());
  rig.Link->Play("ACCOUNT=42\r");
  ASSERT_EQ(rig.Controller.Account(), 42);
  // A second account query is left unanswered, so the removal below meets an outstanding command.
  ASSERT_TRUE(rig.Controller.GetAccount());  // left outstanding
  const int before = rig.Events->StateChanges;

  // A removal of the rig's device must raise exactly one state change and reset everything
  // learned: account -1, both versions empty, port state 0x1, port closed, reader disabled, mode
  // cmCommand.
  rig.Watcher->Remove();
  EXPECT_EQ(rig.Events->StateChanges, before + 1);
  EXPECT_EQ(rig.Controller.DeviceState(), dsSearching);
  EXPECT_EQ(rig.Controller.PortState(), 0x1u);
  EXPECT_EQ(rig.Controller.Account(), -1);
  EXPECT_EQ(rig.Controller.MainVersion(), "");
  EXPECT_EQ(rig.Controller.BootVersion(), "");
  EXPECT_FALSE(rig.Controller.IsConnected());
  EXPECT_FALSE(rig.Link->IsOpen());
  EXPECT_FALSE(rig.Controller.DataPacket()->Enabled());
  EXPECT_EQ(rig.Controller.Mode(), cmCommand);
  EXPECT_EQ(rig.Controller.Command(), dcAccount) << "the command code is kept";

  // Messages for another device type, and other events, are not removals.
  rig.Watcher->Remove(3);
  rig.Watcher->Arrive(3);
  EXPECT_EQ(rig.Events->StateChanges, before + 1);
  EXPECT_FALSE(rig.Controller.ArrivalTimer().isActive());
}

TEST(VexaControllerDiscovery, HangUpOfTheOpenPortIsARemoval) {
  TControllerRig rig;
  rig.ConnectMain();
  const int before = rig.Events->StateChanges;
  // A hang-up on the open port is treated like a removal, and the controller reports the port name
  // to the watcher's LostPorts.
  rig.Link->HangUp();
  EXPECT_EQ(rig.Events->StateChanges, before + 1);
  EXPECT_EQ(rig.Controller.DeviceState(), dsSearching);
  EXPECT_EQ(rig.Watcher->LostPorts, QStringList{"/dev/ttyACM0"});
  // The closed port reporting again is no second removal.
  rig.Link->HangUp();
  EXPECT_EQ(rig.Events->StateChanges, before + 1);
}

// A real unplug as udev reports it: the open port hangs up, the watcher's
// re-check still sees the node and reports an arrival, then udev's own
// removal follows. The connection state changes once, and no search runs for
// the stale arrival.
TEST(VexaControllerDiscovery, AnUnplugReportedTwiceChangesTheStateOnce) {
  TControllerRig rig;
  rig.ConnectMain();
  ASSERT_TRUE(rig.Controller.IsConnected());
  // Each state passed with OnDeviceStateChange is recorded, so the test sees the exact sequence of
  // states rather than a count.
  std::vector<uint32_t> states;
  QObject::connect(&rig.Controller, &TVexaController::OnDeviceStateChange,
                   [&](TVexaController* c) { states.push_back(c->DeviceState()); });
  const int enumerations = rig.Watcher->Enumerations;
  // The unplug is replayed in udev's order: hang-up, a stale arrival while the node is still
  // listed, the list emptied, then the removal.
  rig.Link->HangUp();
  rig.Watcher->Arrive();
  rig.Watcher->Ports.clear();
  rig.Watcher->Remove();
  // The expected result is one change, to dsSearching, no armed arrival timer and the enumeration
  // count unchanged, so the stale arrival started no search.
  QTest::qWait(30);  // well past the arrival delay
  EXPECT_EQ(states, std::vector<uint32_t>{dsSearching});
  EXPECT_FALSE(rig.Controller.IsConnected());
  EXPECT_FALSE(rig.Controller.ArrivalTimer().isActive());
  EXPECT_EQ(rig.Watcher->Enumerations, enumerations);

  // Plugged in again: found and connected as usual.
  rig.Watcher->Ports = {"/dev/ttyACM0"};
  rig.Watcher->Arrive();
  ASSERT_TRUE(WaitFor([&] { return rig.Link->IsOpen(); }));
  EXPECT_EQ(rig.Link->TakeWritten(), "VERSION?\r\n");
  rig.Link->Play("Vexa Main ver=3.1.7\r");
  EXPECT_TRUE(rig.Controller.IsConnected());
}

TEST(VexaControllerDiscovery, DeactivationClosesThePortAndStopsSearching) {
  TControllerRig rig;
  rig.Controller.SetActive(true);
  // The arrival leaves the arrival timer armed just before deactivation, so SetActive(false) must
  // stop it along with the search timer, close the port and stop watching.
  rig.Watcher->Arrive();
  rig.Controller.SetActive(false);
  EXPECT_EQ(rig.Controller.DeviceState(), dsInactive);
  EXPECT_FALSE(rig.Link->IsOpen());
  EXPECT_FALSE(rig.Controller.SearchTimer().isActive());
  EXPECT_FALSE(rig.Controller.ArrivalTimer().isActive());
  EXPECT_FALSE(rig.Watcher->Watching);
}

TEST(VexaControllerDiscovery, TimeScaleComesFromTheEnvironment) {
  // The scale is read when a controller is constructed, so each instance is built while the
  // variable holds the value under test; a value that is not a number gives 1.0.
  qputenv("KORVAN_TIME_SCALE", "0.05");
  TVexaController scaled("Vexa", "USB\\VID_FFFF&PID_2331\\VEXA");
  qputenv("KORVAN_TIME_SCALE", "not a number");
  TVexaController plain("Vexa", "USB\\VID_FFFF&PID_2331\\VEXA");
  // The variable is removed so that later tests in the same process build unscaled controllers.
  qunsetenv("KORVAN_TIME_SCALE");
  EXPECT_DOUBLE_EQ(scaled.TimeScale(), 0.05);
  // The scale multiplies the answer interval: 20000 ms × 0.05 = 1000 ms, while the unscaled
  // controller keeps 20000.
  EXPECT_EQ(scaled.AnswerTimer().interval(), 1000);
  EXPECT_DOUBLE_EQ(plain.TimeScale(), 1.0);
  EXPECT_EQ(plain.AnswerTimer().interval(), 20000);
}

// ------------------------------------------------------------ answers

TEST(VexaControllerAnswers, AnAnswerTextMustStartTheLine) {
  // Each case gives the bytes played after SETTINGS_RESTORE, whether they complete the command,
  // and whether it succeeded.
  struct TCase {
    QByteArray Line;
    bool Completes;
    bool Ok;
  };
  // OK and ERROR count only at the start of the data or right after a LF, and they are matched
  // case-sensitively. "junk\nOK\r" completes because the LF starts a new line; "NOT OK", "xOK" and
  // "ok" do not.
  const std::vector<TCase> cases = {
      {"\nOK\r", true, true},
      {"OK\r", true, true},
      {"junk\nOK\r", true, true},
      {"NOT OK\r", false, false},
      {"xOK\r", false, false},
      {"ok\r", false, false},
      {"ERROR\r", true, false},
      {"\nUNKNOWN_COMMAND\r", true, false},
      {"UNKNOWN_COMMAND OK\r", true, false},
      // The command's own failure text occurs, so UNKNOWN_COMMAND is not looked for.
      {"xERROR\nUNKNOWN_COMMAND\r", false, false},
      {"xUNKNOWN_COMMAND\r", false, false},
      {"\r", false, false},
  };
  for (const TCase& c : cases) {
    // Each case gets a fresh rig, so no outstanding command or reader state carries over from the
    // previous line.
    TControllerRig rig;
    rig.ConnectMain();
    ASSERT_TRUE(rig.Controller.SetSettingsRestore());
    EXPECT_EQ(rig.Link->TakeWritten(), "SETTINGS_RESTORE\r\n");
    // The connect's own completion is cleared, so only the answer under test is compared.
    rig.Events->Packets.clear();
    rig.Link->Play(c.Line);
    const std::string name = c.Line.toStdString();
    if (c.Completes) {
      EXPECT_EQ(Packets(*rig.Events), (TPackets{{dcSettingsRestore, c.Ok}})) << name;
      EXPECT_EQ(rig.Controller.Command(), dcNone) << name;
      // A completed command leaves psAnswered set and psWaiting clear, and the controller ready
      // for the next command.
      EXPECT_EQ(rig.Controller.PortState() & (psAnswered | psWaiting), psAnswered) << name;
      EXPECT_TRUE(rig.Controller.IsReady()) << name;
    } else {
      EXPECT_TRUE(rig.Events->Packets.empty()) << name;
      EXPECT_EQ(rig.Controller.Command(), dcSettingsRestore) << name;
      EXPECT_TRUE(rig.Controller.PortState() & psWaiting) << name;
    }
  }
}

TEST(VexaControllerAnswers, AccountAnswer) {
  struct TCase {
    QByteArray Line;
    int32_t Account;
    bool Ok;
  };
  // A value that does not parse, is empty, or exceeds int32 (99999999999 > 2147483647) still
  // completes the command with success but leaves Account at -1; only ERROR reports failure.
  for (const TCase& c : std::vector<TCase>{{"ACCOUNT=123\r", 123, true},
                                           {"\nACCOUNT=0\r", 0, true},
                                           {"ACCOUNT=abc\r", -1, true},
                                           {"ACCOUNT=\r", -1, true},
                                           {"ACCOUNT=99999999999\r", -1, true},
                                           {"ERROR\r", -1, false}}) {
    TControllerRig rig;
    rig.ConnectMain();
    rig.Events->Packets.clear();
    ASSERT_TRUE(rig.Controller.GetAccount());
    EXPECT_EQ(rig.Link->TakeWritten(), "ACCOUNT?\r\n");
    rig.Link->Play(c.Line);
    EXPECT_EQ(Packets(*rig.Events), (TPackets{{dcAccount, c.Ok}})) << c.Line.toStdString();
    EXPECT_EQ(rig.Controller.Account(), c.Account) << c.Line.toStdString();
  }
}

TEST(VexaControllerAnswers, VersionLinesSetTheVersions) {
  TControllerRig rig;
  rig.ConnectMain();
  EXPECT_EQ(rig.Controller.MainVersion(), "3.1.7");
  // A version line carrying ver= adds dsIdentified to the program flag; the version is the text
  // after ver= up to the line end, here 3.1.7.
  EXPECT_EQ(rig.Controller.DeviceState(), dsFound | dsIdentified | dsMain);
  EXPECT_EQ(Packets(*rig.Events), (TPackets{{dcSoftVersion, true}}));

  TControllerRig boot;
  boot.ConnectBootLoader();
  EXPECT_EQ(boot.Controller.BootVersion(), "1.2");
  EXPECT_EQ(boot.Controller.DeviceState(), dsFound | dsIdentified | dsBootLoader);
  EXPECT_TRUE(boot.Controller.IsReady());

  // A version line without "ver=" names no version.
  TControllerRig bare;
  // Without ver=, the program flag dsMain is set but dsIdentified is not, and MainVersion stays
  // empty.
  bare.Controller.SetActive(true);
  bare.Link->Play("Vexa Main\r");
  EXPECT_EQ(bare.Controller.MainVersion(), "");
  EXPECT_EQ(bare.Controller.DeviceState(), dsFound | dsMain);
}

TEST(VexaControllerAnswers, FirmwareQueryCollectsBothVersions) {
  // The query is run in both command and unknown mode; the answer is two quoted lines, main first,
  // and the version is taken after ver= up to the next space ("ver=2.0 date" gives 2.0).
  for (TControllerMode mode : {cmCommand, cmUnknown}) {
    TControllerRig rig;
    rig.ConnectMain(mode);
    rig.Events->Packets.clear();
    ASSERT_TRUE(rig.Controller.GetFirmware());
    EXPECT_EQ(rig.Link->TakeWritten(), "FIRMWARE?\r\n");
    rig.Link->Play("\"Vexa Main ver=2.0 date\"\r");
    EXPECT_EQ(rig.Controller.MainVersion(), "2.0");
    // The main line alone does not complete the query; dcFirmware completes only with the
    // bootloader line.
    EXPECT_TRUE(rig.Events->Packets.empty()) << "the query goes on after the main version";
    rig.Link->Play("\n\"Vexa Bootloader ver=1.5 date\"\r");
    EXPECT_EQ(rig.Controller.BootVersion(), "1.5");
    EXPECT_EQ(Packets(*rig.Events), (TPackets{{dcFirmware, true}})) << int(mode);
  }

  TControllerRig old;
  old.ConnectMain();
  old.Events->Packets.clear();
  ASSERT_TRUE(old.Controller.GetFirmware());
  // An older program that answers UNKNOWN_COMMAND completes dcFirmware with failure.
  old.Link->Play("UNKNOWN_COMMAND\r");
  EXPECT_EQ(Packets(*old.Events), (TPackets{{dcFirmware, false}}));
}

TEST(VexaControllerAnswers, RefusedFirmwareQueryCompletesInUnknownMode) {
  TControllerRig rig;
  rig.Controller.SetActive(true);
  // The rig is activated without SetControllerMode, so the version line is only recorded as
  // dsMain; a four-part version string is accepted.
  rig.Link->Play("Vexa Main ver=3.1.0.7\r");
  ASSERT_TRUE(rig.Controller.DeviceState() & dsMain);
  ASSERT_TRUE(rig.Controller.GetFirmware());
  // Nothing was taken after the connect, so the written data holds both the opening query and the
  // firmware query.
  EXPECT_EQ(rig.Link->TakeWritten(), "VERSION?\r\nFIRMWARE?\r\n");
  rig.Link->Play("UNKNOWN_COMMAND\r");
  EXPECT_EQ(Packets(*rig.Events), (TPackets{{dcFirmware, false}}));
  EXPECT_EQ(rig.Controller.Command(), dcNone);
  EXPECT_FALSE(rig.Controller.PortState() & psWaiting);
}

TEST(VexaControllerAnswers, GuardedOperationsRefuseWhileACommandIsOutstanding) {
  TControllerRig rig;
  rig.ConnectMain();
  // Trace-off is left outstanding, so each guarded start below must return false, send nothing,
  // and leave Command and ParameterName as they were.
  ASSERT_TRUE(rig.Controller.StartTraceLvlOff());
  rig.Link->TakeWritten();
  EXPECT_FALSE(rig.Controller.GetAccount());
  EXPECT_FALSE(rig.Controller.SetSettingsRestore());
  EXPECT_FALSE(rig.Controller.StartMakeFS());
  EXPECT_FALSE(rig.Controller.GetFirmware());
  EXPECT_FALSE(rig.Controller.StartUpdateBoot());
  EXPECT_FALSE(rig.Controller.SaveParameter("TIME", "1"));
  EXPECT_FALSE(rig.Controller.UploadSettings("x"));
  EXPECT_FALSE(rig.Controller.DownloadSettings("x"));
  EXPECT_EQ(rig.Link->TakeWritten(), "");
  EXPECT_EQ(rig.Controller.Command(), dcTrace_Lvl_Off);
  EXPECT_EQ(rig.Controller.ParameterName(), "");

  // The OK frees the controller; SaveParameter then writes NAME=VALUE CR LF and records the name.
  rig.Link->Play("OK\r");
  ASSERT_TRUE(rig.Controller.SaveParameter("TIME", "1700000000"));
  EXPECT_EQ(rig.Link->TakeWritten(), "TIME=1700000000\r\n");
  EXPECT_EQ(rig.Controller.ParameterName(), "TIME");
}

TEST(VexaControllerAnswers, CommandsSetTheirAnswerTimeOuts) {
  TControllerRig rig;
  rig.ConnectMain();
  // Each command sets its own reader time-out in ticks: storage_format sets 1000, completion
  // restores 500, update_boot sets 5000.
  ASSERT_TRUE(rig.Controller.StartMakeFS());
  EXPECT_EQ(rig.Link->TakeWritten(), "storage_format\r\n");
  EXPECT_EQ(rig.Controller.DataPacket()->TimeoutTicks(), 1000);
  rig.Link->Play("OK\r");
  EXPECT_EQ(rig.Controller.DataPacket()->TimeoutTicks(), 500) << "completion resets the time-out";
  ASSERT_TRUE(rig.Controller.StartUpdateBoot());
  EXPECT_EQ(rig.Link->TakeWritten(), "update_boot\r\n");
  EXPECT_EQ(rig.Controller.DataPacket()->TimeoutTicks(), 5000);
}

TEST(VexaControllerAnswers, NoAnswerRaisesTheTimeOutAndLeavesTheCommandOutstanding) {
  TControllerRig rig;
  rig.ConnectMain();
  ASSERT_TRUE(rig.Controller.GetAccount());
  // With no answer, exactly one time-out event is raised, but the command stays outstanding and
  // the reader is disabled, so later guarded starts are refused.
  ASSERT_TRUE(WaitFor([&] { return rig.Events->Timeouts == 1; }));
  EXPECT_EQ(rig.Controller.Command(), dcAccount);
  EXPECT_TRUE(rig.Controller.PortState() & psWaiting);
  EXPECT_FALSE(rig.Controller.IsReady());
  EXPECT_FALSE(rig.Controller.DataPacket()->Enabled());
  EXPECT_FALSE(rig.Controller.StartTraceLvlOff());
}

TEST(VexaControllerAnswers, TraceLinesOnlyInTraceMode) {
  TControllerRig rig;
  rig.ConnectMain();
  ASSERT_TRUE(rig.Controller.StartTraceLvlOff());
  // Outside trace mode, a line starting with # is not reported and does not end the outstanding
  // command.
  rig.Link->Play("#GSM: registered\r");
  EXPECT_TRUE(rig.Events->Traces.empty());
  EXPECT_EQ(rig.Controller.Command(), dcTrace_Lvl_Off);

  // Trace mode keeps the reader enabled with time-out 0, so 40 ms of silence below raises no
  // time-out event.
  rig.Controller.SetTraceMode(true);
  EXPECT_TRUE(rig.Controller.DataPacket()->Enabled());
  EXPECT_EQ(rig.Controller.DataPacket()->TimeoutTicks(), 0);
  // Each CR-ended line is reported as one trace, with the leading LF dropped.
  rig.Link->Play("\n#GSM: registered\r#Zone 1\r");
  EXPECT_EQ(rig.Events->Traces, (std::vector<std::string>{"#GSM: registered", "#Zone 1"}));
  EXPECT_TRUE(rig.Controller.DataPacket()->Enabled());
  QTest::qWait(40);
  EXPECT_EQ(rig.Events->Timeouts, 0);

  // An answer line ends trace mode and completes the outstanding trace-off.
  rig.Link->Play("OK\r");
  EXPECT_FALSE(rig.Controller.TraceMode()) << "an answer ends trace mode";
  EXPECT_EQ(rig.Events->Packets.back().LastCommand, dcTrace_Lvl_Off);
}

TEST(VexaControllerAnswers, ProtocolLogHasOneTimedLinePerDirection) {
  QTemporaryDir dir;
  const QString logName = dir.filePath("protocol.log");
  TControllerRig rig;
  // Turning the log on without a file name is refused; once a name is set, turning it on creates
  // the file at once.
  rig.Controller.SetIsControllerLog(true);
  EXPECT_FALSE(rig.Controller.IsControllerLog()) << "no file name, no log";
  rig.Controller.SetControllerLogFileName(logName);
  rig.Controller.SetIsControllerLog(true);
  EXPECT_TRUE(QFile::exists(logName));
  rig.ConnectMain();

  QFile file(logName);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(file.readAll());
  // One line per direction with a millisecond time stamp: OUT: with the sent text without its own
  // line end, IN: with two spaces, each ending in CR LF.
  const QRegularExpression pattern(
      "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} OUT: VERSION\\?\r\n"
      "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} IN:  Vexa Main ver=3\\.1\\.7\r\n$");
  EXPECT_TRUE(pattern.match(text).hasMatch()) << text.toStdString();

  // Clearing the file name turns logging off.
  rig.Controller.SetControllerLogFileName("");
  EXPECT_FALSE(rig.Controller.IsControllerLog());
}

TEST(VexaControllerAnswers, UnwritableProtocolLogLosesTheLineAndSaysSo) {
  TTestLog errors;
  TControllerRig rig;
  // The folder does not exist, so every log write fails; the connection must still complete, and
  // the failure is logged under the name of the writing method.
  rig.Controller.SetControllerLogFileName("/nonexistent-folder/protocol.log");
  rig.Controller.SetIsControllerLog(true);
  rig.ConnectMain();
  EXPECT_TRUE(rig.Controller.IsConnected()) << "the link works on without its log";
  EXPECT_NE(errors.Text().find("TVexaController.WriteControllerLog"), std::string::npos);
}

// ------------------------------------------------------------ modes

TEST(VexaControllerModes, NoDevicePresentSendsNothing) {
  TControllerRig rig;
  // With no device, the mode change still records dcStartMain and a guarded start still records
  // dcAccount, but nothing reaches the link.
  rig.Controller.SetControllerMode(cmCommand);
  EXPECT_EQ(rig.Controller.Command(), dcStartMain);
  EXPECT_EQ(rig.Link->Written, "");
  EXPECT_TRUE(rig.Controller.GetAccount()) << "guarded operations still start";
  EXPECT_EQ(rig.Controller.Command(), dcAccount);
  EXPECT_EQ(rig.Link->Written, "");
}

TEST(VexaControllerModes, UnknownModeRecordsTheProgramThenCommandModeIdentifies) {
  TControllerRig rig;
  // In unknown mode, the version line only records the program: no dsIdentified, no completion
  // event, not connected.
  rig.ConnectMain(cmUnknown);
  EXPECT_EQ(rig.Controller.DeviceState(), dsFound | dsMain);
  EXPECT_TRUE(rig.Events->Packets.empty()) << "no completion event in unknown mode";
  EXPECT_FALSE(rig.Controller.IsConnected());
  const int before = rig.Events->StateChanges;
  // Switching to command mode identifies from the recorded program with one state change and
  // without a new query.
  rig.Controller.SetControllerMode(cmCommand);
  EXPECT_EQ(rig.Controller.DeviceState(), dsFound | dsIdentified | dsMain);
  EXPECT_EQ(rig.Events->StateChanges, before + 1);
  EXPECT_EQ(rig.Link->TakeWritten(), "");
}

TEST(VexaControllerModes, WrongProgramIsRestartedIntoTheWantedOne) {
  TControllerRig command;
  command.Controller.SetControllerMode(cmCommand);
  command.Controller.SetActive(true);
  command.Link->TakeWritten();
  // Command mode meeting the bootloader sends START_MAIN and drops the port state to 0x1;
  // bootloader mode meeting the main program sends RESET with a 1500-tick time-out.
  command.Link->Play("Vexa Bootloader ver=1.2\r");
  EXPECT_EQ(command.Link->TakeWritten(), "START_MAIN\r\n");
  EXPECT_EQ(command.Controller.Command(), dcStartMain);
  EXPECT_EQ(command.Controller.PortState(), 0x1u);
  EXPECT_FALSE(command.Controller.IsConnected());

  TControllerRig boot;
  boot.Controller.SetControllerMode(cmBootLoader);
  boot.Controller.SetActive(true);
  boot.Link->TakeWritten();
  boot.Link->Play("Vexa Main ver=3.1.7\r");
  EXPECT_EQ(boot.Link->TakeWritten(), "RESET\r\n");
  EXPECT_EQ(boot.Controller.Command(), dcReset);
  EXPECT_EQ(boot.Controller.DataPacket()->TimeoutTicks(), 1500);
}

TEST(VexaControllerModes, SwitchingProgramsFollowsTheVanishingPort) {
  TControllerRig rig;
  rig.ConnectMain();
  rig.Events->Packets.clear();

  // Switching to the bootloader sends RESET and clears dsIdentified until the restarted device is
  // found again.
  rig.Controller.SetControllerMode(cmBootLoader);
  EXPECT_EQ(rig.Link->TakeWritten(), "RESET\r\n");
  EXPECT_FALSE(rig.Controller.DeviceState() & dsIdentified);
  EXPECT_EQ(rig.Controller.PortState(), 0x1u);

  // The restart makes the port vanish and reappear; the controller searches again and sends only
  // VERSION?, since the RESET was already taken.
  rig.Watcher->Remove();
  rig.Watcher->Arrive();
  ASSERT_TRUE(WaitFor([&] { return rig.Link->Written == "VERSION?\r\n"; }));
  rig.Link->TakeWritten();
  // The bootloader's version line completes dcSoftVersion and connects in bootloader mode.
  rig.Link->Play("Vexa Bootloader ver=1.2\r");
  EXPECT_TRUE(rig.Controller.IsConnected());
  EXPECT_EQ(rig.Controller.DeviceState(), dsFound | dsIdentified | dsBootLoader);
  EXPECT_EQ(Packets(*rig.Events), (TPackets{{dcSoftVersion, true}}));

  // The way back works the same: START_MAIN, removal, arrival, and a new version query whose
  // answer brings the newer main version.
  rig.Controller.SetControllerMode(cmCommand);
  EXPECT_EQ(rig.Link->TakeWritten(), "START_MAIN\r\n");
  rig.Watcher->Remove();
  rig.Watcher->Arrive();
  ASSERT_TRUE(WaitFor([&] { return rig.Link->Written == "VERSION?\r\n"; }));
  rig.Link->Play("Vexa Main ver=3.1.8\r");
  EXPECT_TRUE(rig.Controller.IsReady());
  EXPECT_EQ(rig.Controller.MainVersion(), "3.1.8");
}

TEST(VexaControllerModes, RestartWaitsForTheTransmitBufferWithoutBlocking) {
  TControllerRig rig;
  rig.ConnectMain();
  // Unsent holds bytes still waiting in the transmit buffer, so SendReset must return at once with
  // psWaiting set and time-out 500.
  rig.Link->Unsent = 8;
  rig.Controller.SendReset();
  EXPECT_TRUE(rig.Controller.PortState() & psWaiting) << "still draining";
  EXPECT_EQ(rig.Controller.DataPacket()->TimeoutTicks(), 500);
  // Once the buffer drains, the restart finishes: port state 0x1 and time-out 1500.
  rig.Link->Unsent = 0;
  ASSERT_TRUE(WaitFor([&] { return rig.Controller.PortState() == 0x1u; }));
  EXPECT_EQ(rig.Controller.DataPacket()->TimeoutTicks(), 1500);
}

// ------------------------------------------------------------ transfers

namespace {

// XModem control bytes: acknowledge, negative acknowledge, end of transmission.
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
constexpr char EOT = 0x04;

// A controller connected to a recorded device, with files in a folder of its
// own; timers at 1/100 so that the engine's status comes well inside them.
struct TTransferRig : TControllerRig {
  // Timers run at 1/100 of their normal length.
  TTransferRig() : TControllerRig(0.01) {}
  // Writes the content to a file in the rig's own temporary folder and returns its path.
  QString File(const QString& name, const QByteArray& content) {
    const QString path = Dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
  }
  QByteArray Read(const QString& name) {
    QFile f(Dir.filePath(name));
    // A file that cannot be opened reads as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Plays the receiving device of an upload after its "CCCCCC": asks with
  // "C", acknowledges every block and the end, then says OK in the same read.
  int ReceiveUpload(QByteArray* received = nullptr) {
    Link->TakeWritten();
    Link->Play("C");
    int blocks = 0;
    // A 1029-byte write is one 1K block: start byte 0x02, block number, its complement, 1024 data
    // bytes and two CRC bytes. Any other write, such as the end marker, ends the loop.
    for (QByteArray block = Link->TakeWritten(); block.size() == 1029; block = Link->TakeWritten()) {
      EXPECT_EQ(block[0], '\x02');
      // Block numbers start at 1 and wrap modulo 256.
      EXPECT_EQ(static_cast<uint8_t>(block[1]), (blocks + 1) & 0xFF);
      // Data starts at offset 3; the last block is padded, so callers compare only the first Size
      // bytes.
      if (received) received->append(block.mid(3, 1024));
      ++blocks;
      Link->Play(QByteArray(1, ACK));
    }
    // The end marker's ACK and the closing OK arrive in one read, so the controller must handle
    // both in one chunk.
    Link->Play(QByteArray(1, ACK) + "OK\r");
    return blocks;
  }
  // Plays the sending device of a download once the engine has asked with "C".
  void SendDownload(const QByteArray& content, bool corruptFirst = false) {
    // Waits until the engine has asked with 'C' before sending anything.
    EXPECT_TRUE(WaitFor([&] { return Link->Written.endsWith('C'); }));
    Link->TakeWritten();
    // The content is split into 1024-byte blocks numbered from 1: 4096 bytes give blocks 1 to 4,
    // and 2048 give 1 and 2.
    for (int i = 0; i * 1024 < content.size(); ++i) {
      const QByteArray block = XModemBlock(i + 1, content.mid(i * 1024, 1024), true);
      if (corruptFirst && i == 0) {
        QByteArray bad = block;
        // Flipping bits in byte 100 breaks the CRC; the engine must answer NAK, and then the
        // intact block is played.
        bad[100] = static_cast<char>(bad[100] ^ 0x55);
        Link->Play(bad);
        EXPECT_EQ(Link->TakeWritten(), QByteArray(1, NAK)) << "a corrupt block is asked for again";
      }
      Link->Play(block);
      EXPECT_EQ(Link->TakeWritten(), QByteArray(1, ACK));
    }
    // EOT ends the transfer, and the engine acknowledges it.
    Link->Play(QByteArray(1, EOT));
    EXPECT_EQ(Link->TakeWritten(), QByteArray(1, ACK));
  }
  QTemporaryDir Dir;
};

QByteArray Pattern(int size, char seed) {
  QByteArray data(size, Qt::Uninitialized);
  // The i/251 term shifts the 256-byte cycle of i*7, so blocks differ: i=0 gives seed, and i=256
  // gives seed+1792+1, which is seed+1 modulo 256.
  for (int i = 0; i < size; ++i) data[i] = static_cast<char>(seed + i * 7 + i / 251);
  return data;
}

}  // namespace

TEST(VexaControllerTransfers, UploadsCompleteWithTheirDataCode) {
  struct TCase {
    const char* Name;
    bool (TVexaController::*Upload)(const QString&);
    const char* Line;
    uint8_t DataCode;
    int Size;
    int Blocks;
  };
  // Block counts are size rounded up to 1024: 4096 gives 4, 1500 gives 2, 3000 gives 3.
  for (const TCase& c : std::vector<TCase>{
           {"configuration block", &TVexaController::UploadSettings, "UPLOAD_SETTINGS\r\n", dcUploadSettingsData, 4096, 4},
           {"table file", &TVexaController::UploadCid2Epaf, "UPLOAD_CID2EPAF\r\n", dcUploadCid2EpafData, 1500, 2},
           {"bootloader image", &TVexaController::UploadBoot, "UPLOAD_BOOT\r\n", dcUploadBootData, 3000, 3}}) {
    TTransferRig rig;
    rig.ConnectMain();
    rig.Events->Packets.clear();
    const QByteArray content = Pattern(c.Size, 3);
    ASSERT_TRUE((rig.Controller.*c.Upload)(rig.File("upload.bin", content))) << c.Name;
    EXPECT_EQ(rig.Link->TakeWritten(), c.Line) << c.Name;
    // The request string after a line feed starts the engine; ReceiveUpload then plays the
    // receiver.
    rig.Link->Play("\nCCCCCC");
    QByteArray received;
    EXPECT_EQ(rig.ReceiveUpload(&received), c.Blocks) << c.Name;
    EXPECT_EQ(received.left(c.Size), content) << c.Name;
    // The completion carries the data code of the transfer, and afterwards Command is back to
    // dcNone with result 0.
    EXPECT_EQ(Packets(*rig.Events), (TPackets{{c.DataCode, true}})) << c.Name;
    EXPECT_EQ(rig.Controller.Command(), dcNone) << c.Name;
    EXPECT_EQ(rig.Controller.ProtocolResult(), 0) << c.Name;
    EXPECT_GE(rig.Events->XmodemStatus, 1) << c.Name;
    EXPECT_TRUE(rig.Controller.IsReady()) << c.Name;
  }
}

TEST(VexaControllerTransfers, DownloadsCompleteWithTheirDataCodeWhichStays) {
  struct TCase {
    const char* Name;
    bool (TVexaController::*Download)(const QString&);
    const char* Line;
    uint8_t DataCode;
    int Size;
  };
  for (const TCase& c : std::vector<TCase>{
           {"configuration block", &TVexaController::DownloadSettings, "DOWNLOAD_SETTINGS\r\n", dcDownloadSettingsData, 4096},
           {"table file", &TVexaController::DownloadCid2Epaf, "DOWNLOAD_CID2EPAF\r\n", dcDownloadCid2EpafData, 2048}}) {
    TTransferRig rig;
    rig.ConnectMain();
    rig.Events->Packets.clear();
    const QByteArray content = Pattern(c.Size, 9);
    ASSERT_TRUE((rig.Controller.*c.Download)(rig.Dir.filePath("download.bin"))) << c.Name;
    EXPECT_EQ(rig.Link->TakeWritten(), c.Line) << c.Name;
    // The first block arrives corrupted and is resent, so the file must still match the content
    // exactly.
    rig.SendDownload(content, true);
    // After EOT no completion is raised until the device's closing line.
    EXPECT_TRUE(rig.Events->Packets.empty()) << "the closing line is still to come";
    EXPECT_TRUE(rig.Controller.IsReady());
    rig.Link->Play("OK\r");
    EXPECT_EQ(Packets(*rig.Events), (TPackets{{c.DataCode, true}})) << c.Name;
    // For a download, the completion carries the data code, and Command keeps that code
    // afterwards.
    EXPECT_EQ(rig.Controller.Command(), c.DataCode) << c.Name;
    EXPECT_EQ(rig.Controller.ProtocolResult(), 0) << c.Name;
    EXPECT_EQ(rig.Read("download.bin"), content) << c.Name;
  }
}

// A transfer given up ends on the line: the engine stops, the device gets
// CAN CAN and a line end (which closes the command line the receiver's "C"
// requests went into), and the controller takes the next command at once.
// What the device says about the ended transfer is not taken for its answer.
TEST(VexaControllerTransfers, CancelledTransferLeavesTheControllerReadyForTheNextCommand) {
  struct TCase {
    const char* Name;
    std::function<bool(TTransferRig&)> Start;
    const char* DeviceSaid;  // before the cancel
  };
  const TCase cases[] = {
      {"download waiting for its first block",
       [](TTransferRig& r) {
         // The download case is cancelled only after the engine has sent its first 'C'.
         return r.Controller.DownloadSettings(r.Dir.filePath("download.bin")) &&
                WaitFor([&] { return r.Link->Written.endsWith('C'); }, 5000);
       },
       "UNKNOWN_COMMAND\r"},
      {"upload refused", [](TTransferRig& r) { return r.Controller.UploadSettings(r.File("s.KorvanCnf", "x")); },
       "ERROR\r"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTransferRig rig;
    rig.ConnectMain();
    rig.Events->Packets.clear();
    // With no transfer running, CancelTransfer returns false.
    EXPECT_FALSE(rig.Controller.CancelTransfer()) << "nothing to cancel";
    ASSERT_TRUE(c.Start(rig));
    rig.Link->Play(c.DeviceSaid);
    rig.Link->TakeWritten();
    ASSERT_TRUE(rig.Controller.CancelTransfer());
    // The cancel writes two 0x18 bytes and CR LF, stops the engine and the answer timer, and
    // resets the reader's end string to CR.
    EXPECT_EQ(rig.Link->TakeWritten(), QByteArray("\x18\x18\r\n"));
    EXPECT_FALSE(rig.Controller.Protocol()->IsActive());
    EXPECT_FALSE(rig.Controller.AnswerTimer().isActive());
    EXPECT_EQ(rig.Controller.DataPacket()->EndString(), "\r");
    EXPECT_TRUE(rig.Controller.IsReady());
    EXPECT_EQ(rig.Controller.Command(), dcNone);
    // The device's reply to the ended transfer is dropped: no completion event.
    rig.Link->Play("UNKNOWN_COMMAND\r");
    EXPECT_TRUE(rig.Events->Packets.empty());
    // The next command goes out at once and completes normally.
    ASSERT_TRUE(rig.Controller.GetAccount());
    EXPECT_EQ(rig.Link->TakeWritten(), QByteArray("ACCOUNT?\r\n"));
    rig.Link->Play("ACCOUNT=5\r");
    EXPECT_EQ(Packets(*rig.Events), (TPackets{{dcAccount, true}}));
    EXPECT_EQ(rig.Controller.Account(), 5);
    // A cancel does not count as an engine error.
    EXPECT_EQ(rig.Events->XmodemErrors, 0);
  }
}

TEST(VexaControllerTransfers, RequestCharactersMustStartALine) {
  for (const QByteArray& answer : {QByteArray("CCCCCC"), QByteArray("\nCCCCCC"), QByteArray("xCCCCCC")}) {
    TTransferRig rig;
    rig.ConnectMain();
    // Only the 'x' case lacks a line start, so only it must leave the engine idle and the command
    // at dcUploadSettings.
    const bool starts = !answer.startsWith('x');
    ASSERT_TRUE(rig.Controller.UploadSettings(rig.File("s.KorvanCnf", Pattern(4096, 1))));
    // While waiting for the go-ahead, the reader's end string is the request string, and the
    // answer timer is armed.
    EXPECT_EQ(rig.Controller.DataPacket()->EndString(), "CCCCCC");
    EXPECT_TRUE(rig.Controller.AnswerTimer().isActive());
    rig.Link->Play(answer);
    EXPECT_EQ(rig.Controller.Protocol()->IsActive(), starts) << answer.toStdString();
    EXPECT_EQ(rig.Controller.Command(), starts ? dcUploadSettingsData : dcUploadSettings) << answer.toStdString();
    EXPECT_EQ(rig.Controller.AnswerTimer().isActive(), !starts) << answer.toStdString();
    // Discards on the link counts one when the engine starts and none otherwise.
    EXPECT_EQ(rig.Link->Discards, starts ? 1 : 0);
  }
}

TEST(VexaControllerTransfers, RefusedUploadEndsInTheAnswerTimerAndAReaderTimeOut) {
  TControllerRig rig;
  rig.ConnectMain();
  rig.Events->Packets.clear();
  const int before = rig.Events->StateChanges;
  // The file name does not exist, but the command still starts; the ERROR line is not delivered,
  // because the reader waits for the request string.
  ASSERT_TRUE(rig.Controller.UploadSettings("settings.KorvanCnf"));
  rig.Link->TakeWritten();
  rig.Link->Play("ERROR\r");
  EXPECT_TRUE(rig.Events->Packets.empty());

  // 20 s later the device counts as lost and is asked again.
  ASSERT_TRUE(WaitFor([&] { return rig.Link->Written == "VERSION?\r\n"; }));
  EXPECT_EQ(rig.Events->StateChanges, before + 1);
  EXPECT_FALSE(rig.Controller.IsConnected());
  // Its answer is not delivered while the reader still waits for "CCCCCC".
  rig.Link->Play("Vexa Main ver=3.1.7\r");
  EXPECT_FALSE(rig.Controller.IsConnected());
  // The reader's own time-out follows later, and still no completion is raised.
  ASSERT_TRUE(WaitFor([&] { return rig.Events->Timeouts == 1; }));
  EXPECT_TRUE(rig.Events->Packets.empty());
  // The end string is still the request string after the time-out.
  EXPECT_EQ(rig.Controller.DataPacket()->EndString(), "CCCCCC");
}

TEST(VexaControllerTransfers, RefusedBootloaderUploadCompletesWithFailure) {
  TControllerRig rig;
  rig.ConnectMain();
  rig.Events->Packets.clear();
  ASSERT_TRUE(rig.Controller.UploadBoot("boot.bin"));
  // For the bootloader image, an ERROR line completes dcUploadBoot with failure, and the request
  // string that follows starts no engine.
  rig.Link->Play("ERROR\rCCCCCC");
  EXPECT_EQ(Packets(*rig.Events), (TPackets{{dcUploadBoot, false}}));
  EXPECT_FALSE(rig.Controller.AnswerTimer().isActive());
  EXPECT_FALSE(rig.Controller.Protocol()->IsActive());
  EXPECT_EQ(rig.Controller.Command(), dcNone);
}

TEST(VexaControllerTransfers, MissingFileFailsInTheEngineWithoutCompletion) {
  TTransferRig rig;
  rig.ConnectMain();
  rig.Events->Packets.clear();
  ASSERT_TRUE(rig.Controller.UploadCid2Epaf(rig.Dir.filePath("missing.KorvanCid")));
  // The engine starts on the request string, then fails on the missing file: one error event,
  // result xmFileError, no completion, psWaiting cleared.
  rig.Link->Play("CCCCCC");
  EXPECT_EQ(rig.Events->XmodemErrors, 1);
  EXPECT_EQ(rig.Controller.ProtocolResult(), xmFileError);
  EXPECT_TRUE(rig.Events->Packets.empty());
  EXPECT_FALSE(rig.Controller.PortState() & psWaiting);
}

TEST(VexaControllerTransfers, SilentDownloadEndsInTheEnginesHandshakeTimeOut) {
  TTransferRig rig;
  rig.ConnectMain();
  rig.Events->Packets.clear();
  ASSERT_TRUE(rig.Controller.DownloadSettings(rig.Dir.filePath("d.KorvanCnf")));
  // A junk line before the engine starts is discarded once.
  rig.Link->Play("junk before the engine starts\r");
  ASSERT_TRUE(WaitFor([&] { return rig.Controller.Protocol()->IsActive(); }));
  EXPECT_EQ(rig.Link->Discards, 1);
  // The engine's first status (nothing received yet) ends the start guard.
  ASSERT_TRUE(WaitFor([&] { return rig.Events->XmodemStatus > 0; }));
  EXPECT_FALSE(rig.Controller.AnswerTimer().isActive());
  // The device sends nothing, so the engine ends with its handshake time-out: result xmTimeout, no
  // completion.
  ASSERT_TRUE(WaitFor([&] { return rig.Events->XmodemErrors == 1; }));
  EXPECT_EQ(rig.Controller.ProtocolResult(), xmTimeout);
  EXPECT_TRUE(rig.Events->Packets.empty());
  EXPECT_FALSE(rig.Controller.PortState() & psWaiting);
}

TEST(VexaControllerTransfers, FirmwareChainRaisesTwoEventsForTheLastOk) {
  TTransferRig rig;
  rig.ConnectBootLoader();
  rig.Events->Packets.clear();
  // The main image is uploaded from the bootloader.
  ASSERT_TRUE(rig.Controller.UploadMain(rig.File("KorvanGsm3_Main.bin", Pattern(2500, 5))));
  EXPECT_EQ(rig.Link->TakeWritten(), "UPLOAD_MAIN\r\n");
  rig.Link->Play("CCCCCC");
  // The engine start is reported as a dcUploadMainData success.
  EXPECT_EQ(Packets(*rig.Events), (TPackets{{dcUploadMainData, true}})) << "the start is reported in bootloader mode";
  // 2500 bytes go in three blocks; the closing OK makes the controller send UPDATE_MAIN with a
  // 5000-tick time-out and report the update step.
  EXPECT_EQ(rig.ReceiveUpload(), 3);
  EXPECT_EQ(rig.Link->TakeWritten(), "UPDATE_MAIN\r\n");
  EXPECT_EQ(rig.Controller.DataPacket()->TimeoutTicks(), 5000);
  EXPECT_EQ(Packets(*rig.Events), (TPackets{{dcUploadMainData, true}, {dcUpdateMain, true}}));
  rig.Events->Packets.clear();
  // The last OK completes dcUpdateMain and also reports dcStartMain, sends START_MAIN and sets
  // command mode.
  rig.Link->Play("OK\r");
  EXPECT_EQ(Packets(*rig.Events), (TPackets{{dcUpdateMain, true}, {dcStartMain, true}}));
  EXPECT_EQ(rig.Link->TakeWritten(), "START_MAIN\r\n");
  EXPECT_EQ(rig.Controller.Mode(), cmCommand);
}

TEST(VexaControllerTransfers, RemovalDuringATransferStopsEverything) {
  TTransferRig rig;
  rig.ConnectMain();
  ASSERT_TRUE(rig.Controller.DownloadSettings(rig.Dir.filePath("d.KorvanCnf")));
  ASSERT_TRUE(WaitFor([&] { return rig.Link->Written.endsWith('C'); }));
  // One block has arrived when the port hangs up.
  rig.Link->Play(XModemBlock(1, Pattern(1024, 2), true));
  const int before = rig.Events->StateChanges;
  // The hang-up must stop the engine and the answer timer, reset the end string, raise one state
  // change and no engine error, and remove the partly written file.
  rig.Link->HangUp();
  EXPECT_FALSE(rig.Controller.Protocol()->IsActive());
  EXPECT_FALSE(rig.Controller.AnswerTimer().isActive());
  EXPECT_EQ(rig.Controller.DataPacket()->EndString(), "\r");
  EXPECT_EQ(rig.Events->StateChanges, before + 1);
  EXPECT_EQ(rig.Events->XmodemErrors, 0);
  EXPECT_FALSE(QFile::exists(rig.Dir.filePath("d.KorvanCnf")));

  TTransferRig pause;
  pause.ConnectMain();
  ASSERT_TRUE(pause.Controller.DownloadSettings(pause.Dir.filePath("d.KorvanCnf")));
  // The removal comes before the go-ahead, and 30 ms later the engine must still be idle.
  pause.Watcher->Remove();
  QTest::qWait(30);
  EXPECT_FALSE(pause.Controller.Protocol()->IsActive()) << "no transfer starts on a vanished port";
}

TEST(VexaControllerTransfers, TraceLinesAheadOfTheRequestsDoNotHideTheGoAhead) {
  struct TCase {
    QByteArray Answer;
    bool Starts;
  };
  // Trace lines ending in CR or CR LF before the request string do not hide it. The request string
  // on the same line as trace text, or after an ERROR line, starts nothing.
  for (const TCase& c : std::vector<TCase>{{"#FLASH:ERASE DONE\r\nCCCCCC", true},
                                           {"#GSM:REG\r\n#PWR:EXT\r\nCCCCCC", true},
                                           {"#GSM:REG\rCCCCCC", true},
                                           {"#GSM:REG CCCCCC", false},
                                           {"#GSM:REG\r\nERROR\r\nCCCCCC", false}}) {
    TTransferRig rig;
    rig.ConnectMain();
    ASSERT_TRUE(rig.Controller.UploadSettings(rig.File("s.KorvanCnf", Pattern(4096, 1))));
    rig.Link->Play(c.Answer);
    EXPECT_EQ(rig.Controller.Protocol()->IsActive(), c.Starts) << c.Answer.toStdString();
    EXPECT_EQ(rig.Controller.Command(), c.Starts ? dcUploadSettingsData : dcUploadSettings) << c.Answer.toStdString();
  }
}

// A device that writes its flash slowly: the whole upload takes longer than
// the answer time-out of the closing line, but every block is acknowledged.
TEST(VexaControllerTransfers, AnUploadThatKeepsMovingOutlastsTheAnswerTimeOut) {
  TTransferRig rig;
  rig.ConnectMain();
  rig.Events->Packets.clear();
  ASSERT_TRUE(rig.Controller.UploadSettings(rig.File("s.KorvanCnf", Pattern(4096, 2))));
  rig.Link->Play("\nCCCCCC");
  // 1500 ticks at 18.2 per second is 1500 × 1000 / 18.2 ≈ 82417 ms, and × 0.01 gives 824 ms.
  const int timeoutMs = static_cast<int>(1500 * 1000 / 18.2 * 0.01);
  rig.Link->TakeWritten();
  rig.Link->Play("C");
  QElapsedTimer clock;
  clock.start();
  // Every block and the end marker get their ACK a third of the time-out later, so the whole
  // upload takes longer than the time-out while each gap stays shorter.
  for (QByteArray sent = rig.Link->TakeWritten(); sent.size() == 1029 || sent == "\x04";
       sent = rig.Link->TakeWritten()) {
    QTest::qWait(timeoutMs / 3);
    rig.Link->Play(QByteArray(1, ACK));
  }
  rig.Link->Play("OK\r");
  EXPECT_GT(clock.elapsed(), timeoutMs);
  // The transfer kept moving, so no time-out event is raised, and it completes once.
  EXPECT_EQ(rig.Events->Timeouts, 0);
  EXPECT_EQ(Packets(*rig.Events), (TPackets{{dcUploadSettingsData, true}}));
}

// The device sends with CRC-16 only and may start late: every request of the
// receiver asks for CRC.
TEST(VexaControllerTransfers, DownloadKeepsAskingForCrc) {
  TTransferRig rig;
  rig.ConnectMain();
  rig.Events->Packets.clear();
  ASSERT_TRUE(rig.Controller.DownloadSettings(rig.Dir.filePath("d.KorvanCnf")));
  // The command line is taken first, so only the receiver's requests are collected below.
  rig.Link->TakeWritten();
  ASSERT_TRUE(WaitFor([&] { return rig.Link->Written.size() >= 6; }));
  // Six or more requests, all 'C'.
  EXPECT_EQ(rig.Link->Written, QByteArray(rig.Link->Written.size(), 'C'));
  const QByteArray content = Pattern(4096, 4);
  rig.SendDownload(content);
  // The closing OK completes the download, and the file holds the four blocks sent.
  rig.Link->Play("OK\r");
  EXPECT_EQ(Packets(*rig.Events), (TPackets{{dcDownloadSettingsData, true}}));
  EXPECT_EQ(rig.Read("d.KorvanCnf"), content);
}
