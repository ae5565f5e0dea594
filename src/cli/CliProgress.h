#pragma once
// Progress of korvan-cli on standard error. On a terminal each transfer has
// one live line (label, bytes, percent, rate, elapsed time) redrawn in place;
// otherwise plain lines, at most one for every tenth of the transfer, so logs
// of scripts stay short. Results stay on standard output.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class TVexaController;
class TXModemEngine;

class TCliProgress {
public:
  // Terminal: whether standard error is one (live line) or not (plain lines).
  explicit TCliProgress(bool terminal);
  ~TCliProgress();

  // A new line of progress: Total is the number of units to come (-1 when
  // unknown); Bytes tells whether the units are bytes or percent.
  void Begin(const QString& label, qint64 total, bool bytes = true);
  void Update(qint64 done);
  // Ends the current line: its last state stays on the screen (plain lines:
  // the final line when the last tenth was not printed yet).
  void End();
  // Leaves the live line so that other text starts on a line of its own.
  void Close();
  bool Active() const { return FActive; }

private:
  QString Line(bool plain) const;
  void Draw(bool force);

  bool FTerminal;
  bool FActive = false;
  bool FOpenLine = false;
  QString FLabel;
  qint64 FTotal = -1;
  bool FBytes = true;
  qint64 FDone = 0;
  int FPrintedTenth = 0;
  qint64 FPrintedDone = -1;
  QElapsedTimer FElapsed;
  qint64 FLastDrawMs = -1;
};

// What a transfer is, as the user knows it: its label and the size it will
// have (-1 when the device decides it).
struct TCliTransferKind {
  QString Label;
  qint64 Total = -1;
};

// One finished transfer, for the closing summary.
struct TCliTransferDone {
  uint8_t Command = 0;  // the transfer's data code (dcUploadSettingsData ...)
  QString Label;
  qint64 Bytes = 0;
};

// Follows the file transfers of a controller and shows each on Progress: a
// transfer starts with its first status, ends with the engine's finish or
// error. Kind names a transfer by its data code.
class TCliTransferProgress : public QObject {
public:
  TCliTransferProgress(TVexaController* controller, TCliProgress& progress,
                       std::function<TCliTransferKind(uint8_t command)> kind);

  // The transfers that finished, in order.
  const std::vector<TCliTransferDone>& Done() const { return FDone; }

private:
  void OnStatus();
  void OnFinished(bool ok);

  TVexaController* FController;
  TCliProgress& FProgress;
  std::function<TCliTransferKind(uint8_t)> FKind;
  QPointer<TXModemEngine> FEngine;
  uint8_t FCommand = 0;
  TCliTransferKind FCurrent;
  std::vector<TCliTransferDone> FDone;
};

// "12,3 с": a duration as the summary lines give it.
QString CliSeconds(qint64 ms);
