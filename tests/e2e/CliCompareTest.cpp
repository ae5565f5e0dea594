// Comparing with the device before a write, against korvan-devsim: diff FILE
// --device, write --dry-run and --show-changes, and the JSON round trip of
// a configuration read from the device.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "DevSimFixture.h"

namespace {

QByteArray Bytes(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs korvan-cli with Input on its standard input (no device needed).
TCliRun Offline(const QStringList& args, const QByteArray& input = QByteArray()) {
  QProcess p;
  p.start(QStringLiteral(KORVAN_BIN_DIR "/korvan-cli"), args);
  p.write(input);
  p.closeWriteChannel();
  p.waitForFinished(30000);
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// The commands a protocol log shows sent to the device.
QStringList Sent(const QString& log) {
  QStringList out;
  for (const QString& line : QString::fromUtf8(Bytes(log)).split('\n'))
    if (const qsizetype at = line.indexOf(" OUT: "); at >= 0) out << line.mid(at + 6).trimmed();
  return out;
}

// Nothing a read-only comparison may send.
void ExpectOnlyReads(const QString& log) {
  const QStringList sent = Sent(log);
  EXPECT_TRUE(sent.contains("DOWNLOAD_SETTINGS")) << sent.join(' ').toStdString();
  for (const QString& command : sent)
    EXPECT_TRUE(!command.startsWith("UPLOAD") && command != "SETTINGS_RESTORE" && command != "RESET")
        << command.toStdString();
}

// The default tables of A.KorvanCnf's companion with one conversion, one slot
// and one object number changed; returns the lines diff prints for them.
QString ChangeTables(const QString& cnf) {
  const QString cid = QFileInfo(cnf).path() + "/" + QFileInfo(cnf).completeBaseName() + ".KorvanCid";
  QJsonObject doc = QJsonDocument::fromJson(Offline({"tables", "show", cid, "--json"}).Out.toUtf8()).object();
  QJsonArray conversions = doc["cid2epaf"].toArray(), epafSlots = doc["epaf2cid"].toArray();
  QJsonObject first = conversions[0].toObject();
  const QJsonObject slot = epafSlots[0].toObject();
  const QString expected = QStringLiteral("cid2epaf\t%1/%2\t%3\t--\n").arg(first["code"].toString(), first["zone"].toString(),
                                                                           first["epaf"].toString()) +
                           QStringLiteral("epaf2cid\t%1\t%2\t(нет)\n")
                               .arg(slot["epaf"].toString(),
                                    slot["zone"].toString().isEmpty()
                                        ? slot["code"].toString()
                                        : slot["code"].toString() + "/" + slot["zone"].toString()) +
                           QStringLiteral("objects\t3\t0\t777\n");
  first["epaf"] = "--";
  conversions[0] = first;
  epafSlots.removeFirst();
  doc["cid2epaf"] = conversions;
  doc["epaf2cid"] = epafSlots;
  doc["objects"] = QJsonArray{QJsonObject{{"partition", 3}, {"object", 777}}};
  const TCliRun import = Offline({"tables", "import", cid, "--json", "-"}, QJsonDocument(doc).toJson());
  EXPECT_EQ(import.ExitCode, 0) << import.Err.toStdString();
  return expected;
}

}  // namespace

// Same, different settings, different tables: the difference, device first,
// and nothing written anywhere (the files, their folder, the device).
TEST(CliCompare, DiffWithTheDevice) {
  TDevSim sim;
  ASSERT_TRUE(sim.Ready);
  struct TCase {
    const char* Name;
    std::function<QString(const QString& cnf)> Change;  // returns the expected lines
  };
  const TCase cases[] = {
      {"same", [](const QString&) { return QString(); }},
      {"different settings",
       [](const QString& cnf) {
         EXPECT_EQ(Offline({"set", cnf, "ACCOUNT=12", "CSP.1.APN=apn.example"}).ExitCode, 0);
         return QStringLiteral("1\tACCOUNT\t0\t12\n2.1.2\tCSP.1.APN\t\"internet.mts.ru\"\t\"apn.example\"\n");
       }},
      {"different tables", ChangeTables},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QDir work(sim.File(c.Name));
    ASSERT_TRUE(work.mkpath("."));
    const QString cnf = work.filePath("a.KorvanCnf"), cid = work.filePath("a.KorvanCid");
    ASSERT_EQ(Offline({"new", cnf}).ExitCode, 0);
    const QString expected = c.Change(cnf);
    const QByteArray cnfBytes = Bytes(cnf), cidBytes = Bytes(cid);
    const QString log = sim.File(QStringLiteral("%1.log").arg(c.Name));

    const TCliRun text = sim.Cli({"diff", cnf, "--device", "--log", log});
    EXPECT_EQ(text.ExitCode, expected.isEmpty() ? 0 : 1) << text.Err.toStdString();
    EXPECT_EQ(text.Out, expected);
    ExpectOnlyReads(log);

    const TCliRun json = sim.Cli({"diff", cnf, "--device", "--json"});
    EXPECT_EQ(json.ExitCode, text.ExitCode);
    const QJsonObject doc = QJsonDocument::fromJson(json.Out.toUtf8()).object();
    EXPECT_EQ(doc["a"].toString(), "device");
    EXPECT_EQ(doc["b"].toString(), cnf);
    EXPECT_EQ(doc["same"].toBool(), expected.isEmpty());
    EXPECT_EQ(doc["settings"].toArray().size() + doc["cid2epaf"].toArray().size() + doc["epaf2cid"].toArray().size() +
                  doc["objects"].toArray().size(),
              expected.count('\n'));

    EXPECT_EQ(Bytes(cnf), cnfBytes);
    EXPECT_EQ(Bytes(cid), cidBytes);
    EXPECT_EQ(work.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"a.KorvanCid", "a.KorvanCnf"}));
  }
}

// The dry run validates and reads, sends nothing that changes the device;
// --show-changes prints the same before it writes.
TEST(CliCompare, DryRunReadsOnlyAndShowChangesWrites) {
  TDevSim sim;
  ASSERT_TRUE(sim.Ready);
  const QString cnf = sim.File("a.KorvanCnf");
  ASSERT_EQ(Offline({"new", cnf}).ExitCode, 0);
  ASSERT_EQ(Offline({"set", cnf, "ACCOUNT=12"}).ExitCode, 0);
  const QString change = QStringLiteral("1\tACCOUNT\t0\t12\n");

  const TCliRun dry = sim.Cli({"write", cnf, "--dry-run", "--log", sim.File("dry.log")});
  EXPECT_EQ(dry.ExitCode, 0) << dry.Err.toStdString();
  EXPECT_EQ(dry.Out, QStringLiteral("Запись изменит в Korvan GSM III (где, ключ, в устройстве, в файле):\n") + change +
                         QStringLiteral("Пробный запуск: в Korvan GSM III ничего не записано.\n"));
  ExpectOnlyReads(sim.File("dry.log"));
  EXPECT_EQ(sim.Cli({"diff", cnf, "--device"}).Out, change);

  // A companion that write refuses stops the dry run the same way, before the device.
  QFile::rename(sim.File("a.KorvanCid"), sim.File("kept.KorvanCid"));
  const TCliRun noTables = sim.Cli({"write", cnf, "--dry-run", "--log", sim.File("none.log")});
  EXPECT_EQ(noTables.ExitCode, 1);
  EXPECT_TRUE(noTables.Err.contains("--default-tables")) << noTables.Err.toStdString();
  EXPECT_FALSE(QFile::exists(sim.File("none.log")) && !Sent(sim.File("none.log")).isEmpty());
  QFile::rename(sim.File("kept.KorvanCid"), sim.File("a.KorvanCid"));
  EXPECT_EQ(sim.Cli({"write", cnf, "--dry-run", "--verify"}).ExitCode, 2);

  const TCliRun write = sim.Cli({"write", cnf, "--show-changes"});
  EXPECT_EQ(write.ExitCode, 0) << write.Err.toStdString();
  EXPECT_TRUE(write.Out.startsWith(QStringLiteral("Запись изменит в Korvan GSM III (где, ключ, в устройстве, в файле):\n") +
                                   change))
      << write.Out.toStdString();
  EXPECT_TRUE(write.Out.contains(QStringLiteral("Запись конфигурации завершена"))) << write.Out.toStdString();
  EXPECT_EQ(sim.Cli({"diff", cnf, "--device"}).ExitCode, 0);
  EXPECT_EQ(sim.Cli({"write", cnf, "--dry-run"}).Out,
            QStringLiteral("Конфигурация и таблицы в Korvan GSM III совпадают с записываемыми.\n"
                           "Пробный запуск: в Korvan GSM III ничего не записано.\n"));
}

// A device unplugged in the middle of the read: the comparison cannot be made
// (diff exit 2, write 1), and nothing is written: not the files, not beside
// them, not in the temporary folder, not to the device.
TEST(CliCompare, UnplugMidReadWritesNothingAnywhere) {
  struct TCase {
    QStringList Command;
    int ExitCode;
  };
  const TCase cases[] = {{{"diff", "FILE", "--device"}, 2},
                         {{"diff", "FILE", "--device", "--json"}, 2},
                         {{"write", "FILE", "--dry-run"}, 1},
                         {{"write", "FILE", "--show-changes"}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Command.join(' ').toStdString());
    TDevSim sim({"--fault", "unplug-after=1500", "--restart-ms", "60000"});
    ASSERT_TRUE(sim.Ready);
    QDir work(sim.File("work")), temp(sim.File("tmp"));
    ASSERT_TRUE(work.mkpath(".") && temp.mkpath("."));
    const QString cnf = work.filePath("a.KorvanCnf");
    ASSERT_EQ(Offline({"new", cnf}).ExitCode, 0);
    ASSERT_EQ(Offline({"set", cnf, "ACCOUNT=12"}).ExitCode, 0);
    const QByteArray cnfBytes = Bytes(cnf), cidBytes = Bytes(work.filePath("a.KorvanCid"));
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toUtf8());
    QStringList args = c.Command;
    args.replaceInStrings("FILE", cnf);
    const TCliRun r = sim.Cli(args + QStringList{"--log", sim.File("protocol.log")});
    qputenv("TMPDIR", oldTemp);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.isEmpty()) << r.Out.toStdString();
    EXPECT_TRUE(r.Err.contains(QStringLiteral("Пожалуйста, подключите Korvan GSM III к компьютеру!")))
        << r.Err.toStdString();
    EXPECT_EQ(Bytes(cnf), cnfBytes);
    EXPECT_EQ(Bytes(work.filePath("a.KorvanCid")), cidBytes);
    EXPECT_EQ(work.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"a.KorvanCid", "a.KorvanCnf"}));
    EXPECT_TRUE(temp.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // The program's own folder (the working folder here) gets nothing either;
    // the simulator keeps the lock of its link there.
    QStringList left = QDir(sim.Dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
    left.removeOne(".port.lock");
    EXPECT_EQ(left, (QStringList{"protocol.log"}));
    ExpectOnlyReads(sim.File("protocol.log"));
  }
}

// A configuration and tables read from the device go through their JSON and
// back into new files byte for byte.
TEST(CliCompare, FilesReadFromTheDeviceRoundTripThroughJson) {
  TDevSim sim({"--account", "3056"});
  ASSERT_TRUE(sim.Ready);
  const QString a = sim.File("a.KorvanCnf"), b = sim.File("b.KorvanCnf");
  const TCliRun read = sim.Cli({"read", a});
  ASSERT_EQ(read.ExitCode, 0) << read.Err.toStdString();
  ASSERT_EQ(Offline({"new", b}).ExitCode, 0);
  const TCliRun show = Offline({"show", a, "--json"});
  EXPECT_EQ(Offline({"set", b, "--from-json", "-"}, show.Out.toUtf8()).ExitCode, 0);
  EXPECT_EQ(Bytes(b), Bytes(a));
  EXPECT_EQ(Bytes(a).size(), 4096);

  const QString tables = sim.File("a.KorvanCid"), copy = sim.File("copy.KorvanCid");
  const TCliRun list = Offline({"tables", "show", tables, "--json"});
  EXPECT_EQ(Offline({"tables", "import", copy, "--json", "-"}, list.Out.toUtf8()).ExitCode, 0);
  EXPECT_EQ(Bytes(copy), Bytes(tables));
}
