// Configuration file commands: new, show, set, diff. Every command works on a
// settings tree freshly built from the built-in schema with every default, as
// the configurator does before it opens a file.
#include <QFile>
#include <QFileInfo>
#include <limits>

#include "cli/CliCommand.h"
#include "cli/CliDiff.h"
#include "cli/CliSettingsJson.h"
#include "cli/CliValueText.h"
#include "cli/CliKeys.h"
#include "codes/CidEpafImage.h"
#include "codes/CodesMessages.h"
#include "common/CommonUtils.h"
#include "common/FileUtils.h"
#include "config/SettingsFile.h"
#include "config/SettingsKey.h"
#include "config/SettingsXml.h"
#include "workflows/ConfigurationFiles.h"
#include "workflows/ProgramPaths.h"
#include "workflows/LocalPath.h"

namespace {

const QString msgSchemaFailed = QStringLiteral("Ошибка инициализации параметров");
const QString msgBadAssignment = QStringLiteral("Ожидается КЛЮЧ=ЗНАЧЕНИЕ: %1");
const QString msgFileExists = QStringLiteral("Файл %1 уже существует; --force перезаписывает его");
const QString msgNotBlockRefused = QStringLiteral("Не записано: %1 (--force записывает его всё равно)");

// Messages name the absolute path, so the user sees where the file is even when it was given by a
// relative name.
QString FullPath(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

// Fills the tree from the schema with every default. On failure it prints the error itself, so
// callers only return cliFailed.
bool BuildTree(TSettingsList& tree) {
  if (BuildDefaultSettings(tree)) return true;
  CliError(msgSchemaFailed);
  return false;
}

}  // namespace

// Loads Path over a freshly built default tree, so settings the file lacks keep their defaults. A
// missing file and a file that fails to load get separate messages, and both carry the absolute
// path.
bool CliLoadSettingsFile(const QString& path, TSettingsList& tree) {
  if (!BuildTree(tree)) return false;
  const std::string full = LocalPath(FullPath(path));
  // isFile rather than exists, so a directory given as the file is reported as missing.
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

// Writes the tree. On failure it prints the absolute path and returns false.
bool SaveFile(const QString& path, const TSettingsList& tree) {
  if (SaveSettingsToCmlFile(LocalPath(path), &tree)) return true;
  CliError(Utf8(MsgConfigFileWriteError(LocalPath(FullPath(path)))));
  return false;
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
  // Exactly one plain argument is needed; when Parse returns a code, the command ends with it.
  if (auto rc = cl.Parse(args, 1, 1)) return *rc;
  const QString file = cl.Plain().first();
  if (const QString clash = ConfigurationNameClash(file); !clash.isEmpty()) return cl.UsageError(clash);
  TSettingsList tree;
  if (!BuildTree(tree)) return cliFailed;

  // The companion tables file is named after the configuration file. Both names are checked before
  // anything is written, so without --force neither file is replaced.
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
  // The configuration is written before the tables, so a failure writing the tables leaves the new
  // configuration file in place.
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
  // A file that is not a configuration block only gets a warning; show still prints its values.
  CliWarnIfNotConfigurationBlock(file);

  std::string out;
  if (cl.IsSet(jsonOption)) {
    out = "[";
    bool first = true;
    // Only value nodes are visited, each with the key that set accepts.
    ForEachValueNodeKey(tree, [&](const TSetting& node, const std::string& key) {
      out += first ? "\n" : ",\n";
      first = false;
      out += "{\"path\":[";
      // The tag path runs from level 0 to the node's own level, so a node at level 2 gives three
      // tags.
      for (int level = 0; level <= node.Level; ++level) {
        if (level > 0) out += ',';
        out += std::to_string(node.Tag(level));
      }
      out += "],\"key\":" + JsonText(key) + ",\"name\":" + JsonText(node.Name) + ",\"type\":\"" + TypeName(node) +
             "\",\"value\":";
      // Strings are written as JSON text, while numbers are written bare as NumberText gives them.
      out += node.IsString() ? JsonText(node.StrValue) : NumberText(node);
      out += node.Loaded ? ",\"loaded\":true}" : ",\"loaded\":false}";
    });
    // CliSettingsBlockNote adds an element holding the file's raw bytes when the listed values
    // alone cannot rebuild them, so set --from-json can reproduce the file from this output.
    out += CliSettingsBlockNote(file, tree) + "\n]\n";
  } else {
    // One tab-separated line per value: tag path, key, value and whether the value came from the
    // file or the default.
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
  // keys takes no arguments, because it lists the schema and not a file.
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
      "set", "ФАЙЛ.KorvanCnf КЛЮЧ=ЗНАЧЕНИЕ [КЛЮЧ=ЗНАЧЕНИЕ ...] [--force] | ФАЙЛ.KorvanCnf --from-json ИЗМЕНЕНИЯ.json|-",
      {QStringLiteral("Меняет параметры в файле конфигурации и записывает его. КЛЮЧ — путь тегов (21.0.4.1)"),
       QStringLiteral("или путь имён с номерами элементов (ACCOUNT, CSP.1.APN, ZONE.0.STATE_CODE.1); все ключи: "
                      "korvan-cli keys."),
       QStringLiteral("Значение проверяется по пределам параметра; при ошибке файл не меняется. Файл, который не "
                      "является"),
       QStringLiteral("блоком конфигурации (4096 байт с верной контрольной суммой), не перезаписывается без --force.")},
      TCliArguments::FileOnly);
  const QCommandLineOption forceOption("force", QStringLiteral("записать и файл, который не является блоком конфигурации"));
  const QCommandLineOption fromJsonOption(
      "from-json",
      QStringLiteral("значения из документа JSON ({\"КЛЮЧ\": значение, ...} или вывод show --json; - — стандартный "
                     "ввод): всё проверяется заранее, все ошибки печатаются, при ошибке файл не меняется"),
      QStringLiteral("ИЗМЕНЕНИЯ.json"));
  cl.AddOption(forceOption);
  cl.AddOption(fromJsonOption);
  // One file and any number of further arguments; the checks below decide which of the two forms
  // applies.
  if (auto rc = cl.Parse(args, 1, std::numeric_limits<int>::max())) return *rc;
  const QStringList plain = cl.Plain();
  const bool fromJson = cl.IsSet(fromJsonOption);
  if (fromJson && plain.size() > 1) return cl.UsageError(QStringLiteral("--from-json не сочетается с КЛЮЧ=ЗНАЧЕНИЕ"));
  if (!fromJson && plain.size() < 2) return cl.UsageError(QStringLiteral("нужен КЛЮЧ=ЗНАЧЕНИЕ или --from-json"));
  // Each assignment needs '=' after at least one key character, so "=5" and "ACCOUNT" are both
  // refused before the file is read.
  for (int i = 1; i < plain.size(); ++i)
    if (plain[i].indexOf('=') <= 0) return cl.UsageError(msgBadAssignment.arg(plain[i]));
  const QString file = plain.first();
  TSettingsList tree;
  if (!CliLoadSettingsFile(file, tree)) return cliFailed;
  // Another kind of file given by mistake would be replaced by a configuration.
  if (const QString why = NotConfigurationBlockReason(file); !why.isEmpty()) {
    // Without --force the write is refused; with it, the reason is still printed as a warning.
    if (!cl.IsSet(forceOption)) {
      CliError(msgNotBlockRefused.arg(why));
      return cliFailed;
    }
    CliError(NotConfigurationBlockWarning(why));
  }
  // The JSON form is handed to CliSetFromJson whole, which checks every item and writes the file
  // itself.
  if (fromJson) return CliSetFromJson(file, tree, cl.Value(fromJsonOption), cl.IsSet(forceOption));

  // Every value is checked before any is stored: a refused value writes nothing.
  std::vector<std::pair<TSetting*, TSettingValue>> changes;
  for (int i = 1; i < plain.size(); ++i) {
    // The split is at the first '=', so a value may contain '=': "A=b=c" sets A to "b=c".
    const qsizetype eq = plain[i].indexOf('=');
    const QString key = plain[i].left(eq);
    TSetting* node = CliFindValueKey(tree, key);
    // A key that names no value ends the command with nothing written.
    if (!node) return cliFailed;
    TSettingValue value;
    std::string message;
    // CheckSettingValue gets the raw text and the key, and it returns the converted value or a
    // message; the first refusal stops the whole command.
    if (!CheckSettingValue(*node, plain[i].mid(eq + 1).toStdString(), key.toStdString(), value, message)) {
      CliError(Utf8(message));
      return cliFailed;
    }
    changes.emplace_back(node, value);
  }
  // Values are stored only after every check has passed. When a key is given twice, the changes
  // are stored in order, so the last one wins.
  for (const auto& [node, value] : changes) StoreSettingValue(*node, value);
  return SaveFile(file, tree) ? cliOk : cliFailed;
}

int RunDiff(const QStringList& args) {
  TCliArguments cl(
      "diff", "A.KorvanCnf B.KorvanCnf [--json] | ФАЙЛ.KorvanCnf --device [--json]",
      {QStringLiteral("Печатает параметры, значения которых различаются: путь тегов, ключ, значение в A, значение в "
                      "B."),
       QStringLiteral("С --device сравнивает ФАЙЛ и ФАЙЛ.KorvanCid с конфигурацией и таблицами устройства (первым — "
                      "устройство),"),
       QStringLiteral("прочитанными только в память, затем печатает различия таблиц: cid2epaf КОД/ЗОНА, epaf2cid "
                      "EPAF, objects РАЗДЕЛ."),
       QStringLiteral("Код выхода 0, когда конфигурации совпадают, 1, когда различаются, 2, когда сравнить "
                      "нельзя.")});
  const QCommandLineOption deviceOption(
      "device", QStringLiteral("сравнить ФАЙЛ с подключённым устройством (параметры порта — как у read)"));
  const QCommandLineOption jsonOption(
      "json", QStringLiteral("один документ JSON: a, b, same, settings, cid2epaf, epaf2cid, objects"));
  cl.AddOption(deviceOption);
  cl.AddOption(jsonOption);
  // Either one or two files; which count is right depends on --device.
  if (auto rc = cl.Parse(args, 1, 2)) return *rc;
  const bool json = cl.IsSet(jsonOption);
  const QStringList& files = cl.Plain();
  if (cl.IsSet(deviceOption)) {
    if (files.size() != 1) return cl.UsageError(QStringLiteral("с --device указывается один файл"));
    // The device comparison receives the global port options and returns its own exit code.
    return CliDiffWithDevice(cl.Global(), files[0], json);
  }
  if (files.size() != 2) return cl.UsageError(QStringLiteral("нужны два файла (или один с --device)"));
  TSettingsList a, b;
  // A file that cannot be loaded returns cliUsage rather than cliFailed, so it is not mistaken for
  // a difference.
  if (!CliLoadSettingsFile(files[0], a) || !CliLoadSettingsFile(files[1], b)) return cliUsage;
  CliWarnIfNotConfigurationBlock(files[0]);
  CliWarnIfNotConfigurationBlock(files[1]);
  // Two files are compared only by their settings; the table part of the difference stays empty.
  const TCliDifference difference{DiffSettings(a, b), std::nullopt};
  CliPrintDifference(difference, json, FullPath(files[0]), FullPath(files[1]));
  // Here cliFailed means the files differ, not that something went wrong.
  return difference.Empty() ? cliOk : cliFailed;
}

}  // namespace

// Prints the warning only when NotConfigurationBlockReason gives a reason; otherwise it prints
// nothing.
void CliWarnIfNotConfigurationBlock(const QString& path) {
  if (const QString why = NotConfigurationBlockReason(path); !why.isEmpty())
    CliError(NotConfigurationBlockWarning(why));
}

namespace {

// Namespace-scope objects, built before main runs, each passing one TCliCommand to
// TCliCommandRegistrar: the command word, its one-line summary and the function that runs it.
TCliCommandRegistrar newCommand{
    TCliCommand{"new", QStringLiteral("создать файл конфигурации по умолчанию"), RunNew}};
TCliCommandRegistrar showCommand{
    TCliCommand{"show", QStringLiteral("показать параметры файла конфигурации"), RunShow}};
TCliCommandRegistrar setCommand{
    TCliCommand{"set", QStringLiteral("изменить параметры в файле конфигурации"), RunSet}};
TCliCommandRegistrar keysCommand{
    TCliCommand{"keys", QStringLiteral("все ключи параметров: тип, пределы, значение по умолчанию"), RunKeys}};
TCliCommandRegistrar diffCommand{
    TCliCommand{"diff", QStringLiteral("сравнить два файла конфигурации или файл с устройством"), RunDiff}};

}  // namespace
