// The updater's window over its workflow and korvan-cli's simulator: what the
// user sees from connection to a finished update.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "DevSimFixture.h"
#include "FirmwareImageFixture.h"
#include "updater/KorvanGsm3UpdaterMain.h"
#include "workflows/MessageBoxes.h"
#include "workflows/UpdaterSession.h"
#include "workflows/UpdaterTexts.h"

namespace {

TEST(UpdaterWindow, ReflectsTheWorkflowFromConnectionToSuccess) {
  // The platform has to be chosen before the QApplication is built so the form can be shown
  // without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  UseShortDeviceWaits();
  // These are static because QApplication keeps referring to argc and argv for as long as it
  // lives; the instance check builds it only once per process.
  static int argc = 1;
  static char name[] = "updater_window_tests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);

  QTemporaryDir folder;
  // The 50000 passed here comes back as the progress bar's maximum once the update starts.
  ASSERT_TRUE(WriteTestFile(QDir(folder.path()).filePath("KorvanGsm3_Main.bin"), MakeFirmwareImage("3.1.0.9", 50000)));
  ASSERT_TRUE(WriteTestFile(QDir(folder.path()).filePath("KorvanGsm3_Boot.bin"), MakeFirmwareImage("3.1.0.3", 9000)));
  TDevSim sim({"--main-version", "3.1.0.7", "--boot-version", "3.1.0.3"});
  ASSERT_TRUE(sim.Ready);

  TKorvanGsm3UpdaterMainForm form(QApplication::applicationFilePath());
  TScriptedMessageBoxes boxes;
  TUpdaterSession session(UpdaterReadIni(folder.path(), folder.path()), boxes);
  // Both connections are made before Start, so any view the session emits while starting already
  // reaches the form.
  QObject::connect(&session, &TUpdaterSession::ViewChanged, &form, &TKorvanGsm3UpdaterMainForm::ShowView);
  QObject::connect(&form, &TKorvanGsm3UpdaterMainForm::UpdateClicked, &session, &TUpdaterSession::OnUpdateButtonClick);
  ASSERT_TRUE(session.Start(sim.Link));
  form.show();

  auto* button = form.findChild<QPushButton*>("UpdateButton");
  auto* info = form.findChild<QLabel*>("InfoLabel");
  auto* bar = form.findChild<QProgressBar*>("ProgressBar");
  auto text = [&](const char* edit) { return form.findChild<QLineEdit*>(edit)->text(); };
  // Before the simulator answers, the current version is unknown, but the new version is already
  // read from the files.
  EXPECT_EQ(info->text(), UpdaterText::ConnectDevice);
  EXPECT_EQ(form.ShownIcon(), uiNoDevice);
  EXPECT_EQ(text("NewMainVersionEdit"), "3.1.0.9");
  EXPECT_EQ(text("CurrMainVersionEdit"), "Неизвестна");

  // The button being enabled shows that the device was identified and can be updated; the wait
  // gives up after 20 s.
  ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 20000));
  EXPECT_EQ(info->text(), UpdaterText::CanUpdate);
  EXPECT_EQ(form.ShownIcon(), uiReady);
  EXPECT_EQ(text("CurrMainVersionEdit"), "3.1.0.7");
  EXPECT_EQ(text("CurrBootVersionEdit"), "3.1.0.3");
  EXPECT_FALSE(bar->isVisible());

  // The checks right after the click expect the view to change synchronously, inside the click,
  // before the event loop runs again.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_FALSE(button->isEnabled());
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->maximum(), 50000);
  // The step text is expected to read 1 of 1, consistent with only the main image differing from
  // the device.
  EXPECT_EQ(info->text(), UpdaterPlainText(UpdaterText::Step.arg(1).arg(1)));

  // The wait is on the session rather than on a widget, so the checks below run after its last
  // view.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !session.IsUpdating(); }, 20000));
  EXPECT_EQ(info->text(), UpdaterPlainText(UpdaterText::Updated));
  EXPECT_EQ(form.ShownIcon(), uiReady);
  EXPECT_EQ(text("CurrMainVersionEdit"), "3.1.0.9");
  // With the device now at the files' versions, the button stays disabled.
  EXPECT_FALSE(button->isEnabled());
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(boxes.Shown.isEmpty());
}

}  // namespace
