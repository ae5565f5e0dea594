#pragma once
// The faults a test or a demonstration can ask of the simulated device.
#include <QString>
#include <QStringList>
#include <optional>

// Faults, from --fault and from standard input. The one-shot ones are used up
// by the transfer they hit; the others stay until cleared.
struct TSimFaults {
  bool RefuseUpload = false;
  QStringList Silent;              // commands never answered
  QStringList MainUnknown;         // commands the main program does not know
  QStringList BootUnknown;         // commands the bootloader does not know
  std::optional<int> CorruptBlock; // one-shot
  std::optional<qint64> UnplugAfter; // one-shot
  bool NoOkAfterTransfer = false;
  bool StayAway = false;
  QString Hardware;                // X.Y reported instead of the real hardware
  int SlowMs = 0;
  int AckDelayMs = 0;              // before each acknowledgement of an upload block
  int UpdateDelayMs = 0;           // before the answer to UPDATE_MAIN
  bool UploadTraces = false;       // trace lines before the "C" requests and after the transfer
  int RequestMs = 500;             // "C" while an upload waits for its first block
  std::optional<int> LateSenderMs; // downloads: a CRC-only sender that starts this late
  // Adds one fault word; false when it is not one.
  bool Add(const QString& word);
  // Takes back one fault by its name (the part before "="); false when unknown.
  bool Clear(const QString& name);
};

// The fault words for --help: name, what it does, whether it acts once.
QString SimFaultsHelp();
