// korvan-cli get: values of a configuration file for scripts, one a line.
#include <limits>

#include "cli/CliCommand.h"
#include "cli/CliKeys.h"
#include "common/Cp1251.h"
#include "config/Settings.h"

namespace {

int RunGet(const QStringList& args) {
  TCliArguments cl("get", "ФАЙЛ.KorvanCnf КЛЮЧ [КЛЮЧ ...]",
                   {QStringLiteral("Печатает значения параметров, по одному в строке, в том виде, в каком их "
                                   "принимает set:"),
                    QStringLiteral("числа — десятичными, строки — как есть, без кавычек. КЛЮЧ — как в show и set; "
                                   "все ключи: korvan-cli keys."),
                    QStringLiteral("Неизвестный ключ — код выхода 1, ничего не напечатано.")},
                   TCliArguments::FileOnly);
  // Needs the file and at least one key, with no upper limit. A returned code (help, or a usage
  // error) ends the command with that code.
  if (auto rc = cl.Parse(args, 2, std::numeric_limits<int>::max())) return *rc;
  const QStringList plain = cl.Plain();
  TSettingsList tree;
  if (!CliLoadSettingsFile(plain.first(), tree)) return cliFailed;
  // Every key is found before anything is printed: a script gets all its values or none.
  std::vector<const TSetting*> nodes;
  // The first unknown key stops the command; CliFindValueKey has already printed why.
  for (const QString& key : plain.mid(1)) {
    const TSetting* node = CliFindValueKey(tree, key);
    if (!node) return cliFailed;
    nodes.push_back(node);
  }
  // Strings are converted from CP1251 to UTF-8. Numbers are printed as unsigned 32-bit, so an
  // IntValue of -1 prints as 4294967295.
  for (const TSetting* node : nodes)
    CliOut(node->IsString() ? QString::fromStdString(Cp1251ToUtf8(node->StrValue))
                            : QString::number(static_cast<uint32_t>(node->IntValue)));
  return cliOk;
}

TCliCommandRegistrar getCommand{
    TCliCommand{"get", QStringLiteral("значения параметров файла конфигурации для сценариев"), RunGet}};

}  // namespace
