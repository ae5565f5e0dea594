// korvan-devsim: behaves like a Korvan GSM III on a pseudo-terminal, so that the
// programs, the tests and a newcomer can work without the hardware.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "SimDevice.h"
#include "common/CommonUtils.h"
#include "device/TimeScale.h"

namespace {

int SignalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(SignalPipe[1], &byte, 1);
}

void Print(FILE* stream, const QString& text) {
  std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
  std::fflush(stream);
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("korvan-devsim");
  QCoreApplication::setApplicationVersion(QString::fromStdString(ProductFileVersion()));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Korvan GSM III device simulator on a pseudo-terminal.\n"
      "Standard input takes fault words, clear, unplug, plug and quit.\n\n" +
      SimFaultsHelp());
  parser.addHelpOption();
  parser.addVersionOption();
  const QString scaleDefault = QString::number(KorvanTimeScale());
  const QCommandLineOption linkOption("link", "Symbolic link to make for the terminal (required).", "PATH");
  const QCommandLineOption stateOption("state-dir", "Folder of the device's stored files (required).", "DIR");
  // The versions hold until an image is installed.
  const QCommandLineOption mainOption("main-version", "Main program version (default 3.1.0.7).", "V", "3.1.0.7");
  const QCommandLineOption bootOption("boot-version", "Bootloader version (default 3.1.0.2).", "V", "3.1.0.2");
  const QCommandLineOption accountOption("account", "Account while no configuration is stored (default 0).", "N",
                                         "0");
  const QCommandLineOption restartOption("restart-ms", "Time off the bus at a restart (default 1500).", "MS",
                                         "1500");
  const QCommandLineOption startOption("start-in", "Program running at start: main or boot (default main).",
                                       "PROGRAM", "main");
  const QCommandLineOption baudOption(
      "baud", "Line rate of both directions, 8N1; 0 = as fast as the terminal (default 0).", "N", "0");
  const QCommandLineOption scaleOption(
      "time-scale",
      "Factor on every wait of the device and on the time a byte takes "
      "(default KORVAN_TIME_SCALE, else 1; now " + scaleDefault + ").",
      "F", scaleDefault);
  const QCommandLineOption faultOption("fault", "A fault to inject (repeatable; list above).", "WORD");
  parser.addOptions({linkOption, stateOption, mainOption, bootOption, accountOption, restartOption, startOption,
                     baudOption, scaleOption, faultOption});
  parser.process(app);

  auto usage = [&](const QString& text) {
    Print(stderr, "korvan-devsim: " + text);
    return 2;
  };
  TSimOptions options;
  options.LinkPath = parser.value(linkOption);
  options.StateDir = parser.value(stateOption);
  if (options.LinkPath.isEmpty() || options.StateDir.isEmpty()) return usage("--link and --state-dir are required");
  options.MainVersion = parser.value(mainOption);
  options.BootVersion = parser.value(bootOption);
  bool ok = false;
  options.Account = parser.value(accountOption).toUInt(&ok);
  if (!ok) return usage("--account takes a number");
  options.RestartMs = parser.value(restartOption).toInt(&ok);
  if (!ok || options.RestartMs < 0) return usage("--restart-ms takes milliseconds");
  options.Baud = parser.value(baudOption).toInt(&ok);
  if (!ok || options.Baud < 0) return usage("--baud takes a line rate");
  options.TimeScale = parser.value(scaleOption).toDouble(&ok);
  if (!ok || !(options.TimeScale > 0)) return usage("--time-scale takes a positive factor");
  const QString start = parser.value(startOption);
  if (start != "main" && start != "boot") return usage("--start-in takes main or boot");
  options.StartInBoot = start == "boot";

  // Simulators run side by side, each on a state folder of its own: a second
  // one on the same folder would overwrite the first one's device.
  if (!QDir().mkpath(options.StateDir)) return usage("cannot create " + options.StateDir);
  const int stateLock = ::open(QFile::encodeName(QDir(options.StateDir).filePath(".korvan-devsim.lock")).constData(),
                               O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (stateLock < 0 || ::flock(stateLock, LOCK_EX | LOCK_NB) != 0) {
    Print(stderr, "korvan-devsim: the state folder " + options.StateDir + " is in use by another korvan-devsim");
    return 1;
  }
  // The link is this simulator's while it runs, restarts included; a link that
  // a killed simulator left behind is replaced, whatever terminal it names now.
  // The lock is a hidden file beside the link, so patterns of ports skip it.
  const QFileInfo link(options.LinkPath);
  const QByteArray linkLockPath = QFile::encodeName(link.dir().filePath('.' + link.fileName() + ".lock"));
  const int linkLock = ::open(linkLockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (linkLock < 0 || ::flock(linkLock, LOCK_EX | LOCK_NB) != 0) {
    Print(stderr, "korvan-devsim: the link " + options.LinkPath + " is in use by another korvan-devsim");
    return 1;
  }

  TSimDevice device(options);
  for (const QString& fault : parser.values(faultOption))
    if (!device.Faults().Add(fault)) return usage("unknown fault " + fault);
  QObject::connect(&device, &TSimDevice::Log, [](const QString& text) { Print(stderr, text); });

  // SIGTERM and SIGINT end the simulator the same way as "quit".
  if (::pipe(SignalPipe) != 0) return 1;
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  // A test or script that dies without saying "quit" takes its simulator with it,
  // so no orphan keeps the link and the state folder busy.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  QSocketNotifier signalNotifier(SignalPipe[0], QSocketNotifier::Read);
  QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

  QByteArray input;
  QSocketNotifier stdinNotifier(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&stdinNotifier, &QSocketNotifier::activated, [&] {
    char buffer[512];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      // Standard input closed: the simulator runs on until a signal ends it.
      stdinNotifier.setEnabled(false);
      return;
    }
    input.append(buffer, n);
    for (qsizetype end = input.indexOf('\n'); end >= 0; end = input.indexOf('\n')) {
      const QString word = QString::fromLocal8Bit(input.left(end)).trimmed();
      input.remove(0, end + 1);
      if (word.isEmpty()) continue;
      if (word == "quit") {
        QCoreApplication::quit();
        return;
      }
      Print(stderr, device.Control(word) ? "ok: " + word : "unknown: " + word);
    }
  });

  QString error;
  if (!device.Start(&error)) {
    Print(stderr, "korvan-devsim: " + error);
    return 1;
  }
  Print(stdout, "ready " + options.LinkPath);
  const int result = QCoreApplication::exec();
  device.Stop();
  ::unlink(linkLockPath.constData());
  return result;
}
