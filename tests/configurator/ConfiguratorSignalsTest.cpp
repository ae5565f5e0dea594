// The configurator as a program: an installed copy keeps its transfer files in
// a private temporary folder, which must not outlive the program when a
// signal ends it (a script ending its run, Ctrl-C, a closed remote session).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <unistd.h>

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

}  // namespace
