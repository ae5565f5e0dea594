/*
 * Shared base of one device's fleet work. Subclasses report progress through SetState and ask the
 * run through Decide once the device's account is known. They end through Finish, which fixes the
 * record once and leaves closing the port and emitting Ended to the event loop.
 */
#include "cli/CliFleetJob.h"

#include <QRegularExpression>
#include <algorithm>
#include <QTimer>

#include "cli/CliFleetTexts.h"

TFleetJob::TFleetJob(const TFleetPort& port, QObject* parent) : QObject(parent) {
  FRecord.Port = port;
  FState = FleetText::Connecting;
}

void TFleetJob::SetState(const QString& state, int percent) {
  // Equal state and percent emit no StateChanged, so repeated progress with the same values costs
  // nothing.
  if (state == FState && percent == FPercent) return;
  FState = state;
  FPercent = percent;
  emit StateChanged();
}

// Without a decide function the default decision, Proceed with no account, lets the job go on.
std::optional<TFleetDecision> TFleetJob::Decide(int deviceAccount) {
  const TFleetDecision decision = FDecide ? FDecide(FRecord.Port, deviceAccount) : TFleetDecision{};
  switch (decision.Action) {
    case TFleetDecision::TAction::Proceed:
      return decision;
    case TFleetDecision::TAction::Skip:
      Finish(TFleetResult::Skipped, decision.Reason);
      return std::nullopt;
    case TFleetDecision::TAction::Fail:
      Finish(TFleetResult::Failed, decision.Reason);
      return std::nullopt;
  }
  return std::nullopt;
}

void TFleetJob::Finish(TFleetResult result, const QString& reason) {
  // A later Finish, for example an Abort after a failure, is ignored, so the first result and
  // reason stay in the record and Ended is emitted once.
  if (FFinished) return;
  FFinished = true;
  FRecord.Result = result;
  FRecord.Reason = FleetOneLine(reason);
  FRecord.Time = QDateTime::currentDateTime();
  SetState(result == TFleetResult::Done     ? FleetText::Done
           : result == TFleetResult::Failed ? FleetText::Failed
                                            : FleetText::Skipped);
  // The zero timer runs ClosePort only after the caller has returned, even when that caller is one
  // of the components using the port.
  QTimer::singleShot(0, this, [this] {
    ClosePort();
    emit Ended();
  });
}

QString FleetOneLine(const QString& text) {
  // Each run of line breaks, with the blanks around it, becomes one space: "a \r\n b" gives "a b".
  static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
  return QString(text).replace(breaks, QStringLiteral(" ")).trimmed();
}

int FleetPercent(qint64 position, qint64 maximum) {
  // Example: 512 of 2048 gives 25; a position past the maximum is clamped to 100.
  return maximum > 0 ? static_cast<int>(std::clamp<qint64>(position * 100 / maximum, 0, 100)) : 0;
}
