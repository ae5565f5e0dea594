/*
 * Tests the two conversion edit dialogs, one from ContactID to EPAF and one back, through a single
 * fixture template. Each case types into the three boxes of a fresh dialog and checks what the
 * boxes kept and whether OK is enabled. It then calls accept and expects one of two outcomes: the
 * dialog closes with no message, or exactly one scripted message box appears with the expected
 * text and icon. A bind callback hands the dialog its table before it opens. Accepted and Title
 * carry the last accepted texts and the last message title into checks after the cases.
 */
#include <QLabel>
#include <QPushButton>

#include "TableEditorsTestUtil.h"
#include "editors/conversion/CidEpafEdit.h"
#include "editors/conversion/EpafCidEdit.h"

namespace {

// One typed case and its expected outcome. OkEnabled is read before accept, so it records what the
// typed texts alone do to the button; Message records what the close checks report. Kept defaults
// to a null Cid, which tells Run to skip the box checks.
struct TDialogCase {
  const char* Name;
  TRowText Typed;
  bool OkEnabled;
  const char* Message;  // empty: the dialog closes
  TMsgIcon Icon;
  TRowText Kept = {};  // what the boxes hold after typing, where it matters
};

// Both dialog types share Run, so each must offer the three edit boxes, OkButton and the three Str
// getters used below. Accepted and Title live on the fixture, so they survive across the Run calls
// of one test.
template <class TDialog>
class DialogFixture : public ::testing::Test {
protected:
  // Widgets need a running application, so it is started once for the whole suite before any
  // dialog is built.
  static void SetUpTestSuite() { StartApplication(); }

  // Types into a fresh dialog, then closes it with OK as the button would.
  void Run(const TDialogCase& c, const std::function<void(TDialog&)>& bind) {
    SCOPED_TRACE(c.Name);
    // The dialog reports through these scripted boxes, whose Shown list records every message
    // instead of blocking the test.
    TScriptedMessageBoxes boxes;
    TDialog dialog(nullptr, &boxes);
    // Binding comes before open and typing, so any duplicate check already sees the table.
    bind(dialog);
    dialog.open();
    // Keys are typed one by one, so each box's length limit and input handling apply, in the order
    // ContactID, zone, EPAF.
    QTest::keyClicks(dialog.CidCodeEdit(), c.Typed.Cid);
    QTest::keyClicks(dialog.ZoneNumberEdit(), c.Typed.Zone);
    QTest::keyClicks(dialog.EpafCodeEdit(), c.Typed.Epaf);
    if (c.Kept.Cid) {
      EXPECT_EQ(dialog.CidCodeEdit()->text(), c.Kept.Cid);
      EXPECT_EQ(dialog.ZoneNumberEdit()->text(), c.Kept.Zone);
      EXPECT_EQ(dialog.EpafCodeEdit()->text(), c.Kept.Epaf);
    }
    // The button state is read before accept() is called directly, because the direct call does
    // not depend on the button.
    EXPECT_EQ(dialog.OkButton()->isEnabled(), c.OkEnabled);
    dialog.accept();
    const QString message = QString::fromUtf8(c.Message);
    // The dialog should stay open exactly when a message is expected, since a refusal keeps it
    // visible.
    EXPECT_EQ(dialog.isVisible(), !message.isEmpty());
    if (message.isEmpty()) {
      EXPECT_TRUE(boxes.Shown.isEmpty());
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      Accepted = {dialog.CidCodeStr(), dialog.ZoneNumberStr(), dialog.EpafCodeStr()};
    } else {
      // ASSERT ends this Run on a wrong count, so Shown[0] is never read from an empty list.
      ASSERT_EQ(boxes.Shown.size(), 1);
      EXPECT_EQ(boxes.Shown[0].Text, message);
      EXPECT_EQ(boxes.Shown[0].Icon, c.Icon);
      // Each refused case overwrites Title, and tests compare only the last one.
      Title = boxes.Shown[0].Title;
    }
  }

  std::array<std::string, 3> Accepted;
  QString Title;
};

using CidDialogTest = DialogFixture<TCidEpafEditForm>;

TEST_F(CidDialogTest, StartsEmptyWithItsLabels) {
  TCidEpafEditForm dialog;
  EXPECT_EQ(dialog.windowTitle(), "Редактирование преобразования");
  EXPECT_EQ(dialog.findChild<QLabel*>("CidCodeLabel")->text(), "Код ContactID");
  EXPECT_EQ(dialog.findChild<QLabel*>("ZoneNumberLabel")->text(), "Зона/Пользователь ('xx' для любой)");
  EXPECT_EQ(dialog.findChild<QLabel*>("EpafCodeLabel")->text(), "Код EPAF ('--' для исключения)");
  // The object name is checked exactly as the form spells it.
  EXPECT_EQ(dialog.EpafCodeEdit()->objectName(), "EpadCodeEdit");
  EXPECT_EQ(dialog.CidCodeEdit()->maxLength(), 25);
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  EXPECT_TRUE(dialog.OkButton()->isDefault());
  // Equal minimum and maximum sizes mean the dialog cannot be resized.
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
  QTest::keyClicks(dialog.EpafCodeEdit(), "SN");
  EXPECT_EQ(dialog.EpafCodeCommentLabel()->text(), "Тест Автоматический тест");
  dialog.reject();  // Cancel always closes
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Cases run in the order of the close checks: code, then zone, then EPAF code, then duplicates.
// The first case has all three boxes wrong but reports only the code, and the third reports the
// zone although the EPAF is also wrong. An identical conversion gets an Information icon, while
// the same code and zone with another EPAF gets an Error icon. Zone "05" matches zone 5, an empty
// zone matches "xx", and "0055"/"ABC" are cut to "005"/"AB" while typing.
TEST_F(CidDialogTest, CloseChecksInTheirOrderAndDuplicatesRefused) {
  TCidEpafTypesList table;
  Fill(table, {{"1130", "5", "AB"}, {"3401", "xx", "--"}});
  const TDialogCase cases[] = {
      {"letter A in the code", {"1A30", "A", "ab"}, false, "Неправильный Код ContactID", TMsgIcon::Error},
      {"qualifier 2", {"2130", "5", "AB"}, false, "Неправильный Код ContactID", TMsgIcon::Error},
      {"letter A in the zone", {"1130", "A", "ab"}, false, "Неправильные Зона/Пользователь", TMsgIcon::Error},
      {"no EPAF code", {"1130", "7", ""}, false, "Неправильный Код EPAF", TMsgIcon::Error},
      {"lower-case EPAF code", {"1130", "7", "ab"}, false, "Неправильный Код EPAF", TMsgIcon::Error},
      {"same conversion", {"1130", "5", "AB"}, true,
       "Преобразование для кода 1130 и зоны 5 в код AB уже есть. Добавление невозможно.", TMsgIcon::Information},
      {"same code and zone, other EPAF", {"1130", "5", "CD"}, true,
       "Преобразование для кода 1130 и зоны 5 уже есть - AB. Добавление невозможно.", TMsgIcon::Error},
      {"zone 05 is zone 5", {"1130", "05", "CD"}, true,
       "Преобразование для кода 1130 и зоны 5 уже есть - AB. Добавление невозможно.", TMsgIcon::Error},
      {"zone box keeps 3 characters, EPAF box 2", {"1130", "0055", "ABC"}, true,
       "Преобразование для кода 1130 и зоны 5 в код AB уже есть. Добавление невозможно.", TMsgIcon::Information,
       {"1130", "005", "AB"}},
      {"empty zone is any zone", {"3401", "", "AB"}, true,
       "Преобразование для кода 3401 и зоны xx уже есть - --. Добавление невозможно.", TMsgIcon::Error},
  };
  // Every case builds its own dialog over the same two-row table.
  for (const TDialogCase& c : cases)
    Run(c, [&](TCidEpafEditForm& d) { d.SetCid2EpafList(&table); });
  EXPECT_EQ(Title, "Преобразование кодов ContactID в коды EPAF");
}

// The empty table leaves no duplicate to refuse on, so only the format checks matter. " 113b "
// comes back as "113B" and "7 " as "7". The Error icon in the accepted case is never compared,
// because its message is empty.
TEST_F(CidDialogTest, AcceptedTextsAreTrimmedAndTheCodeUpperCased) {
  TCidEpafTypesList table;
  // One character is no EPAF code, although "-A" and "A-" mean excluded.
  Run({"one character", {" 113b ", "7", "-"}, false, "Неправильный Код EPAF", TMsgIcon::Error},
      [&](TCidEpafEditForm& d) { d.SetCid2EpafList(&table); });
  Run({"excluded code", {" 113b ", "7 ", "--"}, true, "", TMsgIcon::Error},
      [&](TCidEpafEditForm& d) { d.SetCid2EpafList(&table); });
  EXPECT_EQ(Accepted, (std::array<std::string, 3>{"113B", "7", "--"}));
}

using EpafDialogTest = DialogFixture<TEpafCidEditForm>;

// Unlike the ContactID dialog, "--" is refused here. Qualifier 6 and zone 3FF are out of range. A
// taken slot is an Error when it holds another code and Information when it holds the same one.
TEST_F(EpafDialogTest, CloseChecksInTheirOrderAndTakenSlotsRefused) {
  TEpafCidList table;
  Fill(table, {{"1130", "5", "AB"}});
  const TDialogCase cases[] = {
      {"excluded code is no EPAF code here", {"1130", "5", "--"}, false, "Неправильный Код EPAF", TMsgIcon::Error},
      {"qualifier 6 out of range", {"6130", "5", "AC"}, false, "Неправильный Код ContactID", TMsgIcon::Error},
      {"zone 3FF out of range", {"1130", "3ff", "AC"}, false, "Неправильные Зона/Пользователь", TMsgIcon::Error},
      {"slot AB taken by another code",
       {"3130", "7", "AB"},
       true,
       "Преобразование для кода AB уже есть - в код 1130 и зону 5 . Добавление невозможно.",
       TMsgIcon::Error},
      {"EPAF box keeps 2 characters, zone box 3",
       {"3130", "1234", "ABX"},
       true,
       "Преобразование для кода AB уже есть - в код 1130 и зону 5 . Добавление невозможно.",
       TMsgIcon::Error,
       {"3130", "123", "AB"}},
      {"slot AB taken by the same code",
       {"1130", "5", "AB"},
       true,
       "Преобразование для кода AB в код 1130 и зону 5 уже есть. Добавление невозможно.",
       TMsgIcon::Information},
  };
  for (const TDialogCase& c : cases) Run(c, [&](TEpafCidEditForm& d) { d.SetEpaf2CidList(&table); });
  EXPECT_EQ(Title, "Преобразование кодов EPAF в коды ContactID");
}

// The only entry sits at AD, so AC is free. Code "3b4f" and zone "1f2" come back upper-cased.
TEST_F(EpafDialogTest, AnEmptySlotIsAcceptedWithUpperCasedCodeAndZone) {
  TEpafCidList table;
  Fill(table, {{"1130", "5", "AD"}});
  Run({"empty slot below the last", {"3b4f", "1f2", "AC"}, true, "", TMsgIcon::Error},
      [&](TEpafCidEditForm& d) { d.SetEpaf2CidList(&table); });
  EXPECT_EQ(Accepted, (std::array<std::string, 3>{"3B4F", "1F2", "AC"}));
}

// In this dialog the EPAF box comes first in the focus chain, and the labels carry no hints about
// 'xx' or '--'.
TEST_F(EpafDialogTest, EpafBoxComesFirstAndShowsItsComment) {
  TEpafCidEditForm dialog;
  EXPECT_EQ(dialog.findChild<QLabel*>("EpafCodeLabel")->text(), "Код EPAF");
  EXPECT_EQ(dialog.findChild<QLabel*>("ZoneNumberLabel")->text(), "Зона/Пользователь");
  EXPECT_EQ(dialog.EpafCodeEdit()->nextInFocusChain(), dialog.CidCodeEdit());
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  QTest::keyClicks(dialog.EpafCodeEdit(), "RU");
  EXPECT_EQ(dialog.EpafCodeCommentLabel()->text(), "Неисправность Отсутствие 220В");
}

}  // namespace
