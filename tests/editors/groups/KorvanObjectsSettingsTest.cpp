/*
 * Tests the editor that maps partitions to object numbers in a grid. The frame keeps its own copy
 * of a partition object number list: SetPartObjNumberList copies the host's list in, cell edits
 * change only that copy, and the host takes the result back with Assign after Apply. A cell at row
 * r and column c stands for partition 10r+c and edits that partition's BCD entry. Apply checks
 * every entry, shown or not, plus the partition-zero edit, against 0 ... 8192. On the first
 * failure it shows one message box and moves the focus to the failing control.
 */
#include <QLineEdit>
#include <QTableView>

#include "GroupEditorFixture.h"
#include "codes/PartObjNumber.h"
#include "editors/groups/KorvanObjectsSettings.h"

namespace {

class KorvanObjectsTest : public GroupEditorTest {
protected:
  void SetUp() override {
    GroupEditorTest::SetUp();
    // The host's list is handed over in the hosting callback, so the frame already has its copy
    // when the panel is set up.
    Frame = Host<TKorvanObjectsSettingsFrame>([this](TKorvanObjectsSettingsFrame* f) { f->SetPartObjNumberList(&HostList); });
  }
  // Reads the frame's own list, not HostList, so a test can see that edits stay in the copy until
  // it is assigned back.
  int FrameNumber(int index) const { return Frame->PartObjNumberList()->GetObjNumber(index); }

  TPartObjNumberList HostList;
  TKorvanObjectsSettingsFrame* Frame = nullptr;
};

// Column 0 holds the row labels and cannot be selected. Row 0, column 9 is partition 9 (entry
// 0x09), row 0, column 10 is partition 10 (entry 0x10), and row 8, column 10 is partition 90
// (entry 0x90).
TEST_F(KorvanObjectsTest, GridShowsTenRowsOfPartitionsAtTheirBcdEntries) {
  QTableView* view = Frame->View;
  ASSERT_EQ(view->model()->rowCount(), 10);
  ASSERT_EQ(view->model()->columnCount(), 11);
  EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), "");
  EXPECT_EQ(view->model()->headerData(10, Qt::Horizontal).toString(), "10");
  EXPECT_EQ(Cell(view, 0, 0), "1 ... 10");
  EXPECT_EQ(Cell(view, 4, 0), "41 ... 50");
  EXPECT_EQ(Cell(view, 9, 0), "91 ... 99");
  EXPECT_FALSE(view->model()->flags(view->model()->index(3, 0)) & Qt::ItemIsSelectable);
  struct Case {
    int Row, Column, Entry;
  };
  for (const Case& c : {Case{0, 1, 0x01}, Case{0, 9, 0x09}, Case{0, 10, 0x10}, Case{1, 1, 0x11}, Case{2, 5, 0x25},
                        Case{8, 10, 0x90}, Case{9, 9, 0x99}}) {
    // Each case starts from a cleared list with one entry set and copies it into the frame again,
    // so only that one cell holds a number.
    HostList.Init();
    HostList.SetObjNumber(c.Entry, 4000 + c.Entry);
    Frame->SetPartObjNumberList(&HostList);
    EXPECT_EQ(Cell(view, c.Row, c.Column), QString::number(4000 + c.Entry)) << c.Entry;
    TypeCell(view, c.Row, c.Column, "77");
    EXPECT_EQ(FrameNumber(c.Entry), 77) << c.Entry;
    EXPECT_EQ(HostList.GetObjNumber(c.Entry), 4000 + c.Entry) << "the host's list changes only by copying back";
  }
  EXPECT_EQ(view->columnWidth(5), 55);
}

TEST_F(KorvanObjectsTest, CellEditingRules) {
  QAbstractItemModel* model = Frame->View->model();
  const QModelIndex cell = model->index(1, 3);  // partition 13, entry 0x13
  struct Case {
    QVariant Value;
    int Stored;
  };
  // Empty or not a number stores 0; a negative number, or one the entry
  // cannot hold, changes nothing.
  for (const Case& c : {Case{"123", 123}, Case{QVariant(), 0}, Case{"8193", 8193}, Case{"  ", 0}, Case{"12x", 0},
                        Case{"300", 300}, Case{"-5", 300}, Case{"65535", 65535}, Case{"65536", 65535}}) {
    // "8193" is stored even though it is over the object limit, because setData only refuses what
    // the 16-bit entry cannot hold and leaves 8192 to Apply. "65536" therefore leaves the 65535
    // stored by the case before it.
    model->setData(cell, c.Value);
    EXPECT_EQ(FrameNumber(0x13), c.Stored) << c.Value.toString().toStdString();
  }
}

// A number the 16-bit entry cannot hold is not dropped without a word: the
// object numbers' range message, and the cell keeps its value.
TEST_F(KorvanObjectsTest, NumberTheEntryCannotHoldGetsTheRangeMessage) {
  // Typing 300 first gives the cell a value that the refused 70000 must leave in place, both in
  // the list and on screen.
  TypeCell(Frame->View, 1, 3, "300");
  ASSERT_TRUE(Boxes.Shown.isEmpty());
  TypeCell(Frame->View, 1, 3, "70000");
  ASSERT_EQ(Boxes.Shown.size(), 1);
  EXPECT_EQ(LastMessage(), "Ошибка: Значение поля \"Номер объекта\" должно быть числом в диапазоне 0 ... 8192.");
  EXPECT_EQ(FrameNumber(0x13), 300);
  EXPECT_EQ(Cell(Frame->View, 1, 3), "300");
}

TEST_F(KorvanObjectsTest, ClearingACellStoresZero) {
  TypeCell(Frame->View, 0, 4, "12");
  EXPECT_EQ(FrameNumber(0x04), 12);
  TypeCell(Frame->View, 0, 4, "");
  EXPECT_EQ(FrameNumber(0x04), 0);
  EXPECT_EQ(Cell(Frame->View, 0, 4), "0");
}

// Partition 100 has no entry. Its cell is neither editable nor filled, setData refuses it, and all
// 256 entries stay 0.
TEST_F(KorvanObjectsTest, PartitionHundredCannotBeEntered) {
  QAbstractItemModel* model = Frame->View->model();
  const QModelIndex cell = model->index(9, 10);
  EXPECT_FALSE(model->flags(cell) & Qt::ItemIsEditable);
  EXPECT_EQ(Cell(Frame->View, 9, 10), "");
  EXPECT_FALSE(model->setData(cell, "5"));
  EXPECT_EQ(Cell(Frame->View, 9, 10), "");
  for (int i = 0; i < 256; ++i) EXPECT_EQ(FrameNumber(i), 0) << i;
}

TEST_F(KorvanObjectsTest, ObjectNumberAboveTheLimitIsRefusedWithTheFocusOnTheGrid) {
  // The cell takes 8193 and only Apply refuses it. Apply moves the focus from the partition-zero
  // edit to the grid and makes the offending cell current.
  TypeCell(Frame->View, 2, 2, "8193");
  EXPECT_EQ(FrameNumber(0x22), 8193);
  Frame->Part0Edit->setFocus();
  EXPECT_FALSE(Frame->Apply());
  EXPECT_EQ(LastMessage(), "Ошибка: Значение поля \"Номер объекта\" должно быть числом в диапазоне 0 ... 8192.");
  EXPECT_EQ(QApplication::focusWidget(), Frame->View);
  EXPECT_EQ(Frame->View->currentIndex(), Frame->View->model()->index(2, 2));
  TypeCell(Frame->View, 2, 2, "8192");
  EXPECT_TRUE(Frame->Apply());
}

TEST_F(KorvanObjectsTest, EntriesNoCellShowsAreValidatedToo) {
  // 0x0A, 0x0F, 0x9A, 0xA0 and 0xFF are not BCD partition entries, so no cell shows them. Even so,
  // 9000 in any of them fails Apply with one message.
  for (int entry : {0x0A, 0x0F, 0x9A, 0xA0, 0xFF}) {
    Boxes.Shown.clear();
    HostList.Init();
    HostList.SetObjNumber(entry, 9000);
    Frame->SetPartObjNumberList(&HostList);
    EXPECT_FALSE(Frame->Apply()) << entry;
    EXPECT_EQ(Boxes.Shown.size(), 1) << entry;
  }
}

TEST_F(KorvanObjectsTest, PartZeroIsShownAndWrittenBack) {
  // The partition-zero number lives in the settings tree, not in the list. Apply writes the edit's
  // 5 back over the 0 set after loading.
  Node(1, 19, 3)->SetIntValue(5);
  ASSERT_TRUE(Frame->LoadParameters());
  EXPECT_EQ(Frame->Part0Edit->text(), "5");
  Node(1, 19, 3)->SetIntValue(0);
  EXPECT_TRUE(Frame->Apply());
  EXPECT_EQ(Node(1, 19, 3)->GetIntValue(), 5);
  // Above the limit, empty, negative and non-numeric texts all fail the same range check, and each
  // one puts the focus on the edit.
  for (const char* text : {"8193", "", "-1", "x"}) {
    Boxes.Shown.clear();
    Type(Frame->Part0Edit, text);
    EXPECT_FALSE(Frame->Apply()) << text;
    EXPECT_EQ(LastMessage(),
              "Ошибка: Значение поля \"Номер объекта для нулевого раздела\" должно быть числом в диапазоне 0 ... 8192.");
    EXPECT_EQ(QApplication::focusWidget(), Frame->Part0Edit);
  }
}

TEST_F(KorvanObjectsTest, TheHostsListIsCopiedInAndTheFramesListOut) {
  HostList.SetObjNumber(0x57, 300);
  HostList.SetObjNumber(0, 12);  // entry 0 is never copied
  Frame->SetPartObjNumberList(&HostList);
  EXPECT_EQ(Cell(Frame->View, 5, 7), "300");
  EXPECT_EQ(FrameNumber(0), 0);
  TypeCell(Frame->View, 5, 7, "301");
  ASSERT_TRUE(Frame->Apply());
  HostList.Assign(Frame->PartObjNumberList());
  EXPECT_EQ(HostList.GetObjNumber(0x57), 301);
  // With no list the grid shows empty cells and Apply has nothing in it to refuse.
  Frame->SetPartObjNumberList(nullptr);
  EXPECT_EQ(Frame->PartObjNumberList(), nullptr);
  EXPECT_EQ(Cell(Frame->View, 5, 7), "");
  EXPECT_TRUE(Frame->Apply());
}

}  // namespace
