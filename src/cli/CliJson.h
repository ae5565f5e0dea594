#pragma once
// JSON on the command line: documents printed with one array element a line,
// documents read from a file or standard input, and exact bytes as hex text.
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "common/CommonUtils.h"

// The fields of a top-level object in the order they are printed.
using TCliJsonFields = std::vector<std::pair<QString, QJsonValue>>;

// A value as compact JSON text ("abc" with its quotes, 5, {"a":1}).
QString CliJsonCompact(const QJsonValue& value);

// One object: each field on a line, each element of an array field on a line
// of its own, so the output reads and diffs line by line.
std::string CliJsonDocument(const TCliJsonFields& fields);

// Reads and parses Name ("-": standard input); false after the reason is
// printed on stderr.
bool CliReadJson(const QString& name, QJsonDocument& document);

// Bytes as lower-case hex text and back (false for text that is not hex).
QString CliHex(const TByteArray& bytes);
bool CliFromHex(const QString& text, TByteArray& bytes);
