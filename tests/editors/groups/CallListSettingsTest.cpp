/*
 * Drives the CSD and voice GSM call-list frames through the group-editor fixture: typing into
 * edits, calling Apply and reading back the tree Root and the recorded message boxes. Both frames
 * show element 0 of their lists, with parameters in ParamEdits and phone numbers in NumberEdits.
 * CSD keeps its parameters in group 22 and its numbers in 23; voice uses 24 and 25. A failing
 * Apply shows one message and puts the focus back on the offending edit. A passing Apply writes
 * element 0 only and leaves elements 1 and 2 as they were.
 */
#include <QLineEdit>

#include "GroupEditorFixture.h"
#include "editors/groups/CsdSettings.h"
#include "editors/groups/VoiceGsmSettings.h"

namespace {

using CallListTest = GroupEditorTest;

TEST_F(CallListTest, CsdShowsElementZeroWithItsLabels) {
  auto* frame = Host<TCsdSettingsFrame>();
  ASSERT_EQ(frame->ParamEdits.size(), 5);
  const char* shown[] = {"1", "1", "20", "3", "10"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(frame->ParamEdits[i]->text(), shown[i]);
  EXPECT_EQ(frame->ParamEdits[2]->accessibleName(), "Интервал ожидания квитанции, сек");
  // The number edit shows the tree's empty value, not the text it was designed with.
  EXPECT_EQ(frame->NumberEdits[0]->text(), "") << "the form text is replaced by the value";
  EXPECT_EQ(frame->NumberEdits[3]->accessibleName(), "Телефонный номер 4");
  // The expected height of the frame is fixed at 151 pixels.
  EXPECT_EQ(frame->height(), 151);
}

TEST_F(CallListTest, NumberLimitsOfBothFrames) {
  struct Case {
    bool Voice;
    int Edit;
    const char* Typed;
    const char* Message;  // null: passes
  };
  const Case cases[] = {
      {false, 2, "19", "Ошибка: Значение поля \"Интервал ожидания квитанции, сек\" должно быть числом в диапазоне 20 ... 99."},
      {false, 2, "20", nullptr},
      {false, 2, "99", nullptr},
      {false, 0, "4", "Ошибка: Значение поля \"Количество наборов списка номеров\" должно быть числом в диапазоне 1 ... 3."},
      {false, 4, "", "Ошибка: Значение поля \"Лимит сообщений за сеанс передачи\" должно быть числом в диапазоне 1 ... 99."},
      {true, 2, "4", "Ошибка: Значение поля \"Интервал ожидания HandShake, сек\" должно быть числом в диапазоне 5 ... 30."},
      {true, 2, "30", nullptr},
      {true, 3, "10", "Ошибка: Значение поля \"Интервал ожидания KissOff, сек\" должно быть числом в диапазоне 1 ... 9."},
      {true, 1, "11", "Ошибка: Значение поля \"Пауза между наборами номера, мин\" должно быть числом в диапазоне 1 ... 10."},
  };
  TCsdSettingsFrame* csd = Host<TCsdSettingsFrame>();
  TVoiceGsmSettingsFrame* voice = Host<TVoiceGsmSettingsFrame>();
  for (const Case& c : cases) {
    Boxes.Shown.clear();
    // Both frames derive from TCallListSettingsFrame; the static_cast gives the conditional
    // operator a common type, so one loop drives both.
    TCallListSettingsFrame* frame = c.Voice ? static_cast<TCallListSettingsFrame*>(voice) : csd;
    // Reloading from the tree before each case discards what earlier cases typed.
    ASSERT_TRUE(frame->LoadParameters());
    Type(frame->ParamEdits[c.Edit], c.Typed);
    // The focus is moved away first, so the later check proves that a failing Apply returns it to
    // the edit.
    frame->NumberEdits[0]->setFocus();
    EXPECT_EQ(frame->Apply(), c.Message == nullptr) << c.Typed;
    // A passing value lands at element 0 under tag c.Edit of group 22 for CSD or group 24 for
    // voice.
    const int group = c.Voice ? 24 : 22;
    if (!c.Message) {
      EXPECT_EQ(Root.GetSetting(2, group, 0, c.Edit, -1)->GetIntValue(), QString(c.Typed).toInt());
      continue;
    }
    EXPECT_EQ(LastMessage(), c.Message);
    EXPECT_EQ(QApplication::focusWidget(), frame->ParamEdits[c.Edit]);
  }
}

TEST_F(CallListTest, TelephoneNumbers) {
  struct Case {
    int Edit;
    const char* Typed;
    bool Passes;
  };
  TVoiceGsmSettingsFrame* frame = Host<TVoiceGsmSettingsFrame>();
  // At most 20 characters, counting one optional leading +: "+7900123456789012345" has 20 and
  // passes, while 21 digits fail. A blank, a dash or a second + also fails.
  for (const Case& c : {Case{0, "", true}, Case{0, "+79001234567", true}, Case{1, "+", true},
                        Case{1, "8 900", false}, Case{2, "8-900", false}, Case{3, "12345678901234567890", true},
                        Case{3, "123456789012345678901", false}, Case{0, "+7900123456789012345", true},
                        Case{0, "+79001234567890123456", false}, Case{0, "++7", false}}) {
    Boxes.Shown.clear();
    ASSERT_TRUE(frame->LoadParameters());
    Type(frame->NumberEdits[c.Edit], c.Typed);
    EXPECT_EQ(frame->Apply(), c.Passes) << c.Typed;
    if (c.Passes) {
      EXPECT_EQ(Root.GetSetting(2, 25, 0, c.Edit, -1)->GetStrValue(), c.Typed);
      continue;
    }
    // The message names the edit as "Телефонный номер N", where N is the edit index plus one.
    EXPECT_EQ(LastMessage(), QString("Ошибка: Телефонный номер \"Телефонный номер %1\" должен быть вида \"[+]число\" "
                                     "длиной не более 20 символов (включая сивол +).")
                                 .arg(c.Edit + 1));
    EXPECT_EQ(QApplication::focusWidget(), frame->NumberEdits[c.Edit]);
  }
}

TEST_F(CallListTest, ElementsOneAndTwoKeepTheirValues) {
  // Elements 1 and 2 are preset to 201 and 202 and to "+71" and "+72", so after both frames apply
  // it is visible that only element 0 was written.
  for (int group : {22, 24})
    for (int element : {1, 2})
      for (int tag = 0; tag < 5; ++tag) Root.GetSetting(2, group, element, tag, -1)->SetIntValue(200 + element);
  for (int group : {23, 25})
    for (int element : {1, 2}) Root.GetSetting(2, group, element, 3, -1)->SetStrValue("+7" + std::to_string(element));
  TCsdSettingsFrame* csd = Host<TCsdSettingsFrame>();
  TVoiceGsmSettingsFrame* voice = Host<TVoiceGsmSettingsFrame>();
  Type(csd->NumberEdits[3], "+700");
  Type(voice->ParamEdits[5], "50");
  ASSERT_TRUE(csd->Apply());
  ASSERT_TRUE(voice->Apply());
  EXPECT_EQ(Root.GetSetting(2, 23, 0, 3, -1)->GetStrValue(), "+700");
  EXPECT_EQ(Root.GetSetting(2, 24, 0, 5, -1)->GetIntValue(), 50);
  for (int group : {22, 24})
    for (int element : {1, 2})
      for (int tag = 0; tag < 5; ++tag)
        EXPECT_EQ(Root.GetSetting(2, group, element, tag, -1)->GetIntValue(), 200 + element) << group << element << tag;
  for (int group : {23, 25})
    for (int element : {1, 2})
      EXPECT_EQ(Root.GetSetting(2, group, element, 3, -1)->GetStrValue(), "+7" + std::to_string(element));
}

}  // namespace
