/*
 * Runs the korvan-cli program as a child process against configuration files in a temporary folder
 * and checks exit codes, exact messages and file bytes for new, show, set, get, diff and keys, and
 * for the argument parsing shared by all commands. Most tests start from a default block made with
 * new, change or damage it, and compare bytes before and after to prove that a refused command
 * wrote nothing. Json and Find read a file back through show --json and pick one setting by its
 * numeric path. Exit code 2 mostly means a refused call and 1 a failure, though diff uses 1 for
 * files that differ.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "common/FileUtils.h"
#include "config/SettingsFile.h"
#include "config/SettingsXml.h"

namespace {

// Exit code and both output streams of one run, decoded as UTF-8.
struct TRun {
  int ExitCode;
  QString Out, Err;
};

// Every test owns a fresh QTemporaryDir, removed with its files when the test ends; all helpers
// resolve names inside it.
struct CliSettings : ::testing::Test {
  // Runs in the temporary folder, where a failure's error log lands.
  TRun Run(const QStringList& args) const {
    QProcess p;
    p.setWorkingDirectory(Dir.path());
    p.start(QStringLiteral(KORVAN_BIN_DIR "/korvan-cli"), args);
    p.waitForFinished(30000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
  }
  QString File(const char* name) const { return Dir.filePath(name); }
  // An unreadable or missing file gives an empty array, so a comparison with earlier bytes then
  // fails rather than crashes.
  QByteArray Bytes(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Reads a file through the tool's own show --json, so the tests check values as the tool decodes
  // them; a failed run is recorded and yields an empty array.
  QJsonArray Json(const QString& path) const {
    const TRun r = Run({"show", path, "--json"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    return QJsonDocument::fromJson(r.Out.toUtf8()).array();
  }
  // Linear search by numeric path, for example {21, 0, 2, 1}; no match gives an empty object,
  // whose fields read as undefined and fail the comparisons.
  static QJsonObject Find(const QJsonArray& nodes, const QJsonArray& path) {
    for (const auto& n : nodes)
      if (n.toObject()["path"].toArray() == path) return n.toObject();
    return {};
  }
  QTemporaryDir Dir;
};

}  // namespace

// The default block is exactly 4096 bytes with a fixed four-byte start, and show lists 241
// settings as path, key, value and source separated by tabs, each marked as loaded from the file.
TEST_F(CliSettings, NewWritesTheDefaultBlockAndShowListsIt) {
  const QString cnf = File("a.KorvanCnf");
  ASSERT_EQ(Run({"new", cnf}).ExitCode, 0);
  const QByteArray block = Bytes(cnf);
  ASSERT_EQ(block.size(), 4096);
  EXPECT_EQ(block.left(4), QByteArray::fromHex("010002AD"));

  const TRun text = Run({"show", cnf});
  EXPECT_EQ(text.ExitCode, 0);
  // SkipEmptyParts drops the empty piece after the final newline, so the count is the number of
  // settings.
  const QStringList lines = text.Out.split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(lines.size(), 241);
  EXPECT_EQ(lines.first(), "1\tACCOUNT\t0\tиз файла");
  EXPECT_TRUE(lines.contains("26.1\tCLOUD.ADDR\t\"gsm.korvan.test\"\tиз файла"));

  // The companion tables are a copy of the program folder's default tables.
  const QByteArray tables = Bytes(File("a.KorvanCid"));
  EXPECT_FALSE(tables.isEmpty());
  // The companion takes the configuration's base name with the .KorvanCid extension.
  EXPECT_EQ(tables, Bytes(KORVAN_BIN_DIR "/KorvanGsm3Config.KorvanCid"));

  const QJsonArray nodes = Json(cnf);
  ASSERT_EQ(nodes.size(), 241);
  EXPECT_EQ(nodes[0].toObject()["path"].toArray(), QJsonArray({1}));
  // One word setting checked by all its JSON fields: name, type, value and whether it came from
  // the file.
  const QJsonObject recovery = Find(nodes, {21, 0, 2, 1});
  EXPECT_EQ(recovery["name"].toString(), "STATE_RECOVERY");
  EXPECT_EQ(recovery["type"].toString(), "WORD");
  EXPECT_EQ(recovery["value"].toInt(), 3600);
  EXPECT_EQ(recovery["loaded"].toBool(), true);
  EXPECT_EQ(Find(nodes, {2, 1, 2})["value"].toString(), "internet.mts.ru");
  EXPECT_EQ(Find(nodes, {7, 1, 17})["type"].toString(), "BYTE");
}

// Copied alone, the tool finds no KorvanGsm3Config.KorvanCid beside it; new then fails with exit 1
// before creating either file.
TEST_F(CliSettings, NewNeedsTheDefaultTables) {
  // A copy of the tool in a folder without KorvanGsm3Config.KorvanCid.
  const QString cli = File("korvan-cli");
  ASSERT_TRUE(QFile::copy(KORVAN_BIN_DIR "/korvan-cli", cli));
  QProcess p;
  p.setWorkingDirectory(Dir.path());
  p.start(cli, {"new", File("n.KorvanCnf")});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()),
            "Отсутствует файл преобразования CID -> EPAF (KorvanGsm3Config.KorvanCid).\n");
  EXPECT_FALSE(QFile::exists(File("n.KorvanCnf")));
  EXPECT_FALSE(QFile::exists(File("n.KorvanCid")));

  // A companion that cannot be written is reported by its full name.
  ASSERT_TRUE(QDir(Dir.path()).mkdir("c.KorvanCid"));
  const TRun r = Run({"new", File("c.KorvanCnf"), "--force"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Err, "Ошибка записи файла преобразования CID <-> EPAF (" + File("c.KorvanCid") + ").\n");
}

TEST_F(CliSettings, ShowReportsWhatTheFileSetAndUnsignedNumbers) {
  // A file holding only ACCOUNT = FFFFFFFF and a name with a quote and a Cyrillic letter.
  const QString cnf = File("part.KorvanCnf");
  ASSERT_TRUE(SaveFileAtomic(cnf.toStdString(), {0x01, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x07, 0x04, 0x05, 0x00,
                                                 0x03, 0x41, 0x22, 0xC6}));
  const QJsonArray nodes = Json(cnf);
  // Read as a double because JSON numbers are doubles; 4294967295 is the largest unsigned 32-bit
  // value, shown without turning negative.
  EXPECT_EQ(Find(nodes, {1})["value"].toDouble(), 4294967295.0);
  EXPECT_EQ(Find(nodes, {2, 4, 0})["value"].toString(), "A\"Ж");
  int loaded = 0;
  // Adding the booleans counts the settings taken from the file; every other one is a default.
  for (const auto& n : nodes) loaded += n.toObject()["loaded"].toBool();
  EXPECT_EQ(loaded, 2);
  const TRun text = Run({"show", cnf});
  // In text the string is quoted with the inner quote escaped, and the source column tells file
  // values from defaults.
  EXPECT_TRUE(text.Out.contains("2.4.0\tCSP.4.NAME\t\"A\\\"Ж\"\tиз файла\n"));
  EXPECT_TRUE(text.Out.contains("2.0.0\tCSP.0.NAME\t\"MEGAFON\"\tпо умолчанию\n"));
}

// A missing file and an empty one give different messages; diff reports a file that does not load
// with exit 2, the other commands with 1, and standard output stays empty.
TEST_F(CliSettings, FilesThatDoNotLoadAndUsage) {
  const QString missing = File("missing.KorvanCnf"), empty = File("empty.KorvanCnf");
  ASSERT_TRUE(SaveFileAtomic(empty.toStdString(), {}));
  const struct {
    QStringList args;
    int code;
    QString err;
  } cases[] = {
      {{"show", missing}, 1, "Отсутствует файл конфигурации (" + missing + "). Конфигурация не загружена.\n"},
      {{"show", empty, "--json"}, 1, "Неправильный файл конфигурации (" + empty + "). Конфигурация не загружена.\n"},
      {{"set", empty, "ACCOUNT=1"}, 1, "Неправильный файл конфигурации (" + empty + "). Конфигурация не загружена.\n"},
      {{"diff", missing, empty}, 2, "Отсутствует файл конфигурации (" + missing + "). Конфигурация не загружена.\n"},
      {{"new", File("no/such/x.KorvanCnf")}, 1,
       "Ошибка записи файла конфигурации (" + File("no/such/x.KorvanCnf") + "). Конфигурация не записана.\n"},
  };
  for (const auto& c : cases) {
    const TRun r = Run(c.args);
    EXPECT_EQ(r.ExitCode, c.code) << c.args.join(' ').toStdString();
    EXPECT_EQ(r.Err, c.err) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.Out.isEmpty());
  }
  // Each of these is incomplete or carries an unknown option: a missing file name, no assignment,
  // an assignment without '=', a lone file for diff, --xml.
  for (const QStringList& usage : {QStringList{"show"}, QStringList{"new"}, QStringList{"set", empty},
                                   QStringList{"set", empty, "ACCOUNT"}, QStringList{"diff", empty},
                                   QStringList{"show", empty, "--xml"}})
    EXPECT_EQ(Run(usage).ExitCode, 2) << usage.join(' ').toStdString();
  // Help is not an error: exit 0 and the usage on standard output.
  for (const char* command : {"new", "show", "set", "diff"}) {
    const TRun help = Run({command, "--help"});
    EXPECT_EQ(help.ExitCode, 0) << command;
    EXPECT_TRUE(help.Out.startsWith("Использование: korvan-cli")) << command;
  }
  const TRun tool = Run({"--help"});
  for (const char* command : {"new ", "show ", "set ", "diff "}) EXPECT_TRUE(tool.Out.contains(command));
  // The user is told; the error log is for failures nobody expected.
  EXPECT_FALSE(QFile::exists(File("ErrLog.txt"))) << Bytes(File("ErrLog.txt")).toStdString();
}

// Keys are accepted as names or as numeric paths, and assignments apply in order, so ACCOUNT=9999
// then ACCOUNT=12 leaves 12.
TEST_F(CliSettings, SetChecksEveryValueBeforeWriting) {
  const QString cnf = File("s.KorvanCnf");
  ASSERT_EQ(Run({"new", cnf}).ExitCode, 0);
  const TRun ok = Run({"set", cnf, "21.0.4.1=302", "CSP.4.NAME=Оператор", "GSM.SIM_REGIM.2=CV", "KORVAN_OUT.KEY=1792",
                       "ACCOUNT=9999", "ACCOUNT=12"});
  EXPECT_EQ(ok.ExitCode, 0) << ok.Err.toStdString();
  const QJsonArray nodes = Json(cnf);
  EXPECT_EQ(Find(nodes, {21, 0, 4, 1})["value"].toInt(), 302);
  EXPECT_EQ(Find(nodes, {2, 4, 0})["value"].toString(), "Оператор");
  EXPECT_EQ(Find(nodes, {15, 2, 2})["value"].toString(), "CV");
  EXPECT_EQ(Find(nodes, {19, 2})["value"].toInt(), 1792);
  EXPECT_EQ(Find(nodes, {1})["value"].toInt(), 12);
  // The name travels as windows-1251 bytes.
  EXPECT_TRUE(Bytes(cnf).contains(QByteArray("\xCE\xEF\xE5\xF0\xE0\xF2\xEE\xF0")));

  // Every refused call must leave these bytes, even when an earlier assignment in the same call is
  // valid, as ACCOUNT=5 is: all values are checked before anything is written.
  const QByteArray before = Bytes(cnf);
  // An unknown name gets up to three similar keys as hints; a path with no close match points to
  // korvan-cli keys; a group or array key is refused as not a value.
  const struct {
    QStringList assignments;
    QString err;
  } refused[] = {
      {{"ACCOUNT=5", "CSP.0.PLMN=2500"},
       "Ошибка: Значение поля \"CSP.0.PLMN\" должно пустым или иметь строку длиной 5 символов.\n"},
      {{"KORVAN_IN.FORMAT=3"}, "Ошибка: Значение поля \"KORVAN_IN.FORMAT\" должно быть числом в диапазоне 1 ... 2.\n"},
      {{"CSD_NUMBERS.0.1=8-900"},
       "Ошибка: Телефонный номер \"CSD_NUMBERS.0.1\" должен быть вида \"[+]число\" длиной не более 20 символов "
       "(включая сивол +).\n"},
      {{"ACCOUNT=1", "ZONE.9.LINE_TYPE=1"},
       "Неизвестный ключ: ZONE.9.LINE_TYPE (может быть: ZONE.0.LINE_TYPE, ZONE.1.LINE_TYPE, ZONE.2.LINE_TYPE?)\n"},
      {{"CSP.NAME=A"}, "Неизвестный ключ: CSP.NAME (может быть: CSP.0.NAME, CSP.1.NAME, CSP.2.NAME?)\n"},
      {{"acount=1"}, "Неизвестный ключ: acount (может быть: ACCOUNT?)\n"},
      {{"9.6=1"}, "Неизвестный ключ: 9.6 (все ключи: korvan-cli keys)\n"},
      {{"ZONE.0=1"}, "Ключ ZONE.0 — группа или массив, а не значение\n"},
  };
  for (const auto& r : refused) {
    const TRun run = Run(QStringList{"set", cnf} + r.assignments);
    EXPECT_EQ(run.ExitCode, 1) << r.assignments.join(' ').toStdString();
    EXPECT_EQ(run.Err, r.err);
    EXPECT_EQ(Bytes(cnf), before) << "nothing written";
  }
}

// diff exits 0 for equal files, 1 when settings differ and 2 when a file does not load; rows come
// in path order with the values of a and b.
TEST_F(CliSettings, DiffListsTheDifferingSettings) {
  const QString a = File("a.KorvanCnf"), b = File("b.KorvanCnf");
  ASSERT_EQ(Run({"new", a}).ExitCode, 0);
  ASSERT_EQ(Run({"new", b}).ExitCode, 0);
  const TRun same = Run({"diff", a, b});
  EXPECT_EQ(same.ExitCode, 0);
  EXPECT_TRUE(same.Out.isEmpty());
  // 19.4 is set by its path; diff then names it KORVAN_OUT.PACKET, changed from 5 to 9.
  ASSERT_EQ(Run({"set", b, "CLOUD.ADDR=example.net", "19.4=9"}).ExitCode, 0);
  const TRun differ = Run({"diff", a, b});
  EXPECT_EQ(differ.ExitCode, 1);
  EXPECT_EQ(differ.Out, "19.4\tKORVAN_OUT.PACKET\t5\t9\n26.1\tCLOUD.ADDR\t\"gsm.korvan.test\"\t\"example.net\"\n");
  // The same as JSON, for scripts.
  const TRun json = Run({"diff", a, b, "--json"});
  EXPECT_EQ(json.ExitCode, 1);
  const QJsonObject document = QJsonDocument::fromJson(json.Out.toUtf8()).object();
  EXPECT_EQ(document["same"], false);
  const QJsonArray rows = document["settings"].toArray();
  ASSERT_EQ(rows.size(), 2) << json.Out.toStdString();
  // In JSON the path is a dotted string, unlike in show --json, and values keep their types:
  // numbers as numbers, strings without quotes.
  EXPECT_EQ(rows[0].toObject(),
            QJsonObject({{"path", "19.4"}, {"key", "KORVAN_OUT.PACKET"}, {"type", "BYTE"}, {"a", 5}, {"b", 9}}));
  EXPECT_EQ(rows[1].toObject(), QJsonObject({{"path", "26.1"},
                                             {"key", "CLOUD.ADDR"},
                                             {"type", "STRING"},
                                             {"a", "gsm.korvan.test"},
                                             {"b", "example.net"}}));
  const TRun sameJson = Run({"diff", a, a, "--json"});
  EXPECT_EQ(sameJson.ExitCode, 0);
  const QJsonObject sameDocument = QJsonDocument::fromJson(sameJson.Out.toUtf8()).object();
  EXPECT_EQ(sameDocument["same"], true);
  EXPECT_EQ(sameDocument["settings"].toArray(), QJsonArray());
  // A file that does not load is trouble, not a difference.
  const TRun trouble = Run({"diff", a, File("missing.KorvanCnf")});
  EXPECT_EQ(trouble.ExitCode, 2);
  EXPECT_TRUE(trouble.Out.isEmpty());
  EXPECT_FALSE(trouble.Err.isEmpty());
}

// Each call below must fail in parsing: exit 2, the reason on standard error followed by the usage
// of that command, nothing on standard output, and the file unchanged.
TEST_F(CliSettings, EveryCommandRefusesWhatItDoesNotKnow) {
  const QString cnf = File("u.KorvanCnf");
  ASSERT_EQ(Run({"new", cnf}).ExitCode, 0);
  const QByteArray before = Bytes(cnf);
  // A device command that got past its options would report the missing port (exit 1).
  const QStringList device = {"--port", File("no-port"), "--wait", "0"};
  const struct {
    QStringList args;
    QString err;
  } cases[] = {
      {QStringList{"write", cnf, "--verfy"} + device, "Неизвестный параметр: --verfy"},
      {QStringList{"info", "--bogus"} + device, "Неизвестный параметр: --bogus"},
      {QStringList{"info", "stray"} + device, "Лишний аргумент: stray"},
      {QStringList{"read"} + device, "Не хватает аргументов"},
      {QStringList{"set-time", "now"} + device, "Лишний аргумент: now"},
      {QStringList{"clear-storage", "-y"} + device, "Неизвестный параметр: -y"},
      {QStringList{"info", "--timeout", "0"} + device, "--timeout: ожидается положительное число секунд: 0"},
      {QStringList{"info", "--wait", "soon"}, "--wait: ожидается целое число секунд не меньше 0: soon"},
      {QStringList{"info", "--wait"}, "--wait"},
      {{"update", "--main", "m.bin", "--boot", "b.bin", "--forse"}, "Неизвестный параметр: --forse"},
      {{"update", "--main", "m.bin"}, "Нужны --main и --boot"},
      {{"image-info", "a.bin", "b.bin"}, "Лишний аргумент: b.bin"},
      {{"tables", "show", File("t.KorvanCid"), "--csv"}, "Неизвестный параметр: --csv"},
      {{"tables", "list", File("t.KorvanCid")}, "Неизвестное действие: list"},
      {{"show", cnf, "--xml"}, "Неизвестный параметр: --xml"},
      {{"keys", "CSP"}, "Лишний аргумент: CSP"},
      {{"set", cnf, "ACCOUNT=1", "--dry-run"}, "Неизвестный параметр: --dry-run"},
      {{"diff", cnf, cnf, cnf}, "Лишний аргумент: " + cnf},
      {{"new", cnf, "--forse"}, "Неизвестный параметр: --forse"},
      {{"get", cnf, "ACCOUNT", "--json"}, "Неизвестный параметр: --json"},
      {{"get", cnf}, "Не хватает аргументов"},
      {{"tables", "import", File("t.KorvanCid"), "--cid2epaf", "a.csv", "--json"}, "import: --json или файлы CSV, не вместе"},
  };
  for (const auto& c : cases) {
    const TRun r = Run(c.args);
    EXPECT_EQ(r.ExitCode, 2) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.Err.contains(c.err)) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("Использование: korvan-cli " + c.args.first())) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.isEmpty()) << c.args.join(' ').toStdString();
  }
  EXPECT_EQ(Bytes(cnf), before);
  // An unknown option before the command is refused with a pointer to the tool's help rather than
  // a command's usage.
  const TRun beforeCommand = Run({"--bogus", "info"});
  EXPECT_EQ(beforeCommand.ExitCode, 2);
  EXPECT_EQ(beforeCommand.Err, "Неизвестный параметр: --bogus (korvan-cli --help)\n");

  // Help on every command, from the same declarations the parser uses; the
  // device options only where a device is used.
  for (const char* command : {"info", "read", "write", "set-time", "clear-storage", "update", "diff"}) {
    const TRun help = Run({command, "--help"});
    EXPECT_EQ(help.ExitCode, 0) << command;
    EXPECT_TRUE(help.Out.startsWith(QStringLiteral("Использование: korvan-cli %1").arg(command))) << command;
    // Every command in this list offers --timeout with 600 seconds as its default.
    EXPECT_TRUE(help.Out.contains("--timeout SECONDS")) << command;
    EXPECT_TRUE(help.Out.contains("(по умолчанию 600)")) << command;
  }
  for (const char* command : {"image-info", "tables", "new", "show", "set", "get", "keys"}) {
    const TRun help = Run({command, "--help"});
    EXPECT_EQ(help.ExitCode, 0) << command;
    EXPECT_TRUE(help.Out.startsWith(QStringLiteral("Использование: korvan-cli %1").arg(command))) << command;
    EXPECT_TRUE(help.Out.contains("-h, --help")) << command;
    // None of the device options --port, --log, --wait and --timeout may appear in the help of
    // these commands.
    for (const char* device : {"--port", "--log", "--wait", "--timeout"})
      EXPECT_FALSE(help.Out.contains(device)) << command << " offers " << device;
  }
}

// Global options are taken before or after the command, spaced or with '='; exit 1 without any
// usage text shows that parsing succeeded and the run failed at the missing port.
TEST_F(CliSettings, GlobalOptionsGoBeforeOrAfterTheCommand) {
  const QString nowhere = File("no-port");
  // Each gets as far as looking for the device on the named port.
  for (const QStringList& args : {QStringList{"--port", nowhere, "--wait", "0", "info"},
                                  QStringList{"info", "--port", nowhere, "--wait", "0"},
                                  QStringList{"--port=" + nowhere, "info", "--wait=0"},
                                  QStringList{"--timeout", "5", "--log", File("p.log"), "set-time", "--port", nowhere,
                                              "--wait", "0"}}) {
    const TRun r = Run(args);
    EXPECT_EQ(r.ExitCode, 1) << args.join(' ').toStdString();
    EXPECT_FALSE(r.Err.isEmpty());
    EXPECT_FALSE(r.Err.contains("Использование")) << r.Err.toStdString();
  }
  // A protocol log that cannot be written is a usage error, before anything is done.
  for (const QString& log : {File("no/such/p.log"), Dir.path()}) {
    // The log path is a file in a missing folder or the temporary folder itself; either position
    // of --log gives exit 2 and the open error.
    for (const QStringList& args : {QStringList{"--log", log, "info", "--port", nowhere},
                                    QStringList{"info", "--port", nowhere, "--log", log}}) {
      const TRun r = Run(args);
      EXPECT_EQ(r.ExitCode, 2) << args.join(' ').toStdString();
      EXPECT_TRUE(r.Err.startsWith("Не могу открыть протокол обмена (" + log + "): ")) << r.Err.toStdString();
    }
  }
}

// new refuses an existing configuration with exit 1 and keeps its bytes, and --force overwrites it
// with defaults, taking ACCOUNT from 77 back to 0.
TEST_F(CliSettings, NewKeepsExistingFilesUnlessForced) {
  const QString cnf = File("n.KorvanCnf");
  ASSERT_EQ(Run({"new", cnf}).ExitCode, 0);
  ASSERT_EQ(Run({"set", cnf, "ACCOUNT=77"}).ExitCode, 0);
  const QByteArray mine = Bytes(cnf);
  const TRun refused = Run({"new", cnf});
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_EQ(refused.Err, "Файл " + cnf + " уже существует; --force перезаписывает его\n");
  EXPECT_EQ(Bytes(cnf), mine);

  // A companion table file of the same name is not overwritten either.
  const QString other = File("m.KorvanCnf");
  QFile companion(File("m.KorvanCid"));
  ASSERT_TRUE(companion.open(QIODevice::WriteOnly));
  companion.write("not a table file");
  companion.close();
  EXPECT_EQ(Run({"new", other}).ExitCode, 1);
  // The companion check comes before any write: the configuration is not created either.
  EXPECT_FALSE(QFile::exists(other));
  EXPECT_EQ(Bytes(File("m.KorvanCid")), "not a table file");

  const TRun forced = Run({"new", cnf, "--force"});
  EXPECT_EQ(forced.ExitCode, 0) << forced.Err.toStdString();
  EXPECT_EQ(Find(Json(cnf), {1})["value"].toInt(), 0);
}

// A configuration named like its companion (.KorvanCid) would have the tables
// written over it: the commands that save a pair refuse the name before they
// write or read anything.
TEST_F(CliSettings, ConfigurationNamedLikeItsCompanionIsRefused) {
  const QString cid = File("pair.KorvanCid");
  for (const QStringList& args : {QStringList{"new", cid}, QStringList{"new", cid, "--force"},
                                  QStringList{"read", cid, "--port", File("none"), "--wait", "1"}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    // read is refused too, with exit 2 before the port is tried, even with a one-second wait.
    const TRun r = Run(args);
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_TRUE(r.Err.startsWith("Имя файла конфигурации (" + cid +
                                 ") совпадает с именем его файла преобразования CID <-> EPAF: таблицы записались бы "
                                 "поверх конфигурации. Выберите имя с расширением .KorvanCnf. Конфигурация не "
                                 "записана.\n"))
        << r.Err.toStdString();
    // Nothing was created under the refused name by any of the three calls.
    EXPECT_FALSE(QFile::exists(cid));
  }
}

TEST_F(CliSettings, SetWritesOnlyIntoConfigurationBlocksUnlessForced) {
  const QString good = File("g.KorvanCnf");
  ASSERT_EQ(Run({"new", good}).ExitCode, 0);
  const QByteArray block = Bytes(good);
  QByteArray badCrc = block;
  // Flipping the lowest bit of the last byte is enough for the checksum test to fail.
  badCrc[4095] = static_cast<char>(badCrc[4095] ^ 1);
  // Three ways a file is no configuration block: a tables file of another size, a block cut to 100
  // bytes, and a full block with a wrong checksum.
  const struct {
    const char* name;
    QByteArray content;
    QString why;
  } cases[] = {
      {"tables.KorvanCnf", Bytes(File("g.KorvanCid")), QStringLiteral("%1 байт вместо 4096").arg(Bytes(File("g.KorvanCid")).size())},
      {"short.KorvanCnf", block.left(100), "100 байт вместо 4096"},
      {"crc.KorvanCnf", badCrc, "контрольная сумма не совпадает"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = File(c.name);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.content);
    f.close();
    // A valid companion sits beside each file, so only the block itself is at fault.
    ASSERT_TRUE(QFile::copy(File("g.KorvanCid"), QString(path).replace(".KorvanCnf", ".KorvanCid")));
    const QString notBlock = "файл " + path + " не является блоком конфигурации: " + c.why;
    const TRun refused = Run({"set", path, "ACCOUNT=5"});
    EXPECT_EQ(refused.ExitCode, 1);
    // Without --force, set refuses with exit 1, names the reason and leaves the file as it was.
    EXPECT_EQ(refused.Err, "Не записано: " + notBlock + " (--force записывает его всё равно)\n");
    EXPECT_EQ(Bytes(path), c.content);

    // show, diff and write still decode the file, with a warning.
    const QString warning = "Внимание: " + notBlock + "\n";
    const TRun show = Run({"show", path});
    EXPECT_EQ(show.ExitCode, 0);
    EXPECT_EQ(show.Err, warning);
    EXPECT_FALSE(show.Out.isEmpty());
    const TRun diff = Run({"diff", good, path});
    // diff may report equal or different but never trouble, so the file still loads.
    EXPECT_NE(diff.ExitCode, 2);
    EXPECT_EQ(diff.Err, warning);
    const TRun write = Run({"write", path, "--port", File("no-port"), "--wait", "0"});
    EXPECT_EQ(write.ExitCode, 1);
    EXPECT_TRUE(write.Err.contains(warning)) << write.Err.toStdString();

    // Forced, set writes a full 4096-byte block holding the new ACCOUNT, still with the warning.
    const TRun forced = Run({"set", path, "ACCOUNT=5", "--force"});
    EXPECT_EQ(forced.ExitCode, 0);
    EXPECT_EQ(forced.Err, warning);
    EXPECT_EQ(Bytes(path).size(), 4096);
    EXPECT_EQ(Find(Json(path), {1})["value"].toInt(), 5);
  }
  // A proper block gives no warning at all.
  const TRun quiet = Run({"set", good, "ACCOUNT=5"});
  EXPECT_EQ(quiet.ExitCode, 0);
  EXPECT_TRUE(quiet.Err.isEmpty()) << quiet.Err.toStdString();
}

// keys --json must list the same keys in the same order as show --json, each with a default that
// set accepts back.
TEST_F(CliSettings, ShowAndKeysGiveTheKeysSetTakes) {
  const QString cnf = File("k.KorvanCnf");
  ASSERT_EQ(Run({"new", cnf}).ExitCode, 0);
  const QByteArray before = Bytes(cnf);
  const QJsonArray nodes = Json(cnf);
  const TRun keysRun = Run({"keys", "--json"});
  ASSERT_EQ(keysRun.ExitCode, 0);
  const QJsonArray keys = QJsonDocument::fromJson(keysRun.Out.toUtf8()).array();
  ASSERT_EQ(keys.size(), nodes.size());
  QStringList assignments;
  for (qsizetype i = 0; i < nodes.size(); ++i) {
    const QString key = nodes[i].toObject()["key"].toString();
    EXPECT_EQ(keys[i].toObject()["key"].toString(), key);
    EXPECT_FALSE(key.contains("Value_")) << key.toStdString();
    const QJsonValue value = keys[i].toObject()["default"];
    // Strings are passed as they are and numbers as integers, so each assignment reads like one
    // typed by hand.
    assignments << key + "=" + (value.isString() ? value.toString() : QString::number(value.toInteger()));
  }
  // Every key set to its default is taken, also defaults outside their limits
  // (TRACE.MAX_LEVEL.N is 0 by default, its limits are 1 ... 10).
  const TRun all = Run(QStringList{"set", cnf} + assignments);
  EXPECT_EQ(all.ExitCode, 0) << all.Err.toStdString();
  // Setting every key to its own default must leave the block byte for byte as new wrote it.
  EXPECT_EQ(Bytes(cnf), before);

  const TRun text = Run({"keys"});
  // Text columns are key, type, limits and default; KORVAN_OUT.KEY allows 0 or 1792 ... 2047.
  for (const char* line : {"ACCOUNT\tDWORD\t", "CSP.4.NAME\tSTRING\t<=", "GSM.SIM_REGIM.2\t", "TRACE.MAX_LEVEL.3\tBYTE\t1 ... 10\t0\n",
                           "KORVAN_OUT.KEY\tWORD\t0,1792 ... 2047\t0\n", "CSD_NUMBERS.0.1\tSTRING\t[+]digits<=20\t\"\"\n",
                           "ZONE.0.STATE_CODE.1\t", "GPRS.0.2.SOCK_ON_ERROR\t"})
    EXPECT_TRUE(text.Out.contains(QString::fromUtf8(line))) << line;
  // 0 is taken although it is below the limits, being the default; 11 is above them and refused
  // with exit 1.
  EXPECT_EQ(Run({"set", cnf, "TRACE.MAX_LEVEL.3=0"}).ExitCode, 0);
  EXPECT_EQ(Run({"set", cnf, "TRACE.MAX_LEVEL.3=11"}).ExitCode, 1);
}

// get prints one raw value per line, strings unquoted, in the order asked; a path key works and an
// empty string gives an empty line.
TEST_F(CliSettings, GetPrintsValuesForScripts) {
  const QString cnf = File("g.KorvanCnf");
  ASSERT_EQ(Run({"new", cnf}).ExitCode, 0);
  ASSERT_EQ(Run({"set", cnf, "ACCOUNT=9999", "CSP.4.NAME=Оператор \"1\""}).ExitCode, 0);
  const TRun values = Run({"get", cnf, "ACCOUNT", "CSP.4.NAME", "2.1.2", "CSP.5.NAME"});
  EXPECT_EQ(values.ExitCode, 0) << values.Err.toStdString();
  EXPECT_EQ(values.Out, "9999\nОператор \"1\"\ninternet.mts.ru\n\n");
  EXPECT_TRUE(values.Err.isEmpty());
  // Values come out as set takes them back.
  ASSERT_EQ(Run({"set", cnf, "CSP.0.NAME=" + values.Out.split('\n')[1]}).ExitCode, 0);
  EXPECT_EQ(Run({"get", cnf, "CSP.0.NAME"}).Out, "Оператор \"1\"\n");

  // A key that names no value prints nothing at all: the script gets every value or none.
  const struct {
    QStringList keys;
    QString err;
  } refused[] = {
      {{"ACCOUNT", "CSP.NAME"}, "Неизвестный ключ: CSP.NAME (может быть: CSP.0.NAME, CSP.1.NAME, CSP.2.NAME?)\n"},
      {{"CSP.0"}, "Ключ CSP.0 — группа или массив, а не значение\n"},
  };
  // ACCOUNT is valid, yet with a bad key beside it the run exits 1 and prints no value.
  for (const auto& r : refused) {
    const TRun run = Run(QStringList{"get", cnf} + r.keys);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, r.err);
    EXPECT_TRUE(run.Out.isEmpty());
  }
}
