/*
 * Tests the two conversion summary frames, ContactID to EPAF and EPAF to ContactID, each hosted in
 * a settings panel over a live table that the test fills from text rows. Table-driven cases clear
 * the boxes, retype them in order as a user would, then check the normalised box texts, the
 * operation button's caption and enabled state, and the comment label. Operation tests click that
 * button and check the table directly, along with the number of OnListChange emissions. Scripted
 * message boxes answer each delete question. List-editor tests show that only OK copies the
 * editor's working list back into the live table.
 */
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "TableEditorsTestUtil.h"
#include "editors/conversion/CidEpafListEdit.h"
#include "editors/conversion/CidEpafSettings.h"
#include "editors/conversion/EpafCidListEdit.h"
#include "editors/conversion/EpafCidSettings.h"
#include "editors/framework/SettingsPanel.h"

namespace {

// A panel holding the frame, open and shown, over a live table.
template <class TFrame, class TList>
class FrameFixture : public ::testing::Test {
protected:
  // Runs once for each fixture alias. StartApplication makes a QApplication only when none exists,
  // so the second alias reuses the first one's.
  static void SetUpTestSuite() { StartApplication(); }
  // The frame is attached to the panel and given the scripted boxes before the panel is shown. The
  // hide-then-show pair opens the panel the same way OpenPanel does.
  void SetUp() override {
    Panel.resize(800, 200);
    Frame = new TFrame(&Panel);
    Panel.SetSettingsFrame(Frame);
    Frame->SetMessageBoxes(&Boxes);
    Panel.show();
    Panel.HideInfoPanel();
    Panel.ShowInfoPanel();
  }
  // Boxes named as the frame names them: "cid", "zone", "epaf".
  QLineEdit* Box(const std::string& name) const {
    // Any name other than "cid" or "zone" selects the EPAF box, including a misspelt one.
    if (name == "cid") return Frame->CidCodeEdit();
    if (name == "zone") return Frame->ZoneNumberEdit();
    return Frame->EpafCodeEdit();
  }
  // The frame has one operation button whose caption moves between the add, change and delete
  // texts, so caption and enabled state are checked together.
  void ExpectButton(const QString& caption, bool enabled) {
    EXPECT_EQ(Frame->OperationButton()->text(), caption);
    EXPECT_EQ(Frame->OperationButton()->isEnabled(), enabled);
  }
  void ExpectBoxes(const QString& cid, const QString& zone, const QString& epaf) {
    EXPECT_EQ(Frame->CidCodeEdit()->text(), cid);
    EXPECT_EQ(Frame->ZoneNumberEdit()->text(), zone);
    EXPECT_EQ(Frame->EpafCodeEdit()->text(), epaf);
  }

  TSettingsPanelFrame Panel;
  TFrame* Frame = nullptr;
  // The live table that SetCidEpafList or SetEpafCidList hands to the frame. The frame edits it
  // directly, so tests read results from it. The label tests never hand it over.
  TList List;
  TScriptedMessageBoxes Boxes;
};

// One retype step: a box name as Box() understands it, and the text that replaces that box's
// content.
struct TTyping {
  const char* Box;
  const char* Text;
};

// The typing steps run in order from cleared boxes. Then the expected texts of the three boxes,
// the button caption, the enabled state and the comment label text are checked. All strings are
// UTF-8 and pass through QString::fromUtf8.
struct TFrameCase {
  const char* Name;
  std::vector<TTyping> Typing;
  const char* Cid;
  const char* Zone;
  const char* Epaf;
  const char* Button;
  bool Enabled;
  const char* Comment;
};

using CidFrameTest = FrameFixture<TCidEpafSettingsFrame, TCidEpafTypesList>;

// With empty boxes and no list set, the frame shows its labels and the limits 4, 3 and 2 on the
// code, zone and EPAF boxes, and Add is disabled.
TEST_F(CidFrameTest, StartsWithItsRussianLabelsAndADisabledAdd) {
  EXPECT_EQ(Frame->findChild<QLabel*>("CidCodeLabel")->text(), "Код ContactID");
  EXPECT_EQ(Frame->findChild<QLabel*>("ZoneNumberLabel")->text(), "Зона/Пользователь ('xx' для любой)");
  EXPECT_EQ(Frame->findChild<QLabel*>("EpafCodeLabel")->text(), "Код EPAF ('--' для исключения)");
  EXPECT_EQ(Frame->ListButton()->text(), "Список...");
  EXPECT_EQ(Frame->CidCodeEdit()->maxLength(), 4);
  EXPECT_EQ(Frame->ZoneNumberEdit()->maxLength(), 3);
  EXPECT_EQ(Frame->EpafCodeEdit()->maxLength(), 2);
  ExpectButton("Добавить", false);
  // The && chain short-circuits, so InitSettings returning false skips the other two calls, and
  // the expectation still fails.
  EXPECT_TRUE(Frame->InitSettings() && Frame->Apply() && Frame->LoadParameters());
}

// Each case below starts from ClearEdits, so no case relies on the one before it. The final count
// of 2 shows that typing alone never adds to the table.
TEST_F(CidFrameTest, TypingNormalisesTheBoxesAndOffersTheOperation) {
  Fill(List, {{"1130", "5", "AB"}, {"3401", "xx", "--"}});
  Frame->SetCidEpafList(&List);
  // Example traces: cid "1130" with zone "5" matches the first row, so the EPAF box fills with
  // "AB" and delete is offered. Retyping EPAF to "CD" turns the button to change. Zone "05" is not
  // taken as "5", so Add is offered. Upper-case "XX" and lower-case "ab" leave Add disabled.
  const TFrameCase cases[] = {
      {"existing code and zone fill the EPAF box", {{"cid", "1130"}, {"zone", "5"}}, "1130", "5", "AB", "Удалить", true,
       "Тревога Зона 2"},
      {"another EPAF code offers a change", {{"cid", "1130"}, {"zone", "5"}, {"epaf", "CD"}}, "1130", "5", "CD",
       "Изменить", true, "Тревога Зона 56"},
      {"an emptied EPAF box disables", {{"cid", "1130"}, {"zone", "5"}, {"epaf", ""}}, "1130", "5", "", "Добавить",
       false, ""},
      {"xx stays lower case", {{"cid", "3401"}, {"zone", "xx"}}, "3401", "xx", "--", "Удалить", true,
       "Исключенный код (не преобразуется в код EPAF)"},
      {"1f becomes 1F", {{"cid", "3401"}, {"zone", "1f"}, {"epaf", "AC"}}, "3401", "1F", "AC", "Добавить", true,
       "Тревога Зона 3"},
      {"lower-case code upper-cased", {{"cid", "3b4f"}, {"zone", "2"}, {"epaf", "AC"}}, "3B4F", "2", "AC", "Добавить",
       true, "Тревога Зона 3"},
      {"blanks trimmed", {{"cid", " 113"}, {"zone", "7 "}, {"epaf", "AB"}}, "113", "7", "AB", "Добавить", false,
       "Тревога Зона 2"},
      {"05 does not find 1130 / 5", {{"cid", "1130"}, {"zone", "05"}, {"epaf", "CD"}}, "1130", "05", "CD", "Добавить",
       true, "Тревога Зона 56"},
      {"lower-case EPAF kept and refused", {{"cid", "1130"}, {"zone", "7"}, {"epaf", "ab"}}, "1130", "7", "ab",
       "Добавить", false, ""},
      {"upper-case XX is no zone", {{"cid", "1130"}, {"zone", "XX"}, {"epaf", "CD"}}, "1130", "XX", "CD", "Добавить",
       false, "Тревога Зона 56"},
      {"EPAF typed first, then the existing code", {{"epaf", "AB"}, {"cid", "1130"}, {"zone", "5"}}, "1130", "5", "AB",
       "Удалить", true, "Тревога Зона 2"},
  };
  for (const TFrameCase& c : cases) {
    // Labels any failure inside the loop with the case's name.
    SCOPED_TRACE(c.Name);
    Frame->ClearEdits();
    // Steps run in the listed order. In the last case the EPAF box is typed first, and the later
    // code-and-zone lookup still ends on the stored "AB".
    for (const TTyping& t : c.Typing) Retype(Box(t.Box), QString::fromUtf8(t.Text));
    ExpectBoxes(c.Cid, c.Zone, c.Epaf);
    ExpectButton(QString::fromUtf8(c.Button), c.Enabled);
    // The comment label follows the EPAF box. It is empty in the cases whose EPAF box is empty or
    // holds "ab".
    EXPECT_EQ(Frame->EpafCodeCommentLabel()->text(), QString::fromUtf8(c.Comment));
  }
  EXPECT_EQ(List.GetCount(), 2);
}

// Walks through add, change, a declined delete and a confirmed delete on one table. The signal
// count rises only when the table actually changes.
TEST_F(CidFrameTest, OperationsChangeTheLiveTableAtOnce) {
  Fill(List, {{"1130", "5", "AB"}});
  Frame->SetCidEpafList(&List);
  // Counts OnListChange from here on, so the Fill and SetCidEpafList calls above are not counted.
  QSignalSpy changes(Frame, &TCidEpafSettingsFrame::OnListChange);

  Retype(Frame->CidCodeEdit(), "1130");
  Retype(Frame->ZoneNumberEdit(), "7");
  Retype(Frame->EpafCodeEdit(), "CD");
  QTest::mouseClick(Frame->OperationButton(), Qt::LeftButton);
  // After the add, the typed triple exists in the table, so the same boxes now offer delete.
  ASSERT_NE(List.GetCidEpaf("1130", "7", "CD"), nullptr);
  EXPECT_EQ(changes.count(), 1);
  ExpectBoxes("1130", "7", "CD");
  ExpectButton("Удалить", true);

  Retype(Frame->EpafCodeEdit(), "SN");
  ExpectButton("Изменить", true);
  QTest::mouseClick(Frame->OperationButton(), Qt::LeftButton);
  EXPECT_EQ(List.GetByCidCodeZoneNumber("1130", "7")->EpafCodeStr(), "SN");
  EXPECT_EQ(changes.count(), 2);
  ExpectButton("Удалить", true);

  // Answering No shows exactly one question box and leaves both rows, 1130/5 and 1130/7, with no
  // new emission.
  Boxes.Answers = {TMsgButton::No};
  QTest::mouseClick(Frame->OperationButton(), Qt::LeftButton);
  ASSERT_EQ(Boxes.Shown.size(), 1);
  EXPECT_EQ(Boxes.Shown[0].Title, "Преобразование кодов ContactID в коды EPAF");
  EXPECT_EQ(Boxes.Shown[0].Text, "Удалить преобразование из списка?");
  EXPECT_EQ(Boxes.Shown[0].Icon, TMsgIcon::Question);
  EXPECT_EQ(List.GetCount(), 2);
  EXPECT_EQ(changes.count(), 2);

  // Answering Yes removes the row, emits the third change, empties every box and leaves Add
  // disabled.
  Boxes.Answers = {TMsgButton::Yes};
  QTest::mouseClick(Frame->OperationButton(), Qt::LeftButton);
  EXPECT_EQ(List.GetByCidCodeZoneNumber("1130", "7"), nullptr);
  EXPECT_EQ(changes.count(), 3);
  ExpectBoxes("", "", "");
  ExpectButton("Добавить", false);
}

// Clicking the enabled Add with zone "05" leaves the single row and its "AB" untouched, and keeps
// all three typed boxes.
TEST_F(CidFrameTest, AddingZone05KeepsTheTableAndTheTypedBoxes) {
  Fill(List, {{"1130", "5", "AB"}});
  Frame->SetCidEpafList(&List);
  Retype(Frame->CidCodeEdit(), "1130");
  Retype(Frame->ZoneNumberEdit(), "05");
  Retype(Frame->EpafCodeEdit(), "CD");
  QTest::mouseClick(Frame->OperationButton(), Qt::LeftButton);
  EXPECT_EQ(List.GetCount(), 1);
  EXPECT_EQ(List.GetAt(0)->EpafCodeStr(), "AB");
  ExpectBoxes("1130", "05", "CD");
}

TEST_F(CidFrameTest, ListEditorOkReplacesTheLiveTableAndCancelDiscards) {
  Fill(List, {{"1130", "5", "AB"}, {"1131", "5", "AC"}});
  Frame->SetCidEpafList(&List);
  QSignalSpy changes(Frame, &TCidEpafSettingsFrame::OnListChange);
  // Cancel runs first, so the table still has both rows when the OK pass deletes from the same
  // starting state.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    Retype(Frame->CidCodeEdit(), "1130");
    QTest::mouseClick(Frame->ListButton(), Qt::LeftButton);
    TCidEpafListEditForm* editor = Frame->ListEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    // Row 0 is 1130/5. Deleting it in the editor changes only the editor's list until OK is
    // clicked.
    editor->Grid()->FocusRow(0);
    Boxes.Answers = {TMsgButton::Yes};
    QTest::mouseClick(editor->DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(editor->GetCid2EpafList()->GetCount(), 1);
    EXPECT_EQ(List.GetCount(), 2);  // only the copy changed so far
    QTest::mouseClick(ok ? editor->OkButton() : editor->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(List.GetCount(), ok ? 1 : 2);
    EXPECT_EQ(changes.count(), ok ? 1 : 0);
    ExpectBoxes("", "", "");
    // Runs the deletions posted for the closed editor, so the frame reports no editor and the next
    // pass opens a fresh one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Frame->ListEditor(), nullptr);
  }
  // OK removed the focused first row, so 1131 is now at index 0.
  EXPECT_EQ(List.GetAt(0)->CidCodeStr(), "1131");
}

using EpafFrameTest = FrameFixture<TEpafCidSettingsFrame, TEpafCidList>;

// Here the EPAF box comes first, both in the labels and in the focus chain EPAF, code, zone.
TEST_F(EpafFrameTest, StartsWithItsLabelsInTabOrder) {
  EXPECT_EQ(Frame->findChild<QLabel*>("EpafCodeLabel")->text(), "Код EPAF");
  EXPECT_EQ(Frame->findChild<QLabel*>("CidCodeLabel")->text(), "Код ContactID");
  EXPECT_EQ(Frame->findChild<QLabel*>("ZoneNumberLabel")->text(), "Зона/Пользователь");
  EXPECT_EQ(Frame->EpafCodeEdit()->nextInFocusChain(), Frame->CidCodeEdit());
  EXPECT_EQ(Frame->CidCodeEdit()->nextInFocusChain(), Frame->ZoneNumberEdit());
  ExpectButton("Добавить", false);
}

// Typing an EPAF code fills the code and zone from its slot. For example "SN" gives 3401/1F2, and
// retyping the zone "1f3" then offers change with "1F3". An invalid code, zone "3FF" or the
// excluded "--" leaves Add disabled.
TEST_F(EpafFrameTest, TypingAnEpafCodeShowsItsSlot) {
  Fill(List, {{"1130", "5", "AB"}, {"3401", "1F2", "SN"}});
  Frame->SetEpafCidList(&List);
  const TFrameCase cases[] = {
      {"active slot fills code and zone", {{"epaf", "AB"}}, "1130", "5", "AB", "Удалить", true, "Тревога Зона 2"},
      {"lower-case ab disables", {{"epaf", "ab"}}, "", "", "ab", "Добавить", false, ""},
      {"another code offers a change", {{"epaf", "AB"}, {"cid", "3130"}}, "3130", "5", "AB", "Изменить", true,
       "Тревога Зона 2"},
      {"another zone offers a change", {{"epaf", "SN"}, {"zone", "1f3"}}, "3401", "1F3", "SN", "Изменить", true,
       "Тест Автоматический тест"},
      {"an invalid code disables", {{"epaf", "AB"}, {"cid", "6130"}}, "6130", "5", "AB", "Добавить", false,
       "Тревога Зона 2"},
      {"empty slot below the last", {{"epaf", "AC"}, {"cid", "1130"}, {"zone", "7"}}, "1130", "7", "AC", "Добавить",
       true, "Тревога Зона 3"},
      {"slot beyond the last", {{"epaf", "99"}, {"cid", "1130"}}, "1130", "", "99", "Добавить", true,
       "Система Неизвестное событие"},
      {"zone 3FF is no zone", {{"epaf", "99"}, {"cid", "1130"}, {"zone", "3ff"}}, "1130", "3FF", "99", "Добавить",
       false, "Система Неизвестное событие"},
      {"the excluded code is no EPAF code here", {{"epaf", "--"}, {"cid", "1130"}}, "1130", "", "--", "Добавить",
       false, ""},
  };
  for (const TFrameCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Frame->ClearEdits();
    for (const TTyping& t : c.Typing) Retype(Box(t.Box), QString::fromUtf8(t.Text));
    ExpectBoxes(c.Cid, c.Zone, c.Epaf);
    ExpectButton(QString::fromUtf8(c.Button), c.Enabled);
    EXPECT_EQ(Frame->EpafCodeCommentLabel()->text(), QString::fromUtf8(c.Comment));
  }
  // Typing alone never fills or empties a slot, so the two active slots remain.
  EXPECT_EQ(List.ActiveCount(), 2);
}

// Adds SN, changes AB's zone, then deletes it, checking the table and the change count after each
// click.
TEST_F(EpafFrameTest, OperationsChangeTheLiveTableAtOnce) {
  Fill(List, {{"1130", "5", "AB"}});
  Frame->SetEpafCidList(&List);
  QSignalSpy changes(Frame, &TEpafCidSettingsFrame::OnListChange);

  Retype(Frame->EpafCodeEdit(), "SN");
  Retype(Frame->CidCodeEdit(), "1602");
  Retype(Frame->ZoneNumberEdit(), "0");
  ExpectButton("Добавить", true);
  QTest::mouseClick(Frame->OperationButton(), Qt::LeftButton);
  EXPECT_EQ(List.ActiveCount(), 2);
  EXPECT_EQ(List.GetItem(481)->CidCodeStr(), "1602");
  EXPECT_EQ(changes.count(), 1);
  ExpectButton("Удалить", true);

  Retype(Frame->EpafCodeEdit(), "AB");
  // Typing "2a0" and then "20" shows that the zone box rejects the letter while keeping Add
  // disabled, and that the valid zone offers change.
  Retype(Frame->ZoneNumberEdit(), "2a0");
  ExpectButton("Добавить", false);  // A is never a zone digit
  Retype(Frame->ZoneNumberEdit(), "20");
  ExpectButton("Изменить", true);
  QTest::mouseClick(Frame->OperationButton(), Qt::LeftButton);
  EXPECT_EQ(List.GetItem(1)->ZoneNumberStr(), "20");
  EXPECT_EQ(List.GetItem(1)->GetCidCodeZoneNumber(), (TPackedRecord{0x11, 0x30, 0x20}));
  EXPECT_EQ(changes.count(), 2);
  ExpectBoxes("1130", "20", "AB");

  // Deleting asks one question. The single Yes confirms it.
  Boxes.Answers = {TMsgButton::Yes};
  QTest::mouseClick(Frame->OperationButton(), Qt::LeftButton);
  ASSERT_EQ(Boxes.Shown.size(), 1);
  EXPECT_EQ(Boxes.Shown[0].Title, "Преобразование кодов EPAF в коды ContactID");
  EXPECT_EQ(Boxes.Shown[0].Text, "Удалить преобразование из списка?");
  EXPECT_EQ(List.ActiveCount(), 1);
  // The deleted conversion leaves slot 1 in place as an empty slot rather than shifting later
  // slots down.
  EXPECT_TRUE(List.GetItem(1)->IsEmpty());
  EXPECT_EQ(changes.count(), 3);
  ExpectBoxes("", "", "");
}

TEST_F(EpafFrameTest, ListEditorOkReplacesTheLiveTable) {
  Fill(List, {{"1130", "5", "AB"}, {"3130", "5", "AC"}});
  Frame->SetEpafCidList(&List);
  QSignalSpy changes(Frame, &TEpafCidSettingsFrame::OnListChange);
  QTest::mouseClick(Frame->ListButton(), Qt::LeftButton);
  TEpafCidListEditForm* editor = Frame->ListEditor();
  ASSERT_NE(editor, nullptr);
  // Row 1 is the 3130/AC conversion. The scripted Yes confirms its deletion, and OK writes the
  // editor's list back.
  editor->Grid()->FocusRow(1);
  Boxes.Answers = {TMsgButton::Yes};
  QTest::mouseClick(editor->DeleteButton(), Qt::LeftButton);
  QTest::mouseClick(editor->OkButton(), Qt::LeftButton);
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(List.ActiveCount(), 1);
  EXPECT_EQ(List.Count(), 2);  // the trailing slot went with its conversion
}

}  // namespace
