/*
 * Registers a QSettings format for hand-edited INI files. ReadIni decodes the whole device as
 * UTF-8, or as windows-1251 when UTF-8 fails, then stores each "key=value" line as "section/key".
 * WriteIni groups keys by the text before the first slash and writes each group as a "[section]"
 * block with CRLF line endings, in UTF-8. KorvanIniFormat registers the pair on its first call and
 * returns that same format afterwards.
 */
#include "workflows/IniFile.h"

#include <QIODevice>
#include <QMap>
#include <QStringDecoder>
#include <QStringList>

namespace {

bool ReadIni(QIODevice& device, QSettings::SettingsMap& map) {
  const QByteArray bytes = device.readAll();
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(bytes);
  if (utf8.hasError()) text = QStringDecoder("windows-1251")(bytes);
  QString section;
  for (QString line : text.split(QChar('\n'))) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QChar(';'))) continue;
    if (line.startsWith(QChar('[')) && line.endsWith(QChar(']'))) {
      // Keys before the first header get an empty section, so they are stored as "/key".
      section = line.mid(1, line.size() - 2).trimmed();
      continue;
    }
    const qsizetype eq = line.indexOf(QChar('='));
    // Skips lines without '=' and lines whose key is empty, such as "=5".
    if (eq <= 0) continue;
    QString value = line.mid(eq + 1).trimmed();
    // Quotes are stripped only in pairs: "\"a\"" gives "a", while "\"a" is kept as written.
    if (value.size() >= 2 && value.startsWith(QChar('"')) && value.endsWith(QChar('"')))
      value = value.mid(1, value.size() - 2);
    map.insert(section + QChar('/') + line.left(eq).trimmed(), value);
  }
  return true;
}

bool WriteIni(QIODevice& device, const QSettings::SettingsMap& map) {
  QMap<QString, QStringList> sections;
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    const qsizetype slash = it.key().indexOf(QChar('/'));
    // A key without a slash goes under "General", and mid(0) then keeps the whole key.
    const QString section = slash < 0 ? QStringLiteral("General") : it.key().left(slash);
    sections[section].append(it.key().mid(slash + 1) + QChar('=') + it.value().toString());
  }
  QByteArray out;
  for (auto it = sections.cbegin(); it != sections.cend(); ++it)
    out += '[' + it.key().toUtf8() + "]\r\n" + it.value().join(QStringLiteral("\r\n")).toUtf8() + "\r\n\r\n";
  // Succeeds only when every byte is written.
  return device.write(out) == out.size();
}

}  // namespace

QSettings::Format KorvanIniFormat() {
  static const QSettings::Format format =
      QSettings::registerFormat(QStringLiteral("ini"), ReadIni, WriteIni);
  return format;
}
