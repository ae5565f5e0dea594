/*
 * Tests how the updater reads its INI file from the program folder and how it checks its firmware
 * images. Missing keys and missing configured images fall back to the default file names in that
 * folder, and relative values are resolved against it. Names are matched in any case and encoding,
 * and the controller log gets a dated name only inside an existing folder. The image check shows
 * one error box naming the default file of the image it rejects.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "FirmwareImageFixture.h"
#include "TestLog.h"
#include "common/CommonUtils.h"
#include "workflows/MessageBoxes.h"
#include "workflows/UpdaterIni.h"
#include "workflows/UpdaterSession.h"
#include "workflows/UpdaterTexts.h"

namespace {

class UpdaterIniTest : public ::testing::Test {
protected:
  // Each call replaces the whole INI, so a case in a loop never sees keys written by an earlier
  // one.
  void WriteIni(const QByteArray& text) { ASSERT_TRUE(WriteTestFile(Path("KorvanGsm3Updater.ini"), text)); }
  QString Path(const QString& name) const { return QDir(Folder.path()).filePath(name); }
  // Both folders are the temporary one, so every default and relative path below lands in it.
  TUpdaterIni Read() const { return UpdaterReadIni(Folder.path(), Folder.path()); }

  QTemporaryDir Folder;
  TTestLog Log;
};

TEST_F(UpdaterIniTest, WithoutIniEverythingComesFromTheProgramFolder) {
  const TUpdaterIni ini = Read();
  EXPECT_EQ(ini.MainBinFile, Path("KorvanGsm3_Main.bin"));
  EXPECT_EQ(ini.BootBinFile, Path("KorvanGsm3_Boot.bin"));
  EXPECT_EQ(ini.Cid2EpafFile, Path("KorvanGsm3.KorvanCid"));
  EXPECT_EQ(ini.ErrorLogFileName, Path("ErrorLog.log"));
  EXPECT_TRUE(ini.ControllerLogFileName.isEmpty());
  EXPECT_TRUE(ini.PortName.isEmpty());
  // Reading without an INI writes nothing to the test log.
  EXPECT_EQ(Log.Lines(), 0);
}

TEST_F(UpdaterIniTest, ConfiguredImagesAreUsedOnlyWhenTheyExist) {
  ASSERT_TRUE(QDir(Folder.path()).mkdir("fw"));
  ASSERT_TRUE(WriteTestFile(Path("fw/new_main.bin"), MakeFirmwareImage("1.4.0.9")));
  const QString absoluteCid = Path("fw/tables.KorvanCid");
  ASSERT_TRUE(WriteTestFile(absoluteCid, "x"));
  WriteIni("[ProgrammSet]\nMainBinFile=fw/new_main.bin\nBootBinFile=fw/missing_boot.bin\ncid2epafBinFile=" +
           absoluteCid.toUtf8() + "\nErrorLogFileName=errors.txt\nPortName=/tmp/ttyKorvan\n");
  const TUpdaterIni ini = Read();
  EXPECT_EQ(ini.MainBinFile, Path("fw/new_main.bin"));
  // The configured boot image does not exist, so the default path is kept even though no file is
  // there either.
  EXPECT_EQ(ini.BootBinFile, Path("KorvanGsm3_Boot.bin"));
  EXPECT_EQ(ini.Cid2EpafFile, absoluteCid);
  EXPECT_EQ(ini.ErrorLogFileName, Path("errors.txt"));
  EXPECT_EQ(ini.PortName, "/tmp/ttyKorvan");
}

TEST_F(UpdaterIniTest, ValuesAreTakenAsWrittenInAnyCaseAndEncoding) {
  // A comma belongs to the path; the folder name is Cyrillic.
  ASSERT_TRUE(QDir(Folder.path()).mkpath("Прошивка,new"));
  ASSERT_TRUE(WriteTestFile(Path("Прошивка,new/main.bin"), MakeFirmwareImage("1.4.0.9")));
  const QString line = "MainBinFile=Прошивка,new/main.bin\r\n";
  struct TCase {
    const char* Name;
    QByteArray Ini;
  };
  // The same line in UTF-8, in windows-1251, and with a comment line, lower-case names, spaces
  // around the equals sign and a quoted value must all give one path.
  const TCase cases[] = {
      {"utf-8", "[ProgrammSet]\r\n" + line.toUtf8()},
      {"windows-1251 of an older installation", "[ProgrammSet]\r\n" + QStringEncoder("windows-1251")(line)},
      {"names in other case, quoted value",
       "; comment\n[programmset]\nmainbinfile = \"Прошивка,new/main.bin\"\n"},
  };
  for (const auto& c : cases) {
    WriteIni(c.Ini);
    EXPECT_EQ(Read().MainBinFile, Path("Прошивка,new/main.bin")) << c.Name;
  }
  WriteIni("[PROGRAMMSET]\nPORTNAME=/dev/ttyUSB3\n");
  EXPECT_EQ(Read().PortName, "/dev/ttyUSB3");
}

TEST_F(UpdaterIniTest, ProtocolLogNeedsAnExistingFolderAndIsDated) {
  ASSERT_TRUE(QDir(Folder.path()).mkdir("logs"));
  const QString dated = QString::fromStdString(GetDateStr()) + ".log";
  struct TCase {
    QByteArray Value;
    QString Expected;
  };
  // The extension is replaced by the date and .log, so "logs/Controller.txt" becomes
  // "logs/Controller" + date + ".log", and for "ctl.v2.log" only the last suffix goes. A missing
  // folder, a bare file name and an empty value all give no log.
  const TCase cases[] = {
      {"logs/Controller.txt", Path("logs/Controller" + dated)},
      {Path("logs/ctl.v2.log").toUtf8(), Path("logs/ctl.v2" + dated)},
      {"nowhere/Controller.txt", ""},
      {"Controller.txt", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    WriteIni("[ProgrammSet]\nControllerLogFileName=" + c.Value + "\n");
    EXPECT_EQ(Read().ControllerLogFileName, c.Expected) << c.Value.constData();
  }
}

TEST_F(UpdaterIniTest, StartupCheckNamesTheDefaultFileOfTheMissingImage) {
  const TUpdaterIni ini = Read();
  struct TCase {
    QByteArray Main, Boot;  // empty = no file
    QString Message;        // empty = both images accepted
  };
  // A 39-byte main image ends before the last byte of the offset field at bytes 36-39, so it is
  // rejected just like an absent file.
  const TCase cases[] = {
      {"", MakeFirmwareImage("1.4.0.2"), "KorvanGsm3_Main.bin"},
      {MakeFirmwareImage("1.4.0.9").left(39), MakeFirmwareImage("1.4.0.2"), "KorvanGsm3_Main.bin"},
      {MakeFirmwareImage("1.4.0.9"), "", "KorvanGsm3_Boot.bin"},
      {MakeFirmwareImage("1.4.0.9"), MakeFirmwareImage("1.4.0.2"), ""},
  };
  for (const auto& c : cases) {
    // Both images are removed each round, so a file from the previous case cannot satisfy this
    // one.
    QFile::remove(ini.MainBinFile);
    QFile::remove(ini.BootBinFile);
    if (!c.Main.isEmpty()) {
      ASSERT_TRUE(WriteTestFile(ini.MainBinFile, c.Main));
    }
    if (!c.Boot.isEmpty()) {
      ASSERT_TRUE(WriteTestFile(ini.BootBinFile, c.Boot));
    }
    // A fresh script per case, so Shown holds only this case's message.
    TScriptedMessageBoxes boxes;
    QString main, boot;
    const bool ok = UpdaterCheckImages(ini, boxes, main, boot);
    EXPECT_EQ(ok, c.Message.isEmpty()) << c.Message.toStdString();
    if (ok) {
      EXPECT_EQ(main, "1.4.0.9");
      EXPECT_EQ(boot, "1.4.0.2");
      EXPECT_TRUE(boxes.Shown.isEmpty());
    } else {
      ASSERT_EQ(boxes.Shown.size(), 1);
      EXPECT_EQ(boxes.Shown[0].Title, "Обновление Korvan GSM III");
      EXPECT_EQ(boxes.Shown[0].Text, "Не обнаружен файл программного обеспечения Korvan GSM III! (" + c.Message + ")");
      EXPECT_EQ(boxes.Shown[0].Icon, TMsgIcon::Error);
    }
  }
}

}  // namespace

namespace {

// Without its main image the updater ends at start-up: one message, no device search.
TEST(UpdaterStartup, MissingImageEndsBeforeAnyDeviceWork) {
  // Only the boot image exists: Start refuses at once and never creates a controller, and the one
  // box names the missing main file.
  TTestLog log;
  QTemporaryDir folder;
  ASSERT_TRUE(WriteTestFile(QDir(folder.path()).filePath("KorvanGsm3_Boot.bin"), MakeFirmwareImage("1.4.0.2")));
  TScriptedMessageBoxes boxes;
  TUpdaterSession session(UpdaterReadIni(folder.path(), folder.path()), boxes);
  EXPECT_FALSE(session.Start(QString()));
  EXPECT_EQ(session.Controller(), nullptr);
  ASSERT_EQ(boxes.Shown.size(), 1);
  EXPECT_EQ(boxes.Shown[0].Text, "Не обнаружен файл программного обеспечения Korvan GSM III! (KorvanGsm3_Main.bin)");
}

}  // namespace
