#pragma once
// A fleet run: every device present at once, each in its own job, or one
// device after another as the technician plugs them in (--wait-next). It
// hands out the accounts, keeps a device that was served in this run from
// being served twice, and counts the results.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "cli/CliFleetAccounts.h"
#include "cli/CliFleetJob.h"
#include "cli/CliFleetPorts.h"

using TFleetJobFactory = std::function<std::unique_ptr<TFleetJob>(const TFleetPort& port)>;

struct TFleetRunOptions {
  bool WaitNext = false;  // one after another as they are plugged in
  bool Again = false;     // serve a device that was served in this run again
  int SettleMs = 2000;    // a plugged device is given this long before it is opened
};

class TFleetRun : public QObject {
  Q_OBJECT
public:
  TFleetRun(TFleetPortSource& source, TFleetAccounts& accounts, TFleetJobFactory factory,
            const TFleetRunOptions& options, QObject* parent = nullptr);
  ~TFleetRun() override;

  // Starts the work. Without --wait-next false when no device is present.
  bool Start();
  // Ctrl-C: no further device is started; the run ends once the current
  // device (every running device without --wait-next) has finished.
  void EndAfterCurrent();
  // A second Ctrl-C or the time bound: running devices end at once.
  void Abort(const QString& reason);
  // A device is being served.
  bool Busy() const { return !FRunning.empty(); }

  int DoneCount() const { return FDone; }
  int FailedCount() const { return FFailed; }
  int SkippedCount() const { return FSkipped; }

signals:
  void JobStarted(TFleetJob* job);
  // The job's record is complete; the job is deleted later.
  void JobEnded(TFleetJob* job);
  // --wait-next: the device is done with and should be unplugged.
  void UnplugWanted(const TFleetPort& port);
  void Unplugged(const TFleetPort& port);
  // --wait-next: nothing to do until a device is plugged in.
  void WaitingForNext();
  // Once, after the last device.
  void Ended();

private:
  void StartJob(const TFleetPort& port, std::optional<TFleetDecision> fixed);
  TFleetDecision Decide(const TFleetPort& port, int deviceAccount);
  void OnJobEnded(TFleetJob* job);
  void OnArrived(const TFleetPort& port);
  void OnRemoved(const TFleetPort& port);
  void ServeNext();
  void OnSettled();
  void CheckEnd();

  TFleetPortSource& FSource;
  TFleetAccounts& FAccounts;
  TFleetJobFactory FFactory;
  TFleetRunOptions FOptions;
  std::vector<TFleetJob*> FRunning;  // children of the run
  // Accounts handed to devices that were not changed yet, by job.
  std::vector<std::pair<TFleetJob*, int>> FTaken;
  // Served in this run: (by-path name, the account the device holds now).
  std::set<std::pair<QString, int>> FServed;
  // --wait-next: devices plugged in and waiting their turn; the one being
  // served or waiting to be unplugged.
  std::vector<std::pair<TFleetPort, bool>> FQueue;  // true: just plugged in, settles first
  std::optional<TFleetPort> FCurrent;
  bool FAwaitingRemoval = false;
  QTimer FSettle;
  bool FStarted = false;
  bool FEnding = false;
  bool FEnded = false;
  int FDone = 0, FFailed = 0, FSkipped = 0;
};
