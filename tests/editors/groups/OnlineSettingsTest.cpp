/*
 * Tests the online servers editor. A grid has one row per server for the first four server
 * elements of the node, with field 0 as address, field 1 as port and field 2 as protocol flag.
 * Next to it are a protocol combo and cloud address and port boxes, which show only with "Korvan
 * GSM III". The protocol is read from the servers when the frame is hosted. Apply writes it to all
 * five server elements and to cloud tag 0, then checks addresses and ports by length, including
 * the fifth server and the cloud boxes even when they are hidden.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "GroupEditorFixture.h"
#include "editors/groups/OnlineSettings.h"

namespace {

constexpr int kOnline = 3, kCloud = 26;

class OnlineTest : public GroupEditorTest {
protected:
  // Grid column c edits field c-1, so the address column 1 maps to field 0 and the port column 2
  // to field 1.
  TSetting* Server(int element, int field) { return Node(2, kOnline, element, field); }
  TSetting* Cloud(int tag) { return Node(1, kCloud, tag); }
  static bool CloudShown(TOnlineSettingsFrame* f) {
    return !f->CloudSettingsTitleLabel->isHidden() && !f->CloudAddressEdit->isHidden() &&
           !f->CloudPortEdit->isHidden() && f->CloudAddressEdit->isEnabled() && f->CloudPortEdit->isEnabled();
  }
  static bool CloudHidden(TOnlineSettingsFrame* f) {
    return f->CloudSettingsTitleLabel->isHidden() && f->CloudAddressTitleLabel->isHidden() &&
           f->CloudPortTitleLabel->isHidden() && f->CloudAddressEdit->isHidden() && f->CloudPortEdit->isHidden() &&
           !f->CloudAddressEdit->isEnabled() && !f->CloudPortEdit->isEnabled();
  }
};

TEST_F(OnlineTest, GridShowsFourServersAndTheCloudByDefault) {
  // These values are set before Host builds the frame, so they reach the grid through
  // initialisation.
  Server(1, 0)->SetStrValue("srv.example");
  Server(1, 1)->SetStrValue("5000");
  Server(2, 1)->SetStrValue("50x0");
  auto* frame = Host<TOnlineSettingsFrame>();
  QTableView* view = frame->View;
  ASSERT_EQ(view->model()->rowCount(), 4);
  EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), "Адрес");
  EXPECT_EQ(view->model()->headerData(2, Qt::Horizontal).toString(), "Порт");
  EXPECT_EQ(Cell(view, 0, 0), "Сервер 1");
  EXPECT_EQ(Cell(view, 3, 0), "Сервер 4");
  EXPECT_EQ(Cell(view, 1, 1), "srv.example");
  // Port cells hold numbers: "5000" shows as the integer 5000, while "50x0" and an empty port give
  // an invalid value.
  EXPECT_EQ(view->model()->index(1, 2).data(), QVariant(5000));
  EXPECT_FALSE(view->model()->index(2, 2).data().isValid()) << "a port that is no number shows empty";
  EXPECT_FALSE(view->model()->index(0, 2).data().isValid());
  EXPECT_EQ(frame->OnlineProtocolCB->currentText(), "Korvan GSM III");
  EXPECT_TRUE(CloudShown(frame));
  EXPECT_EQ(frame->CloudPortEdit->text(), "1036");
}

TEST_F(OnlineTest, OneServerOnTheOldProtocolSwitchesThemAllAndTheCloudOff) {
  // One server element flagged 1 is enough for the frame to show the old protocol. Apply then
  // writes 1 to all five elements and 0 to cloud tag 0, and index 0 reverses both.
  Server(2, 2)->SetIntValue(1);
  auto* frame = Host<TOnlineSettingsFrame>();
  EXPECT_EQ(frame->OnlineProtocolCB->currentText(), "Korvan GSM II");
  EXPECT_TRUE(CloudHidden(frame));
  ASSERT_TRUE(frame->Apply());
  for (int e = 0; e < 5; ++e) EXPECT_EQ(Server(e, 2)->GetIntValue(), 1) << e;
  EXPECT_EQ(Cloud(0)->GetIntValue(), 0);
  frame->OnlineProtocolCB->setCurrentIndex(0);
  ASSERT_TRUE(frame->Apply());
  for (int e = 0; e < 5; ++e) EXPECT_EQ(Server(e, 2)->GetIntValue(), 0) << e;
  EXPECT_EQ(Cloud(0)->GetIntValue(), 1);
}

TEST_F(OnlineTest, ChoosingTheProtocolHidesAndShowsTheCloudKeepingItsTexts) {
  auto* frame = Host<TOnlineSettingsFrame>();
  // Arrow keys on the combo change the protocol. The cloud texts survive being hidden and shown
  // again.
  Type(frame->CloudAddressEdit, "cloud.example");
  frame->OnlineProtocolCB->setFocus();
  QTest::keyClick(frame->OnlineProtocolCB, Qt::Key_Down);
  EXPECT_EQ(frame->OnlineProtocolCB->currentText(), "Korvan GSM II");
  EXPECT_TRUE(CloudHidden(frame));
  QTest::keyClick(frame->OnlineProtocolCB, Qt::Key_Up);
  EXPECT_TRUE(CloudShown(frame));
  EXPECT_EQ(frame->CloudAddressEdit->text(), "cloud.example");
  EXPECT_EQ(frame->CloudPortEdit->text(), "1036");
}

TEST_F(OnlineTest, ExtendedViewFromTheIniIsOverruledByTheProtocolAtInit) {
  bool hiddenBeforeInit = false;
  // The callback runs before initialisation, so turning the extended view off hides the cloud
  // there. Initialisation then shows it again, because the servers default to the new protocol.
  auto* frame = Host<TOnlineSettingsFrame>([&](TOnlineSettingsFrame* f) {
    f->SetExtendView(false);
    hiddenBeforeInit = CloudHidden(f);
  });
  EXPECT_TRUE(hiddenBeforeInit);
  EXPECT_TRUE(CloudShown(frame));
}

TEST_F(OnlineTest, PortsAndAddressesAreCheckedByLength) {
  auto* frame = Host<TOnlineSettingsFrame>();
  struct Case {
    int Row, Column;
    const char* Typed;
    const char* Stored;
    const char* Message;  // null: passes
  };
  // Ports may have at most 5 characters and addresses at most 30. A port's leading zeros are
  // dropped ("0080" stores "80"), and over-long text is still stored; only Apply refuses it,
  // moving the focus to the grid.
  const Case cases[] = {
      {0, 2, "123456", "123456", "Ошибка: Значение поля \"Порт\" должно иметь строку длиной не более 5 символов."},
      {0, 2, "0080", "80", nullptr},
      {3, 2, "", "", nullptr},
      {3, 1, "a.b.c", "a.b.c", nullptr},
      {1, 1, "0123456789012345678901234567890", "0123456789012345678901234567890",
       "Ошибка: Значение поля \"Адрес\" должно иметь строку длиной не более 30 символов."},
  };
  for (const Case& c : cases) {
    // Every setting goes back to its default, so an over-long value stored by the previous case
    // cannot fail this case's Apply.
    Root.SetDefaultToCurrent();
    Boxes.Shown.clear();
    TypeCell(frame->View, c.Row, c.Column, c.Typed);
    EXPECT_EQ(Server(c.Row, c.Column - 1)->GetStrValue(), c.Stored) << c.Typed;
    frame->OnlineProtocolCB->setFocus();
    EXPECT_EQ(frame->Apply(), c.Message == nullptr) << c.Typed;
    if (!c.Message) continue;
    EXPECT_EQ(LastMessage(), c.Message);
    EXPECT_EQ(QApplication::focusWidget(), frame->View);
  }
}

TEST_F(OnlineTest, PortCellTakesDigitsOnly) {
  auto* frame = Host<TOnlineSettingsFrame>();
  // Non-digits are dropped from a typed port, so "1a2-3" stores "123".
  TypeCell(frame->View, 2, 2, "1a2-3");
  EXPECT_EQ(Server(2, 1)->GetStrValue(), "123");
}

TEST_F(OnlineTest, TheFifthServerHasNoRowButIsValidated) {
  auto* frame = Host<TOnlineSettingsFrame>();
  // Element 4 is the fifth server, which has no grid row.
  Server(4, 1)->SetStrValue("999999");
  EXPECT_FALSE(frame->Apply());
  EXPECT_EQ(LastMessage(), "Ошибка: Значение поля \"Порт\" должно иметь строку длиной не более 5 символов.");
  Server(4, 1)->SetStrValue("9999");
  // Once the port is shortened Apply passes, and protocol index 1 reaches the fifth element too.
  frame->OnlineProtocolCB->setCurrentIndex(1);
  EXPECT_TRUE(frame->Apply());
  EXPECT_EQ(Server(4, 2)->GetIntValue(), 1);
}

TEST_F(OnlineTest, CloudPortTakesDigitsSilentlyAndIsCheckedAlsoWhenHidden) {
  auto* frame = Host<TOnlineSettingsFrame>();
  frame->CloudPortEdit->clear();
  frame->CloudPortEdit->setFocus();
  // Unlike the hour and minute boxes of the Korvan output editor, the cloud port drops non-digits
  // without a beep.
  QTest::keyClicks(frame->CloudPortEdit, "12ab3-4");
  EXPECT_EQ(frame->CloudPortEdit->text(), "1234");
  EXPECT_EQ(GroupEditorBeeps, 0);
  QTest::keyClick(frame->CloudPortEdit, Qt::Key_Backspace);
  EXPECT_EQ(frame->CloudPortEdit->text(), "123");
  // "123" plus "456" makes six digits, one over the limit of 5.
  QTest::keyClicks(frame->CloudPortEdit, "456");
  frame->OnlineProtocolCB->setFocus();
  EXPECT_FALSE(frame->Apply());
  EXPECT_EQ(LastMessage(), "Ошибка: Значение поля \"Порт сервера\" должно иметь строку длиной не более 5 символов.");
  EXPECT_EQ(QApplication::focusWidget(), frame->CloudPortEdit);
  // Hidden with the old protocol, the cloud boxes are still checked.
  Type(frame->CloudPortEdit, "1036");
  Type(frame->CloudAddressEdit, "0123456789012345678901234567890");
  frame->OnlineProtocolCB->setCurrentIndex(1);
  ASSERT_TRUE(CloudHidden(frame));
  Boxes.Shown.clear();
  EXPECT_FALSE(frame->Apply());
  EXPECT_EQ(LastMessage(), "Ошибка: Значение поля \"Адрес сервера\" должно иметь строку длиной не более 30 символов.");
  EXPECT_EQ(Cloud(0)->GetIntValue(), 0) << "the cloud follows the protocol before its boxes are checked";
  Type(frame->CloudAddressEdit, "");
  // setText puts the text in without typing it. At 21 characters it is within 30, so Apply passes
  // and stores it as it is.
  frame->CloudAddressEdit->setText("any text, not checked");
  EXPECT_TRUE(frame->Apply());
  EXPECT_EQ(Cloud(1)->GetStrValue(), "any text, not checked");
  EXPECT_EQ(Cloud(2)->GetStrValue(), "1036");
}

}  // namespace
