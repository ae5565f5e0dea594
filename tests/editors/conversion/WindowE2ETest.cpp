// A conversion changed in the EPAF-to-CID summary frame (the panel the window
// shows) travels to the transmitter with Write and comes back into a fresh
// window with Read.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "DevSimFixture.h"
#include "TableEditorsTestUtil.h"
#include "configurator/KorvanGsm3ConfigMain.h"
#include "editors/conversion/EpafCidSettings.h"
#include "editors/framework/SettingsPanel.h"
#include "workflows/ConfiguratorSession.h"

namespace {

// Runs a full configurator window in a temporary folder that serves as both program and INI
// folder, with a copy of the KorvanCid file and the given port.
struct TWindowRig {
  explicit TWindowRig(const QString& port) {
    QFile::copy(QStringLiteral(KORVAN_BIN_DIR "/KorvanGsm3Config.KorvanCid"),
                QDir(Folder.path()).filePath("KorvanGsm3Config.KorvanCid"));
    TConfiguratorOptions options;
    options.ProgramFolder = Folder.path();
    options.IniFolder = Folder.path();
    options.PortOption = port;
    options.Messages = &Boxes;
    Form = std::make_unique<TKorvanGsm3ConfigMainForm>(options);
  }
  bool Connect() {
    // qWaitFor keeps processing events while polling, so the window can finish start-up and
    // connect within 20 seconds.
    return QTest::qWaitFor([&] { return Form->StartupDone() && Form->Session()->Connected(); }, 20000);
  }
  // Runs an action of the window until its task ends; its success.
  bool Run(QAction* action) {
    // The spy is made before trigger, so a task that ends during trigger itself is still recorded.
    QSignalSpy finished(Form->Session(), &TConfiguratorSession::TaskFinished);
    action->trigger();
    if (!QTest::qWaitFor([&] { return !finished.isEmpty(); }, 60000)) return false;
    // The second argument of the first TaskFinished emission is read as the task's success.
    return finished.first().at(1).toBool();
  }
  // Members are destroyed in reverse order, so Form goes before Boxes and Folder, which it refers
  // to.
  QTemporaryDir Folder;
  TScriptedMessageBoxes Boxes;
  std::unique_ptr<TKorvanGsm3ConfigMainForm> Form;
};

TEST(ConversionPanelsE2E, ChangeMadeInTheFramesIsWrittenAndReadBack) {
  StartApplication();
  UseShortDeviceWaits();
  TDevSim sim;
  ASSERT_TRUE(sim.Ready);
  {
    TWindowRig writer(sim.Link);
    ASSERT_TRUE(writer.Connect());
    auto* epaf = qobject_cast<TEpafCidSettingsFrame*>(writer.Form->Frame(piEpafCid));
    ASSERT_NE(epaf, nullptr);
    writer.Form->Panel(piEpafCid)->ShowInfoPanel();
    Retype(epaf->EpafCodeEdit(), "AB");
    Retype(epaf->CidCodeEdit(), "1999");
    Retype(epaf->ZoneNumberEdit(), "1F");
    ASSERT_TRUE(epaf->OperationButton()->isEnabled());
    QTest::mouseClick(epaf->OperationButton(), Qt::LeftButton);
    // Scripts a Yes for any question the write shows.
    writer.Boxes.Answers = {TMsgButton::Yes};
    ASSERT_TRUE(writer.Run(writer.Form->WriteAction));
  }
  TWindowRig reader(sim.Link);
  ASSERT_TRUE(reader.Connect());
  const TEpafCid* before = reader.Form->EpafCidList()->GetItem(1);
  // Checks that the fresh window's table does not already hold the new code, so the later match
  // proves that Read brought it back.
  EXPECT_FALSE(before && before->CidCodeStr() == "1999");  // the default tables
  ASSERT_TRUE(reader.Run(reader.Form->ReadAction));
  auto* epaf = qobject_cast<TEpafCidSettingsFrame*>(reader.Form->Frame(piEpafCid));
  reader.Form->Panel(piEpafCid)->ShowInfoPanel();
  // Typing "AB" looks up the slot that was read back and fills the code and zone from it.
  Retype(epaf->EpafCodeEdit(), "AB");
  EXPECT_EQ(epaf->CidCodeEdit()->text(), "1999");
  EXPECT_EQ(epaf->ZoneNumberEdit()->text(), "1F");
  EXPECT_EQ(epaf->OperationButton()->text(), "Удалить");
}

}  // namespace
