// The configurator window against korvan-devsim when the device misbehaves:
// a transfer the device refuses or leaves unanswered, and a storage clearing
// that never ends. The toolbar is clicked as a user clicks it, and the window
// must be usable again afterwards: the next command reaches a clean device.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "DevSimFixture.h"
#include "configurator/KorvanGsm3ConfigMain.h"
#include "configurator/StatusTextLabel.h"
#include "workflows/ConfiguratorSession.h"
#include "workflows/MessageBoxes.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// The window in a private program folder holding the default tables; its INI
// asks for the protocol log in that folder.
struct TWindow {
  explicit TWindow(const QString& port) {
    const QDir folder(Folder.path());
    QFile::copy(QStringLiteral(KORVAN_BIN_DIR "/KorvanGsm3Config.KorvanCid"),
                folder.filePath("KorvanGsm3Config.KorvanCid"));
    QFile ini(folder.filePath("KorvanGsm3Config.ini"));
    if (ini.open(QIODevice::WriteOnly))
      ini.write("[ProgrammSet]\r\nControllerLogFileName=" + folder.filePath("logs/protocol.log").toUtf8() + "\r\n");
    ini.close();
    folder.mkdir("logs");
    TConfiguratorOptions options;
    options.ProgramFolder = Folder.path();
    options.IniFolder = Folder.path();
    options.PortOption = port;
    options.Messages = &Boxes;
    Form = std::make_unique<TKorvanGsm3ConfigMainForm>(options);
  }
  // The protocol log (one file a day).
  QString Log() const {
    QString text;
    for (const QFileInfo& day : QDir(QDir(Folder.path()).filePath("logs")).entryInfoList(QDir::Files, QDir::Name)) {
      QFile f(day.filePath());
      if (f.open(QIODevice::ReadOnly)) text += QString::fromLatin1(f.readAll());
    }
    return text;
  }
  bool Connected() {
    return QTest::qWaitFor([&] { return Form->StartupDone() && Form->Session()->Connected(); }, 20000);
  }
  // Clicks the toolbar button of Action and waits until the task it started
  // has ended; its success, or nothing when the button was disabled or the
  // task did not end in time.
  std::optional<bool> Click(QAction* action, int ms = 60000) {
    auto* button = qobject_cast<QToolButton*>(Form->findChild<QToolBar*>("ToolBar")->widgetForAction(action));
    if (!button || !button->isEnabled()) return std::nullopt;
    QSignalSpy finished(Form->Session(), &TConfiguratorSession::TaskFinished);
    QTest::mouseClick(button, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return !finished.isEmpty(); }, ms)) return std::nullopt;
    return finished.first().at(1).toBool();
  }
  QStringList BoxTexts() const {
    QStringList texts;
    for (const auto& b : Boxes.Shown) texts << b.Text;
    return texts;
  }

  QTemporaryDir Folder;
  TScriptedMessageBoxes Boxes;
  std::unique_ptr<TKorvanGsm3ConfigMainForm> Form;
};

TEST(ConfiguratorWindowDevSim, FailedTransferLeavesTheDeviceReadyForTheNextOne) {
  struct TCase {
    const char* Name;
    const char* Fault;
    QAction* TKorvanGsm3ConfigMainForm::*Action;
    const char* DoneText;
    const char* FailText;  // the status after the failure, or the box when the device is asked again
  };
  const TCase cases[] = {
      {"tables download refused", "main-unknown=DOWNLOAD_CID2EPAF", &TKorvanGsm3ConfigMainForm::ReadAction,
       "Чтение конфигурации завершено", "Ошибочное завершение чтения конфигурации"},
      {"settings download unanswered", "silent=DOWNLOAD_SETTINGS", &TKorvanGsm3ConfigMainForm::ReadAction,
       "Чтение конфигурации завершено", "Ошибочное завершение чтения конфигурации"},
      {"upload refused", "refuse-upload", &TKorvanGsm3ConfigMainForm::WriteAction, "Запись конфигурации завершена",
       "Ошибочное завершение записи"},
  };
  UseShortDeviceWaits();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDevSim sim({"--fault", c.Fault});
    ASSERT_TRUE(sim.Ready);
    TWindow w(sim.Link);
    ASSERT_TRUE(w.Connected());
    QAction* action = w.Form.get()->*c.Action;
    w.Boxes.Answers = {TMsgButton::Yes};
    EXPECT_EQ(w.Click(action), false);
    EXPECT_FALSE(w.Form->Session()->Busy());
    EXPECT_TRUE(w.Form->StateStatus->text() == QString::fromUtf8(c.FailText) ||
                w.BoxTexts().contains(QString::fromUtf8(c.FailText)))
        << w.Form->StateStatus->text().toStdString() << " | " << w.BoxTexts().join('|').toStdString();
    EXPECT_TRUE(w.Log().contains(" OUT: CAN CAN\r\n")) << w.Log().toStdString();

    sim.Command("clear");
    // The window offers the action again once the device is ready for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return action->isEnabled(); }, 20000));
    w.Boxes.Shown.clear();
    w.Boxes.Answers = {TMsgButton::Yes};
    EXPECT_EQ(w.Click(action), true) << w.Log().toStdString();
    EXPECT_TRUE(w.BoxTexts().contains(QString::fromUtf8(c.DoneText))) << w.BoxTexts().join('|').toStdString();
  }
}

// A device that never answers "storage_format" (nor sends a trace line) ends
// the clearing after 60 s of silence; the window can be closed again, and the
// next command is not refused as if the clearing were still outstanding.
TEST(ConfiguratorWindowDevSim, ClearStorageWithoutAnyAnswerEndsAfterItsSilence) {
  UseShortDeviceWaits();
  TDevSim sim({"--fault", "silent=storage_format"});
  ASSERT_TRUE(sim.Ready);
  TWindow w(sim.Link);
  ASSERT_TRUE(w.Connected());
  w.Boxes.Answers = {TMsgButton::Yes};
  EXPECT_EQ(w.Click(w.Form->StorageFormatAction), false);
  EXPECT_EQ(w.BoxTexts(), QStringList{QStringLiteral("Удалить все события из хранилища Korvan GSM III?")});
  EXPECT_EQ(w.Form->StateStatus->text(),
            QStringLiteral("Не получен ответ от Korvan GSM III. Переподключите Korvan GSM III."));
  EXPECT_TRUE(w.Form->NewAction->isEnabled());
  sim.Command("clear");
  w.Boxes.Shown.clear();
  EXPECT_EQ(w.Click(w.Form->ReadAction), true) << w.Log().toStdString();
  w.Form->show();
  EXPECT_TRUE(w.Form->close());
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
