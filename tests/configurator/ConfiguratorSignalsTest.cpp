// The configurator as a program: an installed copy keeps its transfer files in
// a private temporary folder, which must not outlive the program when a
// signal ends it (a script ending its run, Ctrl-C, a closed remote session),
// also while the window reads from the device.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <csignal>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "DevSimFixture.h"
#include "configurator/EndOnSignals.h"
#include "configurator/KorvanGsm3ConfigMain.h"
#include "device/VexaController.h"
#include "device/XModem.h"
#include "workflows/ConfiguratorSession.h"
#include "workflows/MessageBoxes.h"

namespace {

// A copy laid out as installed: the program in bin/, the default tables in the
// data folder beside it, so the program folder takes no files.
struct TInstalledCopy {
  TInstalledCopy() : Root(QStringLiteral(KORVAN_TEST_DIR "/installed-XXXXXX")) {
    const QString bin = Root.filePath("bin"), data = QDir(bin).filePath(KORVAN_DATA_FROM_BIN);
    Ok = QDir().mkpath(bin) && QDir().mkpath(data) && QDir().mkpath(Temp()) && QDir().mkpath(Root.filePath("home")) &&
         // A hard link where the file system allows it (the program is large);
         // a symbolic one would make the build folder the program folder.
         (::link(KORVAN_BIN_DIR "/KorvanGsm3Config", QFile::encodeName(Program()).constData()) == 0 ||
          QFile::copy(KORVAN_BIN_DIR "/KorvanGsm3Config", Program())) &&
         QFile::copy(KORVAN_BIN_DIR "/KorvanGsm3Config.KorvanCid", QDir(data).filePath("KorvanGsm3Config.KorvanCid"));
  }
  QString Program() const { return Root.filePath("bin/KorvanGsm3Config"); }
  QString Temp() const { return Root.filePath("tmp"); }
  // The program's private folders (QTemporaryDir names them after the program).
  QString TempFolders() const {
    return QDir(Temp()).entryList({"KorvanGsm3Config-*"}, QDir::AllEntries | QDir::Hidden).join(' ');
  }

  QTemporaryDir Root;
  bool Ok = false;
};

TEST(ConfiguratorProgram, SignalsEndItWithoutLeavingItsTemporaryFolder) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal));
    TInstalledCopy copy;
    ASSERT_TRUE(copy.Ok);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TMPDIR", copy.Temp());
    env.insert("HOME", copy.Root.filePath("home"));
    env.insert("XDG_RUNTIME_DIR", copy.Root.filePath("home"));
    env.remove("XDG_CONFIG_HOME");
    env.insert("KORVAN_PORT", copy.Root.filePath("no-device"));
    program.setProcessEnvironment(env);
    program.start(copy.Program(), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // The folder appears while the window starts up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !copy.TempFolders().isEmpty(); }, 30000))
        << program.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(program.processId()), signal);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(copy.TempFolders().toStdString(), "");
  }
}

// The window of an installed copy reading from a device that never sends the
// configuration: a signal ends the program at once, not when the read gives
// up; the transfer is cancelled on the line, and nothing of the program is
// left in the temporary folder. (The program cannot be driven from outside,
// so the window runs here and the signal goes to this process.)
TEST(ConfiguratorProgram, SignalsEndItWhileAReadRuns) {
  TDevSim sim({"--fault", "silent=DOWNLOAD_SETTINGS"});
  ASSERT_TRUE(sim.Ready);
  TInstalledCopy copy;
  ASSERT_TRUE(copy.Ok);
  const QDir home(copy.Root.filePath("home"));
  QFile ini(home.filePath("KorvanGsm3Config.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[ProgrammSet]\r\nControllerLogFileName=" + home.filePath("logs/protocol.log").toUtf8() + "\r\n");
  ini.close();
  ASSERT_TRUE(home.mkdir("logs"));
  qputenv("TMPDIR", QFile::encodeName(copy.Temp()));
  TScriptedMessageBoxes boxes;
  TConfiguratorOptions options;
  options.ProgramFolder = copy.Root.filePath("bin");
  options.IniFolder = home.path();
  options.PortOption = sim.Link;
  options.Messages = &boxes;
  auto form = std::make_unique<TKorvanGsm3ConfigMainForm>(options);
  const TEndOnSignals endOnSignals(form.get());
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->StartupDone() && form->Session()->Connected(); }, 20000));
  EXPECT_NE(copy.TempFolders().toStdString(), "");

  QWidget* read = form->findChild<QToolBar*>("ToolBar")->widgetForAction(form->ReadAction);
  QTest::mouseClick(read, Qt::LeftButton);
  // The receiver waits for the device's first block.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->Controller()->Protocol()->IsActive(); }, 20000));
  ASSERT_FALSE(form->CanClose());

  ::raise(SIGTERM);
  // The read would give up after 20 s; the program must not wait for it.
  QTimer::singleShot(10000, [] { QCoreApplication::exit(2); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(QFile::exists(form->Session()->TempSettingsFile()));
  form.reset();
  EXPECT_EQ(copy.TempFolders().toStdString(), "");
  // The protocol log, one file a day.
  QByteArray log;
  for (const QFileInfo& day : QDir(home.filePath("logs")).entryInfoList(QDir::Files, QDir::Name)) {
    QFile f(day.filePath());
    if (f.open(QIODevice::ReadOnly)) log += f.readAll();
  }
  EXPECT_TRUE(log.contains(" OUT: CAN CAN\r\n")) << log.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The window names its private temporary folder after the program.
  QCoreApplication::setApplicationName(QStringLiteral("KorvanGsm3Config"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
