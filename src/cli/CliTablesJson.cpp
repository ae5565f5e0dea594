/*
 * Turns the three conversion lists into one JSON document and back. Showing walks the lists in
 * table order and adds the file's bytes as hex "image" only when re-encoding the lists does not
 * reproduce the file. Importing reads the document, lets ReadParts clear and refill each part the
 * document names in the caller's lists through the references in TCliTablesLists, and collects
 * every error instead of stopping at the first. An "image" is decoded into separate lists and
 * compared with the result; only with no errors at all does the caller save.
 */
#include "cli/CliTablesJson.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>
#include <set>

#include "cli/CliCommand.h"
#include "cli/CliJson.h"
#include "codes/CidEpafImage.h"
#include "codes/EpafCodeComment.h"
#include "codes/TablesDiff.h"
#include "common/FileUtils.h"
#include "workflows/LocalPath.h"
#include <cstdio>

namespace {

// Entry errors read part[index] key: reason, e.g. "cid2epaf[3] 1130/5: повторяется".
const QString msgEntryError = QStringLiteral("%1[%2] %3: %4");
const QString msgNotDocument = QStringLiteral("ожидается объект с \"cid2epaf\", \"epaf2cid\", \"objects\"");
const QString msgNotArray = QStringLiteral("%1: ожидается массив");
const QString msgBadCode = QStringLiteral("неправильный код Contact ID");
const QString msgBadZone = QStringLiteral("неправильная зона/пользователь");
const QString msgBadEpaf = QStringLiteral("неправильный код EPAF");
const QString msgTwice = QStringLiteral("повторяется");
const QString msgBadPartition = QStringLiteral("ожидается номер раздела от 1 до 99");
const QString msgBadObject = QStringLiteral("ожидается номер объекта от 0 до 8192");
const QString msgBadImage = QStringLiteral("\"image\" должен быть шестнадцатеричной строкой образа таблиц");
const QString msgDiffersFromImage =
    QStringLiteral("таблицы не совпадают с \"image\" того же документа (уберите \"image\", чтобы изменить их)");
const QString msgNothingWritten = QStringLiteral("Файл %1 не изменён: ошибок %2.");

std::string Text(const QJsonValue& v) { return v.toString().toStdString(); }
QString Comment(const std::string& epaf) { return FromCp1251(EpafCodeComment_GetComment(epaf)); }

// A JSON value that is a whole number within Min ... Max.
bool IsInteger(const QJsonValue& v, int min, int max) {
  // isDouble rejects strings and other non-numbers; the range test runs before the int cast, so
  // the cast stays in range, and the equality rejects fractions, e.g. 3.5 for a partition fails
  // while 3 passes.
  const double d = v.toDouble(-1.5);
  return v.isDouble() && d >= min && d <= max && d == static_cast<int>(d);
}

// Reads each part of Document into the lists; errors are appended.
void ReadParts(const QJsonObject& document, const TCliTablesLists& tables, QStringList& errors) {
  auto arrayOf = [&](const char* name) -> std::optional<QJsonArray> {
    if (!document.contains(name)) return std::nullopt;
    // A non-array is recorded as an error, but toArray() then yields an empty array, so the part
    // is still cleared and no entries are read.
    if (!document[name].isArray()) errors << msgNotArray.arg(name);
    return document[name].toArray();
  };
  if (auto entries = arrayOf("cid2epaf")) {
    tables.CidEpaf.Clear();
    TCidEpafUpdateScope bulk(tables.CidEpaf);
    // Duplicates are found by numeric value: the code parsed as hex (e.g. "1130" is 4400) with the
    // zone number, so spellings that parse to the same pair still count as repeats.
    std::set<std::pair<int, int>> seen;  // code and zone, as the device tells them apart
    for (qsizetype i = 0; i < entries->size(); ++i) {
      const QJsonObject e = (*entries)[i].toObject();
      const std::string code = Text(e["code"]), zone = Text(e["zone"]), epaf = Text(e["epaf"]);
      auto fail = [&](const QString& what) { errors << msgEntryError.arg("cid2epaf").arg(i).arg(Utf8(code + "/" + zone), what); };
      // Checks run in order and only the first failing one is reported per entry; an entry is
      // added only after passing all of them, and an entry that is not an object fails on its
      // code.
      if (!e["code"].isString() || !CidEpaf_IsValidCidCodeStr(code)) fail(msgBadCode);
      else if (!e["zone"].isString() || !CidEpaf_IsValidZoneNumberStr(zone)) fail(msgBadZone);
      else if (!e["epaf"].isString() || epaf.size() != 2 || !CidEpaf_IsValidEpafCodeStr(epaf)) fail(msgBadEpaf);
      else if (!seen.insert({std::stoi(code, nullptr, 16), CidEpaf_ZoneNumberStrToNum(zone)}).second) fail(msgTwice);
      else tables.CidEpaf.Add(code, zone, epaf);
    }
  }
  if (auto entries = arrayOf("epaf2cid")) {
    tables.EpafCid.Clear();
    for (qsizetype i = 0; i < entries->size(); ++i) {
      const QJsonObject e = (*entries)[i].toObject();
      const std::string epaf = Text(e["epaf"]), code = Text(e["code"]), zone = Text(e["zone"]);
      auto fail = [&](const QString& what) { errors << msgEntryError.arg("epaf2cid").arg(i).arg(Utf8(epaf), what); };
      if (!e["epaf"].isString() || epaf.size() != 2 || !EpafCid_IsValidEpafCodeStr(epaf)) fail(msgBadEpaf);
      else if (!e["code"].isString() || !EpafCid_IsValidCidCodeStr(code)) fail(msgBadCode);
      else if (!e["zone"].isString() || !EpafCid_IsValidZoneNumberStr(zone)) fail(msgBadZone);
      else if (!tables.EpafCid.CheckEmptyEpafCid(EpafCid_EpafCodeStrToNum(epaf))) fail(msgTwice);
      else tables.EpafCid.Add(code, zone, epaf);
    }
  }
  if (auto entries = arrayOf("objects")) {
    // Init resets every partition, so partitions the array omits end up with no object number.
    tables.Objects.Init();
    std::set<int> seen;
    for (qsizetype i = 0; i < entries->size(); ++i) {
      const QJsonObject e = (*entries)[i].toObject();
      const int partition = e["partition"].toInt();
      auto fail = [&](const QString& what) {
        errors << msgEntryError.arg("objects").arg(i).arg(CliJsonCompact(e["partition"]), what);
      };
      if (!IsInteger(e["partition"], 1, 99)) fail(msgBadPartition);
      else if (!IsInteger(e["object"], 0, 8192)) fail(msgBadObject);
      else if (!seen.insert(partition).second) fail(msgTwice);
      else tables.Objects.SetObjNumber(TPartObjNumberList::PartitionIndex(partition), e["object"].toInt());
    }
  }
}

}  // namespace

int CliShowTablesJson(const QString& file, const TCliTablesLists& tables) {
  QJsonArray cidEpaf, epafCid, objects;
  for (int i = 0; i < tables.CidEpaf.GetCount(); ++i) {
    const TCidEpaf* e = tables.CidEpaf.GetAt(i);
    cidEpaf.append(QJsonObject{{"code", Utf8(e->CidCodeStr())},
                               {"zone", Utf8(e->ZoneNumberStr())},
                               {"epaf", Utf8(e->EpafCodeStr())},
                               {"comment", Comment(e->EpafCodeStr())}});
  }
  for (int i = 0; i < tables.EpafCid.Count(); ++i) {
    const TEpafCid* e = tables.EpafCid.GetItem(i);
    if (!e || e->IsEmpty()) continue;
    epafCid.append(QJsonObject{{"epaf", Utf8(e->EpafCodeStr())},
                               {"code", Utf8(e->CidCodeStr())},
                               {"zone", Utf8(e->ZoneNumberStr())},
                               {"comment", Comment(e->EpafCodeStr())}});
  }
  for (int partition = 1; partition <= 99; ++partition)
    if (const uint16_t number = tables.Objects.GetObjNumber(TPartObjNumberList::PartitionIndex(partition)))
      objects.append(QJsonObject{{"partition", partition}, {"object", number}});
  TCliJsonFields fields{{"cid2epaf", cidEpaf}, {"epaf2cid", epafCid}, {"objects", objects}};
  // Bytes the entries do not give back (order of the tags, unknown tags, other
  // empty-slot records ...) travel as they are.
  TByteArray bytes;
  // If the file cannot be read, no "image" is added and the document holds the lists alone.
  if (ReadFileBytes(LocalPath(file), bytes) &&
      CidEpaf_EncodeImage(&tables.CidEpaf, &tables.Objects, &tables.EpafCid) != bytes)
    fields.push_back({"image", CliHex(bytes)});
  const std::string out = CliJsonDocument(fields);
  // Written with fwrite so the document goes to standard output byte for byte.
  std::fwrite(out.data(), 1, out.size(), stdout);
  return cliOk;
}

std::optional<int> CliTablesFromJson(const QString& file, const QString& source, const TCliTablesLists& tables,
                                     std::optional<TByteArray>& exactImage) {
  QJsonDocument document;
  // A document that cannot be read or parsed returns cliUsage before any list is touched.
  if (!CliReadJson(source, document)) return cliUsage;
  QStringList errors;
  // The check goes on after this error: object() of a non-object is empty, so ReadParts finds no
  // parts.
  if (!document.isObject()) errors << msgNotDocument;
  const QJsonObject o = document.object();
  ReadParts(o, tables, errors);
  // The image is compared with the lists as they stand after ReadParts, which still hold the
  // file's loaded values for any part the document does not name.
  if (o.contains("image")) {
    // The entries must be the image's own: then the image is written as it is.
    TByteArray bytes;
    TCidEpafTypesList cidEpaf;
    TEpafCidList epafCid;
    TPartObjNumberList objects;
    if (!o["image"].isString() || !CliFromHex(o["image"].toString(), bytes) ||
        CidEpaf_DecodeCidToEpaf(bytes, &cidEpaf, &epafCid, &objects) != cidEpafDecodeOk)
      errors << msgBadImage;
    else if (!DiffTables({cidEpaf, epafCid, objects}, {tables.CidEpaf, tables.EpafCid, tables.Objects}).Empty())
      errors << msgDiffersFromImage;
    else
      exactImage = std::move(bytes);
  }
  // No errors: the caller saves, using exactImage when it was set.
  if (errors.isEmpty()) return std::nullopt;
  for (const QString& e : errors) CliError(e);
  // The closing line gives the error count, e.g. two bad entries end with "Файл X не изменён:
  // ошибок 2."
  CliError(msgNothingWritten.arg(file).arg(errors.size()));
  return cliFailed;
}
