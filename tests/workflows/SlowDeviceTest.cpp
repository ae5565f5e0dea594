// The device link against a simulated transmitter that behaves like real
// hardware rather than like a fast test peer: line-rate pacing both ways, slow
// flash writes and installations, trace lines around the upload requests,
// requests at a real receiver's pace, a CRC-only sender that starts late, and
// a main program (and bootloader) too old to report their versions. Every wait
// of both sides runs at a tenth of real time, so the ratios between them stay real.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "DevSimFixture.h"
#include "FirmwareImageFixture.h"
#include "device/VexaController.h"
#include "workflows/MessageBoxes.h"
#include "workflows/UpdaterSession.h"
#include "workflows/UpdaterTexts.h"

namespace {

constexpr int msFlow = 60000;  // generous: the machine may be busy

const QString NewMain = "3.1.0.9";
const QString NewBoot = "3.1.0.3";

class SlowDeviceTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The simulator inherits the scale: its requests, delays and line rate
    // shrink with the programs' time-outs.
    qputenv("KORVAN_TIME_SCALE", "0.1");
    static int argc = 1;
    static char name[] = "slow_device_e2e_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }

  void WriteImages(int mainSize) {
    ASSERT_TRUE(WriteTestFile(QDir(Folder.path()).filePath("KorvanGsm3_Main.bin"), MakeFirmwareImage(NewMain, mainSize)));
    ASSERT_TRUE(WriteTestFile(QDir(Folder.path()).filePath("KorvanGsm3_Boot.bin"), MakeFirmwareImage(NewBoot, 20000)));
  }

  // The updater's workflow against a device running main 3.1.0.7 and the
  // image's bootloader (one step: the main image through the bootloader).
  void StartUpdater(const QStringList& simArgs, int mainSize = 70000) {
    WriteImages(mainSize);
    Sim = std::make_unique<TDevSim>(QStringList{"--main-version", "3.1.0.7", "--boot-version", NewBoot} + simArgs);
    ASSERT_TRUE(Sim->Ready) << Sim->Output.constData();
    Session = std::make_unique<TUpdaterSession>(UpdaterReadIni(Folder.path(), Folder.path()), Boxes);
    QObject::connect(Session.get(), &TUpdaterSession::ViewChanged, [this](const TUpdaterView& v) {
      if (Texts.isEmpty() || Texts.last() != v.InfoText) Texts.append(v.InfoText);
    });
    ASSERT_TRUE(Session->Start(Sim->Link));
  }
  bool WaitReady() {
    return QTest::qWaitFor([&] { return Session->View().UpdateEnabled; }, msFlow);
  }
  // Clicks the button and waits for the final check.
  void UpdateAndExpectSuccess() {
    ASSERT_TRUE(WaitReady()) << Texts.join(" | ").toStdString();
    Session->OnUpdateButtonClick();
    ASSERT_TRUE(Session->IsUpdating());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Session->IsUpdating(); }, msFlow));
    EXPECT_EQ(Session->View().InfoText, UpdaterText::Updated) << Texts.join(" | ").toStdString();
    EXPECT_EQ(Session->View().DevMainVersion, NewMain);
    for (const QString& text : Texts) {
      EXPECT_FALSE(text.contains(QStringLiteral("отключите"))) << text.toStdString();
      EXPECT_NE(text, UpdaterText::Problems);
    }
  }

  QTemporaryDir Folder;
  TScriptedMessageBoxes Boxes;
  std::unique_ptr<TDevSim> Sim;
  std::unique_ptr<TUpdaterSession> Session;
  QStringList Texts;  // every info text shown, in order
};

// 400 KB at 38400 baud takes ~107 s on the line, plus a slow flash write per
// block: far beyond the 82 s answer time-out of the closing line, which only
// a transfer that stops moving may run out.
// This one runs at a twentieth of real time (~5 s of line time instead of 107 s).
TEST_F(SlowDeviceTest, LongFirmwareUploadAtLineRateWithSlowAcknowledgements) {
  qputenv("KORVAN_TIME_SCALE", "0.05");
  StartUpdater({"--baud", "38400", "--fault", "ack-delay=40"}, 400 * 1024);
  qputenv("KORVAN_TIME_SCALE", "0.1");
  UpdateAndExpectSuccess();
}

// The installation takes 35 s: longer than the 30 s watchdog of a step, well
// within the 275 s the device link gives the answer to UPDATE_MAIN.
TEST_F(SlowDeviceTest, SlowInstallationOfTheMainProgram) {
  StartUpdater({"--fault", "update-delay=35000"});
  UpdateAndExpectSuccess();
}

// A trace line ahead of the "C" requests arrives in the same packet as the
// go-ahead; with requests every 3 s there is no time for six more before the
// 20 s guard.
TEST_F(SlowDeviceTest, TraceLinesBeforeTheGoAheadAtARealReceiversPace) {
  StartUpdater({"--fault", "upload-traces", "--fault", "c-interval=3000"});
  UpdateAndExpectSuccess();
}

// The main program does not know "FIRMWARE?": the device is asked in its
// bootloader, which reports both versions, and the update goes on from there.
TEST_F(SlowDeviceTest, MainProgramWithoutFirmwareQueryIsAskedInItsBootloader) {
  StartUpdater({"--fault", "main-unknown=FIRMWARE?"});
  ASSERT_TRUE(WaitReady()) << Texts.join(" | ").toStdString();
  EXPECT_EQ(Session->View().InfoText, UpdaterText::CanUpdate);
  EXPECT_EQ(Session->View().DevBootVersion, NewBoot);
  EXPECT_EQ(Session->View().DevMainVersion, "3.1.0.7");
  EXPECT_EQ(Session->Controller()->Mode(), cmBootLoader);
  UpdateAndExpectSuccess();
}

// Neither the main program nor the bootloader knows "FIRMWARE?": after one
// restart into the bootloader the window says the versions could not be read,
// offers no update, and stays so. No watchdog or answer time-out has to end
// the wait, and the device is not restarted again.
TEST_F(SlowDeviceTest, BootloaderWithoutFirmwareQueryEndsWithTheVersionsUnknown) {
  StartUpdater({"--fault", "main-unknown=FIRMWARE?", "--fault", "boot-unknown=FIRMWARE?"});
  int bootloaderStarts = 0;
  bool inBootloader = false;
  QObject::connect(Session->Controller(), &TVexaController::OnDeviceStateChange, [&](TVexaController* c) {
    const bool now = (c->DeviceState() & dsBootLoader) != 0;
    if (now && !inBootloader) ++bootloaderStarts;
    inBootloader = now;
  });
  auto expectFinalState = [&] {
    const TUpdaterView v = Session->View();
    EXPECT_EQ(v.InfoText, UpdaterText::NoHardVersion) << Texts.join(" | ").toStdString();
    EXPECT_EQ(v.Icon, uiFailure);
    EXPECT_FALSE(v.UpdateEnabled);
    EXPECT_TRUE(v.DevBootVersion.isEmpty()) << v.DevBootVersion.toStdString();
    EXPECT_TRUE(v.DevMainVersion.isEmpty()) << v.DevMainVersion.toStdString();
    EXPECT_TRUE(Session->Controller()->DeviceState() & dsBootLoader);
    EXPECT_EQ(bootloaderStarts, 1);
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return Session->View().InfoText == UpdaterText::NoHardVersion; }, msFlow))
      << Texts.join(" | ").toStdString();
  expectFinalState();
  // Longer than the 30 s watchdog and a restart: nothing more happens.
  QTest::qWait(4000);
  expectFinalState();
  EXPECT_EQ(Texts.last(), UpdaterText::NoHardVersion) << Texts.join(" | ").toStdString();
  for (const QString& text : Texts) {
    EXPECT_NE(text, UpdaterText::Problems);
    EXPECT_NE(text, UpdaterText::NoAnswerDevice);
  }
}

// A device that starts sending 8 s after the download command and listens
// only to "C": the link keeps asking with "C" for the whole start time-out.
TEST_F(SlowDeviceTest, LateCrcOnlySenderIsRead) {
  Sim = std::make_unique<TDevSim>(QStringList{"--fault", "late-sender=8000"});
  ASSERT_TRUE(Sim->Ready) << Sim->Output.constData();
  TVexaController controller("Vexa", "USB\\VID_FFFF&PID_2331\\VEXA");
  controller.SetFixedPort(Sim->Link);
  controller.SetControllerMode(cmCommand);
  controller.SetActive(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.IsReady(); }, msFlow));
  bool done = false;
  QObject::connect(&controller, &TVexaController::OnPortStringPacket, [&](TVexaController* c) {
    if (c->LastCommand() == dcDownloadSettingsData) done = true;
  });
  bool failed = false;
  QObject::connect(&controller, &TVexaController::OnXmodemError, [&](TVexaController*) { failed = true; });
  const QString target = QDir(Folder.path()).filePath("settings.KorvanCnf");
  ASSERT_TRUE(controller.DownloadSettings(target));
  ASSERT_TRUE(QTest::qWaitFor([&] { return done || failed; }, msFlow));
  EXPECT_FALSE(failed) << "result " << controller.ProtocolResult();
  EXPECT_TRUE(controller.AnswerOk());
  EXPECT_EQ(controller.ProtocolResult(), 0);
  EXPECT_EQ(QFileInfo(target).size(), 4096);
}

}  // namespace
