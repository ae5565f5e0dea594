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
  int Cli(const QStringList& args, QString& out, QString* err = nullptr) {
    QProcess p;
    p.setWorkingDirectory(Folder.path());
    p.start(QStringLiteral(KORVAN_BIN_DIR "/korvan-cli"), args);
    // The event loop keeps draining the simulator's output meanwhile.
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 90000)) {
      p.kill();
      p.waitForFinished(5000);
    }
    const QByteArray stdOut = p.readAllStandardOutput(), stdErr = p.readAllStandardError();
    out = QString::fromUtf8(stdOut + stdErr);
    if (err) *err = QString::fromUtf8(stdErr);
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

// The demonstration images (main 3.1.0.9, bootloader 3.1.0.3) as a newcomer
// makes them, against devices whose bootloader is older (two steps: bootloader,
// then main program) or already equal (one step: only the main program).
TEST_F(CliUpdateTest, DemonstrationImagesInstallInOneOrTwoSteps) {
  QProcess make;
  make.start("python3", {QStringLiteral(KORVAN_SOURCE_DIR "/scripts/make-demo-firmware.py"), Folder.path()});
  ASSERT_TRUE(make.waitForFinished(30000));
  ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
  Main = QDir(Folder.path()).filePath("KorvanGsm3_Main.bin");
  Boot = QDir(Folder.path()).filePath("KorvanGsm3_Boot.bin");
  struct TCase {
    const char* BootVersion;
    const char* LastStep;
    const char* NotShown;
  };
  for (const TCase& c : {TCase{"3.1.0.3", "Шаг 1 из 1", "Шаг 1 из 2"}, TCase{"3.1.0.2", "Шаг 2 из 2", "Шаг 1 из 1"}}) {
    SCOPED_TRACE(c.BootVersion);
    TDevSim sim({"--main-version", "3.1.0.7", "--boot-version", c.BootVersion});
    ASSERT_TRUE(sim.Ready);
    QString out;
    EXPECT_EQ(Update(sim, out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(c.LastStep)) << out.toStdString();
    EXPECT_FALSE(out.contains(c.NotShown)) << out.toStdString();
    EXPECT_TRUE(out.contains("[##########] 98304 из 98304 байт")) << out.toStdString();
    EXPECT_TRUE(out.contains("Программное обеспечение подключенного к компьютеру Korvan GSM III успешно обновлено."));
    EXPECT_TRUE(out.contains("Текущая версия  программы : 3.1.0.9")) << out.toStdString();
    QString info;
    EXPECT_EQ(Cli({"info", "--port", sim.Link, "--wait", "30"}, info), 0) << info.toStdString();
    EXPECT_TRUE(info.contains("Версия основной программы: 3.1.0.9")) << info.toStdString();
  }
}

// Every failure says why on stderr, naming the file or the step it concerns.
TEST_F(CliUpdateTest, FailuresSayWhyOnStandardError) {
  {
    SCOPED_TRACE("the device refuses the image");
    TDevSim sim({"--main-version", "3.1.0.7", "--boot-version", "3.1.0.3", "--fault", "refuse-upload"});
    ASSERT_TRUE(sim.Ready);
    QString out, err;
    EXPECT_EQ(Cli({"update", "--main", Main, "--boot", Boot, "--port", sim.Link, "--wait", "30"}, out, &err), 1)
        << out.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Обновление не завершено: шаг 1 из 1 (%1): Korvan GSM III не начал приём "
                                            "файла на команду UPLOAD_MAIN: отказал или не подал сигнал к передаче")
                                 .arg(Main)))
        << err.toStdString();
  }
  {
    SCOPED_TRACE("no device");
    QString out, err;
    EXPECT_EQ(Cli({"update", "--main", Main, "--boot", Boot, "--port", Folder.filePath("nothing"), "--wait", "1"},
                  out, &err),
              1);
    EXPECT_TRUE(err.contains("Пожалуйста, подключите Korvan GSM III к компьютеру!")) << err.toStdString();
    EXPECT_TRUE(err.contains("Korvan GSM III не найден за 1 с.")) << err.toStdString();
  }
  {
    SCOPED_TRACE("an image without a version block");
    const QString notAnImage = Folder.filePath("notes.bin");
    ASSERT_TRUE(WriteTestFile(notAnImage, QByteArray(100, 'x')));
    QString out, err;
    EXPECT_EQ(Cli({"update", "--main", notAnImage, "--boot", Boot, "--port", Folder.filePath("nothing")}, out, &err), 1);
    EXPECT_TRUE(err.contains("Не обнаружен файл программного обеспечения Korvan GSM III! (KorvanGsm3_Main.bin)"))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Файл %1 есть, но в нём нет блока версии").arg(notAnImage)))
        << err.toStdString();
    EXPECT_EQ(Cli({"image-info", notAnImage}, out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("Файл %1 есть, но в нём нет блока версии").arg(notAnImage)))
        << err.toStdString();
  }
}

}  // namespace
