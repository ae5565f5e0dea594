// Feeds arbitrary line bytes to an XModem-1K receiver in uneven pieces. The
// engine answers only with its control bytes, keeps whole blocks, and a file
// it reports complete holds exactly the blocks it accepted.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <unistd.h>

#include "device/XModem.h"

namespace {
QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "fuzz_xmodem_receive";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  App();
  static const QString file = QDir::temp().filePath(QString("fuzz-xmodem-%1.bin").arg(::getpid()));
  QFile::remove(file);
  TXModemEngine engine;
  QByteArray answers;
  engine.SetWriter([&](const QByteArray& bytes) { answers.append(bytes); });
  int finished = -1;
  QObject::connect(&engine, &TXModemEngine::Finished, [&](int r) { finished = r; });
  engine.StartReceive(file);
  static const size_t pieces[] = {7, 64, 1, 1029, 133, 2};
  size_t at = 0;
  for (int i = 0; at < size && engine.IsActive(); ++i) {
    const size_t n = std::min(pieces[i % std::size(pieces)], size - at);
    engine.Feed(QByteArray(reinterpret_cast<const char*>(data) + at, static_cast<qsizetype>(n)));
    at += n;
  }
  for (const char c : answers)
    if (c != 'C' && c != 0x06 && c != 0x15 && c != 0x18) std::abort();
  if (engine.BytesTransferred() % 128 != 0) std::abort();
  if (finished == xmOk && QFile(file).size() != engine.BytesTransferred()) std::abort();
  engine.Abort();
  QFile::remove(file);
  return 0;
}
