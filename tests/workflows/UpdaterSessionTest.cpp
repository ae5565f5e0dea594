// The update workflow against korvan-devsim: every path of an update as the
// updater's window and korvan-cli see it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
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

constexpr int msFlow = 20000;  // generous: the machine may be busy

const QString NewMain = "3.1.0.9";
const QString NewBoot = "3.1.0.3";
// Progress maxima are checked against these sizes: a one-step update counts the main image, and a
// two-step one starts with the boot image.
constexpr int MainSize = 70000;
constexpr int BootSize = 20000;

class UpdaterSessionTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The scale goes into the environment before any simulator starts, so every devsim process
    // started later inherits it.
    UseShortDeviceWaits();
    static int argc = 1;
    static char name[] = "updater_session_tests";
    static char* argv[] = {name, nullptr};
    // Only one QCoreApplication may exist; it is made once for the process and shared by every
    // test.
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }

  void SetUp() override {
    // Fresh images are written before every test, and with no INI in the folder the session finds
    // them by their default names.
    ASSERT_TRUE(WriteTestFile(QDir(Folder.path()).filePath("KorvanGsm3_Main.bin"), MakeFirmwareImage(NewMain, MainSize)));
    ASSERT_TRUE(WriteTestFile(QDir(Folder.path()).filePath("KorvanGsm3_Boot.bin"), MakeFirmwareImage(NewBoot, BootSize)));
  }

  // A simulated device with these versions and options, and a session looking for it.
  void Start(const QString& devMain, const QString& devBoot, const QStringList& extra = {}) {
    Sim = std::make_unique<TDevSim>(QStringList{"--main-version", devMain, "--boot-version", devBoot} + extra);
    ASSERT_TRUE(Sim->Ready) << Sim->Output.constData();
    Session = std::make_unique<TUpdaterSession>(UpdaterReadIni(Folder.path(), Folder.path()), Boxes);
    // Only changes are recorded: a view update that repeats the last text adds nothing, so Texts
    // is the sequence of distinct texts in order.
    QObject::connect(Session.get(), &TUpdaterSession::ViewChanged, [this](const TUpdaterView& v) {
      if (Texts.isEmpty() || Texts.last() != v.InfoText) Texts.append(v.InfoText);
    });
    ASSERT_TRUE(Session->Start(Sim->Link));
  }

  // Ready and idle: the device answered everything the connection asked.
  bool Settled() const {
    // Besides the session's own flags, the controller must have no command in progress and its
    // port no pending wait, or a check could catch it in the middle of an exchange.
    const TVexaController* c = Session->Controller();
    return Session->DeviceReady() && !Session->IsUpdating() && c->Command() == dcNone &&
           !(c->PortState() & psWaiting);
  }
  bool WaitSettled() { return QTest::qWaitFor([&] { return Settled(); }, msFlow); }
  bool WaitUpdateEnd() { return QTest::qWaitFor([&] { return !Session->IsUpdating(); }, msFlow); }
  const TUpdaterView& View() const { return Session->View(); }

  QTemporaryDir Folder;
  TScriptedMessageBoxes Boxes;
  std::unique_ptr<TDevSim> Sim;
  std::unique_ptr<TUpdaterSession> Session;
  QStringList Texts;  // every info text shown, in order
};

TEST_F(UpdaterSessionTest, DeviceVersionDecidesTextAndIcon) {
  struct TCase {
    QString DevMain;
    int Icon;
    QString Text;
  };
  const TCase cases[] = {
      {"3.1.0.7", uiReady, UpdaterText::CanUpdate},
      {"3.1.0.12", uiCaution, UpdaterText::Downgrade},
      {"3.1.0.9", uiCaution, UpdaterText::SameVersion},
      {"3.1", uiCaution, UpdaterText::DeviceVersionUnknown},
  };
  for (const auto& c : cases) {
    Start(c.DevMain, NewBoot);
    ASSERT_TRUE(WaitSettled()) << c.DevMain.toStdString();
    EXPECT_EQ(View().Icon, c.Icon) << c.DevMain.toStdString();
    EXPECT_EQ(View().InfoText, c.Text) << c.DevMain.toStdString();
    EXPECT_EQ(View().DevMainVersion, c.DevMain);
    EXPECT_EQ(View().DevBootVersion, NewBoot);
    EXPECT_EQ(View().NewMainVersion, NewMain);
    EXPECT_TRUE(View().UpdateEnabled);
    EXPECT_FALSE(Session->BootUpdateNeeded());
    // Not older: the main image goes in through the bootloader, so the device waits there.
    EXPECT_EQ(Session->Controller()->Mode(), cmBootLoader);
    // The session goes before the simulator it talks to, and the next case then starts a fresh
    // pair.
    Session.reset();
    Sim.reset();
  }
}

TEST_F(UpdaterSessionTest, OneStepUpdateSucceedsAndWaitsForReconnection) {
  Start("3.1.0.7", NewBoot);
  ASSERT_TRUE(WaitSettled());
  EXPECT_TRUE(Boxes.Shown.isEmpty());
  Session->OnUpdateButtonClick();
  // The step text and the progress bar appear as soon as the click returns, before any transfer
  // finishes.
  EXPECT_EQ(View().InfoText, UpdaterText::Step.arg(1).arg(1));
  EXPECT_TRUE(View().ProgressVisible);
  EXPECT_EQ(View().ProgressMax, MainSize);
  EXPECT_FALSE(View().UpdateEnabled);
  ASSERT_TRUE(WaitUpdateEnd());
  EXPECT_EQ(View().InfoText, UpdaterText::Updated);
  EXPECT_EQ(View().Icon, uiReady);
  EXPECT_EQ(View().DevMainVersion, NewMain);
  EXPECT_FALSE(View().ProgressVisible);
  // After a success the button stays off and the watchdog is stopped until the device is
  // reconnected.
  EXPECT_TRUE(Session->UpdateDone());
  EXPECT_FALSE(View().UpdateEnabled);
  EXPECT_FALSE(Session->WatchDogTimer().isActive());

  // Only a reconnection offers the button again.
  Sim->Command("unplug");
  // The simulator reads "unplug" from its standard input and drops the device; the window must
  // then clear the versions.
  ASSERT_TRUE(QTest::qWaitFor([&] { return View().Icon == uiNoDevice; }, msFlow));
  EXPECT_EQ(View().InfoText, UpdaterText::ConnectDevice);
  EXPECT_EQ(View().DevMainVersion, "");
  Sim->Command("plug");
  ASSERT_TRUE(WaitSettled());
  // The device now reports the new main version, so the same-version text comes back with the
  // button enabled.
  EXPECT_EQ(View().InfoText, UpdaterText::SameVersion);
  EXPECT_TRUE(View().UpdateEnabled);
}

TEST_F(UpdaterSessionTest, OlderBootloaderMakesTwoSteps) {
  // A bootloader older than NewBoot needs its own step first, so the device stays in command mode
  // instead of waiting in the bootloader.
  Start("3.1.0.7", "3.1.0.1");
  ASSERT_TRUE(WaitSettled());
  EXPECT_TRUE(Session->BootUpdateNeeded());
  EXPECT_EQ(Session->Controller()->Mode(), cmCommand);
  EXPECT_EQ(View().InfoText, UpdaterText::CanUpdate);
  Session->OnUpdateButtonClick();
  EXPECT_EQ(View().ProgressMax, BootSize);
  ASSERT_TRUE(WaitUpdateEnd());
  EXPECT_EQ(View().InfoText, UpdaterText::Updated);
  EXPECT_EQ(View().DevBootVersion, NewBoot);
  EXPECT_EQ(View().DevMainVersion, NewMain);
  // Texts keeps first appearances in order, so step 1 of 2 must appear before step 2 of 2.
  const qsizetype first = Texts.indexOf(UpdaterText::Step.arg(1).arg(2));
  const qsizetype second = Texts.indexOf(UpdaterText::Step.arg(2).arg(2));
  EXPECT_GE(first, 0);
  EXPECT_GT(second, first);
}

TEST_F(UpdaterSessionTest, DeviceFoundInItsBootloaderCanBeUpdated) {
  // Although the simulator starts in its bootloader, the session still ends with the can-update
  // text, icon and button.
  Start("3.1.0.7", NewBoot, {"--start-in", "boot"});
  ASSERT_TRUE(WaitSettled());
  EXPECT_EQ(Session->FoundMode(), 2);
  EXPECT_EQ(View().Icon, uiReady);
  EXPECT_EQ(View().InfoText, UpdaterText::CanUpdate);
  EXPECT_TRUE(View().UpdateEnabled);
}

TEST_F(UpdaterSessionTest, WrongHardwareKeepsTheButtonDisabled) {
  Start("3.1.0.7", NewBoot, {"--fault", "hardware=3.2"});
  ASSERT_TRUE(WaitSettled());
  EXPECT_EQ(View().Icon, uiWrongHardware);
  // The text is filled with "3.1" rather than the device's 3.2, and both device versions are still
  // read and shown.
  EXPECT_EQ(View().InfoText, UpdaterText::WrongHardware.arg("3.1"));
  EXPECT_FALSE(View().UpdateEnabled);
  EXPECT_FALSE(View().DevBootVersion.isEmpty());
  EXPECT_FALSE(View().DevMainVersion.isEmpty());
}

TEST_F(UpdaterSessionTest, StalledStepEndsWithTheProblemText) {
  // The device never closes the transfer of the image: the watchdog ends the step.
  Start("3.1.0.7", NewBoot, {"--fault", "no-ok-after-transfer"});
  ASSERT_TRUE(WaitSettled());
  Session->OnUpdateButtonClick();
  ASSERT_TRUE(WaitUpdateEnd());
  // The failed step resets the progress and leaves the device not ready, while the port stays
  // connected.
  EXPECT_EQ(View().InfoText, UpdaterText::Problems);
  EXPECT_EQ(View().Icon, uiFailure);
  EXPECT_EQ(View().ProgressPos, 0);
  EXPECT_FALSE(View().UpdateEnabled);
  EXPECT_FALSE(Session->DeviceReady());
  EXPECT_TRUE(Session->Controller()->IsConnected());
}

TEST_F(UpdaterSessionTest, UnplugDuringTransferShowsNoDeviceAtOnce) {
  Start("3.1.0.7", NewBoot, {"--fault", "unplug-after=30000"});
  ASSERT_TRUE(WaitSettled());
  // Sent before the click, so it is already in effect when the unplug fault fires during the
  // transfer.
  Sim->Command("stay-away");
  Session->OnUpdateButtonClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return View().Icon == uiNoDevice; }, msFlow));
  EXPECT_EQ(View().InfoText, UpdaterText::ConnectDevice);
  // The removal ends the update by itself: no watchdog is left running and no progress is shown.
  EXPECT_FALSE(Session->IsUpdating());
  EXPECT_FALSE(Session->WatchDogTimer().isActive());
  EXPECT_FALSE(View().ProgressVisible);
  EXPECT_FALSE(View().UpdateEnabled);
  EXPECT_EQ(View().DevBootVersion, "");
  // The problem text of the watchdog never appeared: the removal was seen first.
  EXPECT_FALSE(Texts.contains(UpdaterText::Problems));
}

}  // namespace
