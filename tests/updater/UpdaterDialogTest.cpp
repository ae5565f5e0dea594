/*
 * Tests the updater's main form offscreen: each test gets a fresh form, finds its widgets by
 * object name, feeds it a TUpdaterView through ShowView and checks what the widgets show, that
 * UpdateClicked fires only while the button is enabled, and that the status pictures are 48×48 and
 * differ from each other.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "updater/KorvanGsm3UpdaterMain.h"
#include "updater/StatusIcons.h"
#include "workflows/UpdaterTexts.h"

namespace {

class UpdaterDialogTest : public ::testing::Test {
protected:
  // Runs once per suite; the platform variable must be set before the QApplication is built, and
  // argc and argv are static because QApplication keeps references to them for its whole life.
  static void SetUpTestSuite() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "updater_dialog_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }

  template <class T>
  T* Child(const char* name) {
    // A failed lookup is recorded as a test failure but still returns null, so a caller that
    // dereferences it will crash the test.
    T* w = Form.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QString Text(const char* edit) { return Child<QLineEdit>(edit)->text(); }

  // Built anew for every test, after SetUpTestSuite has made the QApplication it needs.
  TKorvanGsm3UpdaterMainForm Form{QApplication::applicationFilePath()};
};

TEST_F(UpdaterDialogTest, StartsAsAFixedDialogWithUnknownVersionsAndNoUpdate) {
  Form.show();
  EXPECT_TRUE(Form.windowTitle().startsWith("Обновление Korvan GSM III v"));
  EXPECT_EQ(Form.minimumSize(), Form.maximumSize());
  EXPECT_GE(Form.width(), 319);
  EXPECT_GE(Form.height(), 230);
  EXPECT_EQ(Text("CurrBootVersionEdit"), "Неизвестна");
  EXPECT_EQ(Text("CurrMainVersionEdit"), "Неизвестна");
  EXPECT_TRUE(Child<QLineEdit>("NewMainVersionEdit")->isReadOnly());
  EXPECT_EQ(Child<QLabel>("CurrBootVersionLabel")->text(), "Текущая версия  бутлоадера :");
  EXPECT_FALSE(Child<QPushButton>("UpdateButton")->isEnabled());
  EXPECT_EQ(Child<QPushButton>("UpdateButton")->text(), "Обновить устройство");
  // The form is shown, so isVisible being false here means the widget itself is hidden.
  EXPECT_FALSE(Child<QCheckBox>("SetCidEpafCB")->isVisible());
  EXPECT_FALSE(Child<QProgressBar>("ProgressBar")->isVisible());
  EXPECT_EQ(Form.ShownIcon(), uiNoDevice);
}

TEST_F(UpdaterDialogTest, ShowsWhatTheWorkflowSignalsAndForwardsTheClick) {
  Form.show();
  TUpdaterView view;
  view.DevBootVersion = "1.4.0.1";
  view.DevMainVersion = "1.4.0.2";
  view.NewBootVersion = "1.4.0.2";
  view.NewMainVersion = "1.4.0.3";
  // Fills the step text's placeholders in order, giving "Шаг 1 из 2" in the label checked below.
  view.InfoText = UpdaterText::Step.arg(1).arg(2);
  view.Icon = uiReady;
  view.UpdateEnabled = true;
  view.ProgressVisible = true;
  view.ProgressMax = 70000;
  view.ProgressPos = 35000;
  Form.ShowView(view);
  EXPECT_EQ(Text("CurrBootVersionEdit"), "1.4.0.1");
  EXPECT_EQ(Text("CurrMainVersionEdit"), "1.4.0.2");
  EXPECT_EQ(Text("NewBootVersionEdit"), "1.4.0.2");
  EXPECT_EQ(Text("NewMainVersionEdit"), "1.4.0.3");
  EXPECT_EQ(Child<QLabel>("InfoLabel")->text(),
            "Идет процесс обновления программного обеспечения Korvan GSM III.\n\n          Шаг 1 из 2");
  EXPECT_TRUE(Child<QLabel>("InfoLabel")->wordWrap());
  EXPECT_EQ(Form.ShownIcon(), uiReady);
  auto* bar = Child<QProgressBar>("ProgressBar");
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->maximum(), 70000);
  EXPECT_EQ(bar->value(), 35000);

  QSignalSpy clicked(&Form, &TKorvanGsm3UpdaterMainForm::UpdateClicked);
  QTest::mouseClick(Child<QPushButton>("UpdateButton"), Qt::LeftButton);
  EXPECT_EQ(clicked.count(), 1);
  // A disabled button ignores the click, so the second click must leave the count at one.
  view.UpdateEnabled = false;
  Form.ShowView(view);
  QTest::mouseClick(Child<QPushButton>("UpdateButton"), Qt::LeftButton);
  EXPECT_EQ(clicked.count(), 1);
}

TEST_F(UpdaterDialogTest, FiveDistinctStatusPictures) {
  QList<QImage> seen;
  // Walks every value from uiFailure through uiReady and compares each picture with all the
  // earlier ones.
  for (int icon = uiFailure; icon <= uiReady; ++icon) {
    const QImage image = UpdaterStatusIcon(icon).toImage();
    EXPECT_EQ(image.size(), QSize(48, 48));
    for (const QImage& other : seen) EXPECT_NE(image, other) << icon;
    seen.append(image);
  }
}

}  // namespace
