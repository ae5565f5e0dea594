/*
 * Tests the Korvan output editor, whose controls store into tags of one settings node. Apply reads
 * the fields in order and stores each one as soon as it passes. It stops at the first failed check
 * with one message box, and usually moves the focus to the failing control. The transmission combo
 * only enables or disables the other controls; disabled controls are still checked. The key is
 * shown shifted by 32768, the self-test period is split into hour and minute boxes that filter key
 * presses, and the self-test event is typed as an EPAF code.
 */
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "GroupEditorFixture.h"
#include "editors/groups/KorvanOutSettings.h"

namespace {

constexpr int kOut = 19;

class KorvanOutTest : public GroupEditorTest {
protected:
  void SetUp() override {
    GroupEditorTest::SetUp();
    Frame = Host<TKorvanOutSettingsFrame>();
  }
  int Stored(int tag) { return Node(1, kOut, tag)->GetIntValue(); }
  // Transmission on with a valid object number and format, so that Apply
  // gets past the three-field rule.
  void ValidTransmission() {
    // Index 1 switches transmission on. 34560 is the lowest non-zero key that can be shown, and it
    // is stored as 1792.
    Frame->FormatCB->setCurrentIndex(1);
    Type(Frame->ObjectEdit, "12");
    Type(Frame->KeyEdit, "34560");
  }
  TKorvanOutSettingsFrame* Frame = nullptr;
};

// While the format reads "Выключено" the dependent controls are disabled. Index 1 enables them and
// index 0 disables them again.
TEST_F(KorvanOutTest, ShowsDefaultsWithEveryOtherControlDisabledWhileTransmissionIsOff) {
  EXPECT_EQ(Frame->FormatCB->currentText(), "Выключено");
  EXPECT_EQ(Frame->KeyEdit->text(), "0");
  EXPECT_EQ(Frame->PacketEdit->text(), "5");
  EXPECT_EQ(Frame->CadrEdit->text(), "10");
  EXPECT_EQ(Frame->AutoTestEpafCodeEdit->text(), "SN");
  EXPECT_EQ(Frame->AutoTestEpafCodeCommentLabel->text(), "Тест Автоматический тест");
  EXPECT_TRUE(Frame->FormatCB->isEnabled());
  for (QWidget* w : {static_cast<QWidget*>(Frame->ObjectEdit), static_cast<QWidget*>(Frame->MixCB),
                     static_cast<QWidget*>(Frame->AutoTestTimeMinEdit)})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  Frame->FormatCB->setCurrentIndex(1);
  EXPECT_TRUE(Frame->MixCountEdit->isEnabled());
  EXPECT_TRUE(Frame->AutoTestEpafCodeEdit->isEnabled());
  Frame->FormatCB->setCurrentIndex(0);
  EXPECT_FALSE(Frame->KeyEdit->isEnabled());
}

TEST_F(KorvanOutTest, DisabledControlsAreStillValidated) {
  // A packet count of 0 is below 1 ... 20. The edit is disabled because transmission is off, yet
  // Apply still refuses it.
  Frame->PacketEdit->setText("0");
  EXPECT_FALSE(Frame->Apply());
  EXPECT_EQ(LastMessage(), "Ошибка: Значение поля \"Количество пачек\" должно быть числом в диапазоне 1 ... 20.");
}

TEST_F(KorvanOutTest, KeyIsShownShiftedAndStoredBack) {
  struct Case {
    int Stored;
    const char* Shown;
  };
  // A non-zero stored key is shown plus 32768: 1792 shows 34560 and 2047 shows 34815, while 0
  // shows 0. Setting 999 before Apply shows that Apply converts the shown text back rather than
  // keeping the tag.
  for (const Case& c : {Case{0, "0"}, Case{1792, "34560"}, Case{2047, "34815"}, Case{1800, "34568"}}) {
    Node(1, kOut, 2)->SetIntValue(c.Stored);
    ASSERT_TRUE(Frame->LoadParameters());
    EXPECT_EQ(Frame->KeyEdit->text(), c.Shown) << c.Stored;
    Node(1, kOut, 2)->SetIntValue(999);
    EXPECT_TRUE(Frame->Apply()) << c.Stored;
    EXPECT_EQ(Stored(2), c.Stored);
  }
}

TEST_F(KorvanOutTest, KeyOutsideItsRangeIsRefused) {
  ValidTransmission();
  // 34559 and 34816 lie just outside 34560 ... 34815, and 32768 would be stored 0, which only "0"
  // itself may give. Empty and "1" are refused too.
  for (const char* shown : {"32768", "34559", "34816", "", "1"}) {
    Boxes.Shown.clear();
    Type(Frame->KeyEdit, shown);
    EXPECT_FALSE(Frame->Apply()) << shown;
    EXPECT_EQ(LastMessage(), "Ошибка: Значение поля \"Формат ЦС\" должно быть числом в диапазоне 0,34560 ... 34815.")
        << shown;
  }
}

TEST_F(KorvanOutTest, TransmissionNeedsObjectAndFormat) {
  struct Case {
    const char* Object;
    const char* Key;
    bool Passes;
  };
  const QString message =
      "Ошибка: При включенном поле \"Передача по Korvan\", значение полей \"Формат ЦС\" и \"Номер объекта (Vexa)\" "
      "должны быть отличны от 0.";
  // With transmission on, both the object and the key must be non-zero. The rule runs after format
  // and object are stored, so a failure leaves tag 0 at 1 and tag 1 at the typed object. The focus
  // is not moved, because the message names two fields.
  for (const Case& c : {Case{"0", "34560", false}, Case{"7", "0", false}, Case{"0", "0", false},
                        Case{"7", "34560", true}}) {
    Boxes.Shown.clear();
    Frame->FormatCB->setCurrentIndex(1);
    Type(Frame->ObjectEdit, c.Object);
    Type(Frame->KeyEdit, c.Key);
    Frame->MixCountEdit->setFocus();
    EXPECT_EQ(Frame->Apply(), c.Passes) << c.Object << " " << c.Key;
    if (c.Passes) continue;
    EXPECT_EQ(LastMessage(), message);
    // What passed before the rule is stored already; the focus stays put.
    EXPECT_EQ(Stored(0), 1);
    EXPECT_EQ(Stored(1), QString(c.Object).toInt());
    EXPECT_EQ(QApplication::focusWidget(), Frame->MixCountEdit);
  }
}

TEST_F(KorvanOutTest, HourAndMinuteBoxesTakeOnlyDigitsWithinTheirLimits) {
  struct Case {
    const char* Box;  // "h" or "m"
    const char* Start;
    const char* Keys;
    const char* Text;
    int Beeps;
  };
  // Hours take up to 99 and minutes up to 59. Each refused key beeps once and is dropped: "100"
  // keeps "10", "60" keeps "6", and the space in "1 2" goes. Backspace on "7" empties the box
  // without a beep.
  const Case cases[] = {
      {"h", "", "99", "99", 0}, {"h", "", "100", "10", 1}, {"h", "", "1a", "1", 1},  {"h", "", "1 2", "12", 1},
      {"m", "", "59", "59", 0}, {"m", "", "60", "6", 1},   {"m", "", "-5", "5", 1},  {"m", "7", "", "", 0},
  };
  ValidTransmission();
  for (const Case& c : cases) {
    QLineEdit* box = c.Box[0] == 'h' ? Frame->AutoTestTimeHourEdit : Frame->AutoTestTimeMinEdit;
    box->setText(c.Start);
    box->setFocus();
    // Moving the cursor to the end makes the clicked keys append to the starting text.
    box->end(false);
    GroupEditorBeeps = 0;
    if (QString(c.Keys).isEmpty())
      QTest::keyClick(box, Qt::Key_Backspace);
    else
      QTest::keyClicks(box, c.Keys);
    EXPECT_EQ(box->text(), c.Text) << c.Box << " " << c.Keys;
    EXPECT_EQ(GroupEditorBeeps, c.Beeps) << c.Box << " " << c.Keys;
  }
  // A digit replaces the selection and is checked against the whole new text.
  Frame->AutoTestTimeMinEdit->setText("45");
  Frame->AutoTestTimeMinEdit->selectAll();
  QTest::keyClick(Frame->AutoTestTimeMinEdit, Qt::Key_7);
  EXPECT_EQ(Frame->AutoTestTimeMinEdit->text(), "7");
  // With the cursor before "5", a 6 would give 65, which is over 59, so the key is refused.
  Frame->AutoTestTimeMinEdit->setText("5");
  Frame->AutoTestTimeMinEdit->setCursorPosition(0);
  QTest::keyClick(Frame->AutoTestTimeMinEdit, Qt::Key_6);  // would make 65
  EXPECT_EQ(Frame->AutoTestTimeMinEdit->text(), "5");
}

TEST_F(KorvanOutTest, PasteKeyIsRefusedButApplyStoresPastedHoursUnchecked) {
  ValidTransmission();
  // Ctrl+V goes through the key filter, which beeps and leaves "1" as it was.
  QApplication::clipboard()->setText("12");
  Frame->AutoTestTimeHourEdit->setText("1");
  Frame->AutoTestTimeHourEdit->setFocus();
  GroupEditorBeeps = 0;
  QTest::keyClick(Frame->AutoTestTimeHourEdit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Frame->AutoTestTimeHourEdit->text(), "1");
  EXPECT_EQ(GroupEditorBeeps, 1);
  // Text put in another way (the box's context menu) reaches Apply unchecked.
  Frame->AutoTestTimeHourEdit->setText("150");
  Frame->AutoTestTimeMinEdit->setText("7");
  EXPECT_TRUE(Frame->Apply());
  // Tag 9 holds hours*60+minutes, so 150 hours and 7 minutes stores 9007. Larger values are cut to
  // 16 bits: 1100 hours and 7 minutes is 66007, stored as 471.
  EXPECT_EQ(Stored(9), 150 * 60 + 7);
  Frame->AutoTestTimeHourEdit->setText("1100");
  EXPECT_TRUE(Frame->Apply());
  EXPECT_EQ(Stored(9), (1100 * 60 + 7) & 0xFFFF);
  Frame->AutoTestTimeHourEdit->setText("2000000000");
  EXPECT_TRUE(Frame->Apply());
  // 2000000000*60 does not fit in 32 bits, so the expected value is computed in 64 bits before
  // masking.
  EXPECT_EQ(Stored(9), (2000000000LL * 60 + 7) & 0xFFFF);
}

TEST_F(KorvanOutTest, SelfTestPeriodNeedsTwoNumbers) {
  ValidTransmission();
  const QString message = "Ошибка: Значения полей \"Период автотеста\" должны быть числами.";
  struct Case {
    const char* Hours;
    const char* Minutes;
    const char* Focus;  // the box that gets the focus, empty when Apply passes
    int Stored;
  };
  // Surrounding spaces are ignored, so " 2 " and " 3 " store 123. A failure leaves tag 9 at 0 and
  // focuses the box named in the case: "x" in the minute box focuses it even when the hour box is
  // also bad, while an empty box of either kind focuses the hour box.
  for (const Case& c : {Case{"1", "30", "", 90}, Case{"", "5", "AutoTestTimeHourEdit", 0},
                        Case{"2", "", "AutoTestTimeHourEdit", 0}, Case{" 2 ", " 3 ", "", 123},
                        Case{"2", "x", "AutoTestTimeMinEdit", 0}, Case{"y", "x", "AutoTestTimeMinEdit", 0},
                        Case{"y", "1", "AutoTestTimeHourEdit", 0}}) {
    Boxes.Shown.clear();
    Node(1, kOut, 9)->SetIntValue(0);
    Frame->AutoTestTimeHourEdit->setText(c.Hours);
    Frame->AutoTestTimeMinEdit->setText(c.Minutes);
    Frame->PacketEdit->setFocus();
    const bool passes = QString(c.Focus).isEmpty();
    EXPECT_EQ(Frame->Apply(), passes) << c.Hours << ":" << c.Minutes;
    EXPECT_EQ(Stored(9), c.Stored);
    if (passes) continue;
    EXPECT_EQ(LastMessage(), message);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), c.Focus) << c.Hours << ":" << c.Minutes;
  }
}

TEST_F(KorvanOutTest, EpafCodeOfTheSelfTest) {
  struct Case {
    const char* Typed;
    bool Passes;
    int Stored;
    const char* Comment;
  };
  // "sn", the empty text and a lone "S" are refused and store nothing. "--" stores 2048. A null
  // comment skips the label check for "00".
  for (const Case& c : {Case{"SN", true, 481, "Тест Автоматический тест"}, Case{"AA", true, 0, "Тревога Зона 1"},
                        Case{"00", true, 676, nullptr}, Case{"--", true, 2048, "Исключенный код (не преобразуется в код EPAF)"},
                        Case{"sn", false, 0, ""}, Case{"", false, 0, ""}, Case{"S", false, 0, ""},
                        Case{"SR", true, 485, ""}}) {
    ValidTransmission();
    Boxes.Shown.clear();
    Node(1, kOut, 11)->SetIntValue(0);
    Type(Frame->AutoTestEpafCodeEdit, c.Typed);
    if (c.Comment) {
      EXPECT_EQ(Frame->AutoTestEpafCodeCommentLabel->text(), c.Comment) << c.Typed;
    }
    Frame->PacketEdit->setFocus();
    EXPECT_EQ(Frame->Apply(), c.Passes) << c.Typed;
    EXPECT_EQ(Stored(11), c.Stored) << c.Typed;
    if (c.Passes) continue;
    EXPECT_EQ(LastMessage(),
              "Ошибка: Значение поля \"Код EPAF события автотеста\" должно быть допустимым кодом EPAF.");
    EXPECT_EQ(QApplication::focusWidget(), Frame->AutoTestEpafCodeEdit);
  }
  // The excluded code read back shows as "--".
  ASSERT_TRUE(Frame->LoadParameters());
  Node(1, kOut, 11)->SetIntValue(2048);
  ASSERT_TRUE(Frame->LoadParameters());
  EXPECT_EQ(Frame->AutoTestEpafCodeEdit->text(), "--");
}

TEST_F(KorvanOutTest, ApplyStoresEveryFieldInOrderUpToTheFirstFailure) {
  ValidTransmission();
  Frame->AutoTestUseLastCB->setCurrentIndex(1);
  Type(Frame->PacketEdit, "20");
  Type(Frame->CadrEdit, "3");
  Type(Frame->PacketDelayEdit, "15");
  Frame->MixCB->setCurrentIndex(1);
  Type(Frame->MixCountEdit, "6");
  EXPECT_FALSE(Frame->Apply());
  EXPECT_EQ(LastMessage(),
            "Ошибка: Значение поля \"Количество перемешиваемых событий\" должно быть числом в диапазоне 2 ... 5.");
  EXPECT_EQ(QApplication::focusWidget(), Frame->MixCountEdit);
  // Expected tags 0 ... 10 after a mix count of 6 is refused (range 2 ... 5); -1 skips tag 3.
  // Fields read before the mix count are stored already, while tag 8 still holds 2.
  const int before[] = {1, 12, 1792, -1, 20, 3, 15, 1, 2, 0, 1};
  for (int tag = 0; tag < 11; ++tag)
    if (before[tag] >= 0) {
      EXPECT_EQ(Stored(tag), before[tag]) << tag;
    }
  Type(Frame->MixCountEdit, "5");
  EXPECT_TRUE(Frame->Apply());
  EXPECT_EQ(Stored(8), 5);
}

TEST_F(KorvanOutTest, FailureInAHiddenPanelStillStopsAndNamesTheField) {
  // With the info panel hidden, a frame count of 2 (range 3 ... 10) still makes ReadDataFromForm
  // fail, keeps the panel open and names the field.
  Panel->HideInfoPanel();
  Frame->CadrEdit->setText("2");
  EXPECT_FALSE(Panel->ReadDataFromForm());
  EXPECT_TRUE(Panel->IsOpen());
  EXPECT_EQ(LastMessage(), "Ошибка: Значение поля \"Количество кадров в пачке\" должно быть числом в диапазоне 3 ... 10.");
  // The host keeps the panel out of sight: the focus cannot move, Apply still fails.
  Panel->hide();
  Boxes.Shown.clear();
  EXPECT_FALSE(Panel->ReadDataFromForm());
  EXPECT_EQ(Boxes.Shown.size(), 1);
}

}  // namespace
