#pragma once
// The simulator's end of the USB cable: a pseudo-terminal whose other side is
// linked at a fixed path. Opening it is the device appearing on the bus,
// closing it (the link removed, the other side hung up) is the device leaving.
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

class TSimLink : public QObject {
  Q_OBJECT
public:
  explicit TSimLink(const QString& linkPath, QObject* parent = nullptr);
  ~TSimLink() override;

  // Line rate in baud (8N1: ten bits a byte) in both directions; 0 = as fast
  // as the terminal. TimeScale shrinks the time a byte takes like every other
  // device wait (0.1: ten times the rate).
  void SetBaud(int baud, double timeScale = 1.0);
  // A new pseudo-terminal, linked at the path. False (and a message) when it cannot be made.
  bool Open(QString* error = nullptr);
  void Close();
  bool IsOpen() const { return FMaster >= 0; }
  QString TerminalName() const { return FTerminal; }
  // Sends bytes, paced to the line rate when one is set.
  void Write(const QByteArray& bytes);
  // Bytes the peer has not read yet: queued here or waiting in the terminal.
  // A terminal that closes drops them, so a restart waits for them to go.
  qsizetype Unread() const;

signals:
  void Received(const QByteArray& bytes);

private:
  void OnReadable();
  void PumpIn();
  void Pump();
  double NowMs() const;
  void RemoveLink();

  QString FLinkPath;
  QString FTerminal;
  int FMaster = -1;
  int FSlave = -1;  // kept open so the terminal survives a peer that closes and reopens it
  QSocketNotifier* FReadNotifier = nullptr;
  QSocketNotifier* FWriteNotifier = nullptr;
  QByteArray FQueue;
  double FBytesPerMs = 0;     // 0: not paced
  QElapsedTimer FClock;
  double FLineFreeAtMs = 0;  // when the last paced byte has left the line
  double FInFreeAtMs = 0;    // when the last byte taken from the peer had come in over the line
  bool FInIdle = true;       // nothing from the peer waits to come in
  QTimer FPaceTimer;
  QTimer FPaceInTimer;
};
