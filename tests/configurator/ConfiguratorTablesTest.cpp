// The conversion-table actions of the configurator: loading the table file,
// importing and exporting the EPAF-to-CID table as CSV, and an import that
// gives not a single conversion.
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QStringEncoder>
#include <QTest>

#include "ConfiguratorWindowRig.h"
#include "codes/CidEpaf.h"
#include "codes/EpafCid.h"
#include "codes/PartObjNumber.h"
#include "editors/conversion/ConversionSettingsFrame.h"

namespace {

// "Загрузить \"CID <-> EPAF\"": the question while tables are loaded, the dialog, the messages.
TEST(ConfiguratorTables, LoadReplacesWhatTheFileHolds) {
  using enum TFiles::TContent;
  // Each case pairs the answer to the overwrite question and the file content that TFiles::Tables
  // writes with the messages expected after that question and with which of the two tables should
  // change; a No answer stops before the file dialog, so that row expects no dialog and nothing
  // replaced.
  const struct {
    const char* Name;
    TMsgButton Answer;
    TFiles::TContent Content;
    QStringList Messages;  // after the question; %1 = the file
    bool DialogAsked;
    bool CidEpafReplaced;
    bool EpafCidReplaced;
  } cases[] = {
      {"no", TMsgButton::No, ctBoth, {}, false, false, false},
      {"both", TMsgButton::Yes, ctBoth, {}, true, true, true},
      {"empty", TMsgButton::Yes, ctEmpty,
       {"Файл преобразования CID <-> EPAF (%1) пустой. Преобразование не загружено."}, true, false, false},
      {"EPAF-to-CID only", TMsgButton::Yes, ctEpafOnly,
       {"Таблица преобразования CID <-> EPAF (%1) пустая. Преобразование не загружено."}, true, false, true},
      {"CID-to-EPAF only", TMsgButton::Yes, ctCidOnly,
       {"Таблица преобразования EPAF <-> CID (%1) пустая. Преобразование не загружено."}, true, true, false},
      {"no version", TMsgButton::Yes, ctNoVersion,
       {"Неправильный файл преобразования CID <-> EPAF (%1) пустой. Преобразование не загружено."}, true, false, false},
  };
  TWindowRig rig;
  ASSERT_TRUE(rig.Start());
  TKorvanGsm3ConfigMainForm& f = *rig.Form;
  TFiles files(rig.Path(""));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // New runs at the start of every case, so the counts taken next come from the state after New
    // rather than from whatever the previous case loaded.
    f.NewAction->trigger();
    // The CID-to-EPAF list is counted with GetCount and the EPAF-to-CID list with ActiveCount; a
    // replaced table should end with exactly the one row TFiles::Tables adds to it.
    const int cidBefore = f.CidEpafList()->GetCount();
    const int epafBefore = f.EpafCidList()->ActiveCount();
    // Something typed in both summary frames: only a replaced table's frame empties its boxes.
    auto* cidFrame = qobject_cast<TConversionSettingsFrame*>(f.Frame(piCidEpaf));
    auto* epafFrame = qobject_cast<TConversionSettingsFrame*>(f.Frame(piEpafCid));
    ASSERT_TRUE(cidFrame && epafFrame);
    // Text typed into both frames shows which frames a load resets: only the frame of a replaced
    // table should come back empty.
    cidFrame->CidCodeEdit()->setText("1130");
    epafFrame->EpafCodeEdit()->setText("AB");
    const QString file = rig.Path("tables.KorvanCid");
    // The file also holds object number 3 for partition index 7, which the last check of the case
    // expects the form never to take.
    files.Tables("tables.KorvanCid", c.Content, 3);
    rig.Boxes.Shown.clear();
    rig.Dialogs.Asked.clear();
    // One scripted answer covers the question; the dialog answer is used only when the question is
    // answered Yes.
    rig.Boxes.Answers = {c.Answer};
    rig.Dialogs.Answers = {file};
    f.LoadCidEpafAction->trigger();

    // The question comes first in every case, whatever the file holds; each further message gets
    // the full path of the file in place of %1.
    QStringList expected = {"Есть загруженное преобразование. Загрузить новое?"};
    for (const QString& m : c.Messages) expected << m.arg(file);
    EXPECT_EQ(rig.BoxTexts(), expected);
    EXPECT_EQ(rig.Boxes.Shown.value(0).Icon, TMsgIcon::Question);
    if (c.DialogAsked) {
      ExpectDialog(rig.Dialogs, false, "Загрузить преобразования CID -> EPAF",
                   "Файл преобразования CID <-> EPAF (*.KorvanCid)");
    } else {
      EXPECT_TRUE(rig.Dialogs.Asked.isEmpty());
    }
    // A replaced table holds the single row from the file; a table left alone keeps the count it
    // had after New.
    EXPECT_EQ(f.CidEpafList()->GetCount(), c.CidEpafReplaced ? 1 : cidBefore);
    EXPECT_EQ(f.EpafCidList()->ActiveCount(), c.EpafCidReplaced ? 1 : epafBefore);
    EXPECT_EQ(cidFrame->CidCodeEdit()->text(), c.CidEpafReplaced ? "" : "1130");
    EXPECT_EQ(epafFrame->EpafCodeEdit()->text(), c.EpafCidReplaced ? "" : "AB");
    EXPECT_EQ(f.PartObjNumberList()->GetObjNumber(TPartObjNumberList::PartitionIndex(7)), 0)
        << "the object numbers of the file are not taken";
  }
}

// The CSV actions: the question while the table has rows, the dialogs, and
// the export following the row count.
TEST(ConfiguratorTables, ImportAndExportEpafToCid) {
  TWindowRig rig;
  ASSERT_TRUE(rig.Start());
  TKorvanGsm3ConfigMainForm& f = *rig.Form;
  const QString exported = rig.Path("out.csv");

  rig.Dialogs.Answers = {exported};
  f.ExportEpafCidAction->trigger();
  ExpectDialog(rig.Dialogs, true, "Сохранить настройки в файл экспорта",
               "Файл экспорта преобразования EPAF -> CID (*.csv)");
  // The header is compared as raw windows-1251 bytes with CRLF, so the file's encoding is checked
  // and not only its text.
  QStringEncoder cp1251("windows-1251");
  const QByteArray header = cp1251.encode(QStringLiteral("Преобразование EPAF - ContactID\r\n"));
  EXPECT_TRUE(Bytes(exported).startsWith(header));
  // More than 20 bytes past the header shows that the rows of the default table were written after
  // it.
  EXPECT_GT(Bytes(exported).size(), header.size() + 20);

  // Import asks first; No keeps the table.
  const int rows = f.EpafCidList()->ActiveCount();
  // One line with the EPAF code SN and CID 1602 gives exactly one conversion.
  WriteBytes(rig.Path("one.csv"), "SN;1602;;\r\n");
  rig.Boxes.Answers = {TMsgButton::No};
  rig.Dialogs.Answers = {rig.Path("one.csv")};
  f.ImportEpafCidAction->trigger();
  EXPECT_EQ(rig.BoxTexts(), QStringList{"Есть загруженное преобразование. Загрузить новое?"});
  EXPECT_EQ(f.EpafCidList()->ActiveCount(), rows);

  rig.Boxes.Answers = {TMsgButton::Yes};
  // Clearing drops the export dialog; one.csv is still the queued answer, as the No above never
  // opened a dialog, so this Yes import reads it.
  rig.Dialogs.Asked.clear();
  f.ImportEpafCidAction->trigger();
  ExpectDialog(rig.Dialogs, false, "Загрузить настройки из файла импорта",
               "Файл импорта преобразования EPAF -> CID (*.csv)");
  // The imported table holds only the single conversion from one.csv.
  EXPECT_EQ(f.EpafCidList()->ActiveCount(), 1);
  EXPECT_TRUE(f.ExportEpafCidAction->isEnabled());
}

// An import that gives not a single conversion, or cannot be read, keeps the
// table (after the user's "Да") and says why, naming the file. The EPAF-to-CID
// import is chosen in the menu; the CID-to-EPAF one is not on show.
TEST(ConfiguratorTables, ImportWithoutAConversionKeepsTheTable) {
  TWindowRig rig;
  ASSERT_TRUE(rig.Start());
  TKorvanGsm3ConfigMainForm& f = *rig.Form;
  // The file has three non-empty lines, the number the message below reports as skipped.
  WriteBytes(rig.Path("headers.csv"), "Код EPAF;Коды ContactID\r\nAB;1602\r\nab;1602;;\r\n");
  WriteBytes(rig.Path("empty.csv"), "");
  // A folder named like a CSV file gives a path that cannot be read as a file.
  QDir(rig.Folder.path()).mkdir("folder.csv");
  const QString noConversion = QStringLiteral(
      "В файле импорта (%1) нет ни одного преобразования: все 3 непустых строк пропущены (поля разделяются ';'). "
      "Преобразование не загружено.");
  const struct {
    const char* Name;
    bool EpafCid;  // the EPAF-to-CID import, else the CID-to-EPAF one
    const char* File;
    QString Message;  // %1 = the file
  } cases[] = {
      {"lines that are no conversions", true, "headers.csv", noConversion},
      {"empty file", true, "empty.csv",
       QStringLiteral("В файле импорта (%1) нет ни одного преобразования. Преобразование не загружено.")},
      {"not readable", true, "folder.csv",
       QStringLiteral("Файл импорта (%1) не прочитан. Преобразование не загружено.")},
      {"CID-to-EPAF without a conversion", false, "headers.csv", noConversion},
  };
  // The first menu of the menu bar is the one that holds the import actions.
  QMenu* menu = f.menuBar()->actions().at(0)->menu();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const int cidRows = f.CidEpafList()->GetCount();
    const int epafRows = f.EpafCidList()->ActiveCount();
    // The table being imported must have rows, so that keeping it after the failure can be seen.
    ASSERT_GT(c.EpafCid ? epafRows : cidRows, 0);
    const QString file = rig.Path(QString::fromUtf8(c.File));
    rig.Boxes.Shown.clear();
    rig.Boxes.Answers = {TMsgButton::Yes};
    rig.Dialogs.Answers = {file};
    if (c.EpafCid) {
      // The EPAF-to-CID import is started by a click in the popped-up menu instead of trigger(),
      // so the boxes are awaited below instead of checked at once.
      menu->popup(f.mapToGlobal(QPoint(10, 10)));
      ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(f.ImportEpafCidAction).center());
    } else {
      // This action is not visible in the menu, so it is started directly.
      f.ImportCidEpafAction->trigger();
    }
    // Two boxes are expected, the question and the error; on a timeout the texts shown so far are
    // printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.Boxes.Shown.size() == 2; }, 5000))
        << rig.BoxTexts().join('|').toStdString();
    EXPECT_EQ(rig.BoxTexts(), (QStringList{"Есть загруженное преобразование. Загрузить новое?", c.Message.arg(file)}));
    EXPECT_EQ(rig.Boxes.Shown[1].Icon, TMsgIcon::Error);
    // The error box is titled with the caption of the panel for the chosen direction.
    EXPECT_EQ(rig.Boxes.Shown[1].Title, c.EpafCid ? QStringLiteral("Преобразование кодов EPAF в коды ContactID")
                                                  : QStringLiteral("Преобразование кодов ContactID в коды EPAF"));
    // Both tables keep their row counts, not only the one the import aimed at.
    EXPECT_EQ(f.CidEpafList()->GetCount(), cidRows);
    EXPECT_EQ(f.EpafCidList()->ActiveCount(), epafRows);
    EXPECT_TRUE(f.ExportEpafCidAction->isEnabled());
  }
}

}  // namespace
