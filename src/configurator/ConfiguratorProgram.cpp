// KorvanGsm3Config: the Korvan GSM III configurator.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include "configurator/EndOnSignals.h"
#include "configurator/KorvanGsm3ConfigMain.h"
#include "editors/framework/Translations.h"
#include "editors/framework/WidgetMessageBoxes.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("KorvanGsm3Config"));
  LoadRussianTranslations(app);

  QCommandLineParser options;
  options.setApplicationDescription(QStringLiteral("Конфигуратор Korvan GSM III"));
  const QCommandLineOption portOption(QStringLiteral("port"),
                                      QStringLiteral("Последовательный порт вместо поиска устройства по USB."),
                                      QStringLiteral("ПУТЬ"));
  options.addOption(portOption);
  options.addHelpOption();
  options.addPositionalArgument(QStringLiteral("ФАЙЛ"), QStringLiteral("Файл конфигурации (.KorvanCnf), открываемый после запуска."),
                                QStringLiteral("[ФАЙЛ]"));
  // process() also answers --help and rejects unknown options before any window is built.
  options.process(app);

  TWidgetMessageBoxes messages;
  TConfiguratorOptions settings;
  settings.PortOption = options.value(portOption);
  settings.Messages = &messages;
  // Only the first positional argument is used; any further ones are ignored.
  if (!options.positionalArguments().isEmpty()) settings.OpenFile = options.positionalArguments().first();
  TKorvanGsm3ConfigMainForm form(settings);
  // The form only stores the box object while it is being built, so the boxes can take it as
  // parent afterwards.
  messages.SetParent(&form);
  const TEndOnSignals endOnSignals(&form);
  // Start-up finishes from a timer that fires inside exec(), so this connection is in place before
  // StartupFinished can be emitted.
  QObject::connect(&form, &TKorvanGsm3ConfigMainForm::StartupFinished, &form, [&](bool ok) {
    // The program ends when the default configuration cannot be built.
    if (!ok) QTimer::singleShot(0, &app, [] { QCoreApplication::exit(1); });
  });
  // The exit code is 1 after a failed start-up and 0 when an ending signal stops the program.
  return app.exec();
}
