#pragma once
// korvan-cli's command table. Each command file registers its commands with a
// static TCliCommandRegistrar, so adding a command touches only its own file.
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Exit codes of every command.
constexpr int cliOk = 0;
constexpr int cliFailed = 1;
constexpr int cliUsage = 2;

struct TCliCommand {
  QString Name;     // first word on the command line ("show", "tables")
  QString Summary;  // one line for the tool's --help
  // Runs the command with the arguments after its name (the global options
  // given before the name come first); returns the exit code.
  std::function<int(const QStringList& args)> Run;
};

std::vector<TCliCommand>& CliCommands();

struct TCliCommandRegistrar {
  explicit TCliCommandRegistrar(TCliCommand command) { CliCommands().push_back(std::move(command)); }
};

// Output helpers: the command line speaks UTF-8.
void CliOut(const QString& text);    // one line to stdout
void CliError(const QString& text);  // one line to stderr
// A UTF-8 text of the core (its messages) as a QString.
inline QString Utf8(const std::string& text) { return QString::fromStdString(text); }
// A windows-1251 device text as a QString.
QString FromCp1251(const std::string& bytes);
std::string ToCp1251(const QString& text);

// Builds the default settings tree and loads the configuration file Path onto
// it; a file that does not load is reported with the configurator's messages.
class TSettingsList;
bool CliLoadSettingsFile(const QString& path, TSettingsList& tree);

// Warns on stderr when Path is not a well-formed configuration block (4096
// bytes, matching CRC-32); the file is still decoded as the product does.
void CliWarnIfNotConfigurationBlock(const QString& path);

// The options every command takes, before or after its name.
struct TCliGlobalOptions {
  QString Port;                // fixed serial device; empty: KORVAN_PORT or USB discovery
  QString LogFile;             // protocol log
  int WaitSeconds = 30;        // how long the device may take to appear
  double TimeoutSeconds = 600; // bound of the whole command
};

// Default of --timeout: a firmware update at line rate with the device's own
// installation time fits well within it.
constexpr double cliDefaultTimeoutSeconds = 600;

// Takes the global options written before the command's name off the front of
// Args (the command's parser reads them again). Returns them, or nothing when
// Args starts with an option that is not global (message printed).
std::optional<QStringList> CliTakeLeadingGlobalOptions(QStringList& args);

// The command line of one command: its own options, the global ones and its
// plain arguments, parsed with QCommandLineParser. Help comes from the same
// declarations.
class TCliArguments {
public:
  // A command that works on files alone still accepts the global options (a
  // script may pass them to every command) but its help does not offer them.
  enum TKind { Device, FileOnly };
  // Synopsis: what follows the command's name ("ФАЙЛ.KorvanCnf [--json]");
  // Description: lines printed under the usage line by --help.
  TCliArguments(const QString& command, const QString& synopsis, const QStringList& description,
                TKind kind = Device);

  void AddOption(const QCommandLineOption& option);
  // Default of --wait for this command (seconds).
  void SetDefaultWait(int seconds);

  // Parses Args with MinPlain ... MaxPlain plain arguments. Returns nothing
  // when the command is to run, else the exit code to end with: 0 after
  // --help, 2 after a usage error (reason and usage line on stderr).
  std::optional<int> Parse(const QStringList& args, int minPlain, int maxPlain);

  bool IsSet(const QCommandLineOption& option) const { return Parser.isSet(option); }
  QString Value(const QCommandLineOption& option) const { return Parser.value(option); }
  // Every value of an option given more than once (--port of the fleet commands).
  QStringList Values(const QString& name) const { return Parser.values(name); }
  const QStringList& Plain() const { return FPlain; }
  const TCliGlobalOptions& Global() const { return FGlobal; }

  // Prints Reason and the usage line on stderr; returns cliUsage.
  int UsageError(const QString& reason) const;
  void PrintHelp() const;

private:
  QString UsageLine() const;

  QString Command;
  QString Synopsis;
  QStringList Description;
  TKind Kind;
  QCommandLineParser Parser;
  std::vector<QCommandLineOption> Own;
  std::vector<QCommandLineOption> Globals;
  int DefaultWait = 30;
  QStringList FPlain;
  TCliGlobalOptions FGlobal;
};

// Ends a device command from outside its workflow: the --timeout bound runs
// out, or SIGINT/SIGTERM arrives. Signals reach the event loop through a pipe
// written by the handler and read by a socket notifier, so the command winds
// down on the one thread. The handlers are in place while the object lives.
class TCliStop : public QObject {
  Q_OBJECT
public:
  // TimeoutSeconds of 0 or less: no bound, only the signals stop.
  explicit TCliStop(double timeoutSeconds, QObject* parent = nullptr);
  ~TCliStop() override;

  bool Stopped() const { return !FReason.isEmpty(); }
  // The stop came from the time bound, not from a signal.
  bool BoundRanOut() const { return FBoundRanOut; }
  // Why the command ends (printed on stderr by the command).
  const QString& Reason() const { return FReason; }

signals:
  // Once, when the command must end.
  void Stop();
  // A signal came again after the stop: the user insists.
  void StopAgain();

private:
  void OnSignal();
  void Raise(const QString& reason);

  QTimer FBound;
  std::unique_ptr<QSocketNotifier> FNotifier;
  QString FReason;
  bool FBoundRanOut = false;
};

// Ends a transfer of Controller on the line and gives its last bytes time to
// leave the port (at most half a second) before the port is closed; prints
// that the transfer was cancelled. False when no transfer was in progress.
class TVexaController;
bool CliCancelTransfer(TVexaController& controller);
