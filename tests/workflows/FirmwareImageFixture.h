#pragma once
// Firmware image files for tests: a version block at an offset named in bytes 36-39.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <ostream>

// Readable QStrings in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// An image of Size bytes (at least 48) whose version block holds the dotted Version.
inline QByteArray MakeFirmwareImage(const QString& version, int size = 4096) {
  QByteArray image(std::max(size, 48), '\xA5');
  const quint32 at = 40;
  for (int i = 0; i < 4; ++i) image[36 + i] = static_cast<char>((at >> (8 * i)) & 0xFF);
  const QStringList fields = version.split(QChar('.'));
  for (int i = 0; i < 4; ++i) {
    const quint16 v = static_cast<quint16>(i < fields.size() ? fields[i].toUInt() : 0);
    image[at + 2 * i] = static_cast<char>(v & 0xFF);
    image[at + 2 * i + 1] = static_cast<char>(v >> 8);
  }
  return image;
}

inline bool WriteTestFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
