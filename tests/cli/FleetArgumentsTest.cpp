// korvan-cli devices and fleet: what they refuse before any device is touched.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "FirmwareImageFixture.h"

namespace {

// Outcome of one korvan-cli run: the exit code and both output streams decoded as UTF-8; ExitCode
// is -1 only for a default-built value.
struct TRun {
  int ExitCode = -1;
  QString Out, Err;
};

// Runs korvan-cli in folder, waits at most 30 seconds for it to end, and collects its exit code
// and all of its output.
TRun Cli(const QString& folder, const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // KORVAN_PORT is taken out of the inherited environment so that a value set on the machine
  // running the tests cannot reach the tool.
  env.remove("KORVAN_PORT");
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(folder);
  p.start(QStringLiteral(KORVAN_BIN_DIR "/korvan-cli"), args);
  p.waitForFinished(30000);
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// True only when the file opened, was truncated and took every byte; a short write counts as a
// failure.
bool Write(const QString& name, const QByteArray& bytes) {
  QFile f(name);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Each test gets a new temporary folder holding a default configuration made by the tool itself,
// two firmware images and an empty folder for NoPorts.
class FleetArguments : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    ASSERT_EQ(Cli(Dir.path(), {"new", File("site.KorvanCnf")}).ExitCode, 0);
    // The sizes matter: the cases below expect the 70000-byte image to be refused as a loader and
    // the 8000-byte one as a main program.
    ASSERT_TRUE(Write(File("main.bin"), MakeFirmwareImage("3.1.0.9", 70000)));
    ASSERT_TRUE(Write(File("boot.bin"), MakeFirmwareImage("3.1.0.3", 8000)));
    QDir(Dir.path()).mkdir("none");
  }
  QString File(const QString& name) const { return Dir.filePath(name); }
  // Ports no device answers at: the pattern matches nothing.
  QStringList NoPorts() const { return {"--ports", File("none/port*")}; }
  QTemporaryDir Dir;
};

// Exit code 2 marks a call the tool refuses from its arguments alone; 1 marks a call that passed
// those checks and failed later, on a missing file or because no device answered.
TEST_F(FleetArguments, WrongCallsAreRefusedWithTheReason) {
  struct TCase {
    QStringList Args;
    int ExitCode;
    const char* Err;
    bool ImagesShown = false;  // what each firmware image is, on standard output
  };
  const QString site = File("site.KorvanCnf");
  const QString main = File("main.bin"), boot = File("boot.bin");
  const TCase cases[] = {
      {{"fleet"}, 2, "Нужна команда: fleet write или fleet update"},
      {{"fleet", "erase"}, 2, "Неизвестная команда: fleet erase"},
      {{"fleet", "write"}, 2, "Не хватает аргументов"},
      {{"fleet", "write", site, "--account-from", "1", "--accounts", File("a.csv")}, 2,
       "--accounts и --account-from вместе не указываются"},
      {{"fleet", "write", site, "--again"}, 2, "--again действует только с --wait-next"},
      {{"fleet", "write", site, "--account-from", "x"}, 2, "--account-from: ожидается число: x"},
      {{"fleet", "write", site, "--account-from", "10000"}, 2, "0 ... 9999"},
      {{"fleet", "write", File("absent.KorvanCnf")}, 1, "Отсутствует файл конфигурации"},
      {{"fleet", "write", site}, 1, "Не найдено ни одного Korvan GSM III"},
      {{"fleet", "update", "--main", File("m.bin")}, 2, "Нужны --main и --boot"},
      {{"fleet", "update", "--main", File("m.bin"), "--boot", boot}, 1, "не найден"},
      {{"fleet", "update", "--main", boot, "--boot", main}, 2, "не может быть основной программой (--main)", true},
      {{"fleet", "update", "--main", main, "--boot", main}, 2, "не может быть загрузчиком (--boot)", true},
      {{"fleet", "update", "--main", boot, "--boot", main, "--force"}, 1, "Не найдено ни одного Korvan GSM III",
       true},
      {{"devices"}, 1, "Не найдено ни одного Korvan GSM III"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args.join(' ').toStdString());
    // NoPorts is appended to every case, so a call that passes all checks ends at finding no
    // device rather than opening a real port.
    const TRun r = Cli(Dir.path(), c.Args + NoPorts());
    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains(QString::fromUtf8(c.Err))) << r.Err.toStdString();
    // A case that checks the images prints their description first, even when it fails afterwards
    // as the --force case does; all other cases print nothing on standard output.
    if (c.ImagesShown)
      EXPECT_TRUE(r.Out.startsWith(QStringLiteral("Основная программа (--main): "))) << r.Out.toStdString();
    else
      EXPECT_EQ(r.Out, "");
  }
}

// Every line of a list that cannot be used is named, and nothing starts.
TEST_F(FleetArguments, AccountListsThatCannotBeUsedAreRefusedLineByLine) {
  struct TCase {
    const char* Name;
    QByteArray List;
    QStringList Errors;
  };
  const TCase cases[] = {
      {"ports and plain numbers mixed", "port1;5\n6\n", {"строки с портом и без порта вместе"}},
      {"a port twice, an account twice, one too large, a stray field",
       "# объекты\nport1;5\nport2;5\nport1;7\nport3;10000\nport4;8;9\n",
       {"строка 3: номер объекта 5 указан второй раз", "строка 4: порт port1 указан второй раз",
        "строка 5: Ошибка: Значение поля \"ACCOUNT\"", "строка 6: ожидается \"ПОРТ;НОМЕР\" или \"НОМЕР\": port4;8;9"}},
      {"nothing but a header", "порт;номер\n\n", {"пуст"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(Write(File("accounts.csv"), c.List));
    const TRun r = Cli(Dir.path(), QStringList{"fleet", "write", File("site.KorvanCnf"), "--accounts",
                                               File("accounts.csv")} + NoPorts());
    EXPECT_EQ(r.ExitCode, 2);
    for (const QString& error : c.Errors) EXPECT_TRUE(r.Err.contains(error)) << r.Err.toStdString();
    // Exit 2 alone would not show when the refusal came; the absent no-device message proves the
    // list was rejected before any port was searched.
    EXPECT_FALSE(r.Err.contains("Не найдено")) << "refused before any device was looked for";
  }
}

// A report is only ever appended to a report of the same kind.
TEST_F(FleetArguments, ReportIsNotWrittenIntoAFileThatIsNotOne) {
  struct TCase {
    const char* Name;
    QByteArray Content;
    bool Ours;
  };
  const TCase cases[] = {
      {"notes.csv", "Заметки монтажника\n", false},
      {"other.jsonl", "{\"a\":1}\n", false},
      {"earlier.csv", "time;port;by_path;main_before;boot_before;main_after;boot_after;account;result;reason\n", true},
      {"earlier.json", "{\"port\":\"/dev/ttyACM0\",\"result\":\"done\"}\n", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString report = File(QString::fromLatin1(c.Name));
    ASSERT_TRUE(Write(report, c.Content));
    const TRun r = Cli(Dir.path(), QStringList{"fleet", "write", File("site.KorvanCnf"), "--report", report} + NoPorts());
    // A file of the tool's own kind is accepted and the run goes on to find no device (1); any
    // other content is refused as a usage error (2).
    EXPECT_EQ(r.ExitCode, c.Ours ? 1 : 2) << r.Err.toStdString();
    EXPECT_EQ(r.Err.contains(QStringLiteral("не является отчётом korvan-cli")), !c.Ours) << r.Err.toStdString();
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Either way the file keeps its bytes: nothing is appended when no device was handled.
    EXPECT_EQ(f.readAll(), c.Content);
  }
}

}  // namespace
