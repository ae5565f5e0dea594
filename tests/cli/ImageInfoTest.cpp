#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "FirmwareImageFixture.h"

namespace {

struct TRun {
  int ExitCode;
  QString Out, Err;
};

// Runs in Dir, where a failure's error log lands.
TRun RunCli(const QStringList& args, const QString& dir) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start(QStringLiteral(KORVAN_BIN_DIR "/korvan-cli"), args);
  p.waitForFinished(30000);
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// The version from the image's block, its size and the kind of program the
// size allows (the block names no kind), as text or JSON; a file that is no
// image gets the product's message and is no failure for the error log.
TEST(CliImageInfo, ShowsVersionSizeAndKindOrWhyTheFileIsNoImage) {
  QTemporaryDir dir;
  const QString main = dir.filePath("KorvanGsm3_Main.bin"), boot = dir.filePath("boot.bin");
  const QString shortFile = dir.filePath("short.bin");
  ASSERT_TRUE(WriteTestFile(main, MakeFirmwareImage("1.4.3.27", 70000)));
  ASSERT_TRUE(WriteTestFile(boot, MakeFirmwareImage("1.4.0.3", 32768)));
  ASSERT_TRUE(WriteTestFile(shortFile, MakeFirmwareImage("1.4.3.27").left(39)));

  const TRun text = RunCli({"image-info", main}, dir.path());
  EXPECT_EQ(text.ExitCode, 0);
  EXPECT_EQ(text.Out, "Файл: " + main + "\nВерсия: 1.4.3.27\nРазмер: 70000 байт\nВид по размеру: основная программа\n");
  const TRun json = RunCli({"image-info", boot, "--json"}, dir.path());
  EXPECT_EQ(json.ExitCode, 0);
  EXPECT_EQ(QJsonDocument::fromJson(json.Out.toUtf8()).object(),
            QJsonObject({{"file", boot}, {"version", "1.4.0.3"}, {"size", 32768}, {"kind", "boot"}}));

  for (const QString& bad : {shortFile, dir.filePath("absent.bin")}) {
    const TRun r = RunCli({"image-info", bad, "--json"}, dir.path());
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(r.Out.isEmpty());
    QString expected = "Не обнаружен файл программного обеспечения Korvan GSM III! (" + QDir(bad).dirName() + ")\n";
    // A file that is there gets a second line: it has no version block.
    if (bad == shortFile)
      expected += "Файл " + bad + " есть, но в нём нет блока версии: это не образ программного обеспечения Korvan GSM III.\n";
    EXPECT_EQ(r.Err, expected);
  }
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("ErrLog.txt")));
  EXPECT_EQ(RunCli({"image-info"}, dir.path()).ExitCode, 2);
}

}  // namespace
