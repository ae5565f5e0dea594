#include <gtest/gtest.h>

#include <QDir>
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

TEST(CliImageInfo, PrintsTheStoredVersionOrTheMissingFileMessage) {
  QTemporaryDir dir;
  const QString good = dir.filePath("KorvanGsm3_Main.bin"), shortFile = dir.filePath("short.bin");
  ASSERT_TRUE(WriteTestFile(good, MakeFirmwareImage("1.4.3.27", 70000)));
  ASSERT_TRUE(WriteTestFile(shortFile, MakeFirmwareImage("1.4.3.27").left(39)));

  const TRun ok = RunCli({"image-info", good}, dir.path());
  EXPECT_EQ(ok.ExitCode, 0);
  EXPECT_EQ(ok.Out, "1.4.3.27\n");

  for (const QString& bad : {shortFile, dir.filePath("absent.bin")}) {
    const TRun r = RunCli({"image-info", bad}, dir.path());
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(r.Out.isEmpty());
    QString expected = "Не обнаружен файл программного обеспечения Korvan GSM III! (" + QDir(bad).dirName() + ")\n";
    // A file that is there gets a second line: it has no version block.
    if (bad == shortFile)
      expected += "Файл " + bad + " есть, но в нём нет блока версии: это не образ программного обеспечения Korvan GSM III.\n";
    EXPECT_EQ(r.Err, expected);
  }
  EXPECT_EQ(RunCli({"image-info"}, dir.path()).ExitCode, 2);
}

}  // namespace
