/*
 * Renders a TCliDifference in the text and JSON forms that the header describes, and prints one of
 * them. Settings differences always come first; the three table lists follow only when Tables is
 * set. Text marks a side that lacks a table entry with absentText, while JSON marks it with null.
 * String values pass from CP1251 to UTF-8 on the way out in both forms.
 */
#include "cli/CliDiff.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cstdio>

#include "cli/CliCommand.h"
#include "cli/CliJson.h"
#include "cli/CliValueText.h"
#include "common/Cp1251.h"
#include "config/SettingsKey.h"

namespace {

// Text output uses this for a side that has no entry in a table, where JSON uses null.
const std::string absentText = "(нет)";

std::string Line(const std::string& where, const std::string& key, const std::string& a, const std::string& b) {
  return where + '\t' + key + '\t' + a + '\t' + b + '\n';
}

std::string Or(const std::optional<std::string>& text) { return text ? *text : absentText; }

// A target prints as CODE, or as CODE/ZONE when its zone is not empty.
std::string TargetText(const std::optional<TEpafCidTarget>& t) {
  if (!t) return absentText;
  return t->Zone.empty() ? t->Code : t->Code + '/' + t->Zone;
}


// String settings are converted from CP1251 to UTF-8. Integers are cast to uint32_t before
// widening, so they show as their unsigned 32-bit reading: an IntValue of -1 becomes 4294967295.
QJsonValue SettingJson(const TSetting& node) {
  if (node.IsString()) return Utf8(Cp1251ToUtf8(node.StrValue));
  return static_cast<qint64>(static_cast<uint32_t>(node.IntValue));
}

QJsonValue TextOrNull(const std::optional<std::string>& text) {
  return text ? QJsonValue(Utf8(*text)) : QJsonValue(QJsonValue::Null);
}

// A present target keeps "zone" as an empty string when it has no zone, rather than dropping the
// key.
QJsonValue TargetJson(const std::optional<TEpafCidTarget>& t) {
  if (!t) return QJsonValue(QJsonValue::Null);
  return QJsonObject{{"code", Utf8(t->Code)}, {"zone", Utf8(t->Zone)}};
}

}  // namespace

// The location column comes from side A's tag path. Both d.A and d.B are dereferenced, so every
// settings entry needs both sides. Without Tables, only the settings lines are returned.
std::string CliDifferenceText(const TCliDifference& difference) {
  std::string out;
  for (const auto& d : difference.Settings)
    out += Line(SettingTagPath(*d.A), d.Key, ValueText(*d.A), ValueText(*d.B));
  if (!difference.Tables) return out;
  for (const auto& d : difference.Tables->CidEpaf) out += Line("cid2epaf", d.Code + '/' + d.Zone, Or(d.A), Or(d.B));
  for (const auto& d : difference.Tables->EpafCid) out += Line("epaf2cid", d.Epaf, TargetText(d.A), TargetText(d.B));
  for (const auto& d : difference.Tables->Objects)
    out += Line("objects", std::to_string(d.Partition), std::to_string(d.A), std::to_string(d.B));
  return out;
}

std::string CliDifferenceJson(const TCliDifference& difference, const QString& a, const QString& b) {
  QJsonArray settings;
  for (const auto& d : difference.Settings)
    settings.append(QJsonObject{{"path", Utf8(SettingTagPath(*d.A))},
                                {"key", Utf8(d.Key)},
                                {"type", TypeName(*d.A)},
                                {"a", SettingJson(*d.A)},
                                {"b", SettingJson(*d.B)}});
  // "same" is true only when no setting differs and the tables are either absent or equal. The
  // table keys are appended only when Tables is set, so output for two files lacks them.
  TCliJsonFields fields{{"a", a}, {"b", b}, {"same", difference.Empty()}, {"settings", settings}};
  if (difference.Tables) {
    QJsonArray cidEpaf, epafCid, objects;
    for (const auto& d : difference.Tables->CidEpaf)
      cidEpaf.append(QJsonObject{
          {"code", Utf8(d.Code)}, {"zone", Utf8(d.Zone)}, {"a", TextOrNull(d.A)}, {"b", TextOrNull(d.B)}});
    for (const auto& d : difference.Tables->EpafCid)
      epafCid.append(QJsonObject{{"epaf", Utf8(d.Epaf)}, {"a", TargetJson(d.A)}, {"b", TargetJson(d.B)}});
    for (const auto& d : difference.Tables->Objects)
      objects.append(QJsonObject{{"partition", d.Partition}, {"a", d.A}, {"b", d.B}});
    fields.insert(fields.end(), {{"cid2epaf", cidEpaf}, {"epaf2cid", epafCid}, {"objects", objects}});
  }
  return CliJsonDocument(fields);
}

// The whole text is built first and written with a single fwrite, then flushed, so it reaches
// stdout as one piece.
void CliPrintDifference(const TCliDifference& difference, bool json, const QString& a, const QString& b) {
  const std::string text = json ? CliDifferenceJson(difference, a, b) : CliDifferenceText(difference);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}
