#pragma once
// The record of a fleet run: one line per device appended to a report file
// and flushed to disk before the next device is reported, so an interrupted
// run keeps every line it wrote. CSV (";" between fields, UTF-8, a header
// line) or JSON lines when the name ends in .json, .jsonl or .ndjson.
#include <QString>

#include "cli/CliFleetJob.h"

class TFleetReport {
public:
  // Prepares File for appending. A file that exists must be a report of
  // this kind already (its first line is the header, or a JSON line of a
  // report); false with the reason otherwise, and nothing is written.
  bool Open(const QString& file, QString& error);
  // Appends the device's line; false with the reason when it cannot be written.
  bool Append(const TFleetRecord& record, QString& error);

private:
  QString FFile;
  bool FJson = false;
};
