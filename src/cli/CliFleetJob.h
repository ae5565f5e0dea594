#pragma once
// The work of a fleet command on one device: its own controller on its own
// port in the shared event loop, its live state for the terminal, and the
// record that goes into the report. A failure ends this device's work only.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "cli/CliFleetPorts.h"

enum class TFleetResult { Done, Failed, Skipped };

// One device's line of the report.
struct TFleetRecord {
  QDateTime Time;  // when the device's work ended
  TFleetPort Port;
  QString MainBefore, BootBefore, MainAfter, BootAfter;  // empty: unknown
  int Account = -1;                                      // the device's account at the end; -1 unknown
  TFleetResult Result = TFleetResult::Failed;
  QString Reason;  // why it failed or was skipped
};

// What the fleet decides once a device has been asked for its account.
struct TFleetDecision {
  enum class TAction { Proceed, Skip, Fail } Action = TAction::Proceed;
  std::optional<int> Account;  // Proceed: the account to set in memory (none: as in the file)
  QString Reason;              // Skip, Fail
};
// Port: the device's port; DeviceAccount: what the device answered (-1 unknown).
using TFleetDecide = std::function<TFleetDecision(const TFleetPort& port, int deviceAccount)>;

class TFleetJob : public QObject {
  Q_OBJECT
public:
  explicit TFleetJob(const TFleetPort& port, QObject* parent = nullptr);

  void SetDecide(TFleetDecide decide) { FDecide = std::move(decide); }
  virtual void Start() = 0;
  // Ends the work at once: a transfer is cancelled on the line and the port
  // closed; the device fails with Reason.
  virtual void Abort(const QString& reason) = 0;

  const TFleetRecord& Record() const { return FRecord; }
  bool IsFinished() const { return FFinished; }
  // The device has been sent something that changes it (an account given to it is used up).
  bool Changed() const { return FChanged; }
  const QString& State() const { return FState; }
  int Percent() const { return FPercent; }  // -1: no transfer runs

signals:
  void StateChanged();
  // Once, when the record is complete and the port closed.
  void Ended();

protected:
  void SetState(const QString& state, int percent = -1);
  // Asks the fleet; a skip or failure finishes the job and returns nothing.
  std::optional<TFleetDecision> Decide(int deviceAccount);
  // Completes the record and reports the end once the device's components
  // have let go of the port (from the event loop, never from inside them).
  void Finish(TFleetResult result, const QString& reason = {});
  virtual void ClosePort() = 0;
  void MarkChanged() { FChanged = true; }

  TFleetRecord FRecord;

private:
  TFleetDecide FDecide;
  QString FState;
  int FPercent = -1;
  bool FFinished = false;
  bool FChanged = false;
};

// Position of Maximum in percent, 0 ... 100 (0 while the maximum is unknown).
int FleetPercent(qint64 position, qint64 maximum);

// A reason for the record and the terminal: one line, the product's line breaks as blanks.
QString FleetOneLine(const QString& text);
