#include "cli/CliFleetRun.h"

#include <algorithm>

#include "cli/CliFleetTexts.h"

namespace {

bool SameSocket(const TFleetPort& a, const TFleetPort& b) { return a.OpenPath() == b.OpenPath(); }

}  // namespace

TFleetRun::TFleetRun(TFleetPortSource& source, TFleetAccounts& accounts, TFleetJobFactory factory,
                     const TFleetRunOptions& options, QObject* parent)
    : QObject(parent), FSource(source), FAccounts(accounts), FFactory(std::move(factory)), FOptions(options) {
  FSettle.setSingleShot(true);
  connect(&FSettle, &QTimer::timeout, this, &TFleetRun::OnSettled);
}

TFleetRun::~TFleetRun() = default;

bool TFleetRun::Start() {
  FStarted = true;
  const std::vector<TFleetPort> present = FSource.Present();
  if (FOptions.WaitNext) {
    // Devices attached before the start are served first, in port order.
    for (const TFleetPort& port : present) FQueue.push_back({port, false});
    connect(&FSource, &TFleetPortSource::Arrived, this, &TFleetRun::OnArrived);
    connect(&FSource, &TFleetPortSource::Removed, this, &TFleetRun::OnRemoved);
    FSource.Watch();
    ServeNext();
    return true;
  }
  if (present.empty()) return false;
  // Every device at once; accounts go by port order, so the numbering does
  // not depend on which device answers first.
  for (const TFleetPort& port : present) {
    TFleetDecision decision;
    if (FAccounts.Assigns()) {
      QString reason;
      decision.Account = FAccounts.Take(port, reason);
      if (!decision.Account) decision = {TFleetDecision::TAction::Fail, std::nullopt, reason};
    }
    StartJob(port, decision);
  }
  return true;
}

void TFleetRun::StartJob(const TFleetPort& port, std::optional<TFleetDecision> fixed) {
  // The run owns its jobs; a finished one is deleted once its end has been
  // reported, any other with the run.
  TFleetJob* job = FFactory(port).release();
  job->setParent(this);
  job->SetDecide([this, job, fixed](const TFleetPort& p, int deviceAccount) {
    if (fixed) return *fixed;
    const TFleetDecision decision = Decide(p, deviceAccount);
    if (decision.Account) FTaken.emplace_back(job, *decision.Account);
    return decision;
  });
  connect(job, &TFleetJob::Ended, this, [this, job] { OnJobEnded(job); });
  FRunning.push_back(job);
  emit JobStarted(job);
  job->Start();
}

TFleetDecision TFleetRun::Decide(const TFleetPort& port, int deviceAccount) {
  using TAction = TFleetDecision::TAction;
  if (!FOptions.Again && deviceAccount >= 0 && FServed.count({port.OpenPath(), deviceAccount}))
    return {TAction::Skip, std::nullopt, FleetText::AlreadyDone.arg(deviceAccount)};
  if (!FAccounts.Assigns()) return {};
  QString reason;
  const std::optional<int> account = FAccounts.Take(port, reason);
  if (!account) return {TAction::Fail, std::nullopt, reason};
  return {TAction::Proceed, account, QString()};
}

void TFleetRun::OnJobEnded(TFleetJob* job) {
  const TFleetRecord& record = job->Record();
  switch (record.Result) {
    case TFleetResult::Done:
      ++FDone;
      FServed.insert({record.Port.OpenPath(), record.Account});
      break;
    case TFleetResult::Failed:
      ++FFailed;
      break;
    case TFleetResult::Skipped:
      ++FSkipped;
      break;
  }
  // An account given to a device that was never written goes to the next one.
  const auto taken = std::find_if(FTaken.begin(), FTaken.end(), [&](const auto& t) { return t.first == job; });
  if (taken != FTaken.end()) {
    if (record.Result != TFleetResult::Done && !job->Changed()) FAccounts.GiveBack(taken->second);
    FTaken.erase(taken);
  }
  emit JobEnded(job);
  FRunning.erase(std::remove(FRunning.begin(), FRunning.end(), job), FRunning.end());
  job->deleteLater();
  if (FOptions.WaitNext && FCurrent && SameSocket(*FCurrent, record.Port)) {
    if (FSource.IsPresent(record.Port)) {
      FAwaitingRemoval = true;
      emit UnplugWanted(record.Port);
    } else {
      FCurrent.reset();
      ServeNext();
    }
  }
  CheckEnd();
}

void TFleetRun::OnArrived(const TFleetPort& port) {
  // The device being served restarts while it applies its configuration or
  // installs its firmware: its comings and goings belong to its job.
  if (FEnding || (FCurrent && SameSocket(*FCurrent, port))) return;
  if (std::none_of(FQueue.begin(), FQueue.end(), [&](const auto& q) { return SameSocket(q.first, port); }))
    FQueue.push_back({port, true});
  ServeNext();
}

void TFleetRun::OnRemoved(const TFleetPort& port) {
  FQueue.erase(std::remove_if(FQueue.begin(), FQueue.end(), [&](const auto& q) { return SameSocket(q.first, port); }),
               FQueue.end());
  if (!FCurrent || !SameSocket(*FCurrent, port)) return;
  if (FAwaitingRemoval) {
    FAwaitingRemoval = false;
    FCurrent.reset();
    emit Unplugged(port);
    ServeNext();
  } else if (FSettle.isActive()) {
    // Pulled out again before it was opened.
    FSettle.stop();
    FCurrent.reset();
    ServeNext();
  }
}

void TFleetRun::ServeNext() {
  if (FEnding) return CheckEnd();
  if (FCurrent) return;
  if (FQueue.empty()) {
    emit WaitingForNext();
    return;
  }
  const auto [port, plugged] = FQueue.front();
  FQueue.erase(FQueue.begin());
  FCurrent = port;
  // A device just plugged in is given the time the device link gives every
  // arrival before its port is opened.
  FSettle.start(plugged ? FOptions.SettleMs : 0);
}

void TFleetRun::OnSettled() {
  if (!FCurrent) return;
  if (!FSource.IsPresent(*FCurrent)) {
    FCurrent.reset();
    return ServeNext();
  }
  StartJob(*FCurrent, std::nullopt);
}

void TFleetRun::EndAfterCurrent() {
  FEnding = true;
  FSettle.stop();
  CheckEnd();
}

void TFleetRun::Abort(const QString& reason) {
  FEnding = true;
  FSettle.stop();
  const std::vector<TFleetJob*> running = FRunning;
  for (TFleetJob* job : running) job->Abort(reason);
  CheckEnd();
}

void TFleetRun::CheckEnd() {
  if (FEnded || !FStarted || !FRunning.empty()) return;
  if (FOptions.WaitNext && !FEnding) return;
  FEnded = true;
  emit Ended();
}
