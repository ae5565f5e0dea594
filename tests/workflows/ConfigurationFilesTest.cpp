// Opening and saving a configuration as its pair of files, with the messages.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "codes/CidEpaf.h"
#include "codes/CidEpafImage.h"
#include "codes/EpafCid.h"
#include "codes/PartObjNumber.h"
#include "config/Settings.h"
#include "config/SettingsXml.h"
#include "workflows/ConfigurationFiles.h"
#include "workflows/MessageBoxes.h"

namespace {

// Tests the opening and saving of a configuration stored as a pair of files: the settings file and
// a companion of the same base name with the KorvanCid extension, which holds the CID/EPAF tables
// and the object numbers. TLists bundles a default settings tree with the three lists that the
// workflow functions fill. The first test checks a full round trip. The second breaks one file per
// case and checks the return value, the single error box with its expanded paths, and whether the
// tables already loaded survive the failed open.
struct TLists {
  TLists() { EXPECT_TRUE(BuildDefaultSettings(Settings)); }
  TSettingsList Settings;
  TCidEpafTypesList CidEpaf;
  TEpafCidList EpafCid;
  TPartObjNumberList Objects;
};

// This is computed once and used as the slot for every object-number check below.
const int partition3 = TPartObjNumberList::PartitionIndex(3);

TEST(ConfigurationFiles, SavedPairOpensIntoAnotherConfiguration) {
  QTemporaryDir dir;
  const QString cnf = dir.filePath("site.KorvanCnf");
  TLists saved;
  saved.CidEpaf.Add("1130", "5", "AB");
  saved.EpafCid.Add("1130", "5", "AB");
  // The value 555 in partition 3 checks that object numbers come back through the companion file.
  saved.Objects.SetObjNumber(partition3, 555);
  TScriptedMessageBoxes boxes;
  ASSERT_TRUE(SaveConfigurationFiles(cnf, &saved.Settings, &saved.CidEpaf, &saved.EpafCid, &saved.Objects, &boxes));
  // Only the extension changes, and the folder stays the same: site.KorvanCnf pairs with
  // site.KorvanCid.
  EXPECT_EQ(CompanionFileName(cnf), dir.filePath("site.KorvanCid"));
  TLists opened;
  EXPECT_TRUE(
      OpenConfigurationFiles(cnf, &opened.Settings, &opened.CidEpaf, &opened.EpafCid, &opened.Objects, &boxes));
  EXPECT_TRUE(boxes.Shown.isEmpty());
  EXPECT_EQ(opened.CidEpaf.GetCount(), 1);
  EXPECT_EQ(opened.EpafCid.ActiveCount(), 1);
  EXPECT_EQ(opened.Objects.GetObjNumber(partition3), 555);
}

TEST(ConfigurationFiles, OpenReportsWhatDidNotLoadAndKeepsTheTablesItCouldNotTake) {
  struct TCase {
    const char* Name;
    std::function<void(const QString& cnf, const QString& cid)> Arrange;
    bool Result;
    QString Message;  // the one box; %1 the configuration file, %2 its companion
    bool TablesKept;
  };
  // It truncates the file and writes the given bytes; a failed ASSERT here returns only from the
  // lambda, not from the test.
  auto writeBytes = [](const QString& name, const QByteArray& bytes) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  // Writes a well-formed companion in which either table can be left empty; it always carries
  // object number 9 for partition 3.
  auto emptyTables = [](const QString& cid, bool withCidEpaf, bool withEpafCid) {
    TCidEpafTypesList c;
    TEpafCidList e;
    TPartObjNumberList o;
    if (withCidEpaf) c.Add("3401", "xx", "CD");
    if (withEpafCid) e.Add("3401", "7", "CD");
    o.SetObjNumber(partition3, 9);
    ASSERT_TRUE(SaveCidEpafToCmlFile(cid.toStdString(), &c, &o, &e));
  };
  // The first four cases make the open return false; the last three still return true but report a
  // table. When only one table in the file is empty, the other one replaces the live table.
  const TCase cases[] = {
      {"configuration missing", [](const QString& cnf, const QString&) { QFile::remove(cnf); }, false,
       QStringLiteral("Отсутствует файл конфигурации (%1). Конфигурация не загружена."), true},
      {"configuration empty", [&](const QString& cnf, const QString&) { writeBytes(cnf, {}); }, false,
       QStringLiteral("Неправильный файл конфигурации (%1). Конфигурация не загружена."), true},
      {"companion missing", [](const QString&, const QString& cid) { QFile::remove(cid); }, false,
       QStringLiteral("Отсутствует файл преобразования CID <-> EPAF (%2). Преобразование не загружено."), true},
      {"companion without version", [&](const QString&, const QString& cid) { writeBytes(cid, "\x01\x00"); }, false,
       QStringLiteral("Неправильный файл преобразования CID <-> EPAF (%2) пустой. Преобразование не загружено."),
       true},
      {"both tables empty", [&](const QString&, const QString& cid) { emptyTables(cid, false, false); }, true,
       QStringLiteral("Файл преобразования CID <-> EPAF (%2) пустой. Преобразование не загружено."), true},
      {"CID-to-EPAF table empty", [&](const QString&, const QString& cid) { emptyTables(cid, false, true); }, true,
       QStringLiteral("Таблица преобразования CID -> EPAF (%2) пустая. Преобразование не загружено."), false},
      {"EPAF-to-CID table empty", [&](const QString&, const QString& cid) { emptyTables(cid, true, false); }, true,
       QStringLiteral("Таблица преобразования EPAF -> CID (%2) пустая. Преобразование не загружено."), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    const QString cnf = dir.filePath("a.KorvanCnf"), cid = dir.filePath("a.KorvanCid");
    TLists source;
    TScriptedMessageBoxes boxes;
    // A valid pair is saved first, so each case breaks exactly one of the two files.
    ASSERT_TRUE(SaveConfigurationFiles(cnf, &source.Settings, &source.CidEpaf, &source.EpafCid, &source.Objects,
                                       &boxes));
    c.Arrange(cnf, cid);
    // The live lists are pre-filled with the 1130/5/AB entry so the check can tell whether the
    // open replaced them.
    TLists live;
    live.CidEpaf.Add("1130", "5", "AB");
    live.EpafCid.Add("1130", "5", "AB");
    EXPECT_EQ(OpenConfigurationFiles(cnf, &live.Settings, &live.CidEpaf, &live.EpafCid, &live.Objects, &boxes),
              c.Result);
    ASSERT_EQ(boxes.Shown.size(), 1);
    EXPECT_EQ(boxes.Shown[0].Icon, TMsgIcon::Error);
    // Plain replace is used instead of arg because some messages hold only %2, and the paths must
    // go in literally.
    const QString expected = QString(c.Message).replace("%1", cnf).replace("%2", cid);
    EXPECT_EQ(boxes.Shown[0].Text.toStdString(), expected.toStdString());
    if (c.TablesKept) {
      // Kept means that both the pre-filled CID entry and the single EPAF entry are still present.
      EXPECT_TRUE(live.CidEpaf.GetByCidCodeZoneNumber("1130", "5") && live.EpafCid.ActiveCount() == 1);
    } else {
      // The table that is not empty in the file replaces the live one.
      EXPECT_TRUE(live.CidEpaf.GetByCidCodeZoneNumber("3401", "xx") || live.EpafCid.GetEpafCid("3401", "7", "CD"));
    }
  }
}

}  // namespace
