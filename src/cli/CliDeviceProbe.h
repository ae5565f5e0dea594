#pragma once
// Asks one device what it is without changing anything in it: which program
// runs, both firmware versions ("FIRMWARE?") and, in the main program, the
// account ("ACCOUNT?"). A device in its bootloader stays there.
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class TVexaController;

struct TDeviceInfo {
  QString MainVersion;  // empty: unknown
  QString BootVersion;  // empty: unknown
  bool InBootLoader = false;
  int Account = -1;     // -1: unknown (a bootloader does not tell)
  QString Error;        // why the device could not be asked; empty when it answered
  // The configurator's version check on the main program's version.
  bool Usable() const;
};

class TDeviceProbe : public QObject {
  Q_OBJECT
public:
  // Port: the path to open; WaitSeconds: how long the device may take to
  // answer; LogFile: protocol log (empty: none).
  TDeviceProbe(const QString& port, int waitSeconds, const QString& logFile, QObject* parent = nullptr);
  ~TDeviceProbe() override;

  void Start();
  // Ends at once: the port is closed and the probe fails with Reason.
  void Abort(const QString& reason);
  const TDeviceInfo& Info() const { return FInfo; }
  bool Finished() const { return FFinished; }

signals:
  // Once; the port is closed by then.
  void Ended();

private:
  void OnDeviceStateChange();
  void OnPortStringPacket();
  void Finish(const QString& error = {});

  enum class TStage { Identify, Firmware, Account } FStage = TStage::Identify;
  std::unique_ptr<TVexaController> FController;
  QTimer FWait;
  int FWaitSeconds;
  TDeviceInfo FInfo;
  bool FFinished = false;
};
