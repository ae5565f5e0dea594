// Configuration file commands: new, show, set, diff. Every command works on a
// settings tree freshly built from the built-in schema with every default, as
// the configurator does before it opens a file.
#include <QFile>
#include <QFileInfo>
#include <limits>

#include "cli/CliCommand.h"
#include "cli/CliKeys.h"
#include "codes/CidEpafImage.h"
#include "codes/CodesMessages.h"
#include "common/CommonUtils.h"
#include "common/Cp1251.h"
#include "common/FileUtils.h"
#include "config/SettingsFile.h"
#include "config/SettingsKey.h"
#include "config/SettingsXml.h"
#include "workflows/ProgramPaths.h"

namespace {

const QString msgSchemaFailed = QStringLiteral("Ошибка инициализации параметров");
const QString msgBadAssignment = QStringLiteral("Ожидается КЛЮЧ=ЗНАЧЕНИЕ: %1");
const QString msgFileExists = QStringLiteral("Файл %1 уже существует; --force перезаписывает его");
const QString msgNotBlockLength = QStringLiteral("файл %1 не является блоком конфигурации: %2 байт вместо 4096");
const QString msgNotBlockCrc = QStringLiteral("файл %1 не является блоком конфигурации: контрольная сумма не совпадает");
const QString msgNotBlockRefused = QStringLiteral("Не записано: %1 (--force записывает его всё равно)");
const QString msgNotBlockWarning = QStringLiteral("Внимание: %1");

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString FullPath(const QString& path) { return QFileInfo(path).absoluteFilePath(); }
QString Utf8(const std::string& text) { return QString::fromStdString(text); }

bool BuildTree(TSettingsList& tree) {
  if (BuildDefaultSettings(tree)) return true;
  CliError(msgSchemaFailed);
  return false;
}

}  // namespace

bool CliLoadSettingsFile(const QString& path, TSettingsList& tree) {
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

namespace {

bool SaveFile(const QString& path, const TSettingsList& tree) {
  if (SaveSettingsToCmlFile(LocalPath(path), &tree)) return true;
  CliError(Utf8(MsgConfigFileWriteError(LocalPath(FullPath(path)))));
  return false;
}

// Why Path is not a well-formed configuration block (length, checksum); empty
// when it is one or cannot be read (loading reports that).
QString NotConfigurationBlockReason(const QString& path) {
  TByteArray block;
  if (!ReadFileBytes(LocalPath(path), block)) return QString();
  const QString full = FullPath(path);
  if (block.size() != settingsBlockSize) return msgNotBlockLength.arg(full).arg(block.size());
  const uint32_t stored = block[4092] | (block[4093] << 8) | (block[4094] << 16) | (uint32_t(block[4095]) << 24);
  if (GetCrc32(block.data(), settingsImageMax, 0) != stored) return msgNotBlockCrc.arg(full);
  return QString();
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
std::string JsonValue(const TSetting& node) { return node.IsString() ? JsonText(node.StrValue) : NumberText(node); }

// The tag path as a JSON array: [21,0,4,1].
std::string JsonPath(const TSetting& node) {
  std::string out = "[";
  for (int level = 0; level <= node.Level; ++level) {
    if (level > 0) out += ',';
    out += std::to_string(node.Tag(level));
  }
  return out + "]";
}

// Tree output goes out in one piece: hundreds of lines, one write.
void Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

int RunNew(const QStringList& args) {
  TCliArguments cl("new", "ФАЙЛ.KorvanCnf [--force]",
                   {QStringLiteral("Записывает конфигурацию по умолчанию (4096 байт) и рядом с ней таблицы преобразования"),
                    QStringLiteral("ФАЙЛ.KorvanCid — копию таблиц по умолчанию KorvanGsm3Config.KorvanCid из папки "
                                   "программы (у установленной копии — из папки её данных)."),
                    QStringLiteral("Существующие файлы не перезаписываются без --force.")},
                   TCliArguments::FileOnly);
  const QCommandLineOption forceOption("force", QStringLiteral("перезаписать существующие файлы"));
  cl.AddOption(forceOption);
  if (auto rc = cl.Parse(args, 1, 1)) return *rc;
  const QString file = cl.Plain().first();
  TSettingsList tree;
  if (!BuildTree(tree)) return cliFailed;

  const std::string companion = CidEpaf_CompanionFileName(LocalPath(file));
  if (!cl.IsSet(forceOption))
    for (const QString& target : {file, QFile::decodeName(companion.c_str())})
      if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
        CliError(msgFileExists.arg(FullPath(target)));
        return cliFailed;
      }

  // The default tables are loaded first, so a missing table file writes nothing.
  const QString defaultTables = ProgramDataPath(ProgramFolderPath(), defaultTablesFileName);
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
  if (!SaveFile(file, tree)) return cliFailed;
  if (!SaveCidEpafToCmlFile(companion, &cidEpaf, &objects, &epafCid)) {
    CliError(Utf8(CodesMessage::TablesWriteError(LocalPath(FullPath(QFile::decodeName(companion.c_str()))))));
    return cliFailed;
  }
  return cliOk;
}

int RunShow(const QStringList& args) {
  TCliArguments cl(
      "show", "ФАЙЛ.KorvanCnf [--json]",
      {QStringLiteral("Печатает все параметры файла конфигурации в порядке дерева: путь тегов, ключ (как его "
                      "принимает set),"),
       QStringLiteral("значение и откуда оно (из файла или по умолчанию).")},
      TCliArguments::FileOnly);
  const QCommandLineOption jsonOption(
      "json", QStringLiteral("массив объектов {\"path\":[...],\"key\":...,\"name\":...,\"type\":...,\"value\":...,"
                             "\"loaded\":...}"));
  cl.AddOption(jsonOption);
  if (auto rc = cl.Parse(args, 1, 1)) return *rc;
  const QString file = cl.Plain().first();
  TSettingsList tree;
  if (!CliLoadSettingsFile(file, tree)) return cliFailed;
  CliWarnIfNotConfigurationBlock(file);

  std::string out;
  if (cl.IsSet(jsonOption)) {
    out = "[";
    bool first = true;
    ForEachValueNodeKey(tree, [&](const TSetting& node, const std::string& key) {
      out += first ? "\n" : ",\n";
      first = false;
      out += "{\"path\":" + JsonPath(node) + ",\"key\":" + JsonText(key) + ",\"name\":" + JsonText(node.Name) +
             ",\"type\":\"" + TypeName(node) + "\",\"value\":" + JsonValue(node);
      out += node.Loaded ? ",\"loaded\":true}" : ",\"loaded\":false}";
    });
    out += "\n]\n";
  } else {
    const std::string fromFile = "из файла", byDefault = "по умолчанию";
    ForEachValueNodeKey(tree, [&](const TSetting& node, const std::string& key) {
      out += SettingTagPath(node) + '\t' + key + '\t' + ValueText(node) + '\t' + (node.Loaded ? fromFile : byDefault) +
             '\n';
    });
  }
  Print(out);
  return cliOk;
}

int RunKeys(const QStringList& args) {
  TCliArguments cl("keys", "[--json]",
                   {QStringLiteral("Перечисляет все параметры, которые принимает set: ключ, тип, пределы, значение по "
                                   "умолчанию."),
                    QStringLiteral("Пределы: числа — допустимые значения (\"1 ... 10\"); строки — длина (\"<=31\"; "
                                   "\"0|5\": пусто или ровно 5);"),
                    QStringLiteral("телефонные номера — \"[+]digits<=20\". Значение по умолчанию принимается всегда.")},
                   TCliArguments::FileOnly);
  const QCommandLineOption jsonOption(
      "json", QStringLiteral("массив объектов {\"key\":...,\"path\":...,\"type\":...,\"limits\":...,\"default\":...}"));
  cl.AddOption(jsonOption);
  if (auto rc = cl.Parse(args, 0, 0)) return *rc;
  TSettingsList tree;
  if (!BuildTree(tree)) return cliFailed;
  const bool json = cl.IsSet(jsonOption);
  std::string out = json ? "[" : "";
  bool first = true;
  ForEachValueNodeKey(tree, [&](const TSetting& node, const std::string& key) {
    const std::string defaultText =
        node.IsString() ? (json ? JsonText(node.DefaultStr) : QuotedText(node.DefaultStr))
                        : std::to_string(static_cast<uint32_t>(node.DefaultInt));
    if (json) {
      out += first ? "\n" : ",\n";
      out += "{\"key\":" + JsonText(key) + ",\"path\":\"" + SettingTagPath(node) + "\",\"type\":\"" + TypeName(node) +
             "\",\"limits\":" + JsonText(SettingLimitsText(node)) + ",\"default\":" + defaultText + "}";
    } else {
      out += key + '\t' + TypeName(node) + '\t' + SettingLimitsText(node) + '\t' + defaultText + '\n';
    }
    first = false;
  });
  if (json) out += "\n]\n";
  Print(out);
  return cliOk;
}

int RunSet(const QStringList& args) {
  TCliArguments cl(
      "set", "ФАЙЛ.KorvanCnf КЛЮЧ=ЗНАЧЕНИЕ [КЛЮЧ=ЗНАЧЕНИЕ ...] [--force]",
      {QStringLiteral("Меняет параметры в файле конфигурации и записывает его. КЛЮЧ — путь тегов (21.0.4.1)"),
       QStringLiteral("или путь имён с номерами элементов (ACCOUNT, CSP.1.APN, ZONE.0.STATE_CODE.1); все ключи: "
                      "korvan-cli keys."),
       QStringLiteral("Значение проверяется по пределам параметра; при ошибке файл не меняется. Файл, который не "
                      "является"),
       QStringLiteral("блоком конфигурации (4096 байт с верной контрольной суммой), не перезаписывается без --force.")},
      TCliArguments::FileOnly);
  const QCommandLineOption forceOption("force", QStringLiteral("записать и файл, который не является блоком конфигурации"));
  cl.AddOption(forceOption);
  if (auto rc = cl.Parse(args, 2, std::numeric_limits<int>::max())) return *rc;
  const QStringList plain = cl.Plain();
  for (int i = 1; i < plain.size(); ++i)
    if (plain[i].indexOf('=') <= 0) return cl.UsageError(msgBadAssignment.arg(plain[i]));
  const QString file = plain.first();
  TSettingsList tree;
  if (!CliLoadSettingsFile(file, tree)) return cliFailed;
  // Another kind of file given by mistake would be replaced by a configuration.
  if (const QString why = NotConfigurationBlockReason(file); !why.isEmpty()) {
    if (!cl.IsSet(forceOption)) {
      CliError(msgNotBlockRefused.arg(why));
      return cliFailed;
    }
    CliError(msgNotBlockWarning.arg(why));
  }

  // Every value is checked before any is stored: a refused value writes nothing.
  std::vector<std::pair<TSetting*, TSettingValue>> changes;
  for (int i = 1; i < plain.size(); ++i) {
    const qsizetype eq = plain[i].indexOf('=');
    const QString key = plain[i].left(eq);
    TSetting* node = CliFindValueKey(tree, key);
    if (!node) return cliFailed;
    TSettingValue value;
    std::string message;
    if (!CheckSettingValue(*node, plain[i].mid(eq + 1).toStdString(), key.toStdString(), value, message)) {
      CliError(Utf8(message));
      return cliFailed;
    }
    changes.emplace_back(node, value);
  }
  for (const auto& [node, value] : changes) StoreSettingValue(*node, value);
  return SaveFile(file, tree) ? cliOk : cliFailed;
}

int RunDiff(const QStringList& args) {
  TCliArguments cl(
      "diff", "A.KorvanCnf B.KorvanCnf [--json]",
      {QStringLiteral("Печатает параметры, значения которых различаются: путь тегов, ключ, значение в A, значение в "
                      "B."),
       QStringLiteral("Код выхода 0, когда конфигурации совпадают, 1, когда различаются, 2, когда файл не "
                      "загружается.")},
      TCliArguments::FileOnly);
  const QCommandLineOption jsonOption(
      "json", QStringLiteral("массив объектов {\"path\":[...],\"key\":...,\"a\":...,\"b\":...}"));
  cl.AddOption(jsonOption);
  if (auto rc = cl.Parse(args, 2, 2)) return *rc;
  const bool json = cl.IsSet(jsonOption);
  TSettingsList a, b;
  if (!CliLoadSettingsFile(cl.Plain()[0], a) || !CliLoadSettingsFile(cl.Plain()[1], b)) return cliUsage;
  CliWarnIfNotConfigurationBlock(cl.Plain()[0]);
  CliWarnIfNotConfigurationBlock(cl.Plain()[1]);
  std::vector<std::pair<const TSetting*, std::string>> left;
  std::vector<const TSetting*> right;
  ForEachValueNodeKey(a, [&](const TSetting& node, const std::string& key) { left.emplace_back(&node, key); });
  ForEachValueNode(b, [&](const TSetting& node) { right.push_back(&node); });
  std::string out;
  bool differ = false;
  for (size_t i = 0; i < left.size() && i < right.size(); ++i) {
    const TSetting& x = *left[i].first;
    const TSetting& y = *right[i];
    if (x.IntValue == y.IntValue && x.StrValue == y.StrValue) continue;
    if (json)
      out += std::string(differ ? ",\n" : "\n") + "{\"path\":" + JsonPath(x) + ",\"key\":" + JsonText(left[i].second) +
             ",\"a\":" + JsonValue(x) + ",\"b\":" + JsonValue(y) + "}";
    else
      out += SettingTagPath(x) + '\t' + left[i].second + '\t' + ValueText(x) + '\t' + ValueText(y) + '\n';
    differ = true;
  }
  if (json) out = "[" + out + (differ ? "\n]\n" : "]\n");
  Print(out);
  return differ ? cliFailed : cliOk;
}

}  // namespace

void CliWarnIfNotConfigurationBlock(const QString& path) {
  if (const QString why = NotConfigurationBlockReason(path); !why.isEmpty()) CliError(msgNotBlockWarning.arg(why));
}

namespace {

TCliCommandRegistrar newCommand{
    TCliCommand{"new", QStringLiteral("создать файл конфигурации по умолчанию"), RunNew}};
TCliCommandRegistrar showCommand{
    TCliCommand{"show", QStringLiteral("показать параметры файла конфигурации"), RunShow}};
TCliCommandRegistrar setCommand{
    TCliCommand{"set", QStringLiteral("изменить параметры в файле конфигурации"), RunSet}};
TCliCommandRegistrar keysCommand{
    TCliCommand{"keys", QStringLiteral("все ключи параметров: тип, пределы, значение по умолчанию"), RunKeys}};
TCliCommandRegistrar diffCommand{
    TCliCommand{"diff", QStringLiteral("сравнить два файла конфигурации"), RunDiff}};

}  // namespace
