#pragma once
// fleet write on one device: the configurator's connection check, the
// versions, the write with the device's own account, the wait for the device
// to apply it, the read-back check, and the versions again. It runs the
// configurator's workflow object on a controller of its own.
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "cli/CliConfiguration.h"
#include "cli/CliFleetJob.h"
#include "workflows/ConfiguratorSession.h"
#include "workflows/MessageBoxes.h"

class TCliTransferWatch;
class TVexaController;

// The boxes of a device's workflow: questions are answered Yes (the command
// is the confirmation), the last error is kept as the device's reason.
class TFleetMessageBoxes : public IMessageBoxes {
public:
  TMsgButton Show(const QString& title, const QString& text, TMsgIcon icon, TMsgButtons buttons) override;
  QString LastError;
};

struct TFleetWriteOptions {
  const TCliConfiguration* Configuration = nullptr;  // FILE with its tables; not owned
  bool Verify = false;
  int WaitSeconds = 30;  // how long the device may take to appear and answer
  QString LogFile;       // this device's protocol log; empty: none
};

class TFleetWriteJob : public TFleetJob {
  Q_OBJECT
public:
  TFleetWriteJob(const TFleetPort& port, const TFleetWriteOptions& options, QObject* parent = nullptr);
  ~TFleetWriteJob() override;

  void Start() override;
  void Abort(const QString& reason) override;

private:
  enum class TStage { Connecting, VersionsBefore, Writing, Verifying, VersionsAfter };

  void OnDeviceChecked(bool accepted);
  void OnStateMessage(const QString& text, bool error);
  void OnProgress(qint64 position, qint64 maximum, bool visible);
  void OnTaskFinished(TSessionTask task, bool success);
  void OnPortStringPacket();
  void OnWaitEnded();
  void StartWrite();
  void StartVerify();
  void StartVersionsAfter();
  QString WhyFailed() const;
  QString Differences() const;
  void ClosePort() override;

  TFleetWriteOptions FOptions;
  TStage FStage = TStage::Connecting;
  TCliConfiguration FConfiguration;  // the file's, with this device's account
  TCliConfiguration FReadBack;
  TFleetMessageBoxes FBoxes;
  QTemporaryDir FTempDir;
  QString FStateError;
  QTimer FWait;
  // Declared in the order they depend on each other: the watch and the
  // session go before the controller, which closes the port.
  std::unique_ptr<TVexaController> FController;
  std::unique_ptr<TConfiguratorSession> FSession;
  std::unique_ptr<TCliTransferWatch> FTransfers;
};
