#pragma once
// korvan-cli's command table. Each command file registers its commands with a
// static TCliCommandRegistrar, so adding a command touches only its own file.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Exit codes of every command.
constexpr int cliOk = 0;
constexpr int cliFailed = 1;
constexpr int cliUsage = 2;

struct TCliCommand {
  QString Name;     // first word on the command line ("show", "tables")
  QString Summary;  // one line for the tool's --help
  // Runs the command with the arguments after its name; returns the exit code.
  std::function<int(const QStringList& args)> Run;
};

std::vector<TCliCommand>& CliCommands();

struct TCliCommandRegistrar {
  explicit TCliCommandRegistrar(TCliCommand command) { CliCommands().push_back(std::move(command)); }
};

// Output helpers: the command line speaks UTF-8.
void CliOut(const QString& text);    // one line to stdout
void CliError(const QString& text);  // one line to stderr
// A windows-1251 device text as a QString.
QString FromCp1251(const std::string& bytes);
std::string ToCp1251(const QString& text);
