// TConfiguratorSession: the device clock and the event storage. Setting the
// clock sends the local time; clearing the storage follows the device's
// progress trace lines and gives up when the device falls silent.
#include "workflows/ConfiguratorSession.h"

#include <QDateTime>

#include "config/CMLEncode.h"
#include "device/VexaController.h"
#include "workflows/ConfiguratorSessionInternal.h"

using namespace ConfiguratorWorkflow;

bool TConfiguratorSession::SetDateTimeAction() {
  if (!Controller || !FConnected || FTask != TSessionTask::None) return false;
  FTask = TSessionTask::SetTime;
  GuardedCall("TKorvanGsm3ConfigMainForm.OnSetDateTimeActionExecute", [&] {
    SetBusy(true);
    // The device keeps local wall-clock time: no time-zone conversion.
    const QDateTime now = QDateTime::currentDateTime();
    TCmlTime t;
    t.Year = now.date().year();
    t.Month = now.date().month();
    t.Day = now.date().day();
    t.Hour = now.time().hour();
    t.Minute = now.time().minute();
    t.Second = now.time().second();
    const uint64_t seconds = Time2CmlUInt64(t, false);
    if (!Controller->SaveParameter("TIME", std::to_string(seconds))) {
      // Another command is still outstanding: its answer never came.
      ErrorMessage(Text(txtNoAnswer));
      SetBusy(false);
      FinishTask(false);
    }
  });
  return true;
}

bool TConfiguratorSession::StorageFormatAction() {
  if (!Controller || !FConnected || FTask != TSessionTask::None) return false;
  return GuardedCall("TKorvanGsm3ConfigMainForm.OnStorageFormatActionExecute", false, [&] {
    if (Messages && Messages->Show(Text(ConfiguratorCaption), Text(txtFormatQuestion), TMsgIcon::Question,
                                   TMsgButton::Yes | TMsgButton::No) != TMsgButton::Yes)
      return false;
    FTask = TSessionTask::ClearStorage;
    StartBlink(Text(txtFormatting));
    Controller->SetTraceMode(true);
    SetProgress(0, 100, true);
    if (!Controller->StartMakeFS()) {
      StorageFormatUnanswered();
      return true;
    }
    ShowCurrentState();
    SetBusy(true);
    StorageSilenceTimer.start();
    return true;
  });
}

// As for any answer that does not come: the device is to be reconnected.
void TConfiguratorSession::StorageFormatUnanswered() {
  Controller->SetTraceMode(false);
  ErrorMessage(Text(txtNoAnswer));
  SetBusy(false);
  FinishTask(false);
}

// Nothing from the device for the silence bound: "storage_format" is given up,
// so the next command is not refused as if it were still outstanding.
void TConfiguratorSession::OnStorageSilenceTimer() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnStorageSilenceTimer", [&] {
    Controller->AbandonCommand();
    StorageFormatUnanswered();
  });
}

// The progress of clearing comes as trace lines "#STORAGE:FORMAT n%".
void TConfiguratorSession::OnPortTraceMessage() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnPortTraceMessage", [&] {
    // Any trace line shows the device still at work.
    if (StorageSilenceTimer.isActive()) StorageSilenceTimer.start();
    const QString answer = QString::fromLatin1(Controller->Answer().data(), static_cast<qsizetype>(Controller->Answer().size()));
    const int p = answer.toUpper().indexOf("#STORAGE:FORMAT");
    if (p < 0) return;
    const int from = p + 16;
    if (from >= answer.size()) return;
    bool ok = false;
    const int percent = answer.mid(from, answer.size() - 1 - from).toInt(&ok);
    if (ok) SetProgress(percent, ProgressMaximum, ProgressVisible);
  });
}
