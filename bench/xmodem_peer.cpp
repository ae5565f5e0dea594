// korvan-xmodem-peer: one XModem-1K transfer with our engine over a serial
// device or pseudo-terminal, timed. Used by the benchmark scripts.
//   korvan-xmodem-peer --port PATH [--command LINE] send|receive FILE
// Prints "bytes=N ms=T result=R"; exit code 0 when the transfer succeeded.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <cstdio>

#include "device/XModem.h"

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption portOption("port", "Serial device or pseudo-terminal.", "PATH");
  const QCommandLineOption commandOption("command", "Line sent before the transfer (a device command).", "LINE");
  parser.addOptions({portOption, commandOption});
  parser.addPositionalArgument("direction", "send or receive");
  parser.addPositionalArgument("file", "file to send or to receive into");
  parser.process(app);
  const QStringList args = parser.positionalArguments();
  if (args.size() != 2 || (args[0] != "send" && args[0] != "receive") || !parser.isSet(portOption)) {
    std::fprintf(stderr, "usage: korvan-xmodem-peer --port PATH [--command LINE] send|receive FILE\n");
    return 2;
  }

  QSerialPort port(QFileInfo(parser.value(portOption)).canonicalFilePath());
  if (!port.open(QIODevice::ReadWrite)) {
    std::fprintf(stderr, "cannot open %s\n", qPrintable(parser.value(portOption)));
    return 1;
  }
  port.setBaudRate(38400);

  TXModemEngine engine;
  engine.SetWriter([&](const QByteArray& bytes) { port.write(bytes); });
  QObject::connect(&port, &QSerialPort::readyRead, [&] { engine.Feed(port.readAll()); });
  int result = -1;
  auto finish = [&](int r) {
    result = r;
    // Let the last acknowledgement leave before the line is closed.
    port.waitForBytesWritten(1000);
    QCoreApplication::quit();
  };
  QObject::connect(&engine, &TXModemEngine::Finished, finish);
  QObject::connect(&engine, &TXModemEngine::Error, finish);

  if (parser.isSet(commandOption)) port.write(parser.value(commandOption).toLatin1() + "\r\n");
  QElapsedTimer clock;
  clock.start();
  if (args[0] == "send") engine.StartSend(args[1]);
  else engine.StartReceive(args[1]);
  if (result < 0) QCoreApplication::exec();
  std::printf("bytes=%lld ms=%.1f result=%d\n", static_cast<long long>(engine.BytesTransferred()),
              static_cast<double>(clock.nsecsElapsed()) / 1e6, result);
  return result == xmOk ? 0 : 1;
}
