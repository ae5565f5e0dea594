// The first group editors: account, remote keyboard, Korvan input format and
// SIM channels, against the default settings tree and values a device may send.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "EditorsTestUtil.h"
#include "editors/groups/Ext232Settings.h"
#include "editors/groups/KorvanInSettings.h"
#include "editors/groups/MainSettings.h"
#include "editors/groups/SimRegimSettings.h"

namespace {

// ---------------------------------------------------------------------------
// Account

TEST(MainSettings, AccountAcceptsItsLimitsOnly) {
  // The panel is opened as a user would open it, and the edit is driven by key clicks, so the
  // frame's own input handling sees each text. The setting is reset to 77 before each case, so a
  // refused text shows as an unchanged 77.
  THost host;
  auto* frame = host.AddPanel<TMainSettingsFrame>(QStringLiteral("Korvan GSM III"));
  host.Window.show();
  OpenPanel(host.Panels[0]);
  ASSERT_TRUE(frame->InitSettings());
  EXPECT_EQ(frame->AccountEdit->text(), "0");
  TSetting* account = host.Settings.GetSetting(0, 1, -1, -1, -1);
  const struct {
    const char* Text;
    bool Ok;
  } cases[] = {{"0", true}, {"9999", true}, {"10000", false}, {"", false}, {"-1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    account->SetIntValue(77);
    // Selecting everything first makes the typed characters replace the old text instead of being
    // added to it.
    frame->AccountEdit->selectAll();
    QTest::keyClicks(frame->AccountEdit, QString::fromLatin1(c.Text));
    // keyClicks with an empty string types nothing and would leave the selected old text, so the
    // empty case clears the box explicitly.
    if (!*c.Text) frame->AccountEdit->clear();
    EXPECT_EQ(frame->Apply(), c.Ok);
    // On success the typed number is stored (for example "9999" stores 9999). On failure the 77
    // survives, showing that Apply wrote nothing.
    EXPECT_EQ(account->GetIntValue(), c.Ok ? QString::fromLatin1(c.Text).toInt() : 77);
  }
  account->SetIntValue(4321);
  EXPECT_TRUE(frame->LoadParameters());
  EXPECT_EQ(frame->AccountEdit->text(), "4321");
}

// Each of the four frames must refuse to initialise without a tree and with a tree that lacks its
// settings, and succeed with the host's tree. The panels are never opened, so InitSettings does
// not need them shown.
TEST(GroupEditors, InitSettingsFailsWithoutTheTreeOrItsSettings) {
  THost host;
  auto* main = host.AddPanel<TMainSettingsFrame>(QStringLiteral("1"));
  auto* ext = host.AddPanel<TExt232SettingsFrame>(QStringLiteral("2"));
  auto* in = host.AddPanel<TKorvanInSettingsFrame>(QStringLiteral("3"));
  auto* sim = host.AddPanel<TSimRegimSettingsFrame>(QStringLiteral("4"));
  TSettingsList empty;
  for (TSettingsFrame* f : std::initializer_list<TSettingsFrame*>{main, ext, in, sim}) {
    SCOPED_TRACE(f->objectName().toStdString());
    f->SetSettingsList(nullptr);
    EXPECT_FALSE(f->InitSettings());
    f->SetSettingsList(&empty);
    EXPECT_FALSE(f->InitSettings());
    f->SetSettingsList(&host.Settings);
    EXPECT_TRUE(f->InitSettings());
  }
}

// ---------------------------------------------------------------------------
// Remote keyboard

struct Ext232 : ::testing::Test {
  // The panel is opened before InitSettings. The speed and device type settings are kept so that
  // tests can feed device values through Load.
  void SetUp() override {
    Frame = Host.AddPanel<TExt232SettingsFrame>(QStringLiteral("Подключение дополнительного оборудования"));
    Host.Window.show();
    OpenPanel(Host.Panels[0]);
    ASSERT_TRUE(Frame->InitSettings());
    Speed = Host.Settings.GetSetting(1, 17, 0, -1, -1);
    DevType = Host.Settings.GetSetting(1, 17, 1, -1, -1);
  }
  // The type is set before the speed, and one LoadParameters then refreshes both combo boxes.
  void Load(int devType, int speed) {
    DevType->SetIntValue(devType);
    Speed->SetIntValue(speed);
    ASSERT_TRUE(Frame->LoadParameters());
  }
  THost Host;
  TExt232SettingsFrame* Frame = nullptr;
  TSetting* Speed = nullptr;
  TSetting* DevType = nullptr;
};

// Only the keyboard row is visible: the speed combo and its title are hidden and the combo is
// disabled. The combo still holds all ten speeds, with 9600 chosen.
TEST_F(Ext232, ShowsTheKeyboardOnlyWithItsSpeedHiddenAndDisabled) {
  EXPECT_EQ(Frame->height(), 38);
  EXPECT_EQ(Frame->DevTypeTitleLabel->text(), "Удаленная клавиатура");
  EXPECT_EQ(Frame->DevTypeCB->currentText(), "Выключено");
  EXPECT_EQ(Frame->ComSpeedCB->currentText(), "9600");
  EXPECT_TRUE(Frame->ComSpeedCB->isHidden());
  EXPECT_FALSE(Frame->ComSpeedCB->isEnabled());
  EXPECT_TRUE(Frame->ComSpeedTitleLabel->isHidden());
  QStringList speeds;
  for (int i = 0; i < Frame->ComSpeedCB->count(); ++i) speeds << Frame->ComSpeedCB->itemText(i);
  EXPECT_EQ(speeds.join(' '), "2400 4800 7200 9600 14400 19200 38400 56000 57600 115200");
}

TEST_F(Ext232, DeviceValuesAndTheUsersChoices) {
  // Type 5 is a keyboard; Apply writes the editor's number for it.
  Load(5, 9600);
  EXPECT_EQ(Frame->DevTypeCB->currentText(), "Включено");
  EXPECT_TRUE(Frame->Apply());
  EXPECT_EQ(DevType->GetIntValue(), 4);
  EXPECT_EQ(Speed->GetIntValue(), 2400) << "a keyboard works at 2400";

  // A type the editor does not offer keeps the choice shown before.
  Load(0, 9600);
  Load(2, 9600);
  EXPECT_EQ(Frame->DevTypeCB->currentText(), "Выключено");
  EXPECT_TRUE(Frame->Apply());
  EXPECT_EQ(DevType->GetIntValue(), 0);

  // Switching the keyboard on sets 2400 whatever the speed was; off keeps it.
  Load(0, 19200);
  Choose(Frame->DevTypeCB, QStringLiteral("Включено"));
  EXPECT_TRUE(Frame->Apply());
  EXPECT_EQ(Speed->GetIntValue(), 2400);
  // Turning the keyboard on has already set 2400 in the speed combo, and turning it off again does
  // not bring back 19200. Apply therefore stores type 0 with speed 2400.
  Load(0, 19200);
  Choose(Frame->DevTypeCB, QStringLiteral("Включено"));
  Choose(Frame->DevTypeCB, QStringLiteral("Выключено"));
  EXPECT_TRUE(Frame->Apply());
  EXPECT_EQ(DevType->GetIntValue(), 0);
  EXPECT_EQ(Speed->GetIntValue(), 2400);

  // Keyboard on at 9600 from a device: 2400 as soon as it is shown.
  Load(4, 9600);
  EXPECT_EQ(Frame->ComSpeedCB->currentText(), "2400");
  EXPECT_TRUE(Frame->Apply());
  EXPECT_EQ(Speed->GetIntValue(), 2400);
}

// Here the frame is never shown. 1200 is not in the speed list, so the combo keeps its default
// 9600, and Apply overwrites the device's 1200 with 9600.
TEST(Ext232Speed, AnUnknownSpeedKeepsThePreviousOneWhichApplyWritesBack) {
  THost host;
  auto* frame = host.AddPanel<TExt232SettingsFrame>(QStringLiteral("Подключение дополнительного оборудования"));
  ASSERT_TRUE(frame->InitSettings());
  TSetting* speed = host.Settings.GetSetting(1, 17, 0, -1, -1);
  speed->SetIntValue(1200);
  ASSERT_TRUE(frame->LoadParameters());
  EXPECT_EQ(frame->ComSpeedCB->currentText(), "9600");
  EXPECT_TRUE(frame->Apply());
  EXPECT_EQ(speed->GetIntValue(), 9600);
}

// ---------------------------------------------------------------------------
// Korvan input

TEST(KorvanIn, StationFormat) {
  THost host;
  auto* frame = host.AddPanel<TKorvanInSettingsFrame>(QStringLiteral("Параметры Korvan по входу"));
  host.Window.show();
  OpenPanel(host.Panels[0]);
  ASSERT_TRUE(frame->InitSettings());
  TSetting* format = host.Settings.GetSetting(1, 20, 0, -1, -1);
  EXPECT_EQ(frame->FormatCB->currentText(), "Панель в формате EPAF");
  EXPECT_EQ(frame->FormatCB->count(), 2);
  Choose(frame->FormatCB, QStringLiteral("Панель в формате NEWPAF"));
  EXPECT_TRUE(frame->Apply());
  EXPECT_EQ(format->GetIntValue(), 2);
  // FORMAT 0 from a device leaves the previous choice, which Apply writes back.
  format->SetIntValue(0);
  ASSERT_TRUE(frame->LoadParameters());
  EXPECT_EQ(frame->FormatCB->currentText(), "Панель в формате NEWPAF");
  EXPECT_TRUE(frame->Apply());
  EXPECT_EQ(format->GetIntValue(), 2);
}

// ---------------------------------------------------------------------------
// SIM channels

TEST(SimRegimCodes, StringsAndNumbers) {
  // Characters are packed into bytes with the first character in the lowest byte, so "G" is 71
  // (0x47) and "GC" is 0x4347, 17223. The empty string is 0.
  const struct {
    const char* Regime;
    uint32_t Code;
  } cases[] = {{"", 0}, {"G", 71}, {"GC", 17223}, {"GV", 22087}, {"C", 67}, {"CV", 22083}};
  for (const auto& c : cases) {
    EXPECT_EQ(SimRegimCode(c.Regime), c.Code) << c.Regime;
    EXPECT_EQ(SimRegimString(c.Code), c.Regime);
  }
  EXPECT_EQ(SimRegimString(0x4300 | 0x47), "GC");
  // The second byte of 0x470047 is zero, so decoding stops after "G" and the 0x47 in the third
  // byte is ignored.
  EXPECT_EQ(SimRegimString(0x470047), "G") << "up to the first zero byte";
}

struct SimRegim : ::testing::Test {
  void SetUp() override {
    Frame = Host.AddPanel<TSimRegimSettingsFrame>(QStringLiteral("Настройка каналов для SIM-карт"));
    Host.Window.show();
    OpenPanel(Host.Panels[0]);
    ASSERT_TRUE(Frame->InitSettings());
    for (int i = 0; i < 3; ++i) {
      // Of the three SIM settings, Sim[1] and Sim[2] back the SIM 1 and SIM 2 combos in these
      // tests. All three work time settings are filled from the one edit.
      Sim[i] = Host.Settings.GetSetting(2, 15, 2, i, -1);
      WorkTime[i] = Host.Settings.GetSetting(2, 15, 3, i, -1);
    }
  }
  THost Host;
  TSimRegimSettingsFrame* Frame = nullptr;
  TSetting* Sim[3] = {};
  TSetting* WorkTime[3] = {};
};

// A fresh configuration shows GPRS only for SIM 1, no second SIM and 60 minutes. SIM 1 offers
// three regimes and SIM 2 offers five.
TEST_F(SimRegim, NewConfigurationAndItems) {
  EXPECT_EQ(Frame->height(), 64);
  EXPECT_EQ(Frame->Sim1RegimCB->currentText(), "Только канал GPRS");
  EXPECT_EQ(Frame->Sim2RegimCB->currentText(), "Нет");
  EXPECT_TRUE(Frame->Sim1RegimCB->isEnabled());
  EXPECT_EQ(Frame->WorkTimeEdit->text(), "60");
  EXPECT_EQ(Frame->Sim1RegimCB->count(), 3);
  EXPECT_EQ(Frame->Sim2RegimCB->count(), 5);
  // Tab order: SIM 1, SIM 2, work time.
  Host.Window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Host.Window));
  Frame->Sim1RegimCB->setFocus();
  QTest::keyClick(Frame->Sim1RegimCB, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Frame->Sim2RegimCB);
  QTest::keyClick(Frame->Sim2RegimCB, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Frame->WorkTimeEdit);
}

// Any SIM 2 regime other than "Нет" forces SIM 1 to GPRS only and disables it. Going back to "Нет"
// enables SIM 1 again without bringing back the earlier choice, so Apply writes "G".
TEST_F(SimRegim, ASecondSimRestrictsTheFirstToGprs) {
  Choose(Frame->Sim1RegimCB, QStringLiteral("Канал GPRS - основной, CSD - резервный"));
  Choose(Frame->Sim2RegimCB, QStringLiteral("Только CSD"));
  EXPECT_EQ(Frame->Sim1RegimCB->currentText(), "Только канал GPRS");
  EXPECT_FALSE(Frame->Sim1RegimCB->isEnabled());
  Choose(Frame->Sim2RegimCB, QStringLiteral("Нет"));
  EXPECT_TRUE(Frame->Sim1RegimCB->isEnabled());
  EXPECT_EQ(Frame->Sim1RegimCB->currentText(), "Только канал GPRS");
  Choose(Frame->Sim2RegimCB, QStringLiteral("Каналы CSD и голос"));
  EXPECT_TRUE(Frame->Apply());
  EXPECT_EQ(Sim[1]->GetStrValue(), "G");
  EXPECT_EQ(Sim[2]->GetStrValue(), "CV");
  Choose(Frame->Sim2RegimCB, QStringLiteral("Нет"));
  EXPECT_TRUE(Frame->Apply());
  EXPECT_EQ(Sim[2]->GetStrValue(), "") << "\"Нет\" stores the empty string";
}

TEST_F(SimRegim, DeviceValues) {
  // SIM 1 "GV" with SIM 2 "C": SIM 1 shows GPRS only, disabled, and is written so.
  Sim[1]->SetStrValue("GV");
  Sim[2]->SetStrValue("C");
  ASSERT_TRUE(Frame->LoadParameters());
  EXPECT_EQ(Frame->Sim1RegimCB->currentText(), "Только канал GPRS");
  EXPECT_FALSE(Frame->Sim1RegimCB->isEnabled());
  EXPECT_EQ(Frame->Sim2RegimCB->currentText(), "Только CSD");
  EXPECT_TRUE(Frame->Apply());
  EXPECT_EQ(Sim[1]->GetStrValue(), "G");

  // Strings no item offers leave the previous choices, which Apply writes back.
  Sim[1]->SetStrValue("GC");
  Sim[2]->SetStrValue("");
  ASSERT_TRUE(Frame->LoadParameters());
  // These strings match no item (SIM 1 "C", SIM 2 "GV"), so both combos keep what the first load
  // chose.
  Sim[1]->SetStrValue("C");
  Sim[2]->SetStrValue("GV");
  ASSERT_TRUE(Frame->LoadParameters());
  EXPECT_EQ(Frame->Sim1RegimCB->currentText(), "Канал GPRS - основной, CSD - резервный");
  EXPECT_EQ(Frame->Sim2RegimCB->currentText(), "Нет");
  EXPECT_TRUE(Frame->Apply());
  EXPECT_EQ(Sim[1]->GetStrValue(), "GC");
  EXPECT_EQ(Sim[2]->GetStrValue(), "");
}

TEST_F(SimRegim, OneWorkTimeForEveryRegime) {
  // Different values in the first two settings show that Apply replaces all three with the one
  // edit's value.
  WorkTime[0]->SetIntValue(5);
  WorkTime[1]->SetIntValue(6);
  Frame->WorkTimeEdit->setText(QStringLiteral("1441"));
  EXPECT_FALSE(Frame->Apply());
  // 1441 is one past 0 ... 1440, so Apply shows exactly one message and writes nothing. The third
  // setting keeps its default of 60.
  ASSERT_EQ(Host.Boxes.Shown.size(), 1);
  EXPECT_EQ(Host.Boxes.Shown[0].Text,
            QStringLiteral("Ошибка: Значение поля \"Время безусловного перехода на основной режим, мин\" должно быть "
                           "числом в диапазоне 0 ... 1440."));
  // The focus reaches the edit only after pending events are processed.
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), Frame->WorkTimeEdit);
  EXPECT_EQ(WorkTime[2]->GetIntValue(), 60);
  Frame->WorkTimeEdit->setText(QStringLiteral("1440"));
  EXPECT_TRUE(Frame->Apply());
  for (TSetting* w : WorkTime) EXPECT_EQ(w->GetIntValue(), 1440);
}

}  // namespace
