// Configuration file commands: new, show, set, diff. Every command works on a
// settings tree freshly built from the built-in schema with every default, as
// the configurator does before it opens a file.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "cli/CliCommand.h"
#include "codes/CidEpafImage.h"
#include "codes/CodesMessages.h"
#include "common/Cp1251.h"
#include "config/SettingsFile.h"
#include "config/SettingsKey.h"
#include "config/SettingsXml.h"

namespace {

const QString msgSchemaFailed = QStringLiteral("Ошибка инициализации параметров");
const QString msgUnknownKey = QStringLiteral("Неизвестный параметр: %1");
const QString msgNotAValue = QStringLiteral("Параметр %1 — группа или массив, а не значение");
const QString msgBadAssignment = QStringLiteral("Ожидается ПАРАМЕТР=ЗНАЧЕНИЕ: %1");

bool IsHelp(const QStringList& args) { return args.contains("--help") || args.contains("-h"); }

// Prints the usage lines: to stdout when asked for, to stderr on a usage error.
int Usage(const QStringList& lines, bool asked) {
  for (const QString& line : lines) asked ? CliOut(line) : CliError(line);
  return asked ? cliOk : cliUsage;
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString FullPath(const QString& path) { return QFileInfo(path).absoluteFilePath(); }
QString Utf8(const std::string& text) { return QString::fromStdString(text); }

bool BuildTree(TSettingsList& tree) {
  if (BuildDefaultSettings(tree)) return true;
  CliError(msgSchemaFailed);
  return false;
}

// Builds the default tree and loads a configuration file onto it; reports a
// file that does not load with the configurator's own messages.
bool LoadFile(const QString& path, TSettingsList& tree) {
  if (!BuildTree(tree)) return false;
  const std::string full = LocalPath(FullPath(path));
  if (!QFileInfo(path).isFile()) {
    CliError(Utf8(MsgConfigFileMissing(full)));
    return false;
  }
  if (!LoadSettingsFromCmlFile(LocalPath(path), &tree)) {
    CliError(Utf8(MsgConfigFileInvalid(full)));
    return false;
  }
  return true;
}

bool SaveFile(const QString& path, const TSettingsList& tree) {
  if (SaveSettingsToCmlFile(LocalPath(path), &tree)) return true;
  CliError(Utf8(MsgConfigFileWriteError(LocalPath(FullPath(path)))));
  return false;
}

const char* TypeName(const TSetting& node) {
  switch (node.TagType) {
    case ttBit: return "BIT";
    case ttByte: return "BYTE";
    case ttWord: return "WORD";
    case ttDWord: return "DWORD";
    default: return "STRING";
  }
}

// Numbers are shown as the unsigned value the device receives.
std::string NumberText(const TSetting& node) { return std::to_string(static_cast<uint32_t>(node.IntValue)); }

// A device string quoted, with quotes, backslashes and control characters
// escaped (EscapeFormat takes the code), so every value stays on its line.
std::string EscapedText(const std::string& cp1251, const char* escapeFormat, bool escapeDelete) {
  std::string out = "\"";
  for (char c : Cp1251ToUtf8(cp1251)) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || (escapeDelete && u == 0x7F)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, escapeFormat, u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string QuotedText(const std::string& cp1251) { return EscapedText(cp1251, "\\x%02X", true); }
std::string JsonText(const std::string& cp1251) { return EscapedText(cp1251, "\\u%04X", false); }

std::string ValueText(const TSetting& node) { return node.IsString() ? QuotedText(node.StrValue) : NumberText(node); }

// Tree output goes out in one piece: hundreds of lines, one write.
void Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

int RunNew(const QStringList& args) {
  const QStringList usage = {
      QStringLiteral("Использование: korvan-cli new ФАЙЛ.KorvanCnf"),
      QStringLiteral("Записывает конфигурацию по умолчанию (4096 байт) и рядом с ней таблицы преобразования"),
      QStringLiteral("ФАЙЛ.KorvanCid — копию таблиц по умолчанию KorvanGsm3Config.KorvanCid из папки программы.")};
  if (IsHelp(args) || args.size() != 1) return Usage(usage, IsHelp(args));
  TSettingsList tree;
  if (!BuildTree(tree)) return cliFailed;

  // The default tables are loaded first, so a missing table file writes nothing.
  const QString defaultTables = QDir(QCoreApplication::applicationDirPath()).filePath(defaultTablesFileName);
  if (!QFileInfo(defaultTables).isFile()) {
    CliError(Utf8(CodesMessage::MissingDefaultTables));
    return cliFailed;
  }
  TCidEpafTypesList cidEpaf;
  TEpafCidList epafCid;
  TPartObjNumberList objects;
  if (!LoadCidEpafFromCmlFile(LocalPath(defaultTables), &cidEpaf, &objects, &epafCid)) {
    CliError(Utf8(CodesMessage::DefaultTablesLoadError));
    return cliFailed;
  }
  if (!SaveFile(args.first(), tree)) return cliFailed;
  const std::string companion = CidEpaf_CompanionFileName(LocalPath(args.first()));
  if (!SaveCidEpafToCmlFile(companion, &cidEpaf, &objects, &epafCid)) {
    CliError(Utf8(CodesMessage::TablesWriteError(LocalPath(FullPath(QFile::decodeName(companion.c_str()))))));
    return cliFailed;
  }
  return cliOk;
}

int RunShow(const QStringList& args) {
  const QStringList usage = {
      QStringLiteral("Использование: korvan-cli show ФАЙЛ.KorvanCnf [--json]"),
      QStringLiteral("Печатает все параметры файла конфигурации в порядке дерева: путь тегов, имя, значение"),
      QStringLiteral("и откуда оно (из файла или по умолчанию). --json: массив объектов"),
      QStringLiteral("{\"path\":[...],\"name\":...,\"type\":...,\"value\":...,\"loaded\":...}.")};
  if (IsHelp(args)) return Usage(usage, true);
  QStringList rest = args;
  const bool json = rest.removeAll("--json") > 0;
  if (rest.size() != 1 || rest.first().startsWith("--")) return Usage(usage, false);
  TSettingsList tree;
  if (!LoadFile(rest.first(), tree)) return cliFailed;

  std::string out;
  if (json) {
    out = "[";
    bool first = true;
    ForEachValueNode(tree, [&](const TSetting& node) {
      out += first ? "\n" : ",\n";
      first = false;
      out += "{\"path\":[";
      for (int level = 0; level <= node.Level; ++level) {
        if (level > 0) out += ',';
        out += std::to_string(node.Tag(level));
      }
      out += "],\"name\":" + JsonText(node.Name) + ",\"type\":\"" + TypeName(node) + "\",\"value\":";
      out += node.IsString() ? JsonText(node.StrValue) : NumberText(node);
      out += node.Loaded ? ",\"loaded\":true}" : ",\"loaded\":false}";
    });
    out += "\n]\n";
  } else {
    const std::string fromFile = "из файла", byDefault = "по умолчанию";
    ForEachValueNode(tree, [&](const TSetting& node) {
      out += SettingTagPath(node) + '\t' + node.Name + '\t' + ValueText(node) + '\t' +
             (node.Loaded ? fromFile : byDefault) + '\n';
    });
  }
  Print(out);
  return cliOk;
}

int RunSet(const QStringList& args) {
  const QStringList usage = {
      QStringLiteral("Использование: korvan-cli set ФАЙЛ.KorvanCnf ПАРАМЕТР=ЗНАЧЕНИЕ [ПАРАМЕТР=ЗНАЧЕНИЕ ...]"),
      QStringLiteral("Меняет параметры в файле конфигурации и записывает его. ПАРАМЕТР — путь тегов (21.0.4.1)"),
      QStringLiteral("или путь имён с номерами элементов (ACCOUNT, CSP.1.APN, ZONE.0.STATE_CODE.1)."),
      QStringLiteral("Значение проверяется по пределам параметра; при ошибке файл не меняется.")};
  if (IsHelp(args)) return Usage(usage, true);
  if (args.size() < 2) return Usage(usage, false);
  for (int i = 1; i < args.size(); ++i)
    if (args[i].indexOf('=') <= 0) {
      CliError(msgBadAssignment.arg(args[i]));
      return Usage(usage, false);
    }
  TSettingsList tree;
  if (!LoadFile(args.first(), tree)) return cliFailed;

  // Every value is checked before any is stored: a refused value writes nothing.
  std::vector<std::pair<TSetting*, TSettingValue>> changes;
  for (int i = 1; i < args.size(); ++i) {
    const qsizetype eq = args[i].indexOf('=');
    const QString key = args[i].left(eq);
    TSetting* node = FindSettingByKey(tree, key.toStdString());
    if (!node) {
      CliError(msgUnknownKey.arg(key));
      return cliFailed;
    }
    if (node->IsContainer()) {
      CliError(msgNotAValue.arg(key));
      return cliFailed;
    }
    TSettingValue value;
    std::string message;
    if (!CheckSettingValue(*node, args[i].mid(eq + 1).toStdString(), key.toStdString(), value, message)) {
      CliError(Utf8(message));
      return cliFailed;
    }
    changes.emplace_back(node, value);
  }
  for (const auto& [node, value] : changes) StoreSettingValue(*node, value);
  return SaveFile(args.first(), tree) ? cliOk : cliFailed;
}

int RunDiff(const QStringList& args) {
  const QStringList usage = {
      QStringLiteral("Использование: korvan-cli diff A.KorvanCnf B.KorvanCnf"),
      QStringLiteral("Печатает параметры, значения которых различаются: путь тегов, имя, значение в A, значение в B."),
      QStringLiteral("Код выхода 0, когда конфигурации совпадают, 1, когда различаются.")};
  if (IsHelp(args)) return Usage(usage, true);
  if (args.size() != 2) return Usage(usage, false);
  TSettingsList a, b;
  if (!LoadFile(args[0], a) || !LoadFile(args[1], b)) return cliFailed;
  std::vector<const TSetting*> left, right;
  ForEachValueNode(a, [&](const TSetting& node) { left.push_back(&node); });
  ForEachValueNode(b, [&](const TSetting& node) { right.push_back(&node); });
  std::string out;
  for (size_t i = 0; i < left.size() && i < right.size(); ++i) {
    const TSetting& x = *left[i];
    const TSetting& y = *right[i];
    if (x.IntValue == y.IntValue && x.StrValue == y.StrValue) continue;
    out += SettingTagPath(x) + '\t' + x.Name + '\t' + ValueText(x) + '\t' + ValueText(y) + '\n';
  }
  Print(out);
  return out.empty() ? cliOk : cliFailed;
}

TCliCommandRegistrar newCommand{
    TCliCommand{"new", QStringLiteral("создать файл конфигурации по умолчанию"), RunNew}};
TCliCommandRegistrar showCommand{
    TCliCommand{"show", QStringLiteral("показать параметры файла конфигурации"), RunShow}};
TCliCommandRegistrar setCommand{
    TCliCommand{"set", QStringLiteral("изменить параметры в файле конфигурации"), RunSet}};
TCliCommandRegistrar diffCommand{
    TCliCommand{"diff", QStringLiteral("сравнить два файла конфигурации"), RunDiff}};

}  // namespace
