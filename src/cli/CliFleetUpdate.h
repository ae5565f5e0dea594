#pragma once
// fleet update on one device: the device is asked for its versions and
// account without being changed, then the updater's workflow runs on it as
// korvan-cli update runs it (bootloader when older, then the main program,
// then the check of the result).
#include <QTimer>
#include <memory>

#include "cli/CliFleetJob.h"
#include "cli/CliFleetWrite.h"
#include "workflows/UpdaterView.h"

class TCliTransferWatch;
class TDeviceProbe;
class TUpdaterSession;

struct TFleetUpdateOptions {
  QString MainFile, BootFile;  // the images
  int WaitSeconds = 60;        // how long the device may take until the update starts
  QString LogFile;             // this device's protocol log; empty: none
};

class TFleetUpdateJob : public TFleetJob {
  Q_OBJECT
public:
  TFleetUpdateJob(const TFleetPort& port, const TFleetUpdateOptions& options, QObject* parent = nullptr);
  ~TFleetUpdateJob() override;

  void Start() override;
  void Abort(const QString& reason) override;

private:
  enum class TStage { Probing, Waiting, ClickQueued, Running };

  void OnProbed();
  void OnView(const TUpdaterView& view);
  void OnWaitEnded();
  QString WhyFailed() const;
  void ClosePort() override;

  TFleetUpdateOptions FOptions;
  TStage FStage = TStage::Probing;
  TFleetMessageBoxes FBoxes;
  QTimer FWait;
  std::unique_ptr<TDeviceProbe> FProbe;
  std::unique_ptr<TUpdaterSession> FSession;
  std::unique_ptr<TCliTransferWatch> FTransfers;
};
