/*
 * Prints JSON so that it diffs line by line and reads it back. CliJsonCompact renders any single
 * value, and CliJsonDocument builds the top-level object by hand around it, breaking array fields
 * one element a line. The hex pair carries raw bytes exactly.
 */
#include "cli/CliJson.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <cctype>
#include <cstdio>

#include "cli/CliCommand.h"

QString CliJsonCompact(const QJsonValue& value) {
  QByteArray bytes;
  if (value.isObject())
    bytes = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
  else if (value.isArray())
    bytes = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
  else  // a scalar: wrapped in an array and unwrapped
    bytes = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
  return QString::fromUtf8(bytes);
}

std::string CliJsonDocument(const TCliJsonFields& fields) {
  std::string out = "{";
  bool firstField = true;
  for (const auto& [name, value] : fields) {
    // Fields a=1 and b=[1,2] give "{", "\"a\": 1,", "\"b\": [", "1,", "2", "]", "}", one per line.
    // An empty array prints as "[]".
    out += firstField ? "\n" : ",\n";
    firstField = false;
    out += CliJsonCompact(QJsonValue(name)).toStdString() + ": ";
    if (!value.isArray()) {
      out += CliJsonCompact(value).toStdString();
      continue;
    }
    const QJsonArray items = value.toArray();
    out += "[";
    for (qsizetype i = 0; i < items.size(); ++i) out += (i == 0 ? "\n" : ",\n") + CliJsonCompact(items[i]).toStdString();
    out += items.isEmpty() ? "]" : "\n]";
  }
  return out + "\n}\n";
}

bool CliReadJson(const QString& name, QJsonDocument& document) {
  // With "-", the QFile has no name and opens the process's standard input.
  QFile file(name == "-" ? QString() : name);
  const bool opened = name == "-" ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
  if (!opened) {
    CliError(QStringLiteral("Не удается прочитать файл JSON %1: %2").arg(name, file.errorString()));
    return false;
  }
  const QByteArray text = file.readAll();
  QJsonParseError error;
  document = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError) {
    // The offset is the byte at which parsing failed.
    CliError(QStringLiteral("Неправильный JSON в %1 (байт %2): %3").arg(name).arg(error.offset).arg(error.errorString()));
    return false;
  }
  return true;
}

QString CliHex(const TByteArray& bytes) {
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())).toHex());
}

bool CliFromHex(const QString& text, TByteArray& bytes) {
  // Odd lengths are rejected. Characters outside ASCII are tested as 'x', so they fail, and
  // isxdigit never sees a value it cannot take. For example, "0aFF" gives the bytes 0x0A and 0xFF.
  if (text.size() % 2 != 0) return false;
  for (QChar c : text)
    if (!std::isxdigit(c.unicode() < 128 ? c.unicode() : 'x')) return false;
  const QByteArray raw = QByteArray::fromHex(text.toLatin1());
  bytes.assign(raw.begin(), raw.end());
  return true;
}
