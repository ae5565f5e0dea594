// The command line of every korvan-cli command: the global options, one
// QCommandLineParser per command, help from the declarations, and the stop of
// a device command by its time bound or by a signal.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "cli/CliCommand.h"
#include "device/VexaController.h"

namespace {

const QString msgUnknownOption = QStringLiteral("Неизвестный параметр: %1");
const QString msgExtraArgument = QStringLiteral("Лишний аргумент: %1");
const QString msgMissingArgument = QStringLiteral("Не хватает аргументов");
const QString msgBadWait = QStringLiteral("--wait: ожидается целое число секунд не меньше 0: %1");
const QString msgBadTimeout = QStringLiteral("--timeout: ожидается положительное число секунд: %1");
const QString msgBadLog = QStringLiteral("Не могу открыть протокол обмена (%1): %2");
const QString msgTimedOut = QStringLiteral("Команда не завершилась за %1 с (--timeout) и прервана");
const QString msgTransferCancelled = QStringLiteral("Передача файла отменена");
const QString msgInterrupted = QStringLiteral("Команда прервана (%1)");

// The global options: name, value name, help text.
struct TGlobalOption {
  const char* Name;
  const char* ValueName;
  const char* Help;
};
// One table serves both main's check of leading options and each command's parser.
const TGlobalOption globalOptions[] = {
    {"port", "PATH", "последовательный порт (иначе KORVAN_PORT, иначе поиск по USB)"},
    {"log", "FILE", "протокол обмена с устройством"},
    {"wait", "SECONDS", "сколько ждать подключения устройства"},
    {"timeout", "SECONDS", "предел времени всей команды; по его истечении передача отменяется, код выхода 1"},
};

bool IsGlobalOptionName(const QString& name) {
  for (const auto& g : globalOptions)
    if (name == QLatin1String(g.Name)) return true;
  return false;
}

QString OptionNames(const QCommandLineOption& option) {
  QStringList names;
  // Single-letter names get one dash and the rest two, so {"h","help"} prints as "-h, --help".
  for (const QString& n : option.names()) names << (n.size() == 1 ? "-" : "--") + n;
  QString text = names.join(", ");
  if (!option.valueName().isEmpty()) text += ' ' + option.valueName();
  return text;
}

QString OptionHelpLine(const QCommandLineOption& option) {
  QString help = option.description();
  if (!option.defaultValues().isEmpty())
    help += QStringLiteral(" (по умолчанию %1)").arg(option.defaultValues().join(','));
  // The width -20 left-aligns the option names, so the help texts line up.
  return QStringLiteral("  %1 %2").arg(OptionNames(option), -20).arg(help);
}

// Write end and read end of the pipe that carries signals to the event loop.
int signalPipe[2] = {-1, -1};

extern "C" void OnStopSignal(int signal) {
  const int saved = errno;
  // The signal number fits in a byte, and OnSignal tells SIGINT from SIGTERM by it.
  const char byte = static_cast<char>(signal);
  // A full pipe already holds a stop; nothing else may be done in a handler.
  if (signalPipe[1] >= 0 && ::write(signalPipe[1], &byte, 1) < 0) errno = saved;
  // errno is restored, so the code the signal interrupted still sees its own errno.
  errno = saved;
}

}  // namespace

std::optional<QStringList> CliTakeLeadingGlobalOptions(QStringList& args) {
  QStringList taken;
  // Taking stops at the first word without "--", and at --help and --version, which main handles
  // itself.
  while (!args.isEmpty() && args.first().startsWith("--") && args.first() != "--help" &&
         args.first() != "--version") {
    const QString word = args.first();
    // "--port=/dev/x" gives the name "port". "--port /dev/x" is two words, and the second is taken
    // below as the value.
    const QString name = word.mid(2).section('=', 0, 0);
    if (!IsGlobalOptionName(name)) {
      CliError(msgUnknownOption.arg(word) + QStringLiteral(" (korvan-cli --help)"));
      return std::nullopt;
    }
    taken << args.takeFirst();
    // The value travels with its option; a missing one is the command's to report.
    if (!word.contains('=') && !args.isEmpty()) taken << args.takeFirst();
  }
  return taken;
}

TCliArguments::TCliArguments(const QString& command, const QString& synopsis, const QStringList& description,
                             TKind kind)
    : Command(command), Synopsis(synopsis), Description(description), Kind(kind) {
  // Long options may also be written with one dash, so "-port" means "--port".
  Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  for (const auto& g : globalOptions)
    Globals.emplace_back(QString::fromLatin1(g.Name), QString::fromUtf8(g.Help), QString::fromLatin1(g.ValueName));
  // Help goes last; PrintHelp relies on Globals.back() being this option.
  Globals.emplace_back(QStringList{"h", "help"}, QStringLiteral("эта справка"));
}

void TCliArguments::AddOption(const QCommandLineOption& option) { Own.push_back(option); }

void TCliArguments::SetDefaultWait(int seconds) { DefaultWait = seconds; }

QString TCliArguments::UsageLine() const {
  return QStringLiteral("Использование: korvan-cli %1 %2").arg(Command, Synopsis).trimmed();
}

void TCliArguments::PrintHelp() const {
  CliOut(UsageLine());
  for (const QString& line : Description) CliOut(line);
  // A file command's only global option is --help, listed with its own.
  std::vector<QCommandLineOption> own = Own;
  if (Kind == FileOnly) own.push_back(Globals.back());
  if (!own.empty()) {
    CliOut(QStringLiteral("Параметры:"));
    for (const auto& o : own) CliOut(OptionHelpLine(o));
  }
  // Only device commands list the global options, with defaults filled in at print time from
  // DefaultWait and cliDefaultTimeoutSeconds.
  if (Kind == Device) {
    CliOut(QStringLiteral("Общие параметры (до или после команды):"));
    for (QCommandLineOption o : Globals) {
      if (o.names().first() == "wait") o.setDefaultValue(QString::number(DefaultWait));
      if (o.names().first() == "timeout") o.setDefaultValue(QString::number(cliDefaultTimeoutSeconds));
      CliOut(OptionHelpLine(o));
    }
  }
  CliOut(QStringLiteral("Коды выхода: 0 успех, 1 ошибка или различие, 2 неправильный вызов."));
}

// The result is always cliUsage, so callers can return it as it is.
int TCliArguments::UsageError(const QString& reason) const {
  if (!reason.isEmpty()) CliError(reason);
  CliError(UsageLine() + QStringLiteral("   (korvan-cli %1 --help)").arg(Command));
  return cliUsage;
}

std::optional<int> TCliArguments::Parse(const QStringList& args, int minPlain, int maxPlain) {
  // Options are registered only here, so an AddOption after Parse is never seen by the parser.
  for (const auto& o : Own) Parser.addOption(o);
  for (const auto& o : Globals) Parser.addOption(o);
  // A program name is prepended because QCommandLineParser skips the first element as the program.
  if (!Parser.parse(QStringList{"korvan-cli"} + args)) {
    const QStringList unknown = Parser.unknownOptionNames();
    if (!unknown.isEmpty())
      return UsageError(msgUnknownOption.arg((unknown.first().size() == 1 ? "-" : "--") + unknown.first()));
    return UsageError(Parser.errorText());
  }
  if (Parser.isSet(QStringLiteral("help"))) {
    PrintHelp();
    return cliOk;
  }
  FPlain = Parser.positionalArguments();
  // With maxPlain 1 and three plain words, the second word is reported as extra.
  if (FPlain.size() > maxPlain) return UsageError(msgExtraArgument.arg(FPlain.value(maxPlain)));
  if (FPlain.size() < minPlain) return UsageError(msgMissingArgument);

  FGlobal.Port = Parser.value(QStringLiteral("port"));
  FGlobal.LogFile = Parser.value(QStringLiteral("log"));
  FGlobal.WaitSeconds = DefaultWait;
  if (Parser.isSet(QStringLiteral("wait"))) {
    bool ok = false;
    const QString text = Parser.value(QStringLiteral("wait"));
    FGlobal.WaitSeconds = text.toInt(&ok);
    // toInt rejects "1.5" and "abc"; 0 is accepted.
    if (!ok || FGlobal.WaitSeconds < 0) return UsageError(msgBadWait.arg(text));
  }
  FGlobal.TimeoutSeconds = cliDefaultTimeoutSeconds;
  if (Parser.isSet(QStringLiteral("timeout"))) {
    bool ok = false;
    const QString text = Parser.value(QStringLiteral("timeout"));
    FGlobal.TimeoutSeconds = text.toDouble(&ok);
    // Written as !(x > 0), the test also rejects NaN. The upper bound is 86400 seconds, one day.
    if (!ok || !(FGlobal.TimeoutSeconds > 0) || FGlobal.TimeoutSeconds > 24 * 3600.0)
      return UsageError(msgBadTimeout.arg(text));
  }
  if (Parser.isSet(QStringLiteral("log"))) {
    // A protocol log that cannot be written would be lost without a word.
    QFile log(FGlobal.LogFile);
    // Append mode creates a missing log and keeps an existing one. An empty --log value is
    // rejected before the open is tried.
    if (FGlobal.LogFile.isEmpty() || !log.open(QIODevice::Append))
      return UsageError(msgBadLog.arg(FGlobal.LogFile, log.errorString()));
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------

TCliStop::TCliStop(double timeoutSeconds, QObject* parent) : QObject(parent) {
  FBound.setSingleShot(true);
  // Seconds to whole milliseconds: 0.5 becomes 500 and 0.0004 becomes 0. The bound is armed only
  // for a positive timeout.
  FBound.setInterval(static_cast<int>(timeoutSeconds * 1000));
  connect(&FBound, &QTimer::timeout, this, [this, timeoutSeconds] {
    FBoundRanOut = true;
    Raise(msgTimedOut.arg(timeoutSeconds));
  });
  if (timeoutSeconds > 0) FBound.start();
  // The pipe is created once per process and shared by every TCliStop. Non-blocking means the
  // handler never waits on a full pipe. When pipe2 fails, there is no notifier and the handler
  // writes nothing.
  if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) signalPipe[0] = signalPipe[1] = -1;
  if (signalPipe[0] >= 0) {
    FNotifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, &TCliStop::OnSignal);
  }
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART resumes system calls the signal interrupted, instead of making them fail.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

// The pipe and its notifier's read end stay open; only the handlers go back to the defaults.
TCliStop::~TCliStop() {
  // From here on a signal ends the program the usual way.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

void TCliStop::OnSignal() {
  char byte = 0;
  if (::read(signalPipe[0], &byte, 1) != 1) return;
  // A signal after a stop emits StopAgain and keeps the first reason.
  if (Stopped()) {
    emit StopAgain();
    return;
  }
  Raise(msgInterrupted.arg(byte == SIGINT ? QStringLiteral("Ctrl-C") : QStringLiteral("SIGTERM")));
}

void TCliStop::Raise(const QString& reason) {
  // The first reason wins. Stopping the bound keeps a later timeout from replacing an earlier
  // signal.
  if (Stopped()) return;
  FBound.stop();
  FReason = reason;
  emit Stop();
}

bool CliCancelTransfer(TVexaController& controller) {
  // When the controller has nothing to cancel, this returns false and prints nothing.
  if (!controller.CancelTransfer()) return false;
  CliError(msgTransferCancelled);
  if (!controller.ComPort()) return true;
  QElapsedTimer waited;
  waited.start();
  QEventLoop loop;
  // It waits at most 500 ms for the port to send what is queued, checking every 10 ms in a local
  // event loop so the port keeps working. Without a port, it returns at once.
  while (controller.ComPort()->IsOpen() && controller.ComPort()->BytesToWrite() > 0 && waited.elapsed() < 500) {
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}
