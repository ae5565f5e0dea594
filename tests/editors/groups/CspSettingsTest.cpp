/*
 * Tests the operator grid frame on tree group (2,2): six rows, one per element, a read-only number
 * column and seven text columns, where grid column c edits field c−1. A typed cell reaches the
 * tree at once; Apply then checks the lengths, counted in device characters, and on failure shows
 * one message and selects the bad cell in the view. ResetButton brings back the default operators,
 * which are named in rows 0 to 3 and empty in rows 4 and 5.
 */
#include <QPushButton>
#include <QTableView>

#include "GroupEditorFixture.h"
#include "editors/groups/CspSettings.h"

namespace {

class CspTest : public GroupEditorTest {
protected:
  void SetUp() override {
    GroupEditorTest::SetUp();
    Frame = Host<TCspSettingsFrame>();
  }
  // Returns the stored device-encoded string of node (2,2,element,field).
  std::string Field(int element, int field) { return Node(2, 2, element, field)->GetStrValue(); }
  TCspSettingsFrame* Frame = nullptr;
};

TEST_F(CspTest, GridShowsSixOperatorsWithTheirSevenFields) {
  QTableView* view = Frame->View;
  ASSERT_EQ(view->model()->rowCount(), 6);
  const QStringList captions{"", "Название", "PLMN", "APN", "Пользователь", "Пароль", "DNS-сервер 1", "DNS-сервер 2"};
  ASSERT_EQ(view->model()->columnCount(), captions.size());
  for (int c = 0; c < captions.size(); ++c)
    EXPECT_EQ(view->model()->headerData(c, Qt::Horizontal).toString(), captions[c]);
  // Expected widths for the number column and the seven text columns; the PLMN width is only a
  // lower bound.
  const int widths[] = {20, 105, 40, 190, 105, 105, 105, 105};
  // PLMN widens where the system's font needs it for five digits.
  for (int c = 0; c < 8; ++c) {
    if (c == 2)
      EXPECT_GE(view->columnWidth(c), widths[c]);
    else
      EXPECT_EQ(view->columnWidth(c), widths[c]) << c;
  }
  EXPECT_EQ(Cell(view, 0, 0), "1");
  EXPECT_EQ(Cell(view, 5, 0), "6");
  EXPECT_EQ(Cell(view, 1, 1), "MTS");
  EXPECT_EQ(Cell(view, 3, 2), "25099");
  // The password is an operator's public access-point credential, shown as it is.
  EXPECT_EQ(Cell(view, 1, 5), QString::fromStdString(Field(1, 4)));
  EXPECT_FALSE(Field(1, 4).empty());
  // The number column cannot be edited.
  EXPECT_FALSE(view->model()->flags(view->model()->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(CspTest, TypedCellsAreStoredAtOnceAndCheckedByApply) {
  struct Case {
    int Row, Column;
    const char* Typed;
    const char* Message;  // null: Apply passes
  };
  const Case cases[] = {
      {4, 1, "ABCDEFGHIJKLMNOPQ",
       "Ошибка: Значение поля \"Название\" должно иметь строку длиной не более 16 символов."},
      {4, 1, "ABCDEFGHIJKLMNOP", nullptr},
      {4, 2, "2500", "Ошибка: Значение поля \"PLMN\" должно пустым или иметь строку длиной 5 символов."},
      {4, 2, "", nullptr},
      {4, 2, "25001", nullptr},
      {4, 2, "250011", "Ошибка: Значение поля \"PLMN\" должно пустым или иметь строку длиной 5 символов."},
      {5, 6, "not an address!", nullptr},
      {5, 6, "1234567890123456", "Ошибка: Значение поля \"DNS-сервер 1\" должно иметь строку длиной не более 15 символов."},
      {2, 3, "0123456789012345678901234567890", "Ошибка: Значение поля \"APN\" должно иметь строку длиной не более 30 символов."},
  };
  for (const Case& c : cases) {
    Root.SetDefaultToCurrent();
    Boxes.Shown.clear();
    TypeCell(Frame->View, c.Row, c.Column, QString::fromUtf8(c.Typed));
    // The typed text is already in the tree before Apply; DeviceToText converts it back for the
    // comparison, and column c maps to field c−1.
    EXPECT_EQ(DeviceToText(Field(c.Row, c.Column - 1)), QString::fromUtf8(c.Typed)) << c.Typed;
    // Moving the focus to the reset button makes the check that Apply returns it to the View, at
    // the failing row and column, meaningful.
    Frame->ResetButton->setFocus();
    EXPECT_EQ(Frame->Apply(), c.Message == nullptr) << c.Typed;
    if (!c.Message) continue;
    EXPECT_EQ(LastMessage(), c.Message);
    EXPECT_EQ(QApplication::focusWidget(), Frame->View);
    EXPECT_EQ(Frame->View->currentIndex(), Frame->View->model()->index(c.Row, c.Column));
  }
}

TEST_F(CspTest, LengthsAreCountedInDeviceCharacters) {
  QAbstractItemModel* model = Frame->View->model();
  // Sixteen Cyrillic letters are sixteen device bytes, and that length passes Apply.
  model->setData(model->index(0, 5), QString("Пароль-кириллица"));  // 16 letters, 16 device bytes
  EXPECT_EQ(Field(0, 4).size(), 16u);
  EXPECT_TRUE(Frame->Apply());
  model->setData(model->index(0, 4), QString("Пользователь-Кир"));
  // "Оператор связи 17" is 17 characters, one over the name's limit of 16, so Apply fails; the
  // cell still shows what was typed.
  model->setData(model->index(0, 1), QString("Оператор связи 17"));
  EXPECT_FALSE(Frame->Apply());
  EXPECT_EQ(LastMessage(), "Ошибка: Значение поля \"Название\" должно иметь строку длиной не более 16 символов.");
  EXPECT_EQ(Cell(Frame->View, 0, 1), "Оператор связи 17");
}

TEST_F(CspTest, DefaultOperatorsComeBack) {
  for (int e = 0; e < 6; ++e)
    for (int f = 0; f < 7; ++f) Node(2, 2, e, f)->SetStrValue("x");
  // Reloading shows the "x" written into every field, so the reset that follows has something to
  // undo.
  ASSERT_TRUE(Frame->LoadParameters());
  EXPECT_EQ(Cell(Frame->View, 0, 1), "x");
  QTest::mouseClick(Frame->ResetButton, Qt::LeftButton);
  const char* names[] = {"MEGAFON", "MTS", "TELE2", "BEELINE", "", ""};
  for (int row = 0; row < 6; ++row) EXPECT_EQ(Cell(Frame->View, row, 1), names[row]) << row;
  EXPECT_EQ(Field(0, 1), "25002");
  EXPECT_EQ(Field(2, 5), "0.0.0.0");
  for (int f = 0; f < 7; ++f) {
    EXPECT_EQ(Field(4, f), "");
    EXPECT_EQ(Field(5, f), "");
  }
}

}  // namespace
