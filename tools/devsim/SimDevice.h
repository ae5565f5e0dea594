#pragma once
// The behaviour of the transmitter as seen from the USB port: its main program
// and its bootloader, their commands and answers, XModem transfers, restarts,
// the state that survives them, and the faults a test can ask for.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <optional>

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
};

// Faults, from --fault and from standard input. The one-shot ones are used up
// by the transfer they hit.
struct TSimFaults {
  bool RefuseUpload = false;
  QStringList Silent;              // commands never answered
  std::optional<int> CorruptBlock; // one-shot
  std::optional<qint64> UnplugAfter; // one-shot
  bool NoOkAfterTransfer = false;
  bool StayAway = false;
  QString Hardware;                // X.Y reported instead of the real hardware
  int SlowMs = 0;
  // Adds one fault word; false when it is not one.
  bool Add(const QString& word);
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

signals:
  // A line for the simulator's own log (standard error).
  void Log(const QString& text);

private:
  enum TProgram { pgMain, pgBoot };
  enum TTransfer { trNone, trUpload, trDownload };

  void OnReceived(const QByteArray& bytes);
  void OnCommand(const QByteArray& line);
  bool MainCommand(const QByteArray& line);
  bool BootCommand(const QByteArray& line);
  void Answer(const QByteArray& line);
  void SendNow(const QByteArray& bytes);

  void StartUpload(const QString& target);
  void StartDownload(const QString& source);
  void CountTransferBytes(qint64 count);
  void OnTransferEnd(bool ok);

  void StartFormat();
  void OnFormatStep();
  void OnTrace();

  // Leaves the bus once the last answer has been read, and comes back after
  // RestartMs running Program (unless stay-away holds it off the bus).
  void Restart(TProgram program);
  void OnDrainTick();
  void GoAway(bool comeBack);
  void ComeBack();

  QString Reported(const QString& version) const;
  QString MainVersion() const;
  QString BootVersion() const;
  uint32_t Account() const;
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
};
