// korvan-cli: the product's command-line front end.
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstdio>

#include "cli/CliCommand.h"
#include "common/CommonUtils.h"

// As a function-local static, the list is built on first use, even by objects constructed before
// main in other files.
std::vector<TCliCommand>& CliCommands() {
  static std::vector<TCliCommand> commands;
  return commands;
}

void CliOut(const QString& text) {
  // One call prints one line, encoded as UTF-8.
  const QByteArray bytes = text.toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

void CliError(const QString& text) {
  // Flushing stdout first keeps earlier output above the error when both streams go to the same
  // terminal.
  std::fflush(stdout);
  const QByteArray bytes = text.toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

QString FromCp1251(const std::string& bytes) {
  // Strings from the device and settings files are in windows-1251; FromCp1251 and ToCp1251
  // convert them both ways.
  QStringDecoder decoder("windows-1251");
  return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string ToCp1251(const QString& text) {
  QStringEncoder encoder("windows-1251");
  const QByteArray bytes = encoder(text);
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

namespace {

void PrintToolHelp() {
  CliOut(QStringLiteral("Использование: korvan-cli [ОБЩИЕ ПАРАМЕТРЫ] КОМАНДА [ПАРАМЕТРЫ]   (korvan-cli КОМАНДА --help)"));
  CliOut(QStringLiteral("Сервисная программа Korvan GSM III для командной строки. Команды:"));
  // Sorting a copy leaves the list main searches in its registration order.
  auto commands = CliCommands();
  std::sort(commands.begin(), commands.end(),
            [](const TCliCommand& a, const TCliCommand& b) { return a.Name < b.Name; });
  // The width -14 pads command names on the right, so the summaries line up.
  for (const auto& c : commands) CliOut(QStringLiteral("  %1 %2").arg(c.Name, -14).arg(c.Summary));
  CliOut(QStringLiteral("Общие параметры команд с устройством (и diff --device), до или после команды: "
                        "--port PATH, --log FILE, --wait SECONDS, --timeout SECONDS (по умолчанию %1)")
             .arg(cliDefaultTimeoutSeconds));
  CliOut(QStringLiteral("  -V, --version  версия программы"));
  CliOut(QStringLiteral("Коды выхода: 0 успех, 1 ошибка или различие, 2 неправильный вызов."));
  CliOut(QStringLiteral("Версия %1").arg(QString::fromStdString(ProductFileVersion())));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("korvan-cli");
  // Every failure of the user's files and ports is printed with its reason.
  ErrLogSkipsUserErrors = true;
  // The parsers' own messages (a missing value ...) and the serial port's
  // (a port another program holds) in Russian.
  QTranslator qtTexts, serialPortTexts;
  const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // Each translation is installed only if found; otherwise Qt's own texts stay in English. Both
  // translators live until main returns.
  if (qtTexts.load(QStringLiteral("qtbase_ru"), translations)) QCoreApplication::installTranslator(&qtTexts);
  if (serialPortTexts.load(QStringLiteral("qtserialport_ru"), translations))
    QCoreApplication::installTranslator(&serialPortTexts);
  QStringList args = QCoreApplication::arguments().mid(1);
  // Global options placed before the command name are taken off here and later put in front of the
  // command's own arguments. For example, "--port X get F K" runs get with "--port X F K".
  const std::optional<QStringList> leading = CliTakeLeadingGlobalOptions(args);
  // The unknown option has already been printed.
  if (!leading) return cliUsage;
  if (args.isEmpty()) {
    PrintToolHelp();
    return cliUsage;
  }
  const QString name = args.takeFirst();
  if (name == "--help" || name == "-h" || name == "help") {
    PrintToolHelp();
    return cliOk;
  }
  if (name == "--version" || name == "-V") {
    CliOut(QStringLiteral("korvan-cli %1").arg(QString::fromStdString(ProductFileVersion())));
    return cliOk;
  }
  for (const auto& c : CliCommands())
    if (c.Name == name) return c.Run(*leading + args);
  CliError(QStringLiteral("Неизвестная команда: %1 (korvan-cli --help)").arg(name));
  return cliUsage;
}
