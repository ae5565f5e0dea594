// The configurator's configuration files as a user meets them: opening a
// pair with every message in its order, a file that is no configuration
// block, saving the pair or saying why not, and a file named when the
// program starts.
#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolBar>

#include "ConfiguratorWindowRig.h"
#include "codes/CidEpaf.h"
#include "codes/EpafCid.h"
#include "codes/PartObjNumber.h"
#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "editors/framework/SettingsPanel.h"
#include "editors/groups/MainSettings.h"

namespace {

// All cases share one window, reset with New each time, so every case starts from default settings
// and tables. Each case lists the exact message boxes in order, and which of the settings, the two
// conversion tables and the object numbers were replaced.
TEST(ConfiguratorFiles, OpenShowsEveryMessageInItsOrder) {
  using enum TFiles::TContent;
  const struct {
    const char* Name;
    const char* Settings;  // "full", "account", "empty", "absent"
    TFiles::TContent Companion;
    QStringList Messages;  // %1 = the configuration file, %2 = its companion
    bool SettingsLoaded;
    bool CidEpafReplaced;
    bool EpafCidReplaced;
    bool ObjectsReplaced;
  } cases[] = {
      {"pair", "full", ctBoth, {}, true, true, true, true},
      {"missing file", "absent", ctBoth, {"Отсутствует файл конфигурации (%1). Конфигурация не загружена."},
       false, false, false, false},
      {"empty file", "empty", ctBoth, {"Неправильный файл конфигурации (%1). Конфигурация не загружена."},
       false, false, false, false},
      {"missing companion", "full", ctNone,
       {"Отсутствует файл преобразования CID <-> EPAF (%2). Преобразование не загружено."}, true, false, false, false},
      {"companion without version", "full", ctNoVersion,
       {"Неправильный файл преобразования CID <-> EPAF (%2) пустой. Преобразование не загружено."}, true, false, false,
       false},
      {"companion with empty tables", "full", ctEmpty,
       {"Файл преобразования CID <-> EPAF (%2) пустой. Преобразование не загружено."}, true, false, false, true},
      {"companion without CID-to-EPAF", "full", ctEpafOnly,
       {"Таблица преобразования CID -> EPAF (%2) пустая. Преобразование не загружено."}, true, false, true, true},
      {"companion without EPAF-to-CID", "full", ctCidOnly,
       {"Таблица преобразования EPAF -> CID (%2) пустая. Преобразование не загружено."}, true, true, false, true},
      {"partial settings", "account", ctBoth, {}, true, true, true, true},
  };
  TWindowRig rig;
  ASSERT_TRUE(rig.Start());
  TKorvanGsm3ConfigMainForm& f = *rig.Form;
  TFiles files(rig.Path(""));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    rig.Form->NewAction->trigger();
    // A setting that no test file changes, set apart from its default.
    TSetting* onTime = f.Settings()->GetSetting(1, 15, 1, -1, -1);
    ASSERT_NE(onTime, nullptr);
    onTime->SetIntValue(77);
    // These counts are taken before loading, so a table that was not replaced can be shown to keep
    // its size.
    const int cidBefore = f.CidEpafList()->GetCount();
    const int epafBefore = f.EpafCidList()->ActiveCount();
    rig.Boxes.Shown.clear();
    rig.Dialogs.Asked.clear();

    const QString cnf = rig.Path("config.KorvanCnf");
    const QString cid = rig.Path("config.KorvanCid");
    // Removing the last case's files makes the absent case find nothing.
    QFile::remove(cnf);
    QFile::remove(cid);
    if (QString(c.Settings) == "full") files.Settings("config.KorvanCnf", 4321);
    if (QString(c.Settings) == "account") files.AccountOnly("config.KorvanCnf", 4321);
    if (QString(c.Settings) == "empty") WriteBytes(cnf, {});
    files.Tables("config.KorvanCid", c.Companion, 55);
    // The queued path is the file dialog's answer.
    rig.Dialogs.Answers = {cnf};
    f.LoadFileAction->trigger();

    ExpectDialog(rig.Dialogs, false, "Загрузить настройки из файла конфигурации",
                 "Файл конфигурации Korvan GSM III (*.KorvanCnf)");
    QStringList expected;
    // Only the queued paths are substituted, so the comparison is exact, message order included.
    for (const QString& m : c.Messages) expected << QString(m).replace("%1", cnf).replace("%2", cid);
    EXPECT_EQ(rig.BoxTexts(), expected);
    for (const auto& b : rig.Boxes.Shown) EXPECT_EQ(b.Icon, TMsgIcon::Error);

    // "0" is the account after New, so it shows that nothing was loaded.
    EXPECT_EQ(rig.Account(), c.SettingsLoaded ? "4321" : "0");
    EXPECT_EQ(onTime->GetIntValue(), QString(c.Settings) == "full" ? 1 : 77) << "settings absent from the file stay";
    EXPECT_EQ(f.CidEpafList()->GetCount(), c.CidEpafReplaced ? 1 : cidBefore);
    EXPECT_EQ(f.EpafCidList()->ActiveCount(), c.EpafCidReplaced ? 1 : epafBefore);
    // 55 is the object number the companion was written with. Tables with empty lists still
    // replace it, and tables missing or without a version do not.
    EXPECT_EQ(f.PartObjNumberList()->GetObjNumber(TPartObjNumberList::PartitionIndex(7)), c.ObjectsReplaced ? 55 : 0);
  }

  // Cancel changes nothing.
  rig.Boxes.Shown.clear();
  // With no queued answer the dialog counts as cancelled, which must show no message.
  rig.Dialogs.Answers.clear();
  f.LoadFileAction->trigger();
  EXPECT_TRUE(rig.Boxes.Shown.isEmpty());
}

// A file that is not a configuration block (a table file, a CSV, a block with
// more after it or a wrong checksum) would load values nobody chose: the
// window warns as korvan-cli does and loads it only after "Да".
TEST(ConfiguratorFiles, OpeningAFileThatIsNoConfigurationBlockAsksFirst) {
  TWindowRig rig;
  ASSERT_TRUE(rig.Start());
  TKorvanGsm3ConfigMainForm& f = *rig.Form;
  TFiles files(rig.Path(""));
  files.Tables("tables.KorvanCid", TFiles::ctBoth, 0);
  const QByteArray block = TFiles::AccountOnlyBlock(4321);
  QByteArray badChecksum = block;
  // Flipping one bit of the stored checksum keeps the length right but breaks the match.
  badChecksum[4095] = static_cast<char>(badChecksum[4095] ^ 1);
  // 4096 bytes plus 12 more make 4108.
  WriteBytes(rig.Path("longer.KorvanCnf"), block + "random bytes");
  WriteBytes(rig.Path("checksum.KorvanCnf"), badChecksum);
  // The eleven bytes, the CR and LF included, make the "11 байт" figure.
  WriteBytes(rig.Path("import.csv"), "SN;1602;;\r\n");
  const QString tablesSize = QString::number(Bytes(rig.Path("tables.KorvanCid")).size());
  const struct {
    const char* File;
    QString Why;
    bool Loads;  // after "Да", the account comes from the file
  } cases[] = {
      {"tables.KorvanCid", tablesSize + " байт вместо 4096", false},
      {"import.csv", "11 байт вместо 4096", false},
      {"longer.KorvanCnf", "4108 байт вместо 4096", true},
      {"checksum.KorvanCnf", "контрольная сумма не совпадает", true},
  };
  // The open is clicked on the toolbar button, so the button route is tested, not just the action.
  auto* open = f.findChild<QToolBar*>("ToolBar")->widgetForAction(f.LoadFileAction);
  ASSERT_NE(open, nullptr);
  for (const auto& c : cases) {
    // Each file is answered No first, which must keep the default account, and then Yes.
    for (const TMsgButton answer : {TMsgButton::No, TMsgButton::Yes}) {
      SCOPED_TRACE(std::string(c.File) + (answer == TMsgButton::Yes ? " Да" : " Нет"));
      f.NewAction->trigger();
      const QString file = rig.Path(QString::fromUtf8(c.File));
      rig.Boxes.Shown.clear();
      rig.Boxes.Answers = {answer};
      rig.Dialogs.Answers = {file};
      QTest::mouseClick(open, Qt::LeftButton);
      ASSERT_FALSE(rig.Boxes.Shown.isEmpty());
      EXPECT_EQ(rig.Boxes.Shown[0].Text, "Внимание: файл " + file + " не является блоком конфигурации: " + c.Why +
                                             ".\r\nЗагрузить конфигурацию из этого файла?");
      EXPECT_EQ(rig.Boxes.Shown[0].Icon, TMsgIcon::Warning);
      EXPECT_EQ(rig.Boxes.Shown[0].Buttons, TMsgButton::Yes | TMsgButton::No);
      if (answer == TMsgButton::No) {
        EXPECT_EQ(rig.Boxes.Shown.size(), 1);
        EXPECT_EQ(rig.Account(), "0");
      } else if (c.Loads) {
        EXPECT_EQ(rig.Account(), "4321");
      }
    }
  }
  // A configuration block opens without a question.
  files.Settings("plain.KorvanCnf", 4321);
  files.Tables("plain.KorvanCid", TFiles::ctBoth, 0);
  rig.Boxes.Shown.clear();
  rig.Dialogs.Answers = {rig.Path("plain.KorvanCnf")};
  QTest::mouseClick(open, Qt::LeftButton);
  EXPECT_TRUE(rig.Boxes.Shown.isEmpty()) << rig.BoxTexts().join('|').toStdString();
  EXPECT_EQ(rig.Account(), "4321");
}

TEST(ConfiguratorFiles, SaveAsWritesThePairOrSaysWhyNot) {
  TWindowRig rig;
  ASSERT_TRUE(rig.Start());
  TKorvanGsm3ConfigMainForm& f = *rig.Form;
  auto* account = static_cast<TMainSettingsFrame*>(f.Frame(piMain))->AccountEdit;
  // A folder with the companion's name makes writing the companion fail while the block itself can
  // be written.
  QDir(rig.Folder.path()).mkdir("taken.KorvanCid");  // a companion that cannot be written
  const struct {
    const char* Name;
    const char* Account;
    const char* File;  // relative to the folder; null: the dialog is cancelled
    bool DialogAsked;
    QStringList Messages;  // %1 = the file, %2 = its companion
    bool Written;
  } cases[] = {
      {"saved", "4321", "saved.KorvanCnf", true, {}, true},
      {"cancelled", "4321", nullptr, true, {}, false},
      {"folder missing", "4321", "nowhere/x.KorvanCnf", true,
       {"Ошибка записи файла конфигурации (%1). Конфигурация не записана."}, false},
      {"companion not writable", "4321", "taken.KorvanCnf", true,
       {"Ошибка записи файла преобразования CID <-> EPAF (%2)."}, true},
      {"invalid account", "99999", "never.KorvanCnf", false, {"*"}, false},
      // The tables would be written over the block.
      {"named like its companion", "4321", "pair.KorvanCid", true,
       {"Имя файла конфигурации (%1) совпадает с именем его файла преобразования CID <-> EPAF: таблицы записались бы "
        "поверх конфигурации. Выберите имя с расширением .KorvanCnf. Конфигурация не записана."},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    rig.Boxes.Shown.clear();
    rig.Dialogs.Asked.clear();
    account->setText(QString::fromUtf8(c.Account));
    const QString file = c.File ? rig.Path(QString::fromUtf8(c.File)) : QString();
    // The companion's name comes from the same routine the window uses, so the expected message
    // names the same path.
    const QString companion = file.isEmpty() ? QString() : CidEpaf_CompanionFileName(Local(file)).c_str();
    rig.Dialogs.Answers = {file};
    f.SaveFileAction->trigger();

    if (c.DialogAsked) {
      ExpectDialog(rig.Dialogs, true, "Сохранить настройки в файл конфигурации",
                   "Файл конфигурации Korvan GSM III (*.KorvanCnf)");
    } else {
      EXPECT_TRUE(rig.Dialogs.Asked.isEmpty());
    }
    // "*" marks a case whose text belongs to the editor's check, so only the prefix and the opened
    // panel are compared.
    if (c.Messages == QStringList{"*"}) {
      // The editor's own message, its panel opened.
      ASSERT_EQ(rig.Boxes.Shown.size(), 1);
      EXPECT_TRUE(rig.Boxes.Shown[0].Text.startsWith("Ошибка: ")) << rig.Boxes.Shown[0].Text.toStdString();
      EXPECT_TRUE(f.Panel(piMain)->IsOpen());
    } else {
      QStringList expected;
      for (const QString& m : c.Messages) expected << QString(m).replace("%1", file).replace("%2", companion);
      EXPECT_EQ(rig.BoxTexts(), expected);
    }
    // A written block is 4096 bytes. In every failing case with a chosen name, no file may be left
    // behind.
    if (c.Written) {
      EXPECT_EQ(Bytes(file).size(), 4096);
    } else if (!file.isEmpty()) {
      EXPECT_FALSE(QFile::exists(file));
    }
  }
  // The saved pair opens in a new window as it was.
  EXPECT_GT(Bytes(rig.Path("saved.KorvanCid")).size(), 17);
  // Destroying the form and starting again with OpenFile reopens the saved pair the way a program
  // start does.
  rig.Form.reset();
  rig.Options.OpenFile = rig.Path("saved.KorvanCnf");
  rig.Boxes.Shown.clear();
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(rig.Account(), "4321");
  EXPECT_TRUE(rig.Boxes.Shown.isEmpty()) << rig.BoxTexts().join(" | ").toStdString();
}

TEST(ConfiguratorFiles, AFileNamedAtStartIsOpenedOnceTheWindowIsUp) {
  TWindowRig rig;
  TFiles files(rig.Path(""));
  files.Settings("start.KorvanCnf", 2468);
  // The companion holds both tables, and 9 is the value passed for its objects.
  files.Tables("start.KorvanCid", true, true, 9);
  rig.Options.OpenFile = rig.Path("start.KorvanCnf");
  ASSERT_TRUE(rig.Start());
  EXPECT_TRUE(rig.Boxes.Shown.isEmpty()) << rig.BoxTexts().join(" | ").toStdString();
  EXPECT_EQ(rig.Account(), "2468");
  EXPECT_EQ(rig.Form->CidEpafList()->GetCount(), 1);

  // A name that does not exist gets Open's message; the defaults stay on show.
  rig.Form.reset();
  // A missing start-up file shows the same message as Open, and the window still comes up with its
  // defaults.
  rig.Options.OpenFile = rig.Path("gone.KorvanCnf");
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(rig.BoxTexts(),
            QStringList{"Отсутствует файл конфигурации (" + rig.Path("gone.KorvanCnf") + "). Конфигурация не загружена."});
  EXPECT_EQ(rig.Account(), "0");
  EXPECT_TRUE(rig.Form->isVisible());
}

}  // namespace
