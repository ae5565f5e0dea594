// KorvanGsm3Config: the Korvan GSM III configurator.
#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "configurator/KorvanGsm3ConfigMain.h"
#include "editors/framework/Translations.h"
#include "editors/framework/WidgetMessageBoxes.h"

namespace {

// Write end and read end of the pipe that carries signals to the event loop.
int signalPipe[2] = {-1, -1};

extern "C" void OnQuitSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a request to end; nothing else may be done here.
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

// SIGTERM, SIGINT and SIGHUP (a script ending its run, Ctrl-C in the terminal
// that started the program, the end of a remote session) end the program
// through its event loop, so the window is torn down as on closing and the
// private temporary folder of an installed copy goes with it.
void QuitOnSignals(QApplication& app) {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("KorvanGsm3Config"));
  LoadRussianTranslations(app);
  QuitOnSignals(app);

  QCommandLineParser options;
  options.setApplicationDescription(QStringLiteral("Конфигуратор Korvan GSM III"));
  const QCommandLineOption portOption(QStringLiteral("port"),
                                      QStringLiteral("Последовательный порт вместо поиска устройства по USB."),
                                      QStringLiteral("ПУТЬ"));
  options.addOption(portOption);
  options.addHelpOption();
  options.addPositionalArgument(QStringLiteral("ФАЙЛ"), QStringLiteral("Файл конфигурации (.KorvanCnf), открываемый после запуска."),
                                QStringLiteral("[ФАЙЛ]"));
  options.process(app);

  TWidgetMessageBoxes messages;
  TConfiguratorOptions settings;
  settings.PortOption = options.value(portOption);
  settings.Messages = &messages;
  if (!options.positionalArguments().isEmpty()) settings.OpenFile = options.positionalArguments().first();
  TKorvanGsm3ConfigMainForm form(settings);
  messages.SetParent(&form);
  QObject::connect(&form, &TKorvanGsm3ConfigMainForm::StartupFinished, &form, [&](bool ok) {
    // The program ends when the default configuration cannot be built.
    if (!ok) QTimer::singleShot(0, &app, [] { QCoreApplication::exit(1); });
  });
  return app.exec();
}
