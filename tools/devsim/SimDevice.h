#pragma once
// The behaviour of the transmitter as seen from the USB port: its main program
// and its bootloader, their commands and answers, XModem transfers, restarts,
// the state that survives them, and the faults a test can ask for. The class
// is defined in one source file per unit, named beside its private members.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

#include "SimFaults.h"
#include "SimLink.h"
#include "common/CommonUtils.h"
#include "device/XModem.h"

struct TSimOptions {
  QString LinkPath;
  QString StateDir;
  QString MainVersion = "3.1.0.7";
  QString BootVersion = "3.1.0.2";
  uint32_t Account = 0;
  int RestartMs = 1500;
  bool StartInBoot = false;
  int Baud = 0;
  // Factor on every wait of the simulated device (the line rate included),
  // like KORVAN_TIME_SCALE does for the programs.
  double TimeScale = 1.0;
};

class TSimDevice : public QObject {
  Q_OBJECT
public:
  explicit TSimDevice(const TSimOptions& options, QObject* parent = nullptr);
  // Appears on the port; false when the pseudo-terminal cannot be made.
  bool Start(QString* error);
  // One line of standard input: a fault word, unplug, plug; false when unknown.
  bool Control(const QString& word);
  TSimFaults& Faults() { return FFaults; }
  void Stop();
  // A wait of the device in milliseconds, on the time scale.
  int Ms(int ms) const;

signals:
  // A line for the simulator's own log (standard error).
  void Log(const QString& text);

private:
  enum TProgram { pgMain, pgBoot };
  enum TTransfer { trNone, trUpload, trDownload };

  // On the bus: bytes in and out, trace lines, restarts (SimDevice.cpp).
  void OnReceived(const QByteArray& bytes);
  void Answer(const QByteArray& line);
  void SendNow(const QByteArray& bytes);
  void OnHoldTimer();
  void OnTrace();
  // Leaves the bus once the last answer has been read, and comes back after
  // RestartMs running Program (unless stay-away holds it off the bus).
  void Restart(TProgram program);
  void OnDrainTick();
  void GoAway(bool comeBack);
  void ComeBack();

  // Commands of the main program and the bootloader (SimCommands.cpp).
  void OnCommand(const QByteArray& line);
  bool MainCommand(const QByteArray& line);
  bool BootCommand(const QByteArray& line);
  void AnswerVersions();
  void StartFormat();
  void OnFormatStep();

  // Transfers (SimTransfers.cpp).
  void ApplyEngineTimings(bool crcOnly);
  void StartUpload(const QString& target);
  void StartDownload(const QString& source);
  void CountTransferBytes(qint64 count);
  void OnTransferEnd(bool ok);

  // The flash: state folder, versions, installation (SimFlash.cpp).
  QString Reported(const QString& version) const;
  // The version of an installed image; the option's version while none is
  // installed or the file cannot be read (with a warning); no value when the
  // image has no readable version block.
  std::optional<QString> InstalledVersion(const char* name, const QString& fallback);
  std::optional<QString> MainVersion();
  std::optional<QString> BootVersion();
  // A state file that exists but cannot be read counts as absent (factory
  // state), with a warning.
  bool ReadState(const QString& path, TByteArray& bytes);
  void InstallMain();
  uint32_t Account();
  bool Install(const QString& pending, const QString& installed);
  QString StatePath(const char* name) const;
  TByteArray FactorySettings() const;

  TSimOptions FOptions;
  TSimFaults FFaults;
  TSimLink FLink;
  TXModemEngine FEngine;
  TProgram FProgram;
  TTransfer FTransfer = trNone;
  qint64 FTransferBytes = 0;   // wire bytes of the running transfer
  int FBlocksSeen = 0;         // blocks sent in the running download
  bool FTrace = true;
  bool FAway = false;          // off the bus
  bool FPlugWanted = false;    // come back only on "plug"
  TProgram FNextProgram = pgMain;
  QByteArray FLine;
  QTimer FTraceTimer;
  QTimer FFormatTimer;
  int FFormatPercent = 0;
  int FTraceCount = 0;
  QTimer FRestartTimer;
  QTimer FDrainTimer;          // a restart waits until the last answer has been read
  int FDrainWaits = 0;
  int FGeneration = 0;         // counts appearances on the bus; delayed work of an old one is dropped
  QTimer FUpdateRestartTimer;  // the restart that follows an installed main program
  QByteArray FHeld;            // output held back behind a slow acknowledgement
  QTimer FHoldTimer;
};
