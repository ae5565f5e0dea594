/*
 * Writes the fleet report, one record per line, as CSV or JSON lines chosen by the file's suffix
 * at Open. Open checks an existing file's first line and writes the CSV header into an empty file.
 * Append then reopens the file for each record, writes the line, flushes and fsyncs. Without a
 * successful Open, Append does nothing.
 */
#include "cli/CliFleetReport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <unistd.h>

#include "cli/CliFleetTexts.h"

namespace {

const char* ResultName(TFleetResult result) {
  switch (result) {
    case TFleetResult::Done: return "done";
    case TFleetResult::Failed: return "failed";
    case TFleetResult::Skipped: return "skipped";
  }
  return "";
}

// Local time with its offset from UTC: 2024-05-17T14:03:21+03:00.
QString TimeText(const QDateTime& time) {
  // Converting to an explicit offset makes the ISO text carry +hh:mm rather than no zone.
  return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

// A field with ";", a quote or a line break is quoted, with inner quotes doubled: a;"b becomes
// "a;""b".
QByteArray CsvField(const QString& text) {
  QByteArray field = text.toUtf8();
  if (!field.contains(';') && !field.contains('"') && !field.contains('\n') && !field.contains('\r')) return field;
  field.replace("\"", "\"\"");
  return '"' + field + '"';
}

// Empty text becomes JSON null, since unknown versions and empty reasons are stored as empty
// strings.
QJsonValue TextOrNull(const QString& text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }

// The suffix is compared lower-cased, so REPORT.JSON is also a JSON report.
bool IsJsonName(const QString& file) {
  const QString suffix = QFileInfo(file).suffix().toLower();
  return suffix == "json" || suffix == "jsonl" || suffix == "ndjson";
}

const QByteArray csvHeader = "time;port;by_path;main_before;boot_before;main_after;boot_after;account;result;reason";

// The line of a record without its line end, in each format.
QByteArray CsvLine(const TFleetRecord& r) {
  // The fields follow the order of csvHeader; an account below zero, meaning unknown, is written
  // as an empty field.
  const QStringList fields{TimeText(r.Time), r.Port.Port,  r.Port.ByPath, r.MainBefore, r.BootBefore, r.MainAfter,
                           r.BootAfter,      r.Account < 0 ? QString() : QString::number(r.Account),
                           QString::fromLatin1(ResultName(r.Result)), r.Reason};
  QByteArrayList line;
  for (const QString& f : fields) line << CsvField(f);
  return line.join(';');
}

QByteArray JsonLine(const TFleetRecord& r) {
  QJsonObject o;
  o["time"] = TimeText(r.Time);
  o["port"] = r.Port.Port;
  o["byPath"] = r.Port.ByPath;
  o["mainBefore"] = TextOrNull(r.MainBefore);
  o["bootBefore"] = TextOrNull(r.BootBefore);
  o["mainAfter"] = TextOrNull(r.MainAfter);
  o["bootAfter"] = TextOrNull(r.BootAfter);
  o["account"] = r.Account < 0 ? QJsonValue() : QJsonValue(r.Account);
  o["result"] = QString::fromLatin1(ResultName(r.Result));
  o["reason"] = TextOrNull(r.Reason);
  // Compact output keeps each record on a single line.
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

}  // namespace

bool TFleetReport::Open(const QString& file, QString& error) {
  FJson = IsJsonName(file);
  QFile f(file);
  if (f.exists()) {
    if (!f.open(QIODevice::ReadOnly)) {
      error = FleetText::ReportUnwritable.arg(file, f.errorString());
      return false;
    }
    // An empty first line counts as a report, so an empty existing file is accepted. A JSON report
    // is recognised by a first line that parses as an object with a result key.
    const QByteArray first = f.readLine().trimmed();
    const bool ours = first.isEmpty() || (FJson ? QJsonDocument::fromJson(first).object().contains("result")
                                                : first == csvHeader);
    if (!ours) {
      error = FleetText::ReportNotOurs.arg(file);
      return false;
    }
    f.close();
  }
  if (!f.open(QIODevice::Append)) {
    error = FleetText::ReportUnwritable.arg(file, f.errorString());
    return false;
  }
  // The header goes only into an empty CSV file; JSON lines have none.
  if (!FJson && f.size() == 0 && f.write(csvHeader + '\n') < 0) {
    error = FleetText::ReportUnwritable.arg(file, f.errorString());
    return false;
  }
  FFile = file;
  return true;
}

bool TFleetReport::Append(const TFleetRecord& record, QString& error) {
  // Without a successful Open the record is dropped and no error is reported.
  if (FFile.isEmpty()) return true;
  QFile f(FFile);
  const QByteArray line = (FJson ? JsonLine(record) : CsvLine(record)) + '\n';
  // A short write, failed flush or failed fsync fails the append; fsync returns only once the line
  // has reached the disk.
  if (!f.open(QIODevice::Append) || f.write(line) != line.size() || !f.flush() || ::fsync(f.handle()) != 0) {
    error = FleetText::ReportUnwritable.arg(FFile, f.errorString());
    return false;
  }
  return true;
}
