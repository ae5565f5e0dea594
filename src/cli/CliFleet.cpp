// korvan-cli fleet write / fleet update: one configuration or one firmware to
// many transmitters, every attached device at once (each on its own
// controller in the one event loop) or one after another as they are plugged
// in, with a live line per device, a report line per device and a summary.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>
#include <unistd.h>

#include "cli/CliCommand.h"
#include "cli/CliConfiguration.h"
#include "cli/CliFirmwareImage.h"
#include "cli/CliFleetAccounts.h"
#include "cli/CliFleetDisplay.h"
#include "cli/CliFleetPorts.h"
#include "cli/CliFleetReport.h"
#include "cli/CliFleetRun.h"
#include "cli/CliFleetTexts.h"
#include "cli/CliFleetUpdate.h"
#include "cli/CliFleetWrite.h"
#include "device/TimeScale.h"

namespace {

// The device link gives every arrival this long before it opens the port.
constexpr int msSettle = 2000;

// Options of both sub-commands.
struct TFleetCommonOptions {
  // Changes RunFleet in two ways: named ports are not required to exist at start, and --timeout
  // bounds the run only when given explicitly.
  QCommandLineOption WaitNext{"wait-next",
                              QStringLiteral("по одному: устройства обслуживаются по мере подключения; после "
                                             "каждого — просьба отключить его и ожидание отключения; Ctrl-C "
                                             "заканчивает работу после текущего устройства")};
  // Both sub-commands reject it without --wait-next.
  QCommandLineOption Again{"again",
                           QStringLiteral("с --wait-next: снова обслужить устройство, уже обслуженное в этом "
                                          "запуске (то же гнездо USB и тот же номер объекта)")};
  // RunFleet opens the file before any device is served; a file that cannot be opened ends the
  // command with the usage exit code.
  QCommandLineOption Report{"report",
                            QStringLiteral("дописывать по строке на устройство в ФАЙЛ: CSV, или строки JSON для "
                                           ".json, .jsonl, .ndjson"),
                            QStringLiteral("ФАЙЛ")};
  // Its value is the pattern RunFleet gives TFleetPortSource together with the named ports.
  QCommandLineOption Ports = FleetPortsOption();

  // Each sub-command adds its own instance to its parser; RunFleet later calls IsSet with these
  // same option objects, so the instance given to RunFleet must be the one added here.
  void AddTo(TCliArguments& cl) const {
    for (const auto& option : {WaitNext, Again, Report, Ports}) cl.AddOption(option);
  }
};

// Appended after each sub-command's own description, so both help texts end with these paragraphs.
const QStringList commonDescription{
    QStringLiteral("Без --port и --ports — порт из KORVAN_PORT, когда он задан, иначе все Korvan GSM III на USB; "
                   "--port можно указать несколько раз. Без "
                   "--wait-next все найденные устройства обслуживаются одновременно; ошибка одного не "
                   "останавливает остальные."),
    QStringLiteral("--wait — для каждого устройства; --timeout — предел всей работы (с --wait-next только "
                   "когда указан); --log ФАЙЛ — протокол каждого устройства в файл рядом, названный по последней части "
                   "имени порта по расположению (fleet.log -> fleet-pci-0000:00:14.0-usb-0:1.2:1.0.log; для "
                   "--port /tmp/fleet/port1 — fleet-port1.log), в самом ФАЙЛ — какой протокол у какого "
                   "устройства."),
    QStringLiteral("Код выхода 0, только когда ни одно устройство не завершилось ошибкой и хотя бы одно "
                   "обслужено.")};

struct TFleetCommand {
  QString Name;
  QString Synopsis;
  QStringList Description;
  // The value each sub-command passes to SetDefaultWait: 30 for fleet write, 60 for fleet update.
  int DefaultWait;
};

const TFleetCommand writeCommand{
    QStringLiteral("fleet write"),
    QStringLiteral("ФАЙЛ.KorvanCnf [--verify] [--default-tables] [--accounts СПИСОК.csv | --account-from N] "
                   "[--wait-next [--again]] [--report ФАЙЛ] [--port PATH ...] [--ports ШАБЛОН]"),
    {QStringLiteral("Записывает конфигурацию и таблицы из ФАЙЛ.KorvanCnf и ФАЙЛ.KorvanCid в каждое устройство, "
                    "как write, и ждёт, пока каждое её применит."),
     QStringLiteral("Номер объекта каждого устройства ставится только в памяти, ФАЙЛ не меняется.")},
    30};

const TFleetCommand updateCommand{
    QStringLiteral("fleet update"),
    QStringLiteral("--main ОСНОВНАЯ.bin --boot ЗАГРУЗЧИК.bin [--force] [--wait-next [--again]] [--report ФАЙЛ] "
                   "[--port PATH ...] [--ports ШАБЛОН]"),
    {QStringLiteral("Обновляет программное обеспечение каждого устройства, как update: загрузчик, когда он "
                    "старше, затем основная программа, затем проверка версии."),
     QStringLiteral("Образы проверяются до первого устройства: образ, размер которого не подходит к виду "
                    "программы, не устанавливается без --force.")},
    60};

// The device's own protocol log next to FILE of --log: fleet.log -> fleet-port1.log.
QString DeviceLogName(const QString& base, const TFleetPort& port) {
  // An empty --log gives an empty name, and the job's LogFile stays empty.
  if (base.isEmpty()) return {};
  // Only the last component of the port's open path is used, and any character outside letters,
  // digits, '.', '_', ':' and '-' becomes '_'; "/tmp/fleet/port 1" gives "port_1".
  static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._:-]"));
  const QFileInfo info(base);
  const QString name = QFileInfo(port.OpenPath()).fileName().replace(unsafe, QStringLiteral("_"));
  // The name goes into base's folder and is split at the last dot: "logs/a.b.log" gives
  // "logs/a.b-port1.log", and "logs/fleet" gives "logs/fleet-port1".
  const QString suffix = info.suffix().isEmpty() ? QString() : '.' + info.suffix();
  return info.dir().filePath(info.completeBaseName() + '-' + name + suffix);
}

// The sub-command's name: the first word that is neither an option nor an option's value.
int SubcommandIndex(const QStringList& args) {
  // These are the options whose value may follow as a separate word, so that word is skipped; an
  // option taking a value that is missing here would let its value be taken as the sub-command.
  static const QStringList withValue{"port", "log", "wait", "timeout", "report", "accounts",
                                     "account-from", "ports", "main", "boot"};
  for (int i = 0; i < args.size(); ++i) {
    const QString& word = args[i];
    if (!word.startsWith('-')) return i;
    // mid(2) drops the leading "--"; a "--name=value" word carries its own value, so nothing is
    // skipped. For example, ["--port", "/dev/ttyACM0", "write", "a.KorvanCnf"] skips index 1 and
    // returns 2.
    if (!word.contains('=') && withValue.contains(word.mid(2))) ++i;
  }
  // Every word is an option or an option's value, so there is no sub-command.
  return -1;
}

// Runs the fleet with the jobs Factory makes and reports what happened.
int RunFleet(const TCliArguments& cl, const TFleetCommonOptions& common, TFleetAccounts& accounts,
             const std::function<std::unique_ptr<TFleetJob>(const TFleetPort&, const QString& log)>& factory) {
  const bool waitNext = cl.IsSet(common.WaitNext);
  TFleetReport report;
  QString error;
  // The report is opened before ports are looked at, so a bad path fails before any device is
  // touched.
  if (cl.IsSet(common.Report) && !report.Open(cl.Value(common.Report), error)) {
    CliError(error);
    return cliUsage;
  }
  const QStringList named = FleetNamedPorts(cl);
  TFleetPortSource source(named, cl.Value(common.Ports));
  bool complete = true;
  // Serving all devices at once needs every named port now. A missing port is reported and makes
  // the exit code "failed", but the other ports are still served. With --wait-next a port may
  // appear later.
  if (!waitNext) {
    for (const QString& port : named)
      if (!QFileInfo::exists(port)) {
        CliError(FleetText::PortMissing.arg(port));
        complete = false;
      }
  }
  const QString logBase = cl.Global().LogFile;
  // Live lines go to stderr and are redrawn in place only when stderr is a terminal; with a pipe
  // they become plain lines.
  TFleetDisplay display(stderr, ::isatty(STDERR_FILENO) != 0);
  TFleetRunOptions options;
  options.WaitNext = waitNext;
  options.Again = cl.IsSet(common.Again);
  options.SettleMs = ScaledMs(msSettle, KorvanTimeScale());
  // Wraps the factory so each job gets its own protocol log name, derived from its port.
  TFleetRun run(source, accounts, [&](const TFleetPort& port) { return factory(port, DeviceLogName(logBase, port)); },
                options);

  // The port is copied into the lambda because the lambda outlives this handler. It is connected
  // with the display as its context, and it is called once right away so the line appears before
  // the first change of state.
  QObject::connect(&run, &TFleetRun::JobStarted, [&](TFleetJob* job) {
    const TFleetPort port = job->Record().Port;
    auto show = [&display, job, port] { display.Show(port.OpenPath(), port.Label(), job->State(), job->Percent()); };
    QObject::connect(job, &TFleetJob::StateChanged, &display, show);
    show();
    if (!logBase.isEmpty()) {
      // The shared log names each device's own log.
      QFile index(logBase);
      // The shared log gets one CRLF line per started job: time, device label and that device's
      // log path. When the file cannot be opened, the line is dropped and the run goes on.
      if (index.open(QIODevice::Append))
        index.write(QStringLiteral("%1 %2: %3\r\n")
                        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                             port.Label(), DeviceLogName(logBase, port))
                        .toUtf8());
    }
  });
  // The live line is dropped first, and the result line then goes through Message, which erases
  // and redraws the remaining live lines around it.
  QObject::connect(&run, &TFleetRun::JobEnded, [&](TFleetJob* job) {
    const TFleetRecord& r = job->Record();
    display.Drop(r.Port.OpenPath());
    switch (r.Result) {
      case TFleetResult::Done:
        display.Message(stdout, FleetText::DoneLine.arg(r.Port.Label(), QString::number(r.Account),
                                                         r.MainAfter.isEmpty() ? FleetText::Unknown : r.MainAfter));
        break;
      case TFleetResult::Failed:
        display.Message(stdout, FleetText::FailedLine.arg(r.Port.Label(), r.Reason));
        break;
      case TFleetResult::Skipped:
        display.Message(stdout, FleetText::SkippedLine.arg(r.Port.Label(), r.Reason));
        break;
    }
    QString reportError;
    // A report line that cannot be written makes the whole command exit with "failed", even if
    // every device succeeded.
    if (!report.Append(r, reportError)) {
      display.Message(stderr, reportError);
      complete = false;
    }
  });
  // The bell is rung only here, since the technician has to act.
  QObject::connect(&run, &TFleetRun::UnplugWanted, [&](const TFleetPort& port) {
    display.Message(stderr, FleetText::Unplug.arg(port.Label()), true);
  });
  QObject::connect(&run, &TFleetRun::Unplugged,
                   [&](const TFleetPort& port) { display.Message(stderr, FleetText::Unplugged.arg(port.Label())); });
  QObject::connect(&run, &TFleetRun::WaitingForNext, [&] { display.Message(stderr, FleetText::PlugNext); });

  QEventLoop loop;
  // Runs until TFleetRun emits Ended, once each job has ended or the run is aborted.
  QObject::connect(&run, &TFleetRun::Ended, &loop, &QEventLoop::quit);
  // One after another the run lasts a shift: it has a bound only when asked for.
  const bool bounded = !waitNext || cl.IsSet(QCommandLineOption(QStringLiteral("timeout")));
  // With no bound, 0 is passed to TCliStop; otherwise the global TimeoutSeconds is used.
  TCliStop stop(bounded ? cl.Global().TimeoutSeconds : 0);
  // When the bound runs out, the run is aborted. Any other first stop lets the devices in progress
  // finish, and the message appears only when one is busy. A second stop (StopAgain) aborts.
  QObject::connect(&stop, &TCliStop::Stop, &run, [&] {
    if (stop.BoundRanOut()) {
      display.Message(stderr, stop.Reason());
      return run.Abort(stop.Reason());
    }
    if (run.Busy()) display.Message(stderr, FleetText::EndAfterCurrent);
    run.EndAfterCurrent();
  });
  QObject::connect(&stop, &TCliStop::StopAgain, &run, [&] {
    display.Message(stderr, stop.Reason());
    run.Abort(stop.Reason());
  });
  // Start fails when no device is found; the loop is never entered.
  if (!run.Start()) {
    CliError(FleetText::NoDevices);
    return cliFailed;
  }
  loop.exec();
  // Live lines are erased before the summary, so it is not drawn over.
  display.Close();
  CliOut(FleetText::Summary.arg(run.DoneCount()).arg(run.FailedCount()).arg(run.SkippedCount()));
  // Success needs three things: every named port present and every report line written, no failed
  // device, and at least one done. For example, 2 done, 0 failed, 1 skipped gives cliOk, while 0
  // done, 0 failed, 3 skipped gives cliFailed.
  return complete && run.FailedCount() == 0 && run.DoneCount() > 0 ? cliOk : cliFailed;
}

int RunFleetWrite(const QStringList& args) {
  TCliArguments cl(writeCommand.Name, writeCommand.Synopsis, writeCommand.Description + commonDescription);
  const QCommandLineOption verifyOption(
      "verify", QStringLiteral("затем прочитать конфигурацию и таблицы из каждого устройства и сравнить с записанными"));
  const QCommandLineOption defaultTablesOption(
      "default-tables", QStringLiteral("таблицы по умолчанию вместо отсутствующих или пустых в ФАЙЛ.KorvanCid"));
  const QCommandLineOption accountsOption(
      "accounts",
      QStringLiteral("номера объектов: строки \"ПОРТ;НОМЕР\" (порт, его имя по расположению или последняя часть "
                     "имени) или \"НОМЕР\" (по порядку подключения)"),
      QStringLiteral("СПИСОК.csv"));
  const QCommandLineOption accountFromOption(
      "account-from", QStringLiteral("номера объектов N, N+1 ... по порядку подключения (или портов)"),
      QStringLiteral("N"));
  TFleetCommonOptions common;
  for (const auto& option : {verifyOption, defaultTablesOption, accountsOption, accountFromOption})
    cl.AddOption(option);
  common.AddTo(cl);
  cl.SetDefaultWait(writeCommand.DefaultWait);
  if (auto rc = cl.Parse(args, 1, 1)) return *rc;
  // Both options set the accounts; only one source is allowed.
  if (cl.IsSet(accountsOption) && cl.IsSet(accountFromOption))
    return cl.UsageError(QStringLiteral("--accounts и --account-from вместе не указываются"));
  if (cl.IsSet(common.Again) && !cl.IsSet(common.WaitNext))
    return cl.UsageError(QStringLiteral("--again действует только с --wait-next"));

  const QString file = cl.Plain().first();
  TFleetMessageBoxes boxes;
  TCliConfiguration configuration;
  if (!CliNewConfiguration(configuration)) return cliFailed;
  CliWarnIfNotConfigurationBlock(file);
  // Boxes collects the messages that opening produces; only the last error is printed, folded to
  // one line.
  if (!CliOpenForWrite(file, configuration, cl.IsSet(defaultTablesOption), &boxes)) {
    if (!boxes.LastError.isEmpty()) CliError(FleetOneLine(boxes.LastError));
    return cliFailed;
  }
  TFleetAccounts accounts;
  QString error;
  // Every account in the list is checked against the ACCOUNT limits of the loaded configuration,
  // so a bad list fails before any device.
  if (cl.IsSet(accountsOption) && !accounts.Load(cl.Value(accountsOption), configuration.Settings, error))
    return cl.UsageError(error);
  // Only the first number is checked here; the following numbers first+1, first+2 ... are not
  // checked at this point.
  if (cl.IsSet(accountFromOption)) {
    bool number = false;
    const int first = cl.Value(accountFromOption).toInt(&number);
    if (!number) return cl.UsageError(QStringLiteral("--account-from: ожидается число: %1").arg(cl.Value(accountFromOption)));
    if (!FleetAccountFits(configuration.Settings, first, error)) return cl.UsageError(error);
    accounts = TFleetAccounts::Numbered(first);
  }
  TFleetWriteOptions options;
  // All jobs share this one configuration by pointer. It stays valid because RunFleet runs the
  // event loop and returns only when the run has ended.
  options.Configuration = &configuration;
  options.Verify = cl.IsSet(verifyOption);
  options.WaitSeconds = cl.Global().WaitSeconds;
  return RunFleet(cl, common, accounts, [&](const TFleetPort& port, const QString& log) {
    // Each job gets its own copy of the options, differing only in LogFile.
    TFleetWriteOptions own = options;
    own.LogFile = log;
    return std::make_unique<TFleetWriteJob>(port, own);
  });
}

int RunFleetUpdate(const QStringList& args) {
  TCliArguments cl(updateCommand.Name, updateCommand.Synopsis, updateCommand.Description + commonDescription);
  const QCommandLineOption mainOption("main", QStringLiteral("образ основной программы"), QStringLiteral("ФАЙЛ"));
  const QCommandLineOption bootOption("boot", QStringLiteral("образ загрузчика"), QStringLiteral("ФАЙЛ"));
  const QCommandLineOption forceOption("force", QStringLiteral("установить образ и тогда, когда его размер не подходит"));
  TFleetCommonOptions common;
  for (const auto& option : {mainOption, bootOption, forceOption}) cl.AddOption(option);
  common.AddTo(cl);
  cl.SetDefaultWait(updateCommand.DefaultWait);
  if (auto rc = cl.Parse(args, 0, 0)) return *rc;
  if (cl.IsSet(common.Again) && !cl.IsSet(common.WaitNext))
    return cl.UsageError(QStringLiteral("--again действует только с --wait-next"));
  TFleetUpdateOptions options;
  // The jobs get absolute paths; the empty check below runs on the raw values.
  options.MainFile = QFileInfo(cl.Value(mainOption)).absoluteFilePath();
  options.BootFile = QFileInfo(cl.Value(bootOption)).absoluteFilePath();
  if (cl.Value(mainOption).isEmpty() || cl.Value(bootOption).isEmpty())
    return cl.UsageError(QStringLiteral("Нужны --main и --boot"));
  // Checked once for the whole fleet, before any device is touched.
  const TCliUpdateImages images{CliReadImage(cl.Value(mainOption)), CliReadImage(cl.Value(bootOption))};
  if (auto rc = CliCheckUpdateImages(images, cl.IsSet(forceOption), CliOut)) return *rc;
  options.WaitSeconds = cl.Global().WaitSeconds;
  // A default TFleetAccounts assigns nothing, so each device keeps its own account.
  TFleetAccounts noAccounts;
  return RunFleet(cl, common, noAccounts, [&](const TFleetPort& port, const QString& log) {
    TFleetUpdateOptions own = options;
    own.LogFile = log;
    return std::make_unique<TFleetUpdateJob>(port, own);
  });
}

int RunFleetCommand(const QStringList& arguments) {
  QStringList args = arguments;
  // The sub-command word is taken out wherever it stands, and the remaining words, including
  // options before it, are parsed by the sub-command. For example, ["--port", "/dev/x", "write",
  // "a.KorvanCnf"] leaves ["--port", "/dev/x", "a.KorvanCnf"].
  const int at = SubcommandIndex(args);
  const QString sub = at < 0 ? QString() : args.takeAt(at);
  if (sub == "write") return RunFleetWrite(args);
  if (sub == "update") return RunFleetUpdate(args);
  // Help without a sub-command prints both helps, separated by an empty line, and returns update's
  // code.
  if (sub.isEmpty() && (args.contains("--help") || args.contains("-h"))) {
    RunFleetWrite({"--help"});
    CliOut(QString());
    return RunFleetUpdate({"--help"});
  }
  CliError(sub.isEmpty() ? QStringLiteral("Нужна команда: fleet write или fleet update")
                         : QStringLiteral("Неизвестная команда: fleet %1").arg(sub));
  CliError(QStringLiteral("Использование: korvan-cli fleet write|update ...   (korvan-cli fleet --help)"));
  return cliUsage;
}

// Registers "fleet" at static initialisation, through TCliCommandRegistrar.
TCliCommandRegistrar regFleet{TCliCommand{
    "fleet", QStringLiteral("запись конфигурации или обновление во многих устройствах (fleet write, fleet update)"),
    RunFleetCommand}};

}  // namespace
