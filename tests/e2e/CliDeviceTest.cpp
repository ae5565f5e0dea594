// korvan-cli's device commands against korvan-devsim.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <csignal>
#include <functional>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSerialPort>
#include <QStandardPaths>
#include <memory>
#include <unistd.h>

#include "DevSimFixture.h"
#include "FirmwareImageFixture.h"
#include "codes/CidEpaf.h"
#include "codes/CidEpafImage.h"
#include "codes/CodesMessages.h"
#include "codes/EpafCid.h"
#include "codes/PartObjNumber.h"
#include "config/SettingsFile.h"
#include "config/SettingsXml.h"

namespace {

// Reads the whole file, or gives an empty array when it cannot be opened. Two absent files
// therefore compare equal, and a log that was never written never contains the searched text.
QByteArray Bytes(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(CliDevice, InfoAcceptsHardware31AndRefusesOthers) {
  struct TCase {
    QStringList SimArgs;
    bool Accepted;
  };
  const TCase cases[] = {
      {{"--main-version", "3.1.4.9", "--account", "3056"}, true},
      {{"--main-version", "3.10.0.1", "--account", "3056"}, false},
      {{"--main-version", "4.1.0.1", "--account", "3056"}, false},
  };
  for (const auto& c : cases) {
    // Labels every failure inside this iteration with the simulator's arguments, so a failing case
    // can be told apart from the others.
    SCOPED_TRACE(c.SimArgs.join(' ').toStdString());
    TDevSim sim(c.SimArgs);
    ASSERT_TRUE(sim.Ready);
    const TCliRun r = sim.Cli({"info", "--json"});
    EXPECT_EQ(r.ExitCode, c.Accepted ? 0 : 1) << r.Err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.Out.toUtf8()).object();
    // SimArgs[0] is "--main-version", so SimArgs[1] is the version string the device should report
    // back unchanged.
    EXPECT_EQ(o["mainVersion"].toString(), c.SimArgs[1]);
    EXPECT_EQ(o["account"].toInt(), 3056);
    EXPECT_EQ(o["accepted"].toBool(), c.Accepted);
    if (!c.Accepted) {
      // The refusal text names the account read from the device (3056), so the account must be
      // read before the hardware check rejects the device.
      EXPECT_TRUE(r.Err.contains(QStringLiteral("Устройство с номером 3056 подключено к компьютеру.\n"
                                                "Это не Korvan GSM III, конфигурирование невозможно.")))
          << r.Err.toStdString();
    }
  }
}

// The default configuration with a few conversions and object numbers: not
// what the simulator holds from the factory.
void SaveTestConfiguration(const QString& name) {
  // ASSERT_* in a void helper returns only from this helper. The calling test goes on and fails
  // later on the missing file.
  TSettingsList settings;
  ASSERT_TRUE(BuildDefaultSettings(settings));
  ASSERT_TRUE(SaveSettingsToCmlFile(name.toStdString(), &settings));
  TCidEpafTypesList cidEpaf;
  TEpafCidList epafCid;
  TPartObjNumberList objects;
  // Three CID -> EPAF entries and one EPAF -> CID entry, so both tables are non-empty; a companion
  // with an empty table is refused by write.
  cidEpaf.Add("1130", "5", "AB");
  cidEpaf.Add("3401", "xx", "CD");
  cidEpaf.Add("6570", "12", "--");
  epafCid.Add("1130", "5", "AB");
  // Gives partition index 3 object number 777. That value also travels in the companion file
  // beside the tables.
  objects.SetObjNumber(TPartObjNumberList::PartitionIndex(3), 777);
  // The companion path is derived from the configuration's name. The tests later expect it to be
  // the .KorvanCid beside the .KorvanCnf.
  ASSERT_TRUE(SaveCidEpafToCmlFile(CidEpaf_CompanionFileName(name.toStdString()), &cidEpaf, &objects, &epafCid));
}

// Round trip: a configuration and its tables written with verification, then read into a new name,
// must come back byte for byte.
TEST(CliDevice, WriteThenReadGivesByteIdenticalFiles) {
  TDevSim sim;
  ASSERT_TRUE(sim.Ready);
  SaveTestConfiguration(sim.File("first.KorvanCnf"));
  // --verify reads the configuration back after writing. That is why a read progress line is
  // expected on stderr of this write command.
  const TCliRun write = sim.Cli({"write", sim.File("first.KorvanCnf"), "--verify"});
  EXPECT_EQ(write.ExitCode, 0) << write.Err.toStdString();
  EXPECT_TRUE(write.Out.contains(QStringLiteral("Запись конфигурации завершена"))) << write.Out.toStdString();
  EXPECT_TRUE(write.Out.contains(QStringLiteral("совпадают"))) << write.Out.toStdString();
  // Each transfer's progress on stderr under its label; on stdout the line
  // that says what was written and how long it took.
  const qint64 tables = QFileInfo(sim.File("first.KorvanCid")).size();
  EXPECT_TRUE(write.Err.contains("Запись конфигурации: 100%, 4096 из 4096 байт, ")) << write.Err.toStdString();
  EXPECT_TRUE(write.Err.contains(QStringLiteral("Запись таблиц преобразования: 100%, %1 из %1 байт, ").arg(tables)))
      << write.Err.toStdString();
  EXPECT_TRUE(write.Err.contains("Чтение конфигурации: 100%, 4096 из 4096 байт, ")) << write.Err.toStdString();
  // Progress goes to stderr only; stdout must carry no percentage at all.
  EXPECT_FALSE(write.Out.contains('%')) << write.Out.toStdString();
  // The first arg(a, b) fills %1 and %2 with escaped paths, because paths may hold regex
  // metacharacters; the second arg fills %3 with the tables' size. MultilineOption lets ^ and $
  // match this single summary line inside the whole of stdout. The time has one digit after a
  // decimal comma.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Записано в Korvan GSM III за \\d+,\\d с: конфигурация из %1 \\(4096 "
                                                "байт\\), таблицы преобразования из %2 \\(%3 байт\\)$")
                                     .arg(QRegularExpression::escape(sim.File("first.KorvanCnf")),
                                          QRegularExpression::escape(sim.File("first.KorvanCid")))
                                     .arg(tables),
                                 QRegularExpression::MultilineOption)
                  .match(write.Out)
                  .hasMatch())
      << write.Out.toStdString();
  // Reading into second.KorvanCnf also creates its companion second.KorvanCid from the device's
  // tables.
  const TCliRun read = sim.Cli({"read", sim.File("second.KorvanCnf")});
  EXPECT_EQ(read.ExitCode, 0) << read.Err.toStdString();
  EXPECT_TRUE(read.Out.contains(QStringLiteral("Чтение конфигурации завершено")));
  EXPECT_TRUE(read.Err.contains("Чтение конфигурации: 100%, 4096 из 4096 байт, ")) << read.Err.toStdString();
  EXPECT_TRUE(read.Err.contains("Чтение таблиц преобразования: ")) << read.Err.toStdString();
  EXPECT_EQ(Bytes(sim.File("second.KorvanCnf")), Bytes(sim.File("first.KorvanCnf")));
  EXPECT_EQ(Bytes(sim.File("second.KorvanCid")), Bytes(sim.File("first.KorvanCid")));
  // The configuration block is always 4096 bytes, matching the progress counts checked above.
  EXPECT_EQ(Bytes(sim.File("first.KorvanCnf")).size(), 4096);
}

TEST(CliDevice, WriteRefusesFilesThatDoNotLoad) {
  TDevSim sim;
  ASSERT_TRUE(sim.Ready);
  // The configuration file itself is absent, so the command fails before any companion is looked
  // at.
  const TCliRun missing = sim.Cli({"write", sim.File("absent.KorvanCnf")});
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_TRUE(missing.Err.startsWith(QStringLiteral("Отсутствует файл конфигурации ("))) << missing.Err.toStdString();

  // A read gives a configuration with its companion from the device. Removing only the companion
  // isolates the second refusal.
  ASSERT_EQ(sim.Cli({"read", sim.File("c.KorvanCnf")}).ExitCode, 0);
  QFile::remove(sim.File("c.KorvanCid"));
  const TCliRun noTables = sim.Cli({"write", sim.File("c.KorvanCnf")});
  EXPECT_EQ(noTables.ExitCode, 1);
  EXPECT_TRUE(noTables.Err.startsWith(QStringLiteral("Отсутствует файл преобразования CID <-> EPAF (")))
      << noTables.Err.toStdString();
}

// The command line has no live tables to fall back on: a companion that is
// missing, cut short or without a table stops the write before anything is
// sent, unless the default tables are asked for.
TEST(CliDevice, WriteRefusesACompanionWithoutTables) {
  TDevSim sim;
  ASSERT_TRUE(sim.Ready);
  // cnf and cid name the pair under test. Every case below rewrites or removes cid, while cnf
  // stays as SaveTestConfiguration left it.
  const QString cnf = sim.File("w.KorvanCnf"), cid = sim.File("w.KorvanCid");
  const std::string cidPath = cid.toStdString();
  SaveTestConfiguration(cnf);
  // Kept before any case runs, so the "cut short" case truncates the complete file and not one
  // already changed by an earlier case.
  const QByteArray full = Bytes(cid);
  // Replaces the companion with at most one entry per table and no object numbers. This lets each
  // case leave out one table or both.
  auto saveTables = [&](bool withCidEpaf, bool withEpafCid) {
    TCidEpafTypesList cidEpaf;
    TEpafCidList epafCid;
    TPartObjNumberList objects;
    if (withCidEpaf) cidEpaf.Add("1130", "5", "AB");
    if (withEpafCid) epafCid.Add("1130", "5", "AB");
    ASSERT_TRUE(SaveCidEpafToCmlFile(cidPath, &cidEpaf, &objects, &epafCid));
  };
  // Truncate drops the old content, so the file holds exactly the given bytes.
  auto writeBytes = [&](const QByteArray& bytes) {
    QFile f(cid);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  };
  struct TCase {
    const char* Name;
    std::function<void()> Prepare;
    QString Message;
  };
  // Each Prepare replaces the companion entirely, so the cases do not depend on one another's
  // leftovers. "cut short" drops the last 3 bytes of the complete file.
  const TCase cases[] = {
      {"missing", [&] { QFile::remove(cid); }, QStringLiteral("Отсутствует файл преобразования CID <-> EPAF (")},
      {"both tables empty", [&] { saveTables(false, false); }, QStringLiteral("нет таблицы для записи")},
      {"no EPAF -> CID table", [&] { saveTables(true, false); }, QStringLiteral("нет таблицы для записи")},
      {"no CID -> EPAF table", [&] { saveTables(false, true); }, QStringLiteral("нет таблицы для записи")},
      {"cut short", [&] { writeBytes(full.left(full.size() - 3)); }, QStringLiteral(") обрезан")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Prepare();
    // Removed first so an earlier case's log cannot satisfy or spoil the check on this run's
    // traffic.
    QFile::remove(sim.File("protocol.log"));
    const TCliRun r = sim.Cli({"write", cnf, "--log", sim.File("protocol.log")});
    EXPECT_EQ(r.ExitCode, 1) << r.Out.toStdString();
    EXPECT_TRUE(r.Err.contains(c.Message)) << r.Err.toStdString();
    // Every refusal must point the user to --default-tables as the way out.
    EXPECT_TRUE(r.Err.contains("--default-tables")) << r.Err.toStdString();
    // An absent UPLOAD command in the protocol log shows the refusal came before anything was sent
    // to the device.
    EXPECT_FALSE(Bytes(sim.File("protocol.log")).contains("UPLOAD")) << c.Name;
  }

  // Asked for, the default tables take the place of the missing ones.
  QFile::remove(cid);
  // The companion is absent here, so the tables sent can only be the defaults.
  const TCliRun w = sim.Cli({"write", cnf, "--default-tables"});
  EXPECT_EQ(w.ExitCode, 0) << w.Err.toStdString();
  ASSERT_EQ(sim.Cli({"read", sim.File("back.KorvanCnf")}).ExitCode, 0);
  TCidEpafTypesList sentCidEpaf, backCidEpaf;
  TEpafCidList sentEpafCid, backEpafCid;
  TPartObjNumberList sentObjects, backObjects;
  // The default tables are the ones shipped beside the binaries. What the device sends back is
  // compared with that file.
  ASSERT_TRUE(LoadCidEpafFromCmlFile(KORVAN_BIN_DIR "/KorvanGsm3Config.KorvanCid", &sentCidEpaf, &sentObjects,
                                     &sentEpafCid));
  ASSERT_TRUE(LoadCidEpafFromCmlFile(sim.File("back.KorvanCid").toStdString(), &backCidEpaf, &backObjects,
                                     &backEpafCid));
  // Guards against a vacuous match of two empty tables.
  EXPECT_GT(backCidEpaf.GetCount(), 0);
  EXPECT_EQ(backCidEpaf.EncodeLists(), sentCidEpaf.EncodeLists());
  EXPECT_EQ(backEpafCid.EncodeList(), sentEpafCid.EncodeList());
}

// A device without tables leaves the companion beside the read file as it was,
// or absent when there was none.
TEST(CliDevice, ReadKeepsTheCompanionWhenTheDeviceHoldsNoTables) {
  // The second constructor argument prepares the simulator's state folder. Opening the file
  // write-only creates a zero-length tables file, so the device holds no tables.
  TDevSim sim({}, [](const QDir& state) {
    QFile tables(state.filePath("tables.KorvanCid"));
    ASSERT_TRUE(tables.open(QIODevice::WriteOnly));
  });
  ASSERT_TRUE(sim.Ready);
  SaveTestConfiguration(sim.File("kept.KorvanCnf"));
  const QByteArray companion = Bytes(sim.File("kept.KorvanCid"));
  // The companion must be non-empty, or "left unchanged" could not be told apart from being
  // emptied.
  ASSERT_FALSE(companion.isEmpty());
  const TCliRun kept = sim.Cli({"read", sim.File("kept.KorvanCnf")});
  EXPECT_EQ(kept.ExitCode, 0) << kept.Err.toStdString();
  EXPECT_TRUE(kept.Err.contains(QStringLiteral("Преобразование CID -> EPAF отсутствует."))) << kept.Err.toStdString();
  EXPECT_TRUE(kept.Err.contains(QStringLiteral("оставлен без изменений"))) << kept.Err.toStdString();
  EXPECT_EQ(Bytes(sim.File("kept.KorvanCid")), companion);
  // The configuration is still read and saved at its full 4096 bytes; only the companion is
  // skipped.
  EXPECT_EQ(Bytes(sim.File("kept.KorvanCnf")).size(), 4096);

  // A name with no companion beside it: the read must not create an empty one.
  const TCliRun none = sim.Cli({"read", sim.File("new.KorvanCnf")});
  EXPECT_EQ(none.ExitCode, 0) << none.Err.toStdString();
  EXPECT_TRUE(QFile::exists(sim.File("new.KorvanCnf")));
  EXPECT_FALSE(QFile::exists(sim.File("new.KorvanCid")));
}

TEST(CliDevice, SetTimeAndClearStorage) {
  TDevSim sim;
  ASSERT_TRUE(sim.Ready);
  const TCliRun time = sim.Cli({"set-time", "--log", sim.File("protocol.log")});
  EXPECT_EQ(time.ExitCode, 0) << time.Err.toStdString();
  EXPECT_EQ(time.Out, QStringLiteral("Текущее время установлено в Korvan GSM III\n"));
  // The protocol log records the outgoing TIME command, which shows that set-time really sent the
  // time.
  EXPECT_TRUE(Bytes(sim.File("protocol.log")).contains(" OUT: TIME="));

  const TCliRun clear = sim.Cli({"clear-storage"});
  EXPECT_EQ(clear.ExitCode, 0) << clear.Err.toStdString();
  EXPECT_EQ(clear.Out, QStringLiteral("Очистка хранилища завершена\n"));
  // Not a terminal: progress as plain lines with the label, ending full.
  static const QRegularExpression line(QStringLiteral("^Очистка хранилища: \\d+%, 0:\\d\\d$"));
  const QStringList lines = clear.Err.split('\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  for (const QString& l : lines) EXPECT_TRUE(line.match(l).hasMatch()) << l.toStdString();
  EXPECT_TRUE(lines.last().startsWith("Очистка хранилища: 100%, ")) << clear.Err.toStdString();
}

// A write or read that the device cuts short fails with the product's message,
// saves nothing and leaves no transfer file behind.
struct TFailure {
  // Simulator options, such as a --fault, that make the command fail.
  QStringList SimArgs;
  QStringList Command;  // FILE stands for the configuration file
  QString Message;      // expected on stderr
};

// Runs one failing command against a fresh simulator. It checks exit code 1, the expected text on
// stderr, and that no out.KorvanCnf was left.
void ExpectFailure(const TFailure& f) {
  TDevSim sim(f.SimArgs, [](const QDir& state) {
    // A stored block without a single known setting.
    QFile block(state.filePath("settings.KorvanCnf"));
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    // 4092 + 4 = 4096 bytes, the size of a configuration block. The read-refusal test relies on
    // this content; the other callers fail before it matters.
    block.write(QByteArray(4092, char(0xFF)) + QByteArray(4, 0));
  });
  ASSERT_TRUE(sim.Ready);
  SaveTestConfiguration(sim.File("in.KorvanCnf"));
  QStringList args = f.Command;
  // replaceInStrings rewrites the substring inside every argument. The commands used here hold
  // FILE and OUT only as whole placeholders.
  args.replaceInStrings("FILE", sim.File("in.KorvanCnf"));
  args.replaceInStrings("OUT", sim.File("out.KorvanCnf"));
  // The protocol log is added to every command, so a failing run leaves its traffic for
  // inspection.
  const TCliRun r = sim.Cli(args + QStringList{"--log", sim.File("protocol.log")});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_TRUE(r.Err.contains(f.Message)) << r.Err.toStdString();
  EXPECT_FALSE(QFile::exists(sim.File("out.KorvanCnf")));
}

TEST(CliDevice, ReadOfABlockWithoutKnownSettingsIsRefused) {
  ExpectFailure({{}, {"read", "OUT"}, QStringLiteral("Правильная конфигурация отсутствует.")});
}

TEST(CliDevice, UnplugDuringReadEndsInTheDisconnectedState) {
  // A restart delay much longer than the command's waits keeps the device away. The expected
  // result is the "connect the device" message rather than a reconnect.
  ExpectFailure({{"--fault", "unplug-after=1500", "--restart-ms", "60000"},
                 {"read", "OUT"},
                 QStringLiteral("Пожалуйста, подключите Korvan GSM III к компьютеру!")});
}

TEST(CliDevice, UnplugDuringWriteEndsInTheDisconnectedState) {
  ExpectFailure({{"--fault", "unplug-after=1500", "--restart-ms", "60000"},
                 {"write", "FILE"},
                 QStringLiteral("Пожалуйста, подключите Korvan GSM III к компьютеру!")});
}

TEST(CliDevice, ApplyThatNeverEndsGivesTheApplyError) {
  // The message is matched exactly as the product prints it.
  ExpectFailure({{"--fault", "stay-away"}, {"write", "FILE"}, QStringLiteral("Ошибка примененя конфигурации.")});
}

TEST(CliDevice, SilentDeviceGivesTheNoAnswerMessage) {
  // The device ignores TIME, so set-time must end with the "no answer, reconnect" text.
  ExpectFailure({{"--fault", "silent=TIME"},
                 {"set-time"},
                 QStringLiteral("Не получен ответ от Korvan GSM III. Переподключите Korvan GSM III.")});
}

TEST(CliDevice, RefusedUploadEndsTheWrite) {
  // Each ExpectFailure builds its own simulator. The first call checks the generic text, the
  // second the detail line that follows it.
  ExpectFailure({{"--fault", "refuse-upload"},
                 {"write", "FILE"},
                 QStringLiteral("Пожалуйста, подключите Korvan GSM III к компьютеру!")});
  // The generic text is followed by what happened.
  ExpectFailure({{"--fault", "refuse-upload"},
                 {"write", "FILE"},
                 QStringLiteral("Korvan GSM III не начал приём файла на команду UPLOAD_SETTINGS: отказал или не подал "
                                "сигнал к передаче (\"C\").")});
  // A device that lets the go-ahead for the tables pass: the line names that command.
  ExpectFailure({{"--fault", "silent=UPLOAD_CID2EPAF"},
                 {"write", "FILE"},
                 QStringLiteral("Korvan GSM III не начал приём файла на команду UPLOAD_CID2EPAF")});
}

// The program that ends a failed transfer tells the device so before it
// closes the port: the next program's command reaches a listening device.
TEST(CliDevice, FailedTransferLeavesTheDeviceReadyForTheNextProgram) {
  struct TCase {
    const char* Fault;
    QStringList Command;
  };
  // One read that gets no answer to DOWNLOAD_SETTINGS, and one write whose upload is refused.
  const TCase cases[] = {{"silent=DOWNLOAD_SETTINGS", {"read", "OUT"}}, {"refuse-upload", {"write", "FILE"}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fault);
    TDevSim sim({"--fault", c.Fault});
    ASSERT_TRUE(sim.Ready);
    SaveTestConfiguration(sim.File("in.KorvanCnf"));
    QStringList args = c.Command;
    args.replaceInStrings("FILE", sim.File("in.KorvanCnf"));
    args.replaceInStrings("OUT", sim.File("out.KorvanCnf"));
    EXPECT_EQ(sim.Cli(args).ExitCode, 1);
    // Drops the fault on the simulator. The same command then succeeds only if the failed run left
    // the device listening.
    sim.Control("clear");
    const TCliRun again = sim.Cli(args);
    EXPECT_EQ(again.ExitCode, 0) << again.Err.toStdString();
  }
}

TEST(CliDevice, TablesOverTheDeviceLimitAreRefusedBeforeAnythingIsSent) {
  TDevSim sim;
  ASSERT_TRUE(sim.Ready);
  const QString cnf = sim.File("big.KorvanCnf");
  SaveTestConfiguration(cnf);
  TCidEpafTypesList cidEpaf;
  TEpafCidList epafCid;
  TPartObjNumberList objects;
  // 256 groups times 9 zones gives 2304 CID -> EPAF entries. The code is "1", the group in two hex
  // digits, then the zone, upper-cased: group 26, zone 3 gives "1" + "1a" + "3" = "11A3".
  for (int group = 0; group < 256; ++group)
    for (int zone = 1; zone <= 9; ++zone)
      cidEpaf.Add(QStringLiteral("1%1%2").arg(group, 2, 16, QChar('0')).arg(zone).toUpper().toStdString(),
                  std::to_string(zone), "AB");
  epafCid.Add("1130", "5", "AB");
  const std::string cid = CidEpaf_CompanionFileName(cnf.toStdString());
  ASSERT_TRUE(SaveCidEpafToCmlFile(cid, &cidEpaf, &objects, &epafCid));
  // The companion must exceed 10240 bytes, so the size check in the CLI is sure to be reached.
  ASSERT_GT(QFileInfo(QString::fromStdString(cid)).size(), 10240);
  const TCliRun r = sim.Cli({"write", cnf, "--log", sim.File("protocol.log")});
  EXPECT_EQ(r.ExitCode, 1);
  // Expects the shared TablesTooLarge message, the same text the codes library defines.
  EXPECT_TRUE(r.Err.contains(QString::fromUtf8(CodesMessage::TablesTooLarge))) << r.Err.toStdString();
  // No UPLOAD in the log: the size check happens before any transfer starts.
  EXPECT_FALSE(Bytes(sim.File("protocol.log")).contains("UPLOAD"));
}

// A port that exists but cannot be opened is not "not found": the system's
// reason is printed, so the user can mend permissions or close the other
// program; a permission the user lacks comes with how to get it. None of it
// is an unexpected failure for the error log.
TEST(CliDevice, APortThatCannotBeOpenedIsReportedWithTheReason) {
  TDevSim sim;
  ASSERT_TRUE(sim.Ready);
  // Resolves the simulator's link to the real terminal device. The holder and the permission
  // change must act on the device itself, not on the link.
  const QString pty = QFileInfo(sim.Port).canonicalFilePath();
  // An empty regular file stands in as a port that exists but is not a terminal, so the terminal
  // ioctl fails.
  QFile notATerminal(sim.File("not-a-terminal"));
  ASSERT_TRUE(notATerminal.open(QIODevice::WriteOnly));
  notATerminal.close();
  // Root may open any terminal: it asks as the unprivileged user; others take
  // the permissions off their own terminal.
  const bool root = ::geteuid() == 0;
  // Root can only be denied by dropping privileges with setpriv. Without it, the permission case
  // cannot be run, so the whole test is skipped.
  if (root && QStandardPaths::findExecutable("setpriv").isEmpty()) GTEST_SKIP() << "setpriv (util-linux) is missing";
  struct TCase {
    const char* Name;
    QString Port;
    QStringList Reasons;  // one of them, after "PORT: "
    bool Hint;            // the udev rule and the dialout group are named
    std::function<void()> Prepare;
    bool AsNobody = false;
  };
  // Lives outside the lambdas so the port stays held during the first case's CLI run. The second
  // case resets it, freeing the port, so case order matters.
  std::unique_ptr<QSerialPort> holder;
  const TCase cases[] = {
      {"another program holds the port", sim.Port, {"Ошибка доступа в процессе блокировки устройства"}, false,
       [&] {
         holder = std::make_unique<QSerialPort>();
         holder->setPortName(pty);
         ASSERT_TRUE(holder->open(QIODevice::ReadWrite));
       }},
      {"not a terminal", sim.File("not-a-terminal"), {"Inappropriate ioctl for device"}, false,
       [&] { holder.reset(); }},
      {"no permission on the terminal", pty, {"Permission denied", "Доступ запрещён"}, true,
       [&] {
         if (!root) {
           // Removes all permission bits from the terminal, so a non-root user is refused on open.
           ASSERT_TRUE(QFile::setPermissions(pty, {}));
         }
       },
       root},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Prepare();
    QProcess p;
    p.setWorkingDirectory(sim.Dir.path());
    const QStringList args{"info", "--port", c.Port, "--wait", "1"};
    if (c.AsNobody)
      p.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", KORVAN_BIN_DIR "/korvan-cli"} +
                             args);
    else
      p.start(QStringLiteral(KORVAN_BIN_DIR "/korvan-cli"), args);
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1);
    // The reason must follow this prefix and end the first line of stderr.
    const QString prefix = QStringLiteral("Не удается открыть порт Korvan GSM III: ") + c.Port + ": ";
    // Either form of the system's text is accepted, since its wording depends on the locale.
    const bool reasonGiven = std::any_of(c.Reasons.begin(), c.Reasons.end(),
                                         [&](const QString& reason) { return err.startsWith(prefix + reason + '\n'); });
    EXPECT_TRUE(reasonGiven) << err.toStdString();
    // Both the dialout group and the udev rule file must be named in the permission case, and in
    // no other.
    EXPECT_EQ(err.contains("dialout") && err.contains("70-korvan-gsm3.rules"), c.Hint) << err.toStdString();
    // A port that exists but cannot be opened must never be reported as not found.
    EXPECT_FALSE(err.contains(QStringLiteral("не найден"))) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(sim.File("ErrLog.txt"))) << Bytes(sim.File("ErrLog.txt")).toStdString();
  }
}

TEST(CliDevice, NoDeviceWithinTheWait) {
  QTemporaryDir dir;
  QProcess p;
  // A path in a fresh empty temporary folder never appears, so the one-second wait runs out.
  p.start(QStringLiteral(KORVAN_BIN_DIR "/korvan-cli"), {"info", "--port", dir.filePath("none"), "--wait", "1"});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_FALSE(p.readAllStandardError().isEmpty());
}

// A command ended from outside (Ctrl-C, SIGTERM, its --timeout bound) in the
// middle of a transfer cancels it on the line, so the device answers the next
// command at once instead of waiting out its own transfer time-out (60 s).
struct TInterrupt {
  // Describes the case in SCOPED_TRACE output.
  const char* Name;
  QStringList SimArgs;
  QStringList Command;  // FILE: a configuration to write, OUT: one to read into
  // Simulator log text the test waits for before ending the command, so the end falls
  // mid-transfer.
  const char* SimLogLine;  // the transfer has started
  int Signal;              // 0: the command's own --timeout ends it
  // Text on stderr that must say how the command was ended.
  const char* Reason;
};

TEST(CliDevice, EndedTransferLeavesTheDeviceReadyForTheNextCommand) {
  const TInterrupt cases[] = {
      {"Ctrl-C while the device waits for the upload", {}, {"write", "FILE"}, "upload: receiving", SIGINT,
       "Команда прервана (Ctrl-C)"},
      {"SIGTERM in the middle of a download", {"--baud", "1200"}, {"read", "OUT"}, "download: sending", SIGTERM,
       "Команда прервана (SIGTERM)"},
      {"the bound runs out in the middle of a download", {"--baud", "1200"}, {"read", "OUT", "--timeout", "4"},
       "download: sending", 0, "Команда не завершилась за 4 с (--timeout) и прервана"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDevSim sim(c.SimArgs);
    ASSERT_TRUE(sim.Ready);
    SaveTestConfiguration(sim.File("in.KorvanCnf"));
    QStringList args = c.Command;
    args.replaceInStrings("FILE", sim.File("in.KorvanCnf"));
    args.replaceInStrings("OUT", sim.File("out.KorvanCnf"));
    QProcess cli;
    sim.StartCli(cli, args);
    ASSERT_TRUE(sim.WaitForLog(c.SimLogLine));
    QElapsedTimer ending;
    ending.start();
    // Signal 0 sends nothing; the command's own --timeout must end it.
    if (c.Signal) ::kill(static_cast<pid_t>(cli.processId()), c.Signal);
    ASSERT_TRUE(cli.waitForFinished(30000));
    if (c.Signal) {
      // Only signalled runs are timed: the cancel must finish in under a second rather than after
      // the device's own time-out.
      EXPECT_LT(ending.elapsed(), 1000);
    }
    // A handled signal ends in a normal exit with code 1, not in death by the signal.
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 1);
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    EXPECT_TRUE(err.contains("Передача файла отменена")) << err.toStdString();
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.Reason))) << err.toStdString();
    // A cancelled read leaves no partial output file.
    EXPECT_FALSE(QFile::exists(sim.File("out.KorvanCnf")));
    // The simulator logs the failed transfer within 5 s, which shows the cancel reached the line.
    EXPECT_TRUE(sim.WaitForLog("transfer failed", 5000)) << "the device saw the cancel";

    const TCliRun next = sim.Cli({"info"});
    EXPECT_EQ(next.ExitCode, 0) << next.Err.toStdString();
  }
}

TEST(CliDevice, SilentStorageClearEndsByItsBoundOrCtrlC) {
  // The device never answers the storage format command, so clear-storage can only end by its
  // bound or a signal.
  TDevSim sim({"--fault", "silent=storage_format"});
  ASSERT_TRUE(sim.Ready);
  QElapsedTimer elapsed;
  elapsed.start();
  const TCliRun r = sim.Cli({"clear-storage", "--timeout", "2"});
  // A 2-second bound must end the run well before 15 s.
  EXPECT_LT(elapsed.elapsed(), 15000);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_TRUE(r.Err.endsWith("Команда не завершилась за 2 с (--timeout) и прервана\n")) << r.Err.toStdString();
  // The port is free again for the next command.
  const TCliRun next = sim.Cli({"--timeout", "60", "info"});
  EXPECT_EQ(next.ExitCode, 0) << next.Err.toStdString();

  // Ctrl-C ends the same wait at once; there is no transfer to cancel.
  QProcess cli;
  // The earlier timed-out run already logged the fault once. Waiting for it here makes the later
  // wait for a second occurrence refer to the new command.
  ASSERT_TRUE(sim.WaitForLog("fault: silent"));
  sim.StartCli(cli, {"clear-storage"});
  // The third argument asks for the second occurrence of the line, that is, the new clear-storage
  // reaching the silent device.
  ASSERT_TRUE(sim.WaitForLog("fault: silent", 20000, 2));
  QElapsedTimer ending;
  ending.start();
  ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
  ASSERT_TRUE(cli.waitForFinished(30000));
  EXPECT_LT(ending.elapsed(), 1000);
  EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(cli.exitCode(), 1);
  const QString err = QString::fromUtf8(cli.readAllStandardError());
  EXPECT_TRUE(err.endsWith("Команда прервана (Ctrl-C)\n")) << err.toStdString();
  // There is no file transfer to cancel during a storage clear, so no cancel message may appear.
  EXPECT_FALSE(err.contains("Передача файла отменена"));
}

TEST(CliDevice, InterruptedUpdateCancelsTheUploadAndTheNextUpdateSucceeds) {
  TDevSim sim({"--main-version", "3.1.0.7", "--boot-version", "3.1.0.1"});
  ASSERT_TRUE(sim.Ready);
  const QString main = sim.File("main.bin"), boot = sim.File("boot.bin");
  // The images carry versions newer than the simulator's, so update has something to send. 70000
  // and 20000 bytes give transfers long enough to interrupt.
  ASSERT_TRUE(WriteTestFile(main, MakeFirmwareImage("3.1.0.9", 70000)));
  ASSERT_TRUE(WriteTestFile(boot, MakeFirmwareImage("3.1.0.3", 20000)));
  QProcess cli;
  sim.StartCli(cli, {"update", "--main", main, "--boot", boot});
  // The signal is sent once the simulator logs receiving the boot image, which is in the middle of
  // the update's upload.
  ASSERT_TRUE(sim.WaitForLog("upload: receiving boot-uploaded.bin"));
  QElapsedTimer ending;
  ending.start();
  ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
  ASSERT_TRUE(cli.waitForFinished(30000));
  EXPECT_LT(ending.elapsed(), 1000);
  EXPECT_EQ(cli.exitCode(), 1);
  const QString err = QString::fromUtf8(cli.readAllStandardError());
  EXPECT_TRUE(err.contains("Передача файла отменена")) << err.toStdString();
  EXPECT_TRUE(sim.WaitForLog("transfer failed", 5000));

  // The same images again: the update succeeds only if the device dropped the cancelled upload.
  const TCliRun next = sim.Cli({"update", "--main", main, "--boot", boot});
  EXPECT_EQ(next.ExitCode, 0) << next.Err.toStdString();
}

}  // namespace
