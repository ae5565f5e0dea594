/*
 * Exercises the zone settings frame, hosted by the group editor fixture with a zone number set
 * before the frame loads. The helpers reach the settings tree directly: State addresses one
 * element of a zone's state arrays by array and state index, and Value reads one plain field of
 * the zone. Grid rows are states, with rows 0 and 1 being the first two, and grid columns 1, 2 and
 * 3 map to arrays 3, 4 and 2. Grid cells write the tree as soon as an edit ends. The line type box
 * and the dead-time edit are stored only by Apply, which also checks every state's range.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "GroupEditorFixture.h"
#include "editors/framework/SettingsGrid.h"
#include "editors/groups/ZonesSettings.h"

namespace {

// First index of every zone path passed to Node below; the tests use it as given.
constexpr int kZone = 21;

class ZonesTest : public GroupEditorTest {
protected:
  // Hosts a new frame and sets its zone number inside the callback, before the frame reads the
  // tree.
  TZonesSettingsFrame* Zone(int zone) {
    return Host<TZonesSettingsFrame>([zone](TZonesSettingsFrame* f) { f->SetZoneNumber(zone); });
  }
  // The first argument to Node equals the count of indices that follow it: three here, two in
  // Value.
  TSetting* State(int zone, int array, int state) { return Node(3, kZone, zone, array, state); }
  // As the tests below read them, field 0 holds the line type index, field 5 the dead time and
  // field 1 the end-of-line setting.
  int Value(int zone, int field) { return Node(2, kZone, zone, field)->GetIntValue(); }
};

TEST_F(ZonesTest, ShowsTheZonesValuesAndTwoStateRows) {
  // Row 1's code cell (array 4, state 1) should show 555. Field 0 set to 1 picks the second line
  // type text, and field 5 is the dead time shown in the edit.
  State(2, 4, 1)->SetIntValue(555);
  Node(2, kZone, 2, 0)->SetIntValue(1);
  Node(2, kZone, 2, 5)->SetIntValue(42);
  TZonesSettingsFrame* frame = Zone(2);
  EXPECT_EQ(frame->LineTypeCB->currentText(), "Нормально разомкнутая");
  EXPECT_EQ(frame->DeadTimeEdit->text(), "42");
  QTableView* view = frame->View;
  // Only two of the zone's states are shown as rows, although Apply and reset handle four.
  ASSERT_EQ(view->model()->rowCount(), 2);
  const QStringList captions{"", "Тип", "Код CID", "Интервал, c"};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(view->model()->headerData(c, Qt::Horizontal).toString(), captions[c]);
  EXPECT_EQ(Cell(view, 0, 0), "Норма");
  EXPECT_EQ(Cell(view, 1, 0), "Тревога");
  EXPECT_EQ(view->model()->index(1, 2).data().toString(), "555");
  // Nothing was written to row 1's interval, so it shows the tree's default of 3600 for zone 2.
  EXPECT_EQ(view->model()->index(1, 3).data().toString(), "3600");
  // The type cell shows the short texts of the set bits.
  auto* delegate = static_cast<QStyledItemDelegate*>(view->itemDelegateForColumn(1));
  // Each bit of the type value maps to one short text, joined by '+': bit 0 "Вх", bit 1 "ВыхПр",
  // bit 2 "Вых". So 7 sets all three, 0 gives an empty text, and row 0's default shows only bit 1.
  EXPECT_EQ(delegate->displayText(view->model()->index(0, 1).data(), QLocale()), "ВыхПр");
  EXPECT_EQ(delegate->displayText(7, QLocale()), "Вх+ВыхПр+Вых");
  EXPECT_EQ(delegate->displayText(0, QLocale()), "");
}

TEST_F(ZonesTest, CheckingEnterAndLeaveStoresFive) {
  TZonesSettingsFrame* frame = Zone(0);
  QTableView* view = frame->View;
  // Row 1, column 1 is the second state's type, stored in array 3.
  const QModelIndex cell = view->model()->index(1, 1);
  view->setFocus();
  view->setCurrentIndex(cell);
  // F2 opens the cell's editor, a check list combo; its popup appears asynchronously, hence
  // QTRY_VERIFY.
  QTest::keyClick(view, Qt::Key_F2);
  auto* combo = view->findChild<TCheckListComboBox*>();
  ASSERT_NE(combo, nullptr);
  QTRY_VERIFY(combo->view()->isVisible());
  // Item i stands for bit 1 << i of the type value.
  EXPECT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(0), "вход в состояние");
  EXPECT_EQ(combo->itemText(1), "выход из \"чужого\" состояния");
  EXPECT_EQ(combo->itemText(2), "выход из состояния");
  EXPECT_EQ(combo->Value(), 1);  // Тревога starts as "Вх"
  // Trace from 1: checking item 2 adds 4 to give 5, and checking item 1 adds 2 to give 7. Space on
  // item 1 then takes the 2 away again, leaving 5.
  QAbstractItemView* list = combo->view();
  // "Вх" stays, "Вых" is checked by a click, "ВыхПр" is checked and unchecked again.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
  EXPECT_TRUE(list->isVisible()) << "the list stays open while items are checked";
  list->setCurrentIndex(list->model()->index(1, 0));
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(combo->Value(), 5);
  combo->hidePopup();
  // Once the popup is hidden the tree holds the new type value.
  EXPECT_EQ(State(0, 3, 1)->GetIntValue(), 5);
  // The model's display data is the raw number; only the delegate turns it into short texts.
  EXPECT_EQ(Cell(view, 1, 1), "5");
  auto* delegate = static_cast<QStyledItemDelegate*>(view->itemDelegateForColumn(1));
  EXPECT_EQ(delegate->displayText(view->model()->index(1, 1).data(), QLocale()), "Вх+Вых");
}

TEST_F(ZonesTest, CodeAndIntervalCellsWriteTheTreeAtOnce) {
  TZonesSettingsFrame* frame = Zone(1);
  struct Case {
    int Row, Column;
    const char* Typed;
    int Array;
    int Stored;
  };
  for (const Case& c : {Case{1, 2, "99", 4, 99}, Case{0, 2, "1000", 4, 1000}, Case{1, 3, "", 2, 0},
                        Case{0, 3, "65535", 2, 65535}, Case{1, 2, "12a", 4, 12}}) {
    // Code cells write array 4 and interval cells array 2. An empty entry stores 0, and "12a"
    // stores 12 because the letter is not kept.
    TypeCell(frame->View, c.Row, c.Column, c.Typed);
    EXPECT_EQ(State(1, c.Array, c.Row)->GetIntValue(), c.Stored) << c.Typed;
  }
  // None of these entries raised a message box, not even 1000 in a code cell, which Apply later
  // rejects.
  EXPECT_TRUE(Boxes.Shown.isEmpty());
  // Straight into the model: text that is no number and negative numbers change nothing.
  QAbstractItemModel* model = frame->View->model();
  // Writing through the model bypasses the editor. Both texts are refused and row 0's code stays
  // 1000, while a null value clears it to 0.
  model->setData(model->index(0, 2), "abc");
  model->setData(model->index(0, 2), "-3");
  EXPECT_EQ(State(1, 4, 0)->GetIntValue(), 1000);
  model->setData(model->index(0, 2), QVariant());
  EXPECT_EQ(State(1, 4, 0)->GetIntValue(), 0);
}

// A number the state's 16-bit element cannot hold gets the field's range
// message at once, and the cell keeps its value.
TEST_F(ZonesTest, NumberTheStateCannotHoldGetsTheRangeMessage) {
  // 70000 exceeds 65535, so both the interval and the code cell refuse it with their field's
  // message. Smaller values beyond a code's 100 to 999 range pass here and are caught by Apply.
  TZonesSettingsFrame* frame = Zone(1);
  const struct {
    int Row, Column, Array;
    const char* Message;
  } cases[] = {
      {0, 3, 2, "Ошибка: Значение поля \"Интервал, c Состояния зоны\" должно быть числом в диапазоне 0,1 ... 65535."},
      {1, 2, 4, "Ошибка: Значение поля \"Код CID Состояния зоны\" должно быть числом в диапазоне 0,100 ... 999."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    // Read before typing, so the checks below prove that neither the tree nor the cell changed.
    const int before = State(1, c.Array, c.Row)->GetIntValue();
    Boxes.Shown.clear();
    TypeCell(frame->View, c.Row, c.Column, "70000");
    ASSERT_EQ(Boxes.Shown.size(), 1);
    EXPECT_EQ(LastMessage(), c.Message);
    EXPECT_EQ(State(1, c.Array, c.Row)->GetIntValue(), before);
    EXPECT_EQ(Cell(frame->View, c.Row, c.Column), QString::number(before));
  }
}

TEST_F(ZonesTest, ApplyChecksAllFourStates) {
  TZonesSettingsFrame* frame = Zone(0);
  struct Case {
    int Array, State, Value;
    const char* Message;  // null: passes
  };
  const char* code = "Ошибка: Значение поля \"Код CID Состояния зоны\" должно быть числом в диапазоне 0,100 ... 999.";
  const char* type = "Ошибка: Значение поля \"Тип Состояния зоны\" должно быть числом в диапазоне 0 ... 7.";
  // Whichever of the four states holds them, code values outside 100 to 999 fail except 0, and
  // types above 7 fail. Interval values 0 and 65535 both pass.
  for (const Case& c : {Case{4, 1, 99, code}, Case{4, 1, 0, nullptr}, Case{4, 1, 1000, code}, Case{4, 0, 100, nullptr},
                        Case{4, 3, 50, code}, Case{4, 2, 999, nullptr}, Case{3, 2, 8, type}, Case{2, 1, 0, nullptr},
                        Case{2, 3, 65535, nullptr}}) {
    // Resets the tree so that a bad value left by the previous case cannot fail this one.
    Root.SetDefaultToCurrent();
    Boxes.Shown.clear();
    State(0, c.Array, c.State)->SetIntValue(c.Value);
    // Focus starts elsewhere, so the check below shows that a failed Apply moves it to the grid.
    frame->DeadTimeEdit->setFocus();
    EXPECT_EQ(frame->Apply(), c.Message == nullptr) << c.Array << "/" << c.State << "=" << c.Value;
    if (!c.Message) continue;
    EXPECT_EQ(LastMessage(), c.Message);
    EXPECT_EQ(QApplication::focusWidget(), frame->View);
  }
  // The interval is checked first, then the type, then the code.
  Root.SetDefaultToCurrent();
  // Both the code and the type are invalid here. The type message wins, so the type is checked
  // before the code.
  State(0, 4, 3)->SetIntValue(5);
  State(0, 3, 2)->SetIntValue(9);
  EXPECT_FALSE(frame->Apply());
  EXPECT_EQ(LastMessage(), type);
}

TEST_F(ZonesTest, DeadTimeAndLineTypeAreStoredByApply) {
  TZonesSettingsFrame* frame = Zone(3);
  // Index 1 becomes 1 in field 0, but only when Apply runs.
  frame->LineTypeCB->setCurrentIndex(1);
  Type(frame->DeadTimeEdit, "65535");
  EXPECT_EQ(Value(3, 0), 0) << "simple controls wait for Apply";
  EXPECT_TRUE(frame->Apply());
  EXPECT_EQ(Value(3, 0), 1);
  EXPECT_EQ(Value(3, 5), 65535);
  // One past the 16-bit maximum: Apply fails, names the dead-time field and puts focus back on its
  // edit.
  Type(frame->DeadTimeEdit, "65536");
  EXPECT_FALSE(frame->Apply());
  EXPECT_EQ(LastMessage(),
            "Ошибка: Значение поля \"Время нечувствительности, с.\" должно быть числом в диапазоне 0 ... 65535.");
  EXPECT_EQ(QApplication::focusWidget(), frame->DeadTimeEdit);
}

TEST_F(ZonesTest, ResetRestoresTheZonesDefaultsButNotItsEndOfLineSetting) {
  struct Case {
    int Zone;
    int AlarmInterval;
    int AlarmCode;
  };
  // The alarm interval and code defaults differ from zone to zone; the other defaults checked
  // below are the same for all four zones.
  for (const Case& c : {Case{0, 3600, 301}, Case{1, 3600, 311}, Case{2, 3600, 302}, Case{3, 600, 137}}) {
    TZonesSettingsFrame* frame = Zone(c.Zone);
    // Every state element and fields 0, 1 and 5 get non-default values, and LoadParameters shows
    // them before the reset.
    for (int state = 0; state < 4; ++state)
      for (int array : {2, 3, 4}) State(c.Zone, array, state)->SetIntValue(7);
    Node(2, kZone, c.Zone, 1)->SetIntValue(1);
    Node(2, kZone, c.Zone, 0)->SetIntValue(1);
    Node(2, kZone, c.Zone, 5)->SetIntValue(99);
    ASSERT_TRUE(frame->LoadParameters());
    QTest::mouseClick(frame->ResetButton, Qt::LeftButton);
    EXPECT_EQ(Cell(frame->View, 1, 3), QString::number(c.AlarmInterval)) << c.Zone;
    EXPECT_EQ(Cell(frame->View, 1, 2), QString::number(c.AlarmCode)) << c.Zone;
    // Reset writes the tree at once, including states the grid does not show.
    EXPECT_EQ(State(c.Zone, 4, 2)->GetIntValue(), 372);
    EXPECT_EQ(State(c.Zone, 4, 3)->GetIntValue(), 371);
    EXPECT_EQ(State(c.Zone, 2, 3)->GetIntValue(), 60);
    EXPECT_EQ(State(c.Zone, 3, 0)->GetIntValue(), 2);
    EXPECT_EQ(Value(c.Zone, 0), 0);
    EXPECT_EQ(Value(c.Zone, 5), 10);
    EXPECT_EQ(frame->DeadTimeEdit->text(), "10");
    EXPECT_EQ(frame->LineTypeCB->currentText(), "Нормально замкнутая");
    EXPECT_EQ(Value(c.Zone, 1), 1) << "the end-of-line setting is not reset";
    // Other zones keep their values.
    const int other = (c.Zone + 1) % 4;
    // Reset touches only the frame's own zone, so a neighbour's value set here survives the second
    // click.
    State(other, 4, 1)->SetIntValue(444);
    QTest::mouseClick(frame->ResetButton, Qt::LeftButton);
    EXPECT_EQ(State(other, 4, 1)->GetIntValue(), 444);
  }
}

TEST_F(ZonesTest, InitFailsForAZoneTheTreeLacks) {
  TZonesSettingsFrame* frame = Zone(0);
  // The fixture's tree has no zone 4, so initialising the frame for it fails.
  frame->SetZoneNumber(4);
  EXPECT_FALSE(frame->InitSettings());
}

}  // namespace
