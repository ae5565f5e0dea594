// Conversion-table commands: tables import / export / show on a .KorvanCid file.
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/CliCommand.h"
#include "cli/CliTablesJson.h"
#include "codes/CidEpafFile.h"
#include "codes/CidEpafImage.h"
#include "codes/CodesMessages.h"
#include "codes/CsvFile.h"
#include "codes/EpafCidFile.h"
#include "codes/EpafCodeComment.h"
#include "common/FileUtils.h"
#include "workflows/LocalPath.h"

namespace {


// Parsed command line of one tables call; an empty CSV name means that table is neither read from
// nor written to CSV, and Json is set only for import --json.
struct TTablesArgs {
  QString TablesFile;
  QString CidEpafCsv;
  QString EpafCidCsv;
  QString Json;  // import --json: the JSON document ("-": standard input)
};

// The three lists one .KorvanCid file holds; LoadCidEpafFromCmlFile fills all three and
// SaveCidEpafToCmlFile writes all three, so a command that changes one table still carries the
// other two through.
struct TTables {
  TCidEpafTypesList Set;
  TEpafCidList Table;
  TPartObjNumberList Objects;
};

// Loads an existing table file; prints the product's message when it does not load.
bool LoadTables(const QString& name, TTables& tables) {
  // Existence is tested first so that a missing file and a file that does not decode get different
  // messages.
  if (!QFileInfo(name).isFile()) {
    CliError(Utf8(CodesMessage::MissingTablesFile(name.toStdString())));
    return false;
  }
  if (!LoadCidEpafFromCmlFile(LocalPath(name), &tables.Set, &tables.Objects, &tables.Table)) {
    CliError(Utf8(CodesMessage::WrongTablesFile(name.toStdString())));
    return false;
  }
  return true;
}

// The EPAF -> CID figure is ActiveCount, not Count, so slots that hold no conversion are not
// counted.
void PrintCounts(const TTables& tables) {
  CliOut(QStringLiteral("Преобразований CID -> EPAF: %1").arg(tables.Set.GetCount()));
  CliOut(QStringLiteral("Преобразований EPAF -> CID: %1").arg(tables.Table.ActiveCount()));
}

// Order matters: every named CSV must exist before anything is loaded, the existing table file is
// loaded so the tables not named survive, the JSON or CSV input is applied, and only then is the
// file saved; any failure before the save leaves the file untouched.
int RunImport(const TTablesArgs& a) {
  for (const QString& csv : {a.CidEpafCsv, a.EpafCidCsv})
    if (!csv.isEmpty() && !QFileInfo(csv).isFile()) {
      CliError(QStringLiteral("Файл импорта (%1) не найден.").arg(csv));
      return cliFailed;
    }
  TTables tables;
  // A table file that does not exist yet is not an error: import then starts from empty lists and
  // creates it; one that exists but does not load stops the import rather than being overwritten.
  if (QFileInfo::exists(a.TablesFile) && !LoadTables(a.TablesFile, tables)) return cliFailed;
  // Set by CliTablesFromJson only when the document's "image" decodes to exactly the listed
  // entries; the save then writes those bytes instead of re-encoding the lists.
  std::optional<TByteArray> exactImage;
  // A returned code means the document was refused (errors already printed) and nothing is saved;
  // no value means go on to the save.
  if (!a.Json.isEmpty())
    if (auto rc = CliTablesFromJson(a.TablesFile, a.Json, {tables.Set, tables.Table, tables.Objects}, exactImage))
      return *rc;
  // Each CSV must be read to its end and give at least one conversion when it
  // holds any text; otherwise the table file is left as it was.
  auto checkRead = [&](const QString& csvName, const TCsvReadStats& stats, int conversions) {
    // A read error aborts the whole import, even when the other CSV was read fine, because nothing
    // has been saved yet.
    if (stats.Failed) {
      CliError(QStringLiteral("Файл импорта (%1) не прочитан: %2. Файл %3 не изменён.")
                   .arg(csvName, Utf8(stats.Error), a.TablesFile));
      return false;
    }
    // For example a CSV with 12 lines that yields no conversion fails, while a CSV with no lines
    // at all passes with zero conversions.
    if (conversions == 0 && stats.Lines > 0) {
      CliError(Utf8(CodesMessage::CsvWithoutConversion(csvName.toStdString(), stats.Lines)) +
               QStringLiteral(" Файл %1 не изменён.").arg(a.TablesFile));
      return false;
    }
    // Skipped lines are only reported; they never make the import fail.
    if (stats.Skipped > 0)
      CliOut(QStringLiteral("%1: пропущено строк: %2 из %3").arg(csvName).arg(stats.Skipped).arg(stats.Lines));
    return true;
  };
  if (!a.CidEpafCsv.isEmpty()) {
    TCidEpafFile csv;
    csv.LoadCidEpafFile(LocalPath(a.CidEpafCsv));
    csv.FillCidEpafTypesList(&tables.Set);
    // The count passed is that of the whole list after filling, so the zero test looks at the
    // list, not at what this CSV alone added.
    if (!checkRead(a.CidEpafCsv, csv.ReadStats(), tables.Set.GetCount())) return cliFailed;
  }
  if (!a.EpafCidCsv.isEmpty()) {
    TEpafCidFile csv;
    csv.LoadEpafCidFile(LocalPath(a.EpafCidCsv));
    csv.FillEpafCidTypesList(&tables.Table);
    if (!checkRead(a.EpafCidCsv, csv.ReadStats(), tables.Table.ActiveCount())) return cliFailed;
  }
  // Both ways of saving share one failure message, which names the two causes the command line
  // cannot tell apart here.
  if (exactImage ? !SaveFileAtomic(LocalPath(a.TablesFile), *exactImage)
                 : !SaveCidEpafToCmlFile(LocalPath(a.TablesFile), &tables.Set, &tables.Objects, &tables.Table)) {
    CliError(QStringLiteral("Файл преобразования CID <-> EPAF (%1) не записан: таблицы слишком большие для файла "
                            "или файл недоступен для записи.")
                 .arg(a.TablesFile));
    return cliFailed;
  }
  // Counts are printed only after a successful save, so they describe what is now in the file.
  PrintCounts(tables);
  const qint64 size = QFileInfo(a.TablesFile).size();
  // The size is checked after the save and only warns on standard error; the exit code stays
  // cliOk.
  if (size > cidEpafMaxDeviceImageSize)
    CliError(QStringLiteral("Внимание: размер файла %1 байт больше %2; в Korvan GSM III такие таблицы не запишутся.")
                 .arg(size)
                 .arg(cidEpafMaxDeviceImageSize));
  return cliOk;
}

// Each requested CSV is written independently; an empty table creates no file and is not a
// failure, while a write failure returns cliFailed even if the first CSV was already written.
int RunExport(const TTablesArgs& a) {
  TTables tables;
  if (!LoadTables(a.TablesFile, tables)) return cliFailed;
  if (!a.CidEpafCsv.isEmpty()) {
    if (tables.Set.GetCount() == 0) {
      CliOut(QStringLiteral("Таблица преобразования CID -> EPAF пустая, файл экспорта (%1) не создан.").arg(a.CidEpafCsv));
    } else if (TCidEpafFile csv; csv.EpafCommentList(&tables.Set, LocalPath(a.CidEpafCsv))) {
      CliOut(QStringLiteral("Преобразований CID -> EPAF: %1 записано в %2").arg(tables.Set.GetCount()).arg(a.CidEpafCsv));
    } else {
      CliError(QStringLiteral("Не могу записать файл экспорта (%1).").arg(a.CidEpafCsv));
      return cliFailed;
    }
  }
  if (!a.EpafCidCsv.isEmpty()) {
    if (tables.Table.ActiveCount() == 0) {
      CliOut(QStringLiteral("Таблица преобразования EPAF -> CID пустая, файл экспорта (%1) не создан.").arg(a.EpafCidCsv));
    } else if (TEpafCidFile csv; csv.EpafCommentList(&tables.Table, LocalPath(a.EpafCidCsv))) {
      CliOut(QStringLiteral("Преобразований EPAF -> CID: %1 записано в %2")
                 .arg(tables.Table.ActiveCount())
                 .arg(a.EpafCidCsv));
    } else {
      CliError(QStringLiteral("Не могу записать файл экспорта (%1).").arg(a.EpafCidCsv));
      return cliFailed;
    }
  }
  return cliOk;
}

// EPAF descriptions are stored in CP1251 and converted here for output.
QString Comment(const std::string& epafCode) { return FromCp1251(EpafCodeComment_GetComment(epafCode)); }

// With --json the whole output comes from CliShowTablesJson; the text layout below is used only
// without it.
int RunShow(const TTablesArgs& a, bool json) {
  TTables tables;
  if (!LoadTables(a.TablesFile, tables)) return cliFailed;
  if (json) return CliShowTablesJson(a.TablesFile, {tables.Set, tables.Table, tables.Objects});
  CliOut(QStringLiteral("Преобразование ContactID - EPAF: %1").arg(tables.Set.GetCount()));
  CliOut(QStringLiteral("  Код   Зона  EPAF  Описание EPAF"));
  for (int i = 0; i < tables.Set.GetCount(); ++i) {
    const TCidEpaf* e = tables.Set.GetAt(i);
    // A negative field width left-aligns and pads, e.g. code "113" becomes "113 "; trimmed() drops
    // the trailing padding when the description is empty but also the leading indent, which
    // prepend() puts back.
    CliOut(QStringLiteral("  %1  %2  %3    %4")
               .arg(FromCp1251(e->CidCodeStr()), -4)
               .arg(FromCp1251(e->ZoneNumberStr()), -4)
               .arg(FromCp1251(e->EpafCodeStr()), -2)
               .arg(Comment(e->EpafCodeStr()))
               .trimmed()
               .prepend("  "));
  }
  CliOut(QStringLiteral("Преобразование EPAF - ContactID: %1").arg(tables.Table.ActiveCount()));
  CliOut(QStringLiteral("  EPAF  Код   Зона  Описание EPAF"));
  // The loop runs over all Count() slots and skips null or empty ones, so the printed rows match
  // the ActiveCount in the header.
  for (int i = 0; i < tables.Table.Count(); ++i) {
    const TEpafCid* e = tables.Table.GetItem(i);
    if (!e || e->IsEmpty()) continue;
    CliOut(QStringLiteral("  %1    %2  %3  %4")
               .arg(FromCp1251(e->EpafCodeStr()), -2)
               .arg(FromCp1251(e->CidCodeStr()), -4)
               .arg(FromCp1251(e->ZoneNumberStr()), -4)
               .arg(Comment(e->EpafCodeStr()))
               .trimmed()
               .prepend("  "));
  }
  CliOut(QStringLiteral("Номера объектов разделов:"));
  bool any = false;
  // Partitions 1 to 99 are probed one by one; an object number of 0 means none is set and the
  // partition is not printed.
  for (int partition = 1; partition <= 99; ++partition) {
    const uint16_t number = tables.Objects.GetObjNumber(TPartObjNumberList::PartitionIndex(partition));
    if (number == 0) continue;
    CliOut(QStringLiteral("  Раздел %1: объект %2").arg(partition).arg(number));
    any = true;
  }
  if (!any) CliOut(QStringLiteral("  нет"));
  return cliOk;
}

// Parse accepts two or three plain arguments; the third is legal only for import --json, because
// --json takes no value and the JSON file name therefore arrives as a plain argument.
int RunTables(const QStringList& args) {
  TCliArguments cl(
      "tables", "import|export|show ФАЙЛ.KorvanCid [--cid2epaf A.csv] [--epaf2cid B.csv] [--json [ТАБЛИЦЫ.json]]",
      {QStringLiteral("  korvan-cli tables import ФАЙЛ.KorvanCid [--cid2epaf A.csv] [--epaf2cid B.csv]"),
       QStringLiteral("  korvan-cli tables import ФАЙЛ.KorvanCid --json ТАБЛИЦЫ.json|-"),
       QStringLiteral("  korvan-cli tables export ФАЙЛ.KorvanCid [--cid2epaf A.csv] [--epaf2cid B.csv]"),
       QStringLiteral("  korvan-cli tables show ФАЙЛ.KorvanCid [--json]"),
       QStringLiteral("import заменяет названные таблицы содержимым файлов CSV (остальное в ФАЙЛЕ сохраняется),"),
       QStringLiteral("export записывает таблицы в файлы CSV, show печатает обе таблицы и номера объектов.")},
      TCliArguments::FileOnly);
  const QCommandLineOption cidEpafOption("cid2epaf", QStringLiteral("файл CSV таблицы CID -> EPAF"),
                                         QStringLiteral("A.csv"));
  const QCommandLineOption epafCidOption("epaf2cid", QStringLiteral("файл CSV таблицы EPAF -> CID"),
                                         QStringLiteral("B.csv"));
  const QCommandLineOption jsonOption(
      "json", QStringLiteral("show: таблицы одним документом JSON; import: заменить таблицы, названные в документе "
                             "ТАБЛИЦЫ.json (- — стандартный ввод)"));
  cl.AddOption(cidEpafOption);
  cl.AddOption(epafCidOption);
  cl.AddOption(jsonOption);
  if (auto rc = cl.Parse(args, 2, 3)) return *rc;
  TTablesArgs parsed;
  const QString verb = cl.Plain()[0];
  parsed.TablesFile = cl.Plain()[1];
  parsed.CidEpafCsv = cl.Value(cidEpafOption);
  parsed.EpafCidCsv = cl.Value(epafCidOption);
  const bool withCsv = cl.IsSet(cidEpafOption) || cl.IsSet(epafCidOption);
  const bool json = cl.IsSet(jsonOption);
  // import --json names its document after the table file.
  const bool withDocument = verb == "import" && json;
  if (withDocument && withCsv) return cl.UsageError(QStringLiteral("import: --json или файлы CSV, не вместе"));
  // For example "import f.KorvanCid --json t.json" gives 3 plain arguments, while "show
  // f.KorvanCid --json" gives 2; any other count is a usage error.
  if (cl.Plain().size() != (withDocument ? 3 : 2))
    return cl.UsageError(withDocument ? QStringLiteral("import --json: нужен файл JSON")
                                      : QStringLiteral("Лишний аргумент: %1").arg(cl.Plain().last()));
  if (withDocument) {
    parsed.Json = cl.Plain()[2];
    return RunImport(parsed);
  }
  if (verb == "import" || verb == "export") {
    // import with --json has already returned above, so --json reaching here can only come with
    // export.
    if (json) return cl.UsageError(QStringLiteral("export не принимает --json"));
    if (!withCsv) return cl.UsageError(QStringLiteral("%1: нужен --cid2epaf или --epaf2cid").arg(verb));
    return verb == "import" ? RunImport(parsed) : RunExport(parsed);
  }
  if (verb == "show") {
    if (withCsv) return cl.UsageError(QStringLiteral("show не принимает файлы CSV"));
    return RunShow(parsed, json);
  }
  // Any verb other than import, export or show ends here as a usage error.
  return cl.UsageError(QStringLiteral("Неизвестное действие: %1").arg(verb));
}

// Registration happens through this static object when the program starts; RunTables is then
// reachable under the name "tables".
TCliCommandRegistrar tables{
    TCliCommand{"tables", QStringLiteral("таблицы преобразования CID <-> EPAF: импорт и экспорт CSV, просмотр"),
                RunTables}};

}  // namespace
