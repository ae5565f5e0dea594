#pragma once
// The serial link to the device: one port, 38400 baud, 8N1, no flow control.
// The controller talks to this interface so that tests can put a recorded
// device behind it; TQtSerialLink is the real port.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QSerialPort;

class TSerialLink : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  // Opens the named port (a device node or any path to a terminal) with the
  // device's line settings; false when it cannot be opened.
  virtual bool Open(const QString& portName) = 0;
  // Why the last Open() failed (permission, a lock held by another program,
  // not a terminal); empty when it succeeded or the link cannot tell.
  virtual QString OpenError() const { return {}; }
  // Whether the last Open() failed because the user may not read and write
  // the port (file permissions), which a udev rule or a group mends.
  virtual bool OpenDenied() const { return false; }
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Queues bytes for sending; throws EDeviceError when the port is closed.
  virtual void Write(const QByteArray& bytes) = 0;
  // Modem lines; a port that cannot drive them (a pseudo-terminal) is no error.
  virtual void SetDTR(bool value) = 0;
  virtual void SetRTS(bool value) = 0;
  // Drops whatever waits in the receive and transmit buffers.
  virtual void Discard() = 0;
  // Bytes queued but not yet handed to the system.
  virtual qint64 BytesToWrite() const = 0;

signals:
  void Opened();
  void DataReceived(const QByteArray& bytes);
  // The open port hung up or failed: the device is gone.
  void Lost();
};

class TQtSerialLink : public TSerialLink {
  Q_OBJECT
public:
  explicit TQtSerialLink(QObject* parent = nullptr);
  ~TQtSerialLink() override;

  bool Open(const QString& portName) override;
  QString OpenError() const override { return FOpenError; }
  bool OpenDenied() const override { return FOpenDenied; }
  void Close() override;
  bool IsOpen() const override;
  void Write(const QByteArray& bytes) override;
  void SetDTR(bool value) override;
  void SetRTS(bool value) override;
  void Discard() override;
  qint64 BytesToWrite() const override;

private:
  void OnReadyRead();
  void OnError(int error);

  std::unique_ptr<QSerialPort> FPort;
  bool FLostPending = false;
  bool FOpening = false;
  QString FOpenError;
  bool FOpenDenied = false;
};
