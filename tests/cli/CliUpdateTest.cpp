// korvan-cli update against korvan-devsim, the way an installer's script runs it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>

#include "DevSimFixture.h"
#include "FirmwareImageFixture.h"

namespace {

class CliUpdateTest : public ::testing::Test {
protected:
  // Runs once for the suite. A QCoreApplication must exist for QProcess and for the event
  // processing of QTest::qWaitFor. argc and argv are static because Qt keeps references to them
  // for the application's lifetime. The application is never deleted, so it lasts for the whole
  // test binary.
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
  // Runs the CLI in the test's folder, so any file it writes by a relative name lands there. out
  // is standard output followed by standard error, which lets callers recover standard output as
  // out.left(out.size() - err.size()). A crash, or a kill after the 90 s wait, returns -1 instead
  // of an exit code.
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

// Results on standard output, ending with what was written and how long it
// took; the steps and the progress of each image on standard error; nothing
// of what the window shows before the device has answered.
TEST_F(CliUpdateTest, InstallsBootloaderAndMainProgramAndChecksTheResult) {
  TDevSim sim({"--main-version", "3.1.0.7", "--boot-version", "3.1.0.1"});
  ASSERT_TRUE(sim.Ready);
  QString out, err;
  EXPECT_EQ(Cli({"update", "--main", Main, "--boot", Boot, "--port", sim.Link, "--wait", "30"}, out, &err), 0)
      << out.toStdString();
  // Matching the trailing newline pins the step counts exactly, and the text for step 2 must come
  // after the text for step 1.
  const qsizetype step1 = err.indexOf("Шаг 1 из 2\n"), step2 = err.indexOf("Шаг 2 из 2\n");
  EXPECT_GE(step1, 0) << err.toStdString();
  EXPECT_GT(step2, step1) << err.toStdString();
  // Progress lines go on with the rate and the elapsed time after the last ", ", so only the fixed
  // part up to the byte counts is matched.
  EXPECT_TRUE(err.contains("Загрузчик boot.bin: 100%, 20000 из 20000 байт, ")) << err.toStdString();
  EXPECT_TRUE(err.contains("Основная программа main.bin: 100%, 70000 из 70000 байт, ")) << err.toStdString();
  const QString stdOut = out.left(out.size() - err.size());
  EXPECT_TRUE(stdOut.startsWith(QStringLiteral("Основная программа (--main): %1: версия 3.1.0.9, 70000 байт, по размеру "
                                               "основная программа\nЗагрузчик (--boot): %2: версия 3.1.0.3, 20000 байт, "
                                               "по размеру загрузчик\n")
                                    .arg(Main, Boot)))
      << stdOut.toStdString();
  // A "%" in standard output would mean that a progress line or an unfilled %1 placeholder had
  // leaked there.
  EXPECT_FALSE(stdOut.contains('%')) << stdOut.toStdString();
  EXPECT_TRUE(stdOut.contains("Программное обеспечение подключенного к компьютеру Korvan GSM III успешно обновлено."));
  EXPECT_TRUE(stdOut.contains("Текущая версия  программы : 3.1.0.9")) << stdOut.toStdString();
  EXPECT_TRUE(stdOut.contains("Текущая версия  бутлоадера : 3.1.0.3")) << stdOut.toStdString();
  const QStringList lines = stdOut.split('\n', Qt::SkipEmptyParts);
  // The last non-empty line is the summary. The duration has one digit after a decimal comma, and
  // both paths are escaped because they hold regex characters such as the dot in ".bin".
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Записано в Korvan GSM III за \\d+,\\d с: загрузчик %1 3.1.0.3 \\(20000 "
                                                "байт\\), основная программа %2 3.1.0.9 \\(70000 байт\\)$")
                                     .arg(QRegularExpression::escape(Boot), QRegularExpression::escape(Main)))
                  .match(lines.value(lines.size() - 1))
                  .hasMatch())
      << stdOut.toStdString();
  for (const char* notSo : {"Пожалуйста, подключите", "Неизвестна"}) EXPECT_FALSE(out.contains(notSo)) << notSo;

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
  // The "\r" after "3.1. " arrives as "\n", and the space before it is kept. The absence of any
  // step text shows that nothing was sent.
  EXPECT_TRUE(out.contains("с аппаратной версией 3.1. \nОбновление Korvan GSM III невозможно.")) << out.toStdString();
  EXPECT_FALSE(out.contains("Шаг 1")) << out.toStdString();
}

// The demonstration images (main 3.1.0.9, bootloader 3.1.0.3) as a newcomer
// makes them, against devices whose bootloader is older (two steps: bootloader,
// then main program) or already equal (one step: only the main program).
TEST_F(CliUpdateTest, DemonstrationImagesInstallInOneOrTwoSteps) {
  QProcess make;
  // Needs python3 on the PATH. The script writes the demonstration images, under their default
  // file names, into the test's folder, and the two paths set in SetUp are then replaced by them.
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
    // The demonstration main image is 98304 bytes, above the 32768-byte bootloader limit, so its
    // size matches its kind.
    EXPECT_TRUE(out.contains("Основная программа KorvanGsm3_Main.bin: 100%, 98304 из 98304 байт")) << out.toStdString();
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
    // The port is a path in the temporary folder that does not exist. With --wait 1 the search
    // gives up after one second, and the message states that limit.
    EXPECT_EQ(Cli({"update", "--main", Main, "--boot", Boot, "--port", Folder.filePath("nothing"), "--wait", "1"},
                  out, &err),
              1);
    EXPECT_TRUE(err.contains("Пожалуйста, подключите Korvan GSM III к компьютеру!")) << err.toStdString();
    EXPECT_TRUE(err.contains("Korvan GSM III не найден за 1 с.")) << err.toStdString();
  }
  {
    SCOPED_TRACE("an image without a version block");
    const QString notAnImage = Folder.filePath("notes.bin");
    // A file of 100 "x" bytes has no version block, so the CLI fails even though the file exists.
    ASSERT_TRUE(WriteTestFile(notAnImage, QByteArray(100, 'x')));
    QString out, err;
    EXPECT_EQ(Cli({"update", "--main", notAnImage, "--boot", Boot, "--port", Folder.filePath("nothing")}, out, &err), 1);
    // Two lines are expected: the window's missing-file message, which names the default main file
    // name, and a line with the real path.
    EXPECT_TRUE(err.contains("Не обнаружен файл программного обеспечения Korvan GSM III! (KorvanGsm3_Main.bin)"))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Файл %1 есть, но в нём нет блока версии").arg(notAnImage)))
        << err.toStdString();
    EXPECT_EQ(Cli({"image-info", notAnImage}, out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("Файл %1 есть, но в нём нет блока версии").arg(notAnImage)))
        << err.toStdString();
  }
  // The user was told each time; the error log is for failures nobody expected.
  EXPECT_FALSE(QFileInfo::exists(Folder.filePath("ErrLog.txt")));
}

// Swapped images: the size tells the main program from the bootloader (the
// version block names no kind). Nothing is sent unless --force; with it the
// update runs, and --json leaves standard output to one line of result.
TEST_F(CliUpdateTest, ImagesWhoseSizeCannotBeTheirKindAreRefusedUnlessForced) {
  TDevSim sim({"--main-version", "3.1.0.7", "--boot-version", "3.1.0.1"});
  ASSERT_TRUE(sim.Ready);
  // The images are swapped: the 20000-byte bootloader image goes to --main and the 70000-byte main
  // image goes to --boot.
  const QStringList swapped{"update", "--main", Boot, "--boot", Main, "--port", sim.Link, "--wait", "30"};
  QString out, err;
  // Exit code 2 marks the refusal by size, distinct from 1 for failed updates, and the reasons for
  // both images are listed.
  EXPECT_EQ(Cli(swapped, out, &err), 2) << out.toStdString();
  for (const QString& why :
       {QStringLiteral("Образ %1 (20000 байт) не может быть основной программой (--main): основная программа больше "
                       "32768 байт. Не перепутаны ли --main и --boot? Ничего не установлено; --force устанавливает всё "
                       "равно.\n")
            .arg(Boot),
        QStringLiteral("Образ %1 (70000 байт) не может быть загрузчиком (--boot): загрузчик не больше 32768 байт. Не "
                       "перепутаны ли --main и --boot?")
            .arg(Main)})
    EXPECT_TRUE(err.contains(why)) << err.toStdString();
  QString info;
  // Nothing was installed: the device still reports its starting main version, 3.1.0.7.
  EXPECT_EQ(Cli({"info", "--port", sim.Link, "--wait", "30"}, info), 0) << info.toStdString();
  EXPECT_TRUE(info.contains("Версия основной программы: 3.1.0.7")) << info.toStdString();

  // With --force the same refusal becomes a warning line on standard error, and the update exits
  // with 0.
  EXPECT_EQ(Cli(swapped + QStringList{"--force", "--json"}, out, &err), 0) << out.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral("Внимание: Образ %1 (20000 байт) не может быть основной программой").arg(Boot)))
      << err.toStdString();
  const QString stdOut = out.left(out.size() - err.size());
  ASSERT_EQ(stdOut.count('\n'), 1) << stdOut.toStdString();
  const QJsonObject result = QJsonDocument::fromJson(stdOut.toUtf8()).object();
  EXPECT_TRUE(result["updated"].toBool()) << stdOut.toStdString();
  // Each image object reports the file as given and the kind judged by its size, so the kind of
  // the --main image is "boot" and the kind of the --boot image is "main".
  EXPECT_EQ(result["main"].toObject(),
            QJsonObject({{"file", Boot}, {"version", "3.1.0.3"}, {"size", 20000}, {"kind", "boot"}}));
  EXPECT_EQ(result["boot"].toObject()["kind"].toString(), "main");
  EXPECT_EQ(result["deviceMainVersion"].toString(), "3.1.0.3");
  EXPECT_EQ(result["deviceBootVersion"].toString(), "3.1.0.9");
  EXPECT_GT(result["seconds"].toDouble(), 0);
  EXPECT_FALSE(result.contains("error"));
}

// korvan-cli with its standard error on a pseudo-terminal, as in an
// installer's terminal window; Screen receives what the terminal showed.
int CliOnTerminal(const QStringList& args, const QString& folder, QByteArray& screen) {
  // The master side is non-blocking, so the read in drain returns at once when no output is
  // waiting instead of stalling the wait loop. grantpt and unlockpt must succeed before the slave
  // side can be opened.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return -1;
  // O_NOCTTY keeps the test process from taking this terminal as its controlling terminal.
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  QProcess p;
  p.setWorkingDirectory(folder);
  // Runs in the child before exec. Only standard error is sent to the terminal; standard output
  // stays a QProcess pipe.
  p.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
  p.start(QStringLiteral(KORVAN_BIN_DIR "/korvan-cli"), args);
  ::close(slave);
  auto drain = [&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) screen.append(buffer, n);
  };
  // Draining inside the predicate keeps the terminal's buffer from filling up, which would block
  // the child's writes to standard error.
  const bool ended = QTest::qWaitFor(
      [&] {
        drain();
        return p.state() == QProcess::NotRunning;
      },
      90000);
  // Picks up whatever the child wrote between the last poll and its exit.
  drain();
  ::close(master);
  return ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A device at line rate: on a terminal each image has one live line with its
// label, percent, bytes, rate and elapsed time; elsewhere plain lines, at
// most one for each tenth of the image.
TEST_F(CliUpdateTest, ProgressIsALiveLineOnATerminalElsePlainLinesAtMostEachTenth) {
  // Both halves use the same paced options, so the pipe run and the terminal run send the image at
  // the same rate.
  const QStringList paced{"--main-version", "3.1.0.7", "--boot-version", "3.1.0.3", "--baud", "38400",
                          "--time-scale", "0.05"};
  {
    TDevSim sim(paced);
    ASSERT_TRUE(sim.Ready);
    QString out, err;
    EXPECT_EQ(Cli({"update", "--main", Main, "--boot", Boot, "--port", sim.Link, "--wait", "30"}, out, &err), 0)
        << out.toStdString();
    // MultilineOption anchors ^ and $ at each line of standard error. A line holds the label, the
    // percent, the bytes out of 70000, the rate with a decimal comma, and the elapsed time as
    // m:ss.
    static const QRegularExpression line(QStringLiteral("^Основная программа main.bin: (\\d+)%, (\\d+) из 70000 байт, "
                                                        "\\d+,\\d КБ/с, 0:\\d\\d$"),
                                         QRegularExpression::MultilineOption);
    QList<int> tenths;
    // Each captured percent is turned into its tenth, e.g. 57% gives 5 and 100% gives 10.
    for (auto it = line.globalMatch(err); it.hasNext();) tenths << it.next().captured(1).toInt() / 10;
    // Two to ten lines whose tenths rise strictly and end at 10 mean that no tenth was printed
    // twice and that the last line shows 100%.
    ASSERT_GE(tenths.size(), 2) << err.toStdString();
    EXPECT_LE(tenths.size(), 10) << err.toStdString();
    EXPECT_EQ(tenths.last(), 10) << err.toStdString();
    for (qsizetype i = 1; i < tenths.size(); ++i) EXPECT_GT(tenths[i], tenths[i - 1]) << err.toStdString();
    // When standard error is not a terminal, no carriage return is written, so nothing is redrawn
    // in place.
    EXPECT_FALSE(err.contains('\r'));
  }
  {
    TDevSim sim(paced);
    ASSERT_TRUE(sim.Ready);
    QByteArray screen;
    EXPECT_EQ(CliOnTerminal({"update", "--main", Main, "--boot", Boot, "--port", sim.Link, "--wait", "30"},
                            Folder.path(), screen),
              0);
    const QString shown = QString::fromUtf8(screen);
    // Redrawn in place: back to the line's start, the new state, the rest
    // wiped; the terminal shows the line's end as CR LF.
    EXPECT_GE(shown.count(QStringLiteral("\rОсновная программа main.bin  ")), 2) << shown.toStdString();
    // The final state ends with ESC [ K, the ANSI sequence that erases the rest of the line.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\rОсновная программа main.bin  100%  70000 из 70000 байт  \\d+,\\d "
                                                  "КБ/с  0:\\d\\d\x1b\\[K\r\n"))
                    .match(shown)
                    .hasMatch())
        << shown.toStdString();
  }
}

}  // namespace
