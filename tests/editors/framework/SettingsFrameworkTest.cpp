// The collapsible settings panel, the frame base and the validators' widget
// forms, driven as the configurator's user drives them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include "EditorsTestUtil.h"
#include "common/Cp1251.h"
#include "editors/groups/MainSettings.h"
#include "editors/framework/PanelCaption.h"
#include "editors/groups/SimRegimSettings.h"
#include "editors/framework/Translations.h"

namespace {

// Every validator error box is expected to carry this title; it is compared with the Title that
// the scripted boxes record.
const QString Caption = QStringLiteral("Конфигуратор Korvan GSM III");

// Reads the Window role of the caption strip's palette: the background that changes between the
// open and the closed state.
QColor StripColour(TSettingsPanelFrame* p) { return p->SettingsLabelPanel()->palette().color(QPalette::Window); }
// Reads the WindowText role of the caption label, which the tests expect to be blue while closed
// and the application's text colour while open.
QColor CaptionColour(TSettingsPanelFrame* p) { return p->SettingsLabel()->palette().color(QPalette::WindowText); }

// Sends a real left click to the caption label, so the panel toggles through its mouse handling
// rather than through ShowInfoPanel or HideInfoPanel.
void ClickTitle(TSettingsPanelFrame* p) { QTest::mouseClick(p->SettingsLabel(), Qt::LeftButton); }

// ---------------------------------------------------------------------------
// Panels

TEST(SettingsPanel, ClickOnAPanelWithoutFrameChangesNothing) {
  THost host;
  // The false argument adds the panel with no settings frame; clicks and HideInfoPanel must then
  // do nothing: the panel stays open, keeps its height and colour, and its body stays hidden.
  host.AddPanel<TMainSettingsFrame>(QStringLiteral("Без редактора"), false);
  TSettingsPanelFrame* panel = host.Panels[0];
  host.Window.show();
  // Height and strip colour are taken after show(), so they are the laid-out values the click is
  // compared against.
  const int height = panel->height();
  const QColor strip = StripColour(panel);
  ClickTitle(panel);
  EXPECT_TRUE(panel->IsOpen());
  EXPECT_EQ(panel->height(), height);
  EXPECT_EQ(StripColour(panel), strip);
  EXPECT_TRUE(panel->SettingsInfoPanel()->isHidden());
  panel->HideInfoPanel();
  EXPECT_EQ(panel->height(), height);
}

TEST(SettingsPanel, StripHeightsColoursAndTheGapBelowClosedPanels) {
  THost host;
  auto* frame = host.AddPanel<TMainSettingsFrame>(QStringLiteral("Korvan GSM III"));
  TSettingsPanelFrame* panel = host.Panels[0];
  host.Window.show();
  // The strip is 40 pixels tall only until the first collapse; afterwards it stays at 30 even when
  // the panel is reopened, as the end of this test checks.
  EXPECT_EQ(panel->SettingsLabelPanel()->height(), 40) << "until the first collapse";
  EXPECT_EQ(panel->SettingsLabel()->text(), "Korvan GSM III");
  EXPECT_TRUE(panel->SettingsLabel()->font().underline());
  EXPECT_EQ(panel->SettingsLabel()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(panel->SettingsLabel()->x(), 10);

  // Collapsing hides and disables the body frame, paints the strip in the palette's Button colour
  // and turns the caption blue.
  panel->HideInfoPanel();
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_EQ(panel->SettingsLabelPanel()->height(), 30);
  // A closed panel is its strip plus one pixel: 30 + 1 = 31.
  EXPECT_EQ(panel->height(), 31) << "closed panels are one pixel taller than their strip";
  EXPECT_TRUE(frame->isHidden());
  EXPECT_FALSE(frame->isEnabled());
  EXPECT_EQ(StripColour(panel), QApplication::palette().color(QPalette::Button));
  EXPECT_EQ(CaptionColour(panel), QColor(Qt::blue));

  // Reopening makes the panel 30 + 40 = 70 tall, re-enables the frame and sizes it to the info
  // panel's width.
  ClickTitle(panel);
  EXPECT_TRUE(panel->IsOpen());
  EXPECT_EQ(panel->height(), 30 + frame->height());
  EXPECT_EQ(frame->height(), 40);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(frame->isEnabled());
  EXPECT_EQ(frame->width(), panel->SettingsInfoPanel()->width());
  EXPECT_EQ(CaptionColour(panel), QApplication::palette().color(QPalette::WindowText));
  EXPECT_NE(StripColour(panel), QApplication::palette().color(QPalette::Button));

  ClickTitle(panel);
  EXPECT_EQ(panel->height(), 31);
  EXPECT_EQ(panel->SettingsLabelPanel()->height(), 30) << "the strip stays low once collapsed";
}

TEST(SettingsPanel, DisablingLeavesAClosedBodyDisabledAfterwards) {
  THost host;
  auto* frame = host.AddPanel<TMainSettingsFrame>(QStringLiteral("Korvan GSM III"));
  TSettingsPanelFrame* panel = host.Panels[0];
  host.Window.show();
  panel->HideInfoPanel();
  // SetIsEnabled(false) disables the strip, but re-enabling a closed panel leaves its body
  // disabled; the body follows SetIsEnabled only after ShowInfoPanel has opened it.
  panel->SetIsEnabled(false);
  EXPECT_FALSE(panel->SettingsLabelPanel()->isEnabled());
  panel->SetIsEnabled(true);
  EXPECT_TRUE(panel->SettingsLabelPanel()->isEnabled());
  EXPECT_FALSE(frame->isEnabled()) << "a closed body stays disabled";
  panel->ShowInfoPanel();
  panel->SetIsEnabled(false);
  EXPECT_FALSE(frame->isEnabled());
  panel->SetIsEnabled(true);
  EXPECT_TRUE(frame->isEnabled());
}

TEST(SettingsPanel, ConstructionNeedsASettingsPanel) {
  // A frame cannot be built without its host panel; a null one throws std::invalid_argument.
  EXPECT_THROW(TMainSettingsFrame(nullptr), std::invalid_argument);
}

TEST(SettingsPanel, WheelScrollsTheHostByOneStep) {
  THost host;
  auto* main = host.AddPanel<TMainSettingsFrame>(QStringLiteral("Korvan GSM III"));
  auto* sim = host.AddPanel<TSimRegimSettingsFrame>(QStringLiteral("Настройка каналов для SIM-карт"));
  // The 2000-pixel filler gives the scroll box a range above 100, so steps of 20 can move the bar
  // both ways from 50.
  host.AddFiller(2000);
  host.Window.show();
  QScrollBar* bar = host.Box->verticalScrollBar();
  // With a fixed single step of 20, each accepted notch moves the bar by exactly 20: 50 to 70,
  // back to 50, then 70 again.
  bar->setSingleStep(20);
  ASSERT_GT(bar->maximum(), 100);
  bar->setValue(50);

  // Anywhere over a frame: down for a negative delta, up otherwise.
  EXPECT_TRUE(main->OnFrameMouseWheel(-120));
  EXPECT_EQ(bar->value(), 70);
  EXPECT_TRUE(main->OnFrameMouseWheel(120));
  EXPECT_EQ(bar->value(), 50);
  // A zero delta takes the downward branch: 50 + 20 = 70.
  EXPECT_TRUE(main->OnFrameMouseWheel(0));
  EXPECT_EQ(bar->value(), 70) << "a zero delta scrolls down";

  // Over the panel: only where an enabled control lies.
  TSettingsPanelFrame* panel = host.Panels[0];
  // The panel's overload takes a point in panel coordinates; the middle of the caption is over an
  // enabled control, so the bar moves from 70 to 90.
  const QPoint overCaption = panel->SettingsLabel()->geometry().center();
  EXPECT_TRUE(panel->OnFrameMouseWheel(overCaption, -120));
  EXPECT_EQ(bar->value(), 90);
  panel->HideInfoPanel();
  // y = 30 is the single row under the 30-pixel strip of a closed 31-pixel panel; no control lies
  // there, so the call returns false and the bar stays at 90.
  const QPoint belowLabel(panel->width() / 2, 30);  // the one-pixel gap of a closed panel
  EXPECT_FALSE(panel->OnFrameMouseWheel(belowLabel, -120));
  EXPECT_EQ(bar->value(), 90);

  // While a combo box of the frame is dropped down the wheel belongs to it.
  sim->Sim2RegimCB->showPopup();
  // The popup may appear asynchronously, so the test waits up to 2000 ms for its view before
  // turning the wheel.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sim->Sim2RegimCB->view()->isVisible(); }, 2000));
  // While the popup is open, the handler still returns true but leaves the bar at 90.
  EXPECT_TRUE(sim->OnFrameMouseWheel(-120));
  EXPECT_EQ(bar->value(), 90);
  sim->Sim2RegimCB->hidePopup();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sim->Sim2RegimCB->view()->isVisible(); }, 2000));
  // Once the popup is hidden, the same call scrolls again: 90 to 110.
  EXPECT_TRUE(sim->OnFrameMouseWheel(-120));
  EXPECT_EQ(bar->value(), 110);
}

TEST(SettingsPanel, FailingApplyInAClosedPanelOpensItShowsOneMessageAndFocusesTheField) {
  THost host;
  auto* main = host.AddPanel<TMainSettingsFrame>(QStringLiteral("Korvan GSM III"));
  TSettingsPanelFrame* panel = host.Panels[0];
  host.Window.show();
  // InitSettings fills the form from the tree first, so only the account text typed afterwards is
  // out of range.
  ASSERT_TRUE(panel->InitSettings());
  panel->HideInfoPanel();
  // 10000 is one above the account's range of 0 ... 9999.
  main->AccountEdit->setText(QStringLiteral("10000"));
  // The panel is open by the time the message shows.
  bool openWhenShown = false;
  // Wraps the host's scripted boxes: it records whether the panel is open at the moment the
  // message is shown, then forwards the call so the box is still recorded in host.Boxes.Shown.
  struct TWatch : IMessageBoxes {
    TSettingsPanelFrame* Panel;
    bool* Open;
    TScriptedMessageBoxes* Inner;
    TMsgButton Show(const QString& t, const QString& x, TMsgIcon i, TMsgButtons b) override {
      *Open = Panel->IsOpen();
      return Inner->Show(t, x, i, b);
    }
  } watch;
  watch.Panel = panel;
  watch.Open = &openWhenShown;
  watch.Inner = &host.Boxes;
  // The redirect must be in place before the read, because the message is shown during
  // ReadDataFromForm.
  main->SetMessageBoxes(&watch);

  // The failing read opens the closed panel before showing its single error box.
  EXPECT_FALSE(panel->ReadDataFromForm());
  EXPECT_TRUE(openWhenShown);
  EXPECT_TRUE(panel->IsOpen());
  ASSERT_EQ(host.Boxes.Shown.size(), 1);
  EXPECT_EQ(host.Boxes.Shown[0].Title, Caption);
  EXPECT_EQ(host.Boxes.Shown[0].Icon, TMsgIcon::Error);
  EXPECT_EQ(host.Boxes.Shown[0].Text,
            QStringLiteral("Ошибка: Значение поля \"Абонентский номер\" должно быть числом в диапазоне 0 ... 9999."));
  // Processing events lets the focus change to AccountEdit take effect before it is checked.
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), main->AccountEdit);
  // A failed check leaves the tree's account node at 0, its value before the read.
  EXPECT_EQ(host.Settings.GetSetting(0, 1, -1, -1, -1)->GetIntValue(), 0) << "the tree keeps its value";
}

TEST(SettingsPanel, FocusOnAFieldOfAHiddenPanelIsLoggedAndApplyStillFails) {
  THost host;
  auto* main = host.AddPanel<TMainSettingsFrame>(QStringLiteral("Korvan GSM III"));
  TSettingsPanelFrame* panel = host.Panels[0];
  host.Window.show();
  ASSERT_TRUE(panel->InitSettings());
  // A field of a hidden panel cannot take the focus, so the focus check is expected to fail; the
  // read must still fail and show exactly one message.
  panel->hide();  // as the host hides the panels it does not show
  // An empty account text fails the 0 ... 9999 number check.
  main->AccountEdit->setText(QString());
  EXPECT_FALSE(panel->ReadDataFromForm());
  EXPECT_EQ(host.Boxes.Shown.size(), 1);
  EXPECT_NE(QApplication::focusWidget(), main->AccountEdit);
}

// ---------------------------------------------------------------------------
// Validators' widget forms

struct TValidatorCase {
  const char* What;
  // Level and T0 to T3 address the node through host.Settings.GetSetting; -1 marks an unused
  // index.
  int Level, T0, T1, T2, T3;
  // Selects the SettingsEdit checker for the case: the Edit, StringEdit and Phone forms read the
  // shared QLineEdit, while Number and String take the value directly.
  enum { Edit, Number, StringEdit, String, Phone } Form;
  const char* Input;  // UTF-8 text, or the number in decimal
  // Ok is the expected result; Message is empty whenever Ok is true.
  bool Ok;
  const char* Message;  // with the label "Поле"
};

TEST(Validators, WidgetFormsAcceptRejectAndReportAsTheProductSays) {
  // The key node (1,19,2) accepts 0 and 34560 ... 34815, so 34559 fails. The fixed-length node
  // accepts empty text or exactly 5 characters, counting a leading blank and counting Cyrillic
  // letters one each. The phone node accepts an empty text, a lone + and up to 20 characters.
  const TValidatorCase cases[] = {
      {"key: single value", 1, 19, 2, -1, -1, TValidatorCase::Edit, "0", true, ""},
      {"key: range start", 1, 19, 2, -1, -1, TValidatorCase::Edit, "34560", true, ""},
      {"key: below range", 1, 19, 2, -1, -1, TValidatorCase::Edit, "34559", false,
       "Ошибка: Значение поля \"Поле\" должно быть числом в диапазоне 0,34560 ... 34815."},
      {"account: empty edit", 0, 1, -1, -1, -1, TValidatorCase::Edit, "", false,
       "Ошибка: Значение поля \"Поле\" должно быть числом в диапазоне 0 ... 9999."},
      {"account: blanks around", 0, 1, -1, -1, -1, TValidatorCase::Edit, "12a", false,
       "Ошибка: Значение поля \"Поле\" должно быть числом в диапазоне 0 ... 9999."},
      {"account: 9999", 0, 1, -1, -1, -1, TValidatorCase::Edit, "9999", true, ""},
      {"account value: 10000", 0, 1, -1, -1, -1, TValidatorCase::Number, "10000", false,
       "Ошибка: Значение поля \"Поле\" должно быть числом в диапазоне 0 ... 9999."},
      {"key value: 34815", 1, 19, 2, -1, -1, TValidatorCase::Number, "34815", true, ""},
      {"fixed length: empty", 2, 2, 0, 1, -1, TValidatorCase::StringEdit, "", true, ""},
      {"fixed length: 5", 2, 2, 0, 1, -1, TValidatorCase::StringEdit, "25001", true, ""},
      {"fixed length: 4", 2, 2, 0, 1, -1, TValidatorCase::StringEdit, "2500", false,
       "Ошибка: Значение поля \"Поле\" должно пустым или иметь строку длиной 5 символов."},
      {"fixed length: measured as typed", 2, 2, 0, 1, -1, TValidatorCase::StringEdit, " 2500", true, ""},
      {"fixed length: Cyrillic counts characters", 2, 2, 0, 1, -1, TValidatorCase::StringEdit, "абвгд", true, ""},
      {"fixed length value", 2, 2, 0, 1, -1, TValidatorCase::String, "250", false,
       "Ошибка: Значение поля \"Поле\" должно пустым или иметь строку длиной 5 символов."},
      {"phone: lone plus", 2, 23, 0, 0, -1, TValidatorCase::Phone, "+", true, ""},
      {"phone: +7", 2, 23, 0, 0, -1, TValidatorCase::Phone, "+7", true, ""},
      {"phone: empty", 2, 23, 0, 0, -1, TValidatorCase::Phone, "", true, ""},
      {"phone: dash", 2, 23, 0, 0, -1, TValidatorCase::Phone, "8-900", false,
       "Ошибка: Телефонный номер \"Поле\" должен быть вида \"[+]число\" длиной не более 20 символов (включая сивол +)."},
      {"phone: 21 digits", 2, 23, 0, 0, -1, TValidatorCase::Phone, "123456789012345678901", false,
       "Ошибка: Телефонный номер \"Поле\" должен быть вида \"[+]число\" длиной не более 20 символов (включая сивол +)."},
  };
  THost host;
  auto* frame = host.AddPanel<TMainSettingsFrame>(QStringLiteral("Korvan GSM III"));
  int applyErrors = 0;
  // Every failing check must call OnApplyError exactly once, with the frame passed to the checker;
  // a passing check must never call it.
  frame->OnApplyError = [&](TSettingsFrame* f) {
    EXPECT_EQ(f, frame);
    ++applyErrors;
  };
  // One QLineEdit is reused for every case, and its text is replaced at the start of each case.
  QLineEdit edit;
  for (const TValidatorCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TSetting* node = host.Settings.GetSetting(c.Level, c.T0, c.T1, c.T2, c.T3);
    ASSERT_NE(node, nullptr);
    // The recorded boxes and the error count are reset per case, so each case's expectations stand
    // alone.
    host.Boxes.Shown.clear();
    applyErrors = 0;
    const QString input = QString::fromUtf8(c.Input);
    edit.setText(input);
    // Both the int and the string value are captured, so the check after the switch can confirm
    // the validator wrote nothing to the tree.
    const int32_t before = node->GetIntValue();
    const std::string beforeText = node->GetStrValue();
    bool ok = false;
    // Starting at -1 means a passing edit check must have written the parsed number, which is then
    // compared with input.toLongLong().
    int64_t number = -1;
    std::string text;
    switch (c.Form) {
      case TValidatorCase::Edit:
        ok = SettingsEdit::CheckNumberEdit(node, &edit, QStringLiteral("Поле"), frame, number);
        if (ok) {
          EXPECT_EQ(number, input.toLongLong());
        }
        break;
      case TValidatorCase::Number:
        ok = SettingsEdit::CheckNumber(node, input.toLongLong(), QStringLiteral("Поле"), frame);
        break;
      case TValidatorCase::StringEdit:
        ok = SettingsEdit::CheckStringEdit(node, &edit, QStringLiteral("Поле"), frame, text);
        if (ok) {
          // The edit form returns the text in the device's Cp1251 encoding, so "абвгд" comes back
          // as 5 bytes, one per letter.
          EXPECT_EQ(text, Utf8ToCp1251(c.Input));
        }
        break;
      case TValidatorCase::String:
        // The String form takes text that is already encoded, so "250" is 3 characters and fails
        // the fixed length of 5.
        ok = SettingsEdit::CheckString(node, Utf8ToCp1251(c.Input), QStringLiteral("Поле"), frame);
        break;
      case TValidatorCase::Phone:
        ok = SettingsEdit::CheckPhoneEdit(node, &edit, QStringLiteral("Поле"), frame, text);
        break;
    }
    EXPECT_EQ(ok, c.Ok);
    EXPECT_EQ(applyErrors, c.Ok ? 0 : 1);
    if (c.Ok) {
      EXPECT_TRUE(host.Boxes.Shown.isEmpty());
    } else {
      ASSERT_EQ(host.Boxes.Shown.size(), 1);
      EXPECT_EQ(host.Boxes.Shown[0].Title, Caption);
      EXPECT_EQ(host.Boxes.Shown[0].Icon, TMsgIcon::Error);
      // Error boxes offer only an OK button.
      EXPECT_EQ(host.Boxes.Shown[0].Buttons, TMsgButtons(TMsgButton::Ok));
      EXPECT_EQ(host.Boxes.Shown[0].Text, QString::fromUtf8(c.Message));
    }
    EXPECT_EQ(node->GetIntValue(), before) << "validators never change the tree";
    EXPECT_EQ(node->GetStrValue(), beforeText);
  }
}

TEST(Validators, ComboFormTakesTheItemsNumberAndFailsWithoutASelection) {
  THost host;
  auto* frame = host.AddPanel<TMainSettingsFrame>(QStringLiteral("Korvan GSM III"));
  // Node (1,20,0) is checked through a combo box instead of a line edit; the label text comes from
  // the caller.
  const TSetting* node = host.Settings.GetSetting(1, 20, 0, -1, -1);
  QComboBox combo;
  combo.addItem(QStringLiteral("один"), 1);
  combo.addItem(QStringLiteral("двадцать"), 20);
  // With index -1 nothing is selected, so CheckNumberEdit fails with a "must be selected" message
  // instead of a range message.
  combo.setCurrentIndex(-1);
  int64_t value = -1;
  EXPECT_FALSE(SettingsEdit::CheckNumberEdit(node, &combo, QStringLiteral("Формат станции"), frame, value));
  ASSERT_EQ(host.Boxes.Shown.size(), 1);
  EXPECT_EQ(host.Boxes.Shown[0].Text, QStringLiteral("Ошибка: Значение поля \"Формат станции\" должно быть выбрано"));
  // Index 1 selects the item with data 20; the checker returns the item's data, not its index, and
  // does not test it against the node's range.
  combo.setCurrentIndex(1);
  EXPECT_TRUE(SettingsEdit::CheckNumberEdit(node, &combo, QStringLiteral("Формат станции"), frame, value));
  EXPECT_EQ(value, 20) << "ranges are not checked in the combo form";
}

// ---------------------------------------------------------------------------
// Grids

TEST(SettingsGrid, EmptyGridShowsItsNoteInRussian) {
  // An empty two-column model is shown in the grid view; a grab before and after adding a row must
  // differ, because the empty view paints its note.
  TSettingsGridView view;
  QStandardItemModel model(0, 2);
  view.setModel(&model);
  view.resize(300, 120);
  view.show();
  // grab() needs the view to be shown and sized, so it paints at its real size.
  const QImage empty = view.grab().toImage();
  model.appendRow({new QStandardItem("1"), new QStandardItem("2")});
  const QImage filled = view.grab().toImage();
  EXPECT_NE(empty, filled);
  EXPECT_EQ(EmptyGridNote(), QStringLiteral("<Нет данных для отображения>"));
}

}  // namespace
