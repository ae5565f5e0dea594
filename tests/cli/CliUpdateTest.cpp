// korvan-cli update against korvan-devsim, the way an installer's script runs it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "DevSimFixture.h"
#include "FirmwareImageFixture.h"

namespace {

class CliUpdateTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    UseShortDeviceWaits();
    static int argc = 1;
    static char name[] = "cli_update_e2e_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }
  void SetUp() override {
    Main = QDir(Folder.path()).filePath("main.bin");
    Boot = QDir(Folder.path()).filePath("boot.bin");
    ASSERT_TRUE(WriteTestFile(Main, MakeFirmwareImage("3.1.0.9", 70000)));
    ASSERT_TRUE(WriteTestFile(Boot, MakeFirmwareImage("3.1.0.3", 20000)));
  }
  int Update(TDevSim& sim, QString& out) {
    return Cli({"update", "--main", Main, "--boot", Boot, "--port", sim.Link, "--wait", "30"}, out);
  }
  int Cli(const QStringList& args, QString& out) {
    QProcess p;
    p.setWorkingDirectory(Folder.path());
    p.start(QStringLiteral(KORVAN_BIN_DIR "/korvan-cli"), args);
    // The event loop keeps draining the simulator's output meanwhile.
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 90000)) {
      p.kill();
      p.waitForFinished(5000);
    }
    out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  QTemporaryDir Folder;
  QString Main, Boot;
};

TEST_F(CliUpdateTest, InstallsBootloaderAndMainProgramAndChecksTheResult) {
  TDevSim sim({"--main-version", "3.1.0.7", "--boot-version", "3.1.0.1"});
  ASSERT_TRUE(sim.Ready);
  QString out;
  EXPECT_EQ(Update(sim, out), 0) << out.toStdString();
  const qsizetype step1 = out.indexOf("Шаг 1 из 2"), step2 = out.indexOf("Шаг 2 из 2");
  EXPECT_GE(step1, 0) << out.toStdString();
  EXPECT_GT(step2, step1) << out.toStdString();
  EXPECT_TRUE(out.contains("[##########] 70000 из 70000 байт")) << out.toStdString();
  EXPECT_TRUE(out.contains("Программное обеспечение подключенного к компьютеру Korvan GSM III успешно обновлено."));
  EXPECT_TRUE(out.contains("Текущая версия  программы : 3.1.0.9")) << out.toStdString();
  EXPECT_TRUE(out.contains("Текущая версия  бутлоадера : 3.1.0.3")) << out.toStdString();

  // The device now runs the new main program for every other tool as well.
  QString info;
  EXPECT_EQ(Cli({"info", "--port", sim.Link, "--wait", "30"}, info), 0) << info.toStdString();
  EXPECT_TRUE(info.contains("Версия основной программы: 3.1.0.9")) << info.toStdString();
}

TEST_F(CliUpdateTest, RefusesFirmwareForOtherHardware) {
  TDevSim sim({"--main-version", "3.1.0.7", "--boot-version", "3.1.0.3", "--fault", "hardware=3.2"});
  ASSERT_TRUE(sim.Ready);
  QString out;
  EXPECT_EQ(Update(sim, out), 1) << out.toStdString();
  EXPECT_TRUE(out.contains("с аппаратной версией 3.1. \nОбновление Korvan GSM III невозможно.")) << out.toStdString();
  EXPECT_FALSE(out.contains("Шаг 1")) << out.toStdString();
}

}  // namespace
