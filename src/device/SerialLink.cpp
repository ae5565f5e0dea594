#include "device/SerialLink.h"

#include <QFileInfo>
#include <QSerialPort>
#include <cerrno>
#include <unistd.h>

#include "device/DeviceErrors.h"

namespace {

// The longest a close waits for queued bytes: a few lines at 38400 baud.
constexpr int msFlushOnClose = 500;

}  // namespace

TQtSerialLink::TQtSerialLink(QObject* parent) : TSerialLink(parent), FPort(std::make_unique<QSerialPort>()) {
  connect(FPort.get(), &QSerialPort::readyRead, this, &TQtSerialLink::OnReadyRead);
  connect(FPort.get(), &QSerialPort::errorOccurred, this,
          [this](QSerialPort::SerialPortError error) { OnError(static_cast<int>(error)); });
}

TQtSerialLink::~TQtSerialLink() { Close(); }

bool TQtSerialLink::Open(const QString& portName) {
  if (FPort->isOpen()) FPort->close();
  // The simulator and udev rules name ports through symbolic links; the port
  // itself (and its lock) is the terminal they point at.
  const QString target = QFileInfo(portName).canonicalFilePath();
  const QString path = target.isEmpty() ? portName : target;
  FPort->setPortName(path);
  FPort->setBaudRate(QSerialPort::Baud38400);
  FPort->setDataBits(QSerialPort::Data8);
  FPort->setStopBits(QSerialPort::OneStop);
  FPort->setParity(QSerialPort::NoParity);
  FPort->setFlowControl(QSerialPort::NoFlowControl);
  // The port reports a failed open through errorOccurred as well; the reason
  // must outlive that notification until it is read here.
  FOpening = true;
  const bool opened = FPort->open(QIODevice::ReadWrite);
  FOpening = false;
  if (!opened) {
    FOpenError = FPort->errorString();
    FOpenDenied = ::access(QFile::encodeName(path).constData(), R_OK | W_OK) != 0 && errno == EACCES;
    FPort->clearError();
    return false;
  }
  FOpenError.clear();
  FOpenDenied = false;
  emit Opened();
  return true;
}

void TQtSerialLink::Close() {
  // What is still queued (the line that ends a cancelled transfer) goes out
  // first: a program that closes the port right after it would lose it.
  if (FPort->isOpen() && FPort->bytesToWrite() > 0) FPort->waitForBytesWritten(msFlushOnClose);
  if (FPort->isOpen()) FPort->close();
  FPort->clearError();
}

bool TQtSerialLink::IsOpen() const { return FPort->isOpen(); }

void TQtSerialLink::Write(const QByteArray& bytes) {
  if (!FPort->isOpen()) throw EDeviceError("The serial port is not open");
  if (FPort->write(bytes) != bytes.size()) throw EDeviceError("The serial port refused the data");
}

void TQtSerialLink::SetDTR(bool value) {
  if (FPort->isOpen()) FPort->setDataTerminalReady(value);
}

void TQtSerialLink::SetRTS(bool value) {
  if (FPort->isOpen()) FPort->setRequestToSend(value);
}

void TQtSerialLink::Discard() {
  if (FPort->isOpen()) FPort->clear(QSerialPort::AllDirections);
}

qint64 TQtSerialLink::BytesToWrite() const { return FPort->isOpen() ? FPort->bytesToWrite() : 0; }

void TQtSerialLink::OnReadyRead() {
  const QByteArray bytes = FPort->readAll();
  if (!bytes.isEmpty()) emit DataReceived(bytes);
}

void TQtSerialLink::OnError(int error) {
  // A pseudo-terminal refuses the modem lines; that and other soft errors are
  // cleared so they do not stick to the port. A vanished device (resource
  // error) or a hung-up terminal (reading gives end of file, a read error)
  // ends the connection; the owner hears of it once, after the port has
  // finished its own notification.
  if (error == QSerialPort::NoError || FOpening) return;
  FPort->clearError();
  if ((error != QSerialPort::ResourceError && error != QSerialPort::ReadError) || !FPort->isOpen() || FLostPending)
    return;
  FLostPending = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        FLostPending = false;
        if (FPort->isOpen()) emit Lost();
      },
      Qt::QueuedConnection);
}
