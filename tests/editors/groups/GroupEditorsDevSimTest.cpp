// Every group (the account and the SIM regimes among them) edited through its
// widgets in the configurator window, saved, written to korvan-devsim, read
// back into a freshly started window and saved again: both saved file pairs
// are the same byte for byte, and korvan-cli shows every changed value in the
// file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "DevSimFixture.h"
#include "codes/PartObjNumber.h"
#include "configurator/KorvanGsm3ConfigMain.h"
#include "editors/groups/CsdSettings.h"
#include "editors/groups/CspSettings.h"
#include "editors/groups/Ext232Settings.h"
#include "editors/groups/KorvanObjectsSettings.h"
#include "editors/groups/KorvanOutSettings.h"
#include "editors/groups/MainSettings.h"
#include "editors/groups/OnlineSettings.h"
#include "editors/framework/SettingsPanel.h"
#include "editors/groups/SimRegimSettings.h"
#include "editors/groups/VoiceGsmSettings.h"
#include "editors/groups/ZonesSettings.h"
#include "workflows/ConfigurationFiles.h"
#include "workflows/ConfiguratorSession.h"
#include "workflows/MessageBoxes.h"

namespace {

// Stands in for the window's file dialogs: open and save both hand out the next scripted answer,
// so a test queues file names before it triggers an action.
class TSaveDialogs : public IFileDialogs {
public:
  QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return Next(); }
  QString SaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return Next(); }
  // Answers are taken first in, first out; once the list is empty every dialog returns an empty
  // QString.
  QString Next() { return Answers.isEmpty() ? QString() : Answers.takeFirst(); }
  QStringList Answers;
};

// The window in a private program folder holding the default tables.
struct TWindow {
  // Each window gets its own temporary folder holding a copy of the default tables, used as both
  // program and ini folder, so the first window's ini state cannot reach the second.
  TWindow(const QString& port) {
    QFile::copy(QStringLiteral(KORVAN_BIN_DIR "/KorvanGsm3Config.KorvanCid"),
                Folder.filePath("KorvanGsm3Config.KorvanCid"));
    Options.ProgramFolder = Folder.path();
    Options.IniFolder = Folder.path();
    Options.Messages = &Boxes;
    Options.FileDialogs = &Dialogs;
    Options.PortOption = port;
    Form = std::make_unique<TKorvanGsm3ConfigMainForm>(Options);
    // Started is true only if StartupFinished arrives within 5 s and its first argument is true.
    QSignalSpy finished(Form.get(), &TKorvanGsm3ConfigMainForm::StartupFinished);
    Started = finished.wait(5000) && finished.at(0).at(0).toBool();
  }
  template <class F>
  F* Frame(int index) const {
    // The cast is unchecked: the index must name a frame of class F, such as piCsd with
    // TCsdSettingsFrame.
    return static_cast<F*>(Form->Frame(index));
  }
  bool Run(QAction* action) {
    // The spy exists before the trigger, so a task that ends quickly is still counted; the result
    // is the second argument of the first TaskFinished emission, waited for up to 60 s.
    QSignalSpy finished(Form->Session(), &TConfiguratorSession::TaskFinished);
    action->trigger();
    return finished.wait(60000) && finished.at(0).at(1).toBool();
  }
  // All box texts joined with " | ", for the failure messages of the asserts.
  QString Messages() const {
    QStringList texts;
    for (const auto& b : Boxes.Shown) texts << b.Text;
    return texts.join(" | ");
  }

  // Members are destroyed in reverse order, so Form goes first while the boxes and dialogs that
  // Options points at still exist, and the folder is removed last.
  QTemporaryDir Folder;
  TScriptedMessageBoxes Boxes;
  TSaveDialogs Dialogs;
  TConfiguratorOptions Options;
  std::unique_ptr<TKorvanGsm3ConfigMainForm> Form;
  bool Started = false;
};

// A file that cannot be opened reads as an empty array, so a missing file compares equal to an
// empty one.
QByteArray Bytes(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Selecting all first makes the typed text replace the old one; an empty text types nothing and
// leaves the old text in place.
void Type(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

void TypeCell(QTableView* view, int row, int column, const QString& text) {
  view->setCurrentIndex(view->model()->index(row, column));
  QTest::keyClick(view, Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  // An ASSERT in a void helper only returns from the helper, so the test goes on and fails later
  // on the missing value.
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  // Lets the view commit the editor's text before the next cell is edited.
  QCoreApplication::processEvents();
}

// Panels the window keeps hidden (and disabled) are edited through their
// controls' own setters; the shown ones with keys.
void EditEveryGroup(TWindow& w) {
  TKorvanGsm3ConfigMainForm& f = *w.Form;
  // Opening every panel first puts the key-driven widgets on screen.
  f.OpenAllAction->trigger();
  Type(w.Frame<TMainSettingsFrame>(piMain)->AccountEdit, "4711");

  auto* out = w.Frame<TKorvanOutSettingsFrame>(piKorvanOut);
  out->FormatCB->setCurrentIndex(1);
  out->ObjectEdit->setText("77");
  out->KeyEdit->setText("34565");
  out->AutoTestTimeHourEdit->setText("2");
  out->AutoTestTimeMinEdit->setText("15");
  out->AutoTestUseLastCB->setCurrentIndex(1);
  out->AutoTestEpafCodeEdit->setText("BA");
  out->PacketEdit->setText("7");
  out->CadrEdit->setText("4");
  out->PacketDelayEdit->setText("6");
  out->MixCB->setCurrentIndex(1);
  out->MixCountEdit->setText("3");

  auto* objects = w.Frame<TKorvanObjectsSettingsFrame>(piKorvanObjects);
  objects->Part0Edit->setText("5");
  // Row 1 of the objects table is partition 0x12, which the test later reads back from the
  // window's live list as 300.
  objects->View->model()->setData(objects->View->model()->index(1, 2), "300");  // partition 12

  auto* zone2 = w.Frame<TZonesSettingsFrame>(piZone2);
  zone2->LineTypeCB->setCurrentIndex(1);
  zone2->DeadTimeEdit->setText("20");
  // Zone 2's edits land under tag 21.1 and zone 4's under 21.3 in the expected list below, for
  // example 900 at 21.3.2.1.
  zone2->View->model()->setData(zone2->View->model()->index(1, 2), "133");
  zone2->View->model()->setData(zone2->View->model()->index(1, 1), "5");
  auto* zone4 = w.Frame<TZonesSettingsFrame>(piZone4);
  zone4->View->model()->setData(zone4->View->model()->index(1, 3), "900");

  auto* csp = w.Frame<TCspSettingsFrame>(piCsp);
  // Row 4 of the operator table becomes tags 2.4.0 and 2.4.1, which the CLI prints as quoted
  // strings.
  TypeCell(csp->View, 4, 1, "TESTOP");
  TypeCell(csp->View, 4, 2, "25011");

  auto* csd = w.Frame<TCsdSettingsFrame>(piCsd);
  Type(csd->ParamEdits[2], "30");
  Type(csd->NumberEdits[0], "+79001234567");
  auto* voice = w.Frame<TVoiceGsmSettingsFrame>(piVoiceGsm);
  Type(voice->ParamEdits[2], "25");
  Type(voice->NumberEdits[1], "89001112233");

  auto* online = w.Frame<TOnlineSettingsFrame>(piOnline);
  TypeCell(online->View, 0, 1, "srv.test");
  TypeCell(online->View, 0, 2, "5001");
  online->OnlineProtocolCB->setFocus();
  // One Down key selects the next protocol entry; after the read it shows as "Korvan GSM II" and
  // as tag 3.4.2 = 1.
  QTest::keyClick(online->OnlineProtocolCB, Qt::Key_Down);

  // The second SIM card: "Нет" -> "Каналы GPRS и CSD".
  auto* sim = w.Frame<TSimRegimSettingsFrame>(piSimRegim);
  sim->Sim2RegimCB->setFocus();
  // Starting at the first entry, three Down presses reach the fourth.
  for (int i = 0; i < 3; ++i) QTest::keyClick(sim->Sim2RegimCB, Qt::Key_Down);
}

TEST(GroupEditorsDevSim, EveryGroupSurvivesWriteAndReadIntoANewWindow) {
  // Set before the simulator and both windows are created, so all of them see the same scale.
  qputenv("KORVAN_TIME_SCALE", "0.2");
  TDevSim sim({"--main-version", "3.1.0.7"});
  ASSERT_TRUE(sim.Ready);
  const QDir dir(sim.Dir.path());
  const QString first = dir.filePath("first.KorvanCnf");
  const QString second = dir.filePath("second.KorvanCnf");
  {
    TWindow w(sim.Link);
    ASSERT_TRUE(w.Started) << w.Messages().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Form->Session()->Connected(); }, 20000));
    EditEveryGroup(w);
    w.Dialogs.Answers = {first};
    w.Form->SaveFileAction->trigger();
    ASSERT_TRUE(QFile::exists(first)) << w.Messages().toStdString();
    // A Yes is queued for any box the write shows.
    w.Boxes.Answers = {TMsgButton::Yes};
    ASSERT_TRUE(w.Run(w.Form->WriteAction)) << w.Messages().toStdString();
  }
  TWindow w(sim.Link);
  ASSERT_TRUE(w.Started);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Form->Session()->Connected(); }, 20000));
  // A "0" here shows that the new window starts without the first one's values, so the checks
  // after the read test what came back from the device.
  EXPECT_EQ(w.Frame<TKorvanOutSettingsFrame>(piKorvanOut)->ObjectEdit->text(), "0");
  ASSERT_TRUE(w.Run(w.Form->ReadAction)) << w.Messages().toStdString();

  // What the widgets show after the read.
  auto* out = w.Frame<TKorvanOutSettingsFrame>(piKorvanOut);
  EXPECT_EQ(out->KeyEdit->text(), "34565");
  EXPECT_EQ(out->AutoTestTimeHourEdit->text(), "2");
  EXPECT_EQ(out->AutoTestEpafCodeEdit->text(), "BA");
  auto* objects = w.Frame<TKorvanObjectsSettingsFrame>(piKorvanObjects);
  EXPECT_EQ(objects->Part0Edit->text(), "5");
  EXPECT_EQ(objects->View->model()->index(1, 2).data().toString(), "300");
  EXPECT_EQ(w.Frame<TZonesSettingsFrame>(piZone2)->DeadTimeEdit->text(), "20");
  auto* online = w.Frame<TOnlineSettingsFrame>(piOnline);
  EXPECT_EQ(online->OnlineProtocolCB->currentText(), "Korvan GSM II");
  EXPECT_TRUE(online->CloudAddressEdit->isHidden());
  EXPECT_EQ(w.Frame<TSimRegimSettingsFrame>(piSimRegim)->Sim2RegimCB->currentText(), "Каналы GPRS и CSD");
  EXPECT_EQ(w.Frame<TMainSettingsFrame>(piMain)->AccountEdit->text(), "4711");

  w.Dialogs.Answers = {second};
  w.Form->SaveFileAction->trigger();
  // The first save must be 4096 bytes, and the second must equal it byte for byte; the same holds
  // for each save's companion file, which must not be empty.
  ASSERT_EQ(Bytes(first).size(), 4096);
  EXPECT_EQ(Bytes(second), Bytes(first));
  EXPECT_FALSE(Bytes(CompanionFileName(first)).isEmpty());
  EXPECT_EQ(Bytes(CompanionFileName(second)), Bytes(CompanionFileName(first)));
  TPartObjNumberList* live = w.Form->PartObjNumberList();
  EXPECT_EQ(live->GetObjNumber(0x12), 300);

  QProcess cli;
  // Prints every value of the second saved file, waiting up to 10 s.
  cli.start(QStringLiteral(KORVAN_BIN_DIR "/korvan-cli"), {"show", second});
  ASSERT_TRUE(cli.waitForFinished(10000));
  // One line per value: tag path, name, value, where it came from.
  QMap<QString, QString> shown;
  for (const QString& line : QString::fromUtf8(cli.readAllStandardOutput()).split('\n')) {
    const QStringList fields = line.split('\t');
    // Field 0 is the tag path and field 2 the value; lines with fewer than three fields, such as
    // the empty one after the last newline, are skipped, and a repeated path keeps its last value.
    if (fields.size() >= 3) shown[fields[0]] = fields[2];
  }
  const QList<QPair<const char*, const char*>> expected = {
      {"1", "4711"},          {"19.0", "1"},          {"19.1", "77"},          {"19.2", "1797"},
      {"19.3", "5"},          {"19.4", "7"},          {"19.5", "4"},           {"19.6", "6"},
      {"19.7", "1"},          {"19.8", "3"},          {"19.9", "135"},         {"19.10", "1"},
      {"19.11", "26"},        {"21.1.0", "1"},        {"21.1.5", "20"},        {"21.1.4.1", "133"},
      {"21.1.3.1", "5"},      {"21.3.2.1", "900"},    {"2.4.0", "\"TESTOP\""}, {"2.4.1", "\"25011\""},
      {"22.0.2", "30"},       {"23.0.0", "\"+79001234567\""},                  {"24.0.2", "25"},
      {"25.0.1", "\"89001112233\""},                 {"3.0.0", "\"srv.test\""}, {"3.0.1", "\"5001\""},
      {"3.4.2", "1"},         {"26.0", "0"},          {"15.2.2", "\"GC\""},
  };
  // A path the CLI never printed yields an empty string, so it fails with the path named.
  for (const auto& [path, value] : expected) EXPECT_EQ(shown.value(path), value) << path;
}

}  // namespace

int main(int argc, char** argv) {
  // The platform is set before QApplication is built, so the test runs with no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
