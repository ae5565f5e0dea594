/*
 * Tests the ContactID-to-EPAF list editor in depth and the EPAF-to-ContactID one briefly, through
 * their widgets: grid, Add and Delete, search box, column filter lists and the custom filter
 * dialog. Each test fills a live table and hands it to the editor, then reads rows back through
 * the view's model. Adds and deletes change the editor's copy, while Live keeps its count.
 * Questions are answered from Boxes.Answers and recorded in Boxes.Shown.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "TableEditorsTestUtil.h"
#include "editors/conversion/CidEpafEdit.h"
#include "editors/conversion/CidEpafListEdit.h"
#include "editors/conversion/EpafCidEdit.h"
#include "editors/conversion/EpafCidListEdit.h"

namespace {

// Boxes is declared before Editor, so it is built first and destroyed after the editor that holds
// its address.
class ListEditorTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { StartApplication(); }

  // The editor over a copy of Live, shown.
  void Open(std::initializer_list<TRowText> rows) {
    Fill(Live, rows);
    Editor.SetCid2EpafList(&Live);
    // The editor is made active before it is shown.
    Editor.SetActive(true);
    Editor.show();
  }
  // Reads through the view's model, so it sees only the rows the search or filter leaves, in view
  // order.
  QStringList Column(int column) const {
    QStringList texts;
    const QAbstractItemModel* model = Editor.Grid()->View()->model();
    for (int r = 0; r < model->rowCount(); ++r) texts << model->index(r, column).data().toString();
    return texts;
  }
  // Joins cells with '|' so a whole row compares as one string.
  QString Row(int row) const {
    const QAbstractItemModel* model = Editor.Grid()->View()->model();
    QStringList cells;
    for (int c = 0; c < model->columnCount(); ++c) cells << model->index(row, c).data().toString();
    return cells.join(u'|');
  }
  // Answers are set before the click, so the confirmation is answered without blocking.
  void Delete(TMsgButton answer) {
    Boxes.Answers = {answer};
    QTest::mouseClick(Editor.DeleteButton(), Qt::LeftButton);
  }

  TCidEpafTypesList Live;
  TScriptedMessageBoxes Boxes;
  TCidEpafListEditForm Editor{nullptr, &Boxes};
};

// Rows are given out of order and shown ordered by code, then zone. Descriptions follow the EPAF
// code, and "--" shows the excluded-code text.
TEST_F(ListEditorTest, ShowsTheWholeTableInTableOrderWithTheColumnsOfTheForm) {
  Open({{"6130", "xx", "AB"}, {"3130", "5", "--"}, {"1130", "5", "SN"}, {"1130", "2", "99"}});
  EXPECT_EQ(Editor.windowTitle(), "Преобразование кодов ContactID в коды EPAF");
  EXPECT_EQ(Editor.size(), QSize(754, 261));
  const QHeaderView* header = Editor.Grid()->View()->horizontalHeader();
  const QAbstractItemModel* model = Editor.Grid()->View()->model();
  const QString captions[] = {"Код ContactID", "Зона/Пользователь", "Код EPAF", "Описание EPAF"};
  const int widths[] = {120, 150, 80, 375};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), captions[c]);
    EXPECT_EQ(header->sectionSize(c), widths[c]);
  }
  EXPECT_FALSE(header->sectionsMovable());
  EXPECT_FALSE(Editor.Grid()->View()->isSortingEnabled());
  EXPECT_EQ(Editor.Grid()->View()->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(Editor.Grid()->View()->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(Row(0), "1130|2|99|Система Неизвестное событие");
  EXPECT_EQ(Row(1), "1130|5|SN|Тест Автоматический тест");
  EXPECT_EQ(Row(2), "3130|5|--|Исключенный код (не преобразуется в код EPAF)");
  EXPECT_EQ(Row(3), "6130|xx|AB|Тревога Зона 2");
  EXPECT_EQ(Editor.AddButton()->text(), "Добавить");
  EXPECT_EQ(Editor.DeleteButton()->text(), "Удалить");
  EXPECT_EQ(Editor.OkButton()->text(), "ОК");
  EXPECT_TRUE(Editor.OkButton()->isDefault());
  EXPECT_EQ(Editor.CancelButton()->text(), "Отмена");
}

// Rows is the row count expected after the deletion.
struct TDeleteCase {
  const char* Name;
  int Focused;
  int Rows;
  int FocusedAfter;
};

// The first row keeps focus on row 0, any later row hands focus to the row above, and deleting the
// only row leaves no focus (-1).
TEST_F(ListEditorTest, DeleteAsksAndFocusesThePreviousRow) {
  const TDeleteCase cases[] = {
      {"first row keeps row 0", 0, 3, 0},
      {"middle row focuses the one above", 2, 3, 1},
      {"last row focuses the new last", 3, 3, 2},
      {"the only row leaves no focus", 0, 0, -1},
  };
  for (const TDeleteCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Live is cleared so each case starts from only its own rows.
    Live.Clear();
    if (c.Rows == 0)
      Open({{"1130", "5", "AB"}});
    else
      Open({{"1130", "1", "AB"}, {"1130", "2", "AC"}, {"1130", "3", "AD"}, {"1130", "4", "AE"}});
    Editor.Grid()->FocusRow(c.Focused);
    // The row text is captured before deleting, so the loop below can check it is gone.
    const QString deleted = Row(c.Focused);
    Delete(TMsgButton::Yes);
    ASSERT_FALSE(Boxes.Shown.isEmpty());
    EXPECT_EQ(Boxes.Shown.last().Text, "Удалить преобразование из списка?");
    EXPECT_EQ(Boxes.Shown.last().Title, "Преобразование кодов ContactID в коды EPAF");
    EXPECT_EQ(Editor.Grid()->RowCount(), c.Rows);
    EXPECT_EQ(Editor.GetCid2EpafList()->GetCount(), c.Rows);
    EXPECT_EQ(Editor.Grid()->FocusedRow(), c.FocusedAfter);
    for (int r = 0; r < c.Rows; ++r) EXPECT_NE(Row(r), deleted);
    EXPECT_EQ(Live.GetCount(), c.Rows + 1);  // the live table waits for OK
  }
}

// The first click has nothing focused, so no question is asked. Shown then holds only the question
// from the second click, and answering No keeps both rows and the focus.
TEST_F(ListEditorTest, DeleteAnsweredNoOrWithoutFocusChangesNothing) {
  Open({{"1130", "1", "AB"}, {"1130", "2", "AC"}});
  Delete(TMsgButton::Yes);  // nothing focused: no question
  EXPECT_TRUE(Boxes.Shown.isEmpty());
  Editor.Grid()->FocusRow(1);
  Delete(TMsgButton::No);
  EXPECT_EQ(Boxes.Shown.size(), 1);
  EXPECT_EQ(Editor.Grid()->RowCount(), 2);
  EXPECT_EQ(Editor.Grid()->FocusedRow(), 1);
}

// The new 1131/05 row lands between 1130 and 3130, so it becomes row 1 and its zone shows as 5.
// Live still has 2 rows because the editor's OK was not pressed.
TEST_F(ListEditorTest, AddThroughTheDialogSelectsTheNewRow) {
  Open({{"1130", "1", "AB"}, {"3130", "2", "AC"}});
  Editor.Grid()->FocusRow(0);
  QTest::mouseClick(Editor.AddButton(), Qt::LeftButton);
  auto* dialog = Editor.findChild<TCidEpafEditForm*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  QTest::keyClicks(dialog->CidCodeEdit(), "1131");
  QTest::keyClicks(dialog->ZoneNumberEdit(), "05");
  QTest::keyClicks(dialog->EpafCodeEdit(), "SN");
  QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
  EXPECT_EQ(Editor.Grid()->RowCount(), 3);
  EXPECT_EQ(Editor.Grid()->FocusedRow(), 1);
  EXPECT_EQ(Row(1), "1131|5|SN|Тест Автоматический тест");
  const TCidEpaf* selected = Editor.GetSelectedObjCompany();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->CidCodeStr(), "1131");
  EXPECT_EQ(Live.GetCount(), 2);
}

// The entry comes from another table, so the match goes by its texts rather than its address. A
// null entry, or one that differs from row 1 only in EPAF code, leaves the focus where it was.
TEST_F(ListEditorTest, SelectByObjCompanyFocusesTheEntrysRow) {
  Open({{"1130", "1", "AB"}, {"1130", "2", "AC"}, {"3130", "2", "AD"}});
  TCidEpafTypesList other;
  Fill(other, {{"3130", "2", "AD"}, {"3130", "2", "AE"}});
  Editor.SelectByObjCompany(other.GetAt(0));
  EXPECT_EQ(Editor.Grid()->FocusedRow(), 2);
  Editor.SelectByObjCompany(nullptr);
  EXPECT_EQ(Editor.Grid()->FocusedRow(), 2);
  TCidEpafTypesList missing;
  Fill(missing, {{"1130", "2", "AB"}});
  Editor.SelectByObjCompany(missing.GetAt(0));
  EXPECT_EQ(Editor.Grid()->FocusedRow(), 2);
}

// The search text is matched as if wrapped in '%', so "1_3" finds "1130" although a whole-text
// LIKE would not. It ignores case and also searches the description column.
TEST_F(ListEditorTest, SearchIsALikeOverEveryColumnIgnoringCase) {
  Open({{"1130", "5", "AB"},      // code contains 13
        {"3401", "13", "CD"},     // zone
        {"3402", "5", "13"},      // EPAF code
        {"3403", "5", "AM"},      // description "Тревога Зона 13"
        {"3404", "5", "AC"}});    // nowhere
  struct TSearchCase {
    const char* Text;
    QStringList Codes;
  };
  const TSearchCase cases[] = {
      {"13", {"1130", "3401", "3402", "3403"}},
      {"1_3", {"1130"}},
      {"34%4", {"3404"}},
      {"ТРЕВОГА%13", {"3403"}},
      {"ab", {"1130"}},
      {"%", {"1130", "3401", "3402", "3403", "3404"}},
      {"zz", {}},
      {"", {"1130", "3401", "3402", "3403", "3404"}},
  };
  for (const TSearchCase& c : cases) {
    SCOPED_TRACE(c.Text);
    Retype(Editor.SearchEdit(), QString::fromUtf8(c.Text));
    EXPECT_EQ(Column(0), c.Codes);
  }
  // The focused conversion stays focused while the search still shows it.
  Editor.Grid()->FocusRow(3);
  Retype(Editor.SearchEdit(), "13");
  EXPECT_EQ(Editor.GetSelectedObjCompany()->CidCodeStr(), "3403");
  Retype(Editor.SearchEdit(), "zz");
  EXPECT_EQ(Editor.GetSelectedObjCompany(), nullptr);
}

// The bar stays hidden until a filter is set. The EPAF column's list offers "(Все)", checked by
// default, and "(Фильтр...)". "begins with a OR equals 13" keeps AB, 13 and AC. The bar shows the
// value "a" as typed, while matching ignores case.
TEST_F(ListEditorTest, ColumnFilterThroughItsListAndDialogShowsInTheFilterBar) {
  Open({{"1130", "5", "AB"}, {"1131", "5", "CD"}, {"1132", "5", "13"}, {"1133", "5", "AC"}});
  TConversionGrid* grid = Editor.Grid();
  EXPECT_FALSE(grid->FilterBar()->isVisible());

  // The EPAF column's drop-down button opens its list.
  const QRect button = grid->Header()->FilterButtonRect(2);
  QTest::mouseClick(grid->Header()->viewport(), Qt::LeftButton, {}, button.center());
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), "(Все)");
  EXPECT_TRUE(menu->actions()[0]->isChecked());
  EXPECT_EQ(menu->actions()[1]->text(), "(Фильтр...)");
  menu->actions()[1]->trigger();
  menu->close();

  auto* dialog = grid->findChild<TCustomFilterDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Пользовательский фильтр");
  auto* first = dialog->findChild<QComboBox*>("FirstOperatorCombo");
  first->setCurrentIndex(first->findText("начиная с"));
  QTest::keyClicks(dialog->findChild<QLineEdit*>("FirstValueEdit"), "a");
  QTest::mouseClick(dialog->findChild<QRadioButton*>("OrRadio"), Qt::LeftButton);
  auto* second = dialog->findChild<QComboBox*>("SecondOperatorCombo");
  second->setCurrentIndex(second->findText("равно"));
  QTest::keyClicks(dialog->findChild<QLineEdit*>("SecondValueEdit"), "13");
  QTest::mouseClick(dialog->findChild<QPushButton*>("OkButton"), Qt::LeftButton);

  EXPECT_EQ(Column(2), (QStringList{"AB", "13", "AC"}));
  ASSERT_TRUE(grid->FilterBar()->isVisible());
  auto* active = grid->FilterBar()->findChild<QCheckBox*>();
  EXPECT_EQ(active->text(), "Код EPAF начиная с a ИЛИ Код EPAF равно 13");
  EXPECT_TRUE(active->isChecked());

  // x = 8 aims at the checkbox indicator. Unchecking it shows all 4 rows but keeps the bar, and
  // checking it again reapplies the filter.
  const QPoint box(8, active->height() / 2);
  QTest::mouseClick(active, Qt::LeftButton, {}, box);  // switched off, kept
  EXPECT_EQ(grid->RowCount(), 4);
  EXPECT_TRUE(grid->FilterBar()->isVisible());
  QTest::mouseClick(active, Qt::LeftButton, {}, box);
  EXPECT_EQ(grid->RowCount(), 3);

  // A search replaces the filter and switches the lists off; clearing it brings them back.
  Retype(Editor.SearchEdit(), "CD");
  EXPECT_EQ(Column(2), QStringList{"CD"});
  EXPECT_FALSE(grid->FilterBar()->isVisible());
  EXPECT_FALSE(grid->Header()->FilterListsEnabled());
  EXPECT_EQ(grid->ShowFilterList(2), nullptr);
  Retype(Editor.SearchEdit(), "");
  // Four rows after clearing the search show that the earlier filter is not reapplied.
  EXPECT_EQ(grid->RowCount(), 4);
  EXPECT_TRUE(grid->Header()->FilterListsEnabled());
  EXPECT_FALSE(grid->FilterBar()->isVisible());

  // A filter set again is cleared from the bar; "(Все)" clears one column.
  grid->SetColumnFilter(1, TColumnFilter{{TFilterOperator::Equal, "7"}, std::nullopt, false});
  EXPECT_EQ(grid->RowCount(), 0);
  QTest::mouseClick(grid->FilterBar()->findChild<QToolButton*>(), Qt::LeftButton);
  EXPECT_EQ(grid->RowCount(), 4);
  EXPECT_FALSE(grid->FilterBar()->isVisible());
  grid->SetColumnFilter(0, TColumnFilter{{TFilterOperator::EndsWith, "3"}, std::nullopt, false});
  EXPECT_EQ(Column(0), QStringList{"1133"});
  // The keyboard opens the list of the focused column.
  grid->View()->setFocus();
  // Alt+Down opens the list of the current column, 0. Its second item is checked while a filter is
  // set, and choosing "(Все)" clears it.
  grid->View()->setCurrentIndex(grid->View()->model()->index(0, 0));
  QTest::keyClick(grid->View(), Qt::Key_Down, Qt::AltModifier);
  auto* list = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->actions()[1]->isChecked());
  list->actions()[0]->trigger();
  list->close();
  EXPECT_EQ(grid->RowCount(), 4);
}

TEST_F(ListEditorTest, CompareUsesTheDisplayTexts) {
  // Results are -1, 0 or 1. "Тревога" sorts after "Тест" because 'р' follows 'е'.
  EXPECT_EQ(Editor.OnCompare("AB", "AC"), -1);
  EXPECT_EQ(Editor.OnCompare("AC", "AC"), 0);
  EXPECT_EQ(Editor.OnCompare("Тревога", "Тест"), 1);
}

// With no table the grid empties, nothing is selected, and Add opens no dialog.
TEST_F(ListEditorTest, NullTableFreesTheCopy) {
  Open({{"1130", "5", "AB"}});
  Editor.SetCid2EpafList(nullptr);
  EXPECT_EQ(Editor.GetCid2EpafList(), nullptr);
  EXPECT_EQ(Editor.Grid()->RowCount(), 0);
  EXPECT_EQ(Editor.GetSelectedObjCompany(), nullptr);
  QTest::mouseClick(Editor.AddButton(), Qt::LeftButton);
  EXPECT_EQ(Editor.findChild<TCidEpafEditForm*>(), nullptr);
}

class EpafListEditorTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { StartApplication(); }
  TEpafCidList Live;
  TScriptedMessageBoxes Boxes;
  TEpafCidListEditForm Editor{nullptr, &Boxes};
};

// Rows keep the order AB, SN, 99, and an empty zone shows as an empty cell. The added AC lands at
// row 1. Deleting the last row, 99, moves focus to row 2. The copy's Count is not the number of
// shown rows.
TEST_F(EpafListEditorTest, ShowsActiveSlotsAndAddsThroughItsDialog) {
  Fill(Live, {{"1130", "5", "AB"}, {"3401", "1F2", "SN"}, {"1602", "", "99"}});
  Editor.SetEpaf2CidList(&Live);
  Editor.SetActive(true);
  Editor.show();
  EXPECT_EQ(Editor.windowTitle(), "Преобразование кодов EPAF в коды ContactID");
  const QAbstractItemModel* model = Editor.Grid()->View()->model();
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Код EPAF");
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Код ContactID");
  EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Зона/Пользователь");
  EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), "Описание EPAF");
  ASSERT_EQ(model->rowCount(), 3);
  EXPECT_EQ(model->index(0, 0).data().toString(), "AB");
  EXPECT_EQ(model->index(1, 2).data().toString(), "1F2");
  EXPECT_EQ(model->index(2, 2).data().toString(), "");

  QTest::mouseClick(Editor.AddButton(), Qt::LeftButton);
  auto* dialog = Editor.findChild<TEpafCidEditForm*>();
  ASSERT_NE(dialog, nullptr);
  QTest::keyClicks(dialog->EpafCodeEdit(), "AC");
  QTest::keyClicks(dialog->CidCodeEdit(), "3130");
  QTest::keyClicks(dialog->ZoneNumberEdit(), "7");
  QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
  ASSERT_EQ(model->rowCount(), 4);
  EXPECT_EQ(Editor.Grid()->FocusedRow(), 1);
  EXPECT_EQ(Editor.GetSelectedObjCompany()->EpafCodeStr(), "AC");

  Editor.Grid()->FocusRow(3);
  Boxes.Answers = {TMsgButton::Yes};
  QTest::mouseClick(Editor.DeleteButton(), Qt::LeftButton);
  EXPECT_EQ(Boxes.Shown.last().Title, "Преобразование кодов EPAF в коды ContactID");
  EXPECT_EQ(model->rowCount(), 3);
  EXPECT_EQ(Editor.Grid()->FocusedRow(), 2);
  EXPECT_EQ(Editor.GetEpaf2CidList()->Count(), 482);  // up to SN again
  EXPECT_EQ(Live.ActiveCount(), 3);
}

}  // namespace
