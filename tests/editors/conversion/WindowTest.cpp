// The summary frames inside the configurator window: their panels, the export
// actions following OnListChange, and the boxes emptied whenever the window
// replaces the live tables.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include "TableEditorsTestUtil.h"
#include "configurator/KorvanGsm3ConfigMain.h"
#include "editors/conversion/CidEpafSettings.h"
#include "editors/conversion/EpafCidListEdit.h"
#include "editors/conversion/EpafCidSettings.h"
#include "editors/framework/SettingsPanel.h"

namespace {

TEST(ConversionPanelsInTheWindow, EditTheLiveTablesAndFollowTheirReplacement) {
  StartApplication();
  QTemporaryDir folder;
  // The window runs against a private copy of the KorvanCid file in the temporary folder.
  ASSERT_TRUE(QFile::copy(QStringLiteral(KORVAN_BIN_DIR "/KorvanGsm3Config.KorvanCid"),
                          QDir(folder.path()).filePath("KorvanGsm3Config.KorvanCid")));
  TScriptedMessageBoxes boxes;
  TConfiguratorOptions options;
  options.ProgramFolder = folder.path();
  options.IniFolder = folder.path();
  // The port names a path in the temporary folder that is never created, so the test waits only
  // for StartupDone, not for a connection.
  options.PortOption = QDir(folder.path()).filePath("no-device");
  options.Messages = &boxes;
  TKorvanGsm3ConfigMainForm form(options);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.StartupDone(); }, 10000));

  EXPECT_EQ(form.Panel(piCidEpaf)->PanelCaption(), "Преобразование кодов ContactID в коды EPAF");
  EXPECT_EQ(form.Panel(piEpafCid)->PanelCaption(), "Преобразование кодов EPAF в коды ContactID");
  auto* cid = qobject_cast<TCidEpafSettingsFrame*>(form.Frame(piCidEpaf));
  auto* epaf = qobject_cast<TEpafCidSettingsFrame*>(form.Frame(piEpafCid));
  ASSERT_NE(cid, nullptr);
  ASSERT_NE(epaf, nullptr);
  // Each frame is handed the window's own live table, not a copy.
  EXPECT_EQ(cid->CidEpafList(), form.CidEpafList());
  EXPECT_EQ(epaf->EpafCidList(), form.EpafCidList());
  form.Panel(piEpafCid)->ShowInfoPanel();
  ASSERT_GT(form.EpafCidList()->ActiveCount(), 0);
  EXPECT_TRUE(form.ExportEpafCidAction->isEnabled());

  // Emptying the table in the list editor disables the export; one conversion
  // added in the frame enables it again.
  QTest::mouseClick(epaf->ListButton(), Qt::LeftButton);
  TEpafCidListEditForm* editor = epaf->ListEditor();
  ASSERT_NE(editor, nullptr);
  boxes.Answers.clear();
  // Deletes row 0 until the grid is empty, adding one Yes answer for each delete question.
  while (editor->Grid()->RowCount() > 0) {
    editor->Grid()->FocusRow(0);
    boxes.Answers << TMsgButton::Yes;
    QTest::mouseClick(editor->DeleteButton(), Qt::LeftButton);
  }
  QTest::mouseClick(editor->OkButton(), Qt::LeftButton);
  // OK empties the live table, and the window disables the EPAF export in step with it.
  EXPECT_EQ(form.EpafCidList()->ActiveCount(), 0);
  EXPECT_FALSE(form.ExportEpafCidAction->isEnabled());

  Retype(epaf->EpafCodeEdit(), "SN");
  Retype(epaf->CidCodeEdit(), "1602");
  // A single conversion added in the frame makes the table active again, so the export is
  // re-enabled.
  QTest::mouseClick(epaf->OperationButton(), Qt::LeftButton);
  EXPECT_EQ(form.EpafCidList()->ActiveCount(), 1);
  EXPECT_TRUE(form.ExportEpafCidAction->isEnabled());
  EXPECT_EQ(epaf->CidCodeEdit()->text(), "1602");

  // New configuration: the default tables come back and both frames start empty.
  Retype(cid->CidCodeEdit(), "1130");
  form.NewAction->trigger();
  EXPECT_GT(form.EpafCidList()->ActiveCount(), 1);
  // Both frames are cast to their common base so one loop can check the boxes and the button of
  // each.
  for (TConversionSettingsFrame* frame : {static_cast<TConversionSettingsFrame*>(cid),
                                          static_cast<TConversionSettingsFrame*>(epaf)}) {
    EXPECT_EQ(frame->CidCodeEdit()->text(), "");
    EXPECT_EQ(frame->EpafCodeEdit()->text(), "");
    EXPECT_FALSE(frame->OperationButton()->isEnabled());
  }
}

}  // namespace
