// KorvanGsm3Updater: installs new firmware into a Korvan GSM III.
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>

#include "common/CommonUtils.h"
#include "device/VexaController.h"
#include "editors/framework/Translations.h"
#include "editors/framework/WidgetMessageBoxes.h"
#include "updater/KorvanGsm3UpdaterMain.h"
#include "workflows/ProgramPaths.h"
#include "workflows/UpdaterIni.h"
#include "workflows/UpdaterSession.h"

// Order: application, translations, options, ini, then the window and the session, wired together
// before the session starts.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("KorvanGsm3Updater"));
  LoadRussianTranslations(app);

  QCommandLineParser options;
  const QCommandLineOption portOption(QStringLiteral("port"),
                                      QStringLiteral("Последовательный порт вместо поиска устройства по USB."),
                                      QStringLiteral("ПУТЬ"));
  options.addOption(portOption);
  options.addHelpOption();
  // QCommandLineParser::process handles --help itself and ends the program on an unknown option.
  options.process(app);

  const QString programFolder = ProgramFolderPath();
  const TUpdaterIni ini = UpdaterReadIni(programFolder, ProgramIniFolder(programFolder));
  // The error log name is a global; it is set from the ini before the form and the session are
  // built.
  ErrLogFileName = QFile::encodeName(ini.ErrorLogFileName).toStdString();

  TKorvanGsm3UpdaterMainForm form(QCoreApplication::applicationFilePath());
  TWidgetMessageBoxes messages;
  TUpdaterSession session(ini, messages);
  // These connections are made before Start, so any ViewChanged the session emits while starting
  // already reaches the form.
  QObject::connect(&session, &TUpdaterSession::ViewChanged, &form, &TKorvanGsm3UpdaterMainForm::ShowView);
  QObject::connect(&form, &TKorvanGsm3UpdaterMainForm::UpdateClicked, &session,
                   &TUpdaterSession::OnUpdateButtonClick);
  QObject::connect(&form, &TKorvanGsm3UpdaterMainForm::SetCidEpafToggled, &session,
                   &TUpdaterSession::SetCidEpafChecked);

  // Both images are read once; without either the program ends before its window shows.
  if (!session.Start(TVexaController::ResolvePortName(options.value(portOption), ini.PortName))) return 1;
  // The window appears only after Start has succeeded; otherwise main has already returned 1.
  form.show();
  return app.exec();
}
