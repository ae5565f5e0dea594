#pragma once
// A path as the core's file functions take it: in the file system's encoding.
#include <QFile>
#include <QString>
#include <string>

inline std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
