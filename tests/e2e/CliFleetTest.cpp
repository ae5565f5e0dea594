// korvan-cli devices and fleet against several korvan-devsim processes side by side.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <memory>
#include <vector>

#include "DevSimFixture.h"
#include "FirmwareImageFixture.h"

namespace {

// Reads the whole file, or gives an empty array when it cannot be opened.
QByteArray Bytes(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Splits a report into records. The empty piece after the final newline is dropped, so "a\nb\n"
// gives two lines, not three.
QList<QByteArray> Lines(const QString& name) {
  QList<QByteArray> lines = Bytes(name).split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// A line that is not a JSON object, such as a CSV record, gives an empty object.
QJsonObject JsonLine(const QByteArray& line) { return QJsonDocument::fromJson(line).object(); }

// The report's lines come in the order the devices finish: the line of Port.
QByteArray LineOf(const QList<QByteArray>& lines, const QString& port) {
  // A CSV record matches by the port followed by its ';' separator, so port1 does not match a
  // record for port10. A JSON line matches by its "port" field. No match gives an empty array.
  for (const QByteArray& line : lines)
    if (line.contains(port.toUtf8() + ';') || JsonLine(line)["port"].toString() == port) return line;
  return {};
}

// Simulators side by side, each with a state folder of its own and its link
// in one shared folder (port1, port2 ...), on the tests' time scale.
class TFleet {
public:
  // Args: what simulator I (from 0) gets besides its link, state folder and account 10 + I.
  explicit TFleet(int count, const std::function<QStringList(int)>& args = {}) {
    for (int i = 0; i < count; ++i) {
      QStringList a{"--time-scale", QString::number(scale), "--account", QString::number(10 + i)};
      if (args) a += args(i);
      // No state preparation (nullptr). The link port<I+1> lives in the shared folder, so
      // Pattern() matches every simulator.
      Sims.push_back(std::make_unique<TDevSim>(a, nullptr, Dir.filePath(QStringLiteral("port%1").arg(i + 1))));
    }
  }
  bool Ready() const {
    return std::all_of(Sims.begin(), Sims.end(), [](const auto& sim) { return sim->Ready; });
  }
  // Matches only the simulators' links, so files such as "alias" or reports in the same folder are
  // not picked up.
  QString Pattern() const { return Dir.filePath("port*"); }
  QString File(const QString& name) const { return Dir.filePath(name); }
  // Every fleet command gets --wait 20 and the fleet's time scale, and runs with the shared folder
  // as its working directory.
  TCliRun Cli(const QStringList& args) const { return RunKorvanCli(Dir.path(), args + waitArgs, scale); }
  void Start(QProcess& cli, const QStringList& args) const { StartKorvanCli(cli, Dir.path(), args + waitArgs, scale); }
  // The account the device at simulator I holds now.
  int Account(int i) const {
    const TCliRun info = Sims[i]->Cli({"info", "--json"});
    return QJsonDocument::fromJson(info.Out.toUtf8()).object().value("account").toInt(-1);
  }
  // A configuration to write: the defaults with the default tables.
  QString NewConfiguration() const {
    const QString file = File("site.KorvanCnf");
    // "new" writes the default configuration with its companion site.KorvanCid. An empty string
    // signals failure, and callers check it before use.
    return Cli({"new", file}).ExitCode == 0 ? file : QString();
  }

  // The same scale goes to every simulator and to every CLI run, so their timings agree.
  static constexpr double scale = 0.25;
  inline static const QStringList waitArgs{"--wait", "20"};
  // Declared before Sims, so the simulators are destroyed first and the folder holding their links
  // is removed only after them.
  QTemporaryDir Dir;
  std::vector<std::unique_ptr<TDevSim>> Sims;
};

// What a running korvan-cli has printed so far, on both channels.
class TOutput {
public:
  // Keeps a reference: the process must outlive this object.
  explicit TOutput(QProcess& p) : P(p) {}
  // Polls both channels every 20 ms until text occurs count times in everything read so far, or ms
  // pass. Occurrences on stdout and stderr add up.
  bool WaitFor(const QString& text, int count = 1, int ms = 30000) {
    QElapsedTimer waited;
    waited.start();
    while (All().count(text) < count && waited.elapsed() < ms) P.waitForReadyRead(20);
    return All().count(text) >= count;
  }
  // Drains what the process has printed since the last call. Out and Err hold the whole output
  // only after a final All() once the process has ended.
  QString All() {
    Out += QString::fromUtf8(P.readAllStandardOutput());
    Err += QString::fromUtf8(P.readAllStandardError());
    return Out + Err;
  }
  QProcess& P;
  QString Out, Err;
};

// Polls every 20 ms for up to ms and returns the last check, so a condition met just at the
// deadline still counts.
bool WaitUntil(const std::function<bool()>& done, int ms = 10000) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < ms) QThread::msleep(20);
  return done();
}

TEST(CliFleet, DevicesListsEveryDeviceWithoutChangingIt) {
  TFleet fleet(3, [](int i) {
    // Simulator 0 holds account 77; 1 starts in its bootloader; 2 runs firmware for other hardware
    // and keeps account 12 (10 + 2).
    const QStringList args[] = {{"--account", "77"}, {"--start-in", "boot"}, {"--main-version", "4.1.0.1"}};
    return args[i];
  });
  ASSERT_TRUE(fleet.Ready());
  const TCliRun r = fleet.Cli({"devices", "--json", "--ports", fleet.Pattern()});
  EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  const QJsonArray devices = QJsonDocument::fromJson(r.Out.toUtf8()).array();
  ASSERT_EQ(devices.size(), 3) << r.Out.toStdString();
  struct TExpected {
    const char* Program;
    const char* Main;
    QJsonValue Account;
    bool Usable;
  };
  const TExpected expected[] = {
      {"main", "3.1.0.7", 77, true}, {"boot", "3.1.0.7", QJsonValue(), true}, {"main", "4.1.0.1", 12, false}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const QJsonObject d = devices[i].toObject();
    EXPECT_EQ(d["port"].toString(), fleet.Sims[i]->Port);
    EXPECT_EQ(d["byPath"].toString(), fleet.Sims[i]->Port);
    EXPECT_EQ(d["program"].toString(), expected[i].Program);
    EXPECT_EQ(d["mainVersion"].toString(), expected[i].Main);
    EXPECT_EQ(d["bootVersion"].toString(), "3.1.0.2");
    EXPECT_EQ(d["account"], expected[i].Account);
    EXPECT_EQ(d["usable"].toBool(), expected[i].Usable);
    EXPECT_TRUE(d["error"].isNull());
  }
  // Asked, not restarted: the bootloader is still running.
  EXPECT_FALSE(fleet.Sims[1]->WaitForLog("off the bus", 300));

  // Two names of one device (a second link, and the pattern again) give it one line.
  const QString alias = fleet.File("alias");
  ASSERT_TRUE(QFile::link(fleet.Sims[0]->Port, alias));
  // A link to the same port named twice, once through the link, must give one device line.
  const TCliRun once = fleet.Cli({"devices", "--json", "--port", fleet.Sims[0]->Port, "--port", alias});
  EXPECT_EQ(QJsonDocument::fromJson(once.Out.toUtf8()).array().size(), 1) << once.Out.toStdString();
  // The alias and the pattern together still give three devices: the alias adds no fourth.
  const TCliRun matched = fleet.Cli({"devices", "--json", "--port", alias, "--ports", fleet.Pattern()});
  EXPECT_EQ(QJsonDocument::fromJson(matched.Out.toUtf8()).array().size(), 3) << matched.Out.toStdString();

  // An absent port fails the command with exit 1, while the present port is still listed.
  const TCliRun text = fleet.Cli({"devices", "--port", fleet.Sims[0]->Port, "--port", fleet.File("absent")});
  EXPECT_EQ(text.ExitCode, 1);
  EXPECT_TRUE(text.Err.contains(QStringLiteral("Порт %1 отсутствует").arg(fleet.File("absent"))));
  const QStringList lines = text.Out.split('\n', Qt::SkipEmptyParts);
  // A header line and the one device line, with fields separated by tabs.
  ASSERT_EQ(lines.size(), 2) << text.Out.toStdString();
  EXPECT_EQ(lines[1], QStringLiteral("%1\t%1\t3.1.0.7\t3.1.0.2\t77\tосновная программа\tвозможно")
                          .arg(fleet.Sims[0]->Port));
}

// A device whose port another program holds is reported at once, not after the wait.
TEST(CliFleet, DevicesReportsAPortHeldByAnotherProgramAtOnce) {
  TDevSim sim({"--fault", "silent=storage_format"});
  ASSERT_TRUE(sim.Ready);
  QProcess holder;
  // The silent storage format keeps this clear-storage command waiting with the port open.
  sim.StartCli(holder, {"clear-storage"});
  // The holder's command reached the device: the port is open and stays so.
  ASSERT_TRUE(sim.WaitForLog("fault: silent"));
  QElapsedTimer elapsed;
  elapsed.start();
  const TCliRun r = RunKorvanCli(sim.Dir.path(), {"devices", "--port", sim.Port, "--wait", "20"}, 0.25);
  // Well under the 20-second wait: the held port must be reported at once.
  EXPECT_LT(elapsed.elapsed(), 5000);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_TRUE(r.Out.contains(QStringLiteral("\tНе удается открыть порт Korvan GSM III: %1").arg(sim.Port)))
      << r.Out.toStdString();
  ::kill(static_cast<pid_t>(holder.processId()), SIGINT);
  EXPECT_TRUE(holder.waitForFinished(10000));
}

// Every device gets its own account from the list (by port name, by its
// last part); the file stays as it was, and each device holds what was written.
TEST(CliFleet, ParallelWriteGivesEachDeviceItsAccount) {
  TFleet fleet(3);
  ASSERT_TRUE(fleet.Ready());
  const QString site = fleet.NewConfiguration();
  ASSERT_FALSE(site.isEmpty());
  // Snapshot of the configuration and its companion, to show the fleet write leaves them
  // unchanged.
  const QByteArray file = Bytes(site) + Bytes(fleet.File("site.KorvanCid"));
  ASSERT_TRUE(WriteTestFile(fleet.File("accounts.csv"),
                            "порт;номер\nport1;4101\n" + fleet.Sims[1]->Port.toUtf8() + ";4102\nport3;4103\n"));
  const QString report = fleet.File("report.csv");
  const TCliRun r = fleet.Cli({"fleet", "write", site, "--accounts", fleet.File("accounts.csv"), "--verify",
                               "--report", report, "--port", fleet.Sims[0]->Port, "--port", fleet.Sims[1]->Port,
                               "--port", fleet.Sims[2]->Port});
  EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  EXPECT_TRUE(r.Out.endsWith(QStringLiteral("Итого: готово 3, с ошибкой 0, пропущено 0\n"))) << r.Out.toStdString();
  EXPECT_EQ(Bytes(site) + Bytes(fleet.File("site.KorvanCid")), file);

  const QList<QByteArray> lines = Lines(report);
  ASSERT_EQ(lines.size(), 4) << Bytes(report).toStdString();
  // Ten fields in the CSV header, the same number each record must have.
  EXPECT_EQ(lines[0], "time;port;by_path;main_before;boot_before;main_after;boot_after;account;result;reason");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fleet.Account(i), 4101 + i);
    // mid(1) skips the header before looking for the port's record.
    const QList<QByteArray> fields = LineOf(lines.mid(1), fleet.Sims[i]->Port).split(';');
    ASSERT_EQ(fields.size(), 10);
    EXPECT_EQ(fields[1], fleet.Sims[i]->Port.toUtf8());
    EXPECT_EQ(fields[2], fleet.Sims[i]->Port.toUtf8());
    // A write leaves the firmware alone, so versions before and after are the simulator's
    // defaults.
    EXPECT_EQ(fields.mid(3, 4), (QList<QByteArray>{"3.1.0.7", "3.1.0.2", "3.1.0.7", "3.1.0.2"}));
    EXPECT_EQ(fields[7], QByteArray::number(4101 + i));
    EXPECT_EQ(fields[8], "done");
    EXPECT_EQ(fields[9], "");
  }
}

// One device that refuses the upload or is pulled out in the middle of it
// fails alone; the others are written with their numbers.
TEST(CliFleet, OneFailingDeviceLeavesTheOthersWritten) {
  struct TCase {
    const char* Name;
    QStringList Fault;
    const char* Reason;
  };
  const TCase cases[] = {
      {"refused upload", {"--fault", "refuse-upload"}, "UPLOAD_SETTINGS"},
      {"unplugged mid-transfer", {"--fault", "unplug-after=2000"}, "отключился"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFleet fleet(3, [&](int i) { return i == 1 ? c.Fault : QStringList{}; });
    ASSERT_TRUE(fleet.Ready());
    const QString site = fleet.NewConfiguration();
    const QString report = fleet.File("report.jsonl");
    const TCliRun r = fleet.Cli(
        {"fleet", "write", site, "--account-from", "700", "--report", report, "--ports", fleet.Pattern()});
    EXPECT_EQ(r.ExitCode, 1) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.contains(QStringLiteral("Ошибка: %1: ").arg(fleet.Sims[1]->Port))) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.endsWith(QStringLiteral("Итого: готово 2, с ошибкой 1, пропущено 0\n"))) << r.Out.toStdString();
    const QList<QByteArray> lines = Lines(report);
    // JSON lines have no header, so there is one line per device.
    ASSERT_EQ(lines.size(), 3) << Bytes(report).toStdString();
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const QByteArray text = LineOf(lines, fleet.Sims[i]->Port);
      const QJsonObject line = JsonLine(text);
      EXPECT_EQ(line["port"].toString(), fleet.Sims[i]->Port);
      EXPECT_EQ(line["account"].toInt(), 700 + i);
      EXPECT_EQ(line["mainBefore"].toString(), "3.1.0.7");
      EXPECT_EQ(line["result"].toString(), i == 1 ? "failed" : "done");
      if (i == 1) {
        EXPECT_TRUE(line["reason"].toString().contains(QString::fromUtf8(c.Reason))) << text.toStdString();
      } else {
        EXPECT_TRUE(line["reason"].isNull());
        // Only the devices that succeeded are checked on the device itself for their new account.
        EXPECT_EQ(fleet.Account(i), 700 + i);
      }
    }
  }
}

// One after another: a device attached at the start is served first, the
// next when it is plugged in; each is asked to be unplugged; one plugged in
// again is not served twice; Ctrl-C while waiting ends the run at once.
TEST(CliFleet, WaitNextServesDevicesAsTheyArePluggedIn) {
  TFleet fleet(2);
  ASSERT_TRUE(fleet.Ready());
  const QString site = fleet.NewConfiguration();
  const QString first = fleet.Sims[0]->Port, second = fleet.Sims[1]->Port;
  // Only the first device is present at the start; the second is plugged in later.
  fleet.Sims[1]->Control("unplug");
  // Waits for the second link to vanish before starting, so the run cannot see it as attached.
  ASSERT_TRUE(WaitUntil([&] { return !QFileInfo::exists(second); }));
  const QString report = fleet.File("report.jsonl");
  QProcess cli;
  fleet.Start(cli, {"fleet", "write", site, "--wait-next", "--verify", "--account-from", "300", "--report", report,
                    "--ports", fleet.Pattern()});
  TOutput output(cli);
  // The first device is written, then the run asks for it to be unplugged.
  ASSERT_TRUE(output.WaitFor(QStringLiteral("Отключите Korvan GSM III: %1").arg(first))) << output.All().toStdString();
  fleet.Sims[0]->Control("unplug");
  ASSERT_TRUE(output.WaitFor(QStringLiteral("Отключён: %1").arg(first))) << output.All().toStdString();
  ASSERT_TRUE(output.WaitFor(QStringLiteral("Подключите следующий Korvan GSM III")));
  fleet.Sims[1]->Control("plug");
  ASSERT_TRUE(output.WaitFor(QStringLiteral("Отключите Korvan GSM III: %1").arg(second))) << output.All().toStdString();
  // The same device again: same socket, the account it was given.
  fleet.Sims[1]->Control("unplug");
  ASSERT_TRUE(output.WaitFor(QStringLiteral("Отключён: %1").arg(second)));
  fleet.Sims[1]->Control("plug");
  // The second occurrence of the prompt: the replugged device is found again and handled.
  ASSERT_TRUE(output.WaitFor(QStringLiteral("Отключите Korvan GSM III: %1").arg(second), 2))
      << output.All().toStdString();
  ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
  ASSERT_TRUE(cli.waitForFinished(10000));
  output.All();
  EXPECT_EQ(cli.exitCode(), 0) << output.Err.toStdString();
  // The replugged device already holds account 301 from this run, so it is skipped, not written
  // again.
  EXPECT_TRUE(output.Out.contains(QStringLiteral("Пропущено: %1: этот Korvan GSM III (объект 301) уже обслужен").arg(second)))
      << output.Out.toStdString();
  EXPECT_TRUE(output.Out.endsWith(QStringLiteral("Итого: готово 2, с ошибкой 0, пропущено 1\n")))
      << output.Out.toStdString();

  const QList<QByteArray> lines = Lines(report);
  ASSERT_EQ(lines.size(), 3) << Bytes(report).toStdString();
  // Report order: first done, second done, second skipped.
  const QStringList ports{first, second, second}, results{"done", "done", "skipped"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(JsonLine(lines[i])["port"].toString(), ports[i]);
    EXPECT_EQ(JsonLine(lines[i])["result"].toString(), results[i]);
    // 300 + min(i, 1) gives 300, 301, 301: the skipped entry keeps the account already given.
    EXPECT_EQ(JsonLine(lines[i])["account"].toInt(), 300 + std::min(i, 1));
  }
  // The first device was left unplugged, so it is plugged back to read its account.
  fleet.Sims[0]->Control("plug");
  EXPECT_TRUE(WaitUntil([&] { return QFileInfo::exists(first); }));
  EXPECT_EQ(fleet.Account(0), 300);
  EXPECT_EQ(fleet.Account(1), 301);
}

// --again serves a device plugged in again; the report of an earlier run is
// appended to, its header not repeated.
TEST(CliFleet, AgainServesTheSameDeviceTwiceAndTheReportGrows) {
  TFleet fleet(1);
  ASSERT_TRUE(fleet.Ready());
  const QString site = fleet.NewConfiguration();
  const QString report = fleet.File("report.csv");
  // The first run leaves a header and one record.
  ASSERT_EQ(fleet.Cli({"fleet", "write", site, "--report", report, "--ports", fleet.Pattern()}).ExitCode, 0);
  ASSERT_EQ(Lines(report).size(), 2);
  QProcess cli;
  // --again lets the same device, plugged in again, be served a second time.
  fleet.Start(cli, {"fleet", "write", site, "--wait-next", "--again", "--report", report, "--ports", fleet.Pattern()});
  TOutput output(cli);
  ASSERT_TRUE(output.WaitFor(QStringLiteral("Отключите Korvan GSM III"))) << output.All().toStdString();
  fleet.Sims[0]->Control("unplug");
  ASSERT_TRUE(output.WaitFor(QStringLiteral("Отключён")));
  fleet.Sims[0]->Control("plug");
  ASSERT_TRUE(output.WaitFor(QStringLiteral("Отключите Korvan GSM III"), 2)) << output.All().toStdString();
  ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
  ASSERT_TRUE(cli.waitForFinished(10000));
  output.All();
  EXPECT_EQ(cli.exitCode(), 0);
  EXPECT_TRUE(output.Out.endsWith(QStringLiteral("Итого: готово 2, с ошибкой 0, пропущено 0\n")))
      << output.Out.toStdString();
  const QList<QByteArray> lines = Lines(report);
  // One header from the first run, plus its record and two from this run.
  ASSERT_EQ(lines.size(), 4) << Bytes(report).toStdString();
  EXPECT_TRUE(lines[0].startsWith("time;"));
  // The reason field is empty for each success, so every record ends in ";done;".
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(lines[i].endsWith(";done;")) << lines[i].toStdString();
}

// Ctrl-C in the middle of a device lets it finish (the run then ends with its
// summary and without waiting for the unplug); a second Ctrl-C cancels the
// transfer on the line at once.
TEST(CliFleet, CtrlCEndsAfterTheCurrentDevice) {
  struct TCase {
    const char* Name;
    int Signals;
    int ExitCode;
    const char* Summary;
  };
  const TCase cases[] = {
      {"one Ctrl-C", 1, 0, "Итого: готово 1, с ошибкой 0, пропущено 0\n"},
      {"two Ctrl-C", 2, 1, "Итого: готово 0, с ошибкой 1, пропущено 0\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // 9600 baud keeps the upload running long enough for the signals to land in it.
    TFleet fleet(1, [](int) { return QStringList{"--baud", "9600"}; });
    ASSERT_TRUE(fleet.Ready());
    const QString site = fleet.NewConfiguration();
    QProcess cli;
    fleet.Start(cli, {"fleet", "write", site, "--wait-next", "--account-from", "55", "--ports", fleet.Pattern()});
    TOutput output(cli);
    // Signals are sent only once the simulator logs the upload, so they fall in the middle of the
    // device.
    ASSERT_TRUE(fleet.Sims[0]->WaitForLog("upload: receiving"));
    for (int i = 0; i < c.Signals; ++i) {
      ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
      // Each Ctrl-C must bring the notice that work ends after the current device.
      ASSERT_TRUE(output.WaitFor(QStringLiteral("работа закончится после текущего устройства")));
    }
    // One Ctrl-C lets the transfer run to its end, so the wait allows up to 60 s.
    ASSERT_TRUE(cli.waitForFinished(60000));
    output.All();
    EXPECT_EQ(cli.exitCode(), c.ExitCode) << output.Err.toStdString();
    EXPECT_TRUE(output.Out.endsWith(QString::fromUtf8(c.Summary))) << output.Out.toStdString();
    if (c.Signals == 2) {
      EXPECT_TRUE(output.Err.contains(QStringLiteral("Передача файла отменена"))) << output.Err.toStdString();
      EXPECT_TRUE(fleet.Sims[0]->WaitForLog("transfer failed", 5000));
    } else {
      // With one Ctrl-C the device finished, so it holds account 55.
      EXPECT_EQ(fleet.Account(0), 55);
    }
  }
}

// The updater's workflow on every device; firmware for other hardware fails
// that device alone.
TEST(CliFleet, UpdateRunsTheUpdaterOnEveryDevice) {
  TFleet fleet(2, [](int i) {
    // Device 0 has an older bootloader to update; device 1 reports other hardware and must be
    // refused.
    return i == 0 ? QStringList{"--boot-version", "3.1.0.1"} : QStringList{"--fault", "hardware=3.2"};
  });
  ASSERT_TRUE(fleet.Ready());
  const QString main = fleet.File("main.bin"), boot = fleet.File("boot.bin");
  // Versions newer than the defaults, so both the main program and the bootloader are sent.
  ASSERT_TRUE(WriteTestFile(main, MakeFirmwareImage("3.1.0.9", 40000)));
  ASSERT_TRUE(WriteTestFile(boot, MakeFirmwareImage("3.1.0.3", 8000)));
  const QString report = fleet.File("update.json");
  const TCliRun r =
      fleet.Cli({"fleet", "update", "--main", main, "--boot", boot, "--report", report, "--ports", fleet.Pattern()});
  EXPECT_EQ(r.ExitCode, 1) << r.Err.toStdString();
  EXPECT_TRUE(r.Out.endsWith(QStringLiteral("Итого: готово 1, с ошибкой 1, пропущено 0\n"))) << r.Out.toStdString();
  const QList<QByteArray> lines = Lines(report);
  ASSERT_EQ(lines.size(), 2) << Bytes(report).toStdString();
  const QJsonObject updated = JsonLine(LineOf(lines, fleet.Sims[0]->Port));
  const QJsonObject refused = JsonLine(LineOf(lines, fleet.Sims[1]->Port));
  EXPECT_EQ(updated["result"].toString(), "done");
  EXPECT_EQ(updated["mainBefore"].toString(), "3.1.0.7");
  EXPECT_EQ(updated["bootBefore"].toString(), "3.1.0.1");
  EXPECT_EQ(updated["mainAfter"].toString(), "3.1.0.9");
  EXPECT_EQ(updated["bootAfter"].toString(), "3.1.0.3");
  // Update gives no new account: device 0 keeps its fleet default, 10.
  EXPECT_EQ(updated["account"].toInt(), 10);
  EXPECT_EQ(refused["result"].toString(), "failed");
  // The refusal names the hardware version the images were built for.
  EXPECT_TRUE(refused["reason"].toString().contains(QStringLiteral("аппаратной версией 3.1")))
      << refused["reason"].toString().toStdString();
}

}  // namespace
