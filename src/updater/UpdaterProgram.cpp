// KorvanGsm3Updater: installs new firmware into a Korvan GSM III.
#include <QApplication>
#include <QFile>

#include "common/CommonUtils.h"
#include "editors/Translations.h"
#include "editors/WidgetMessageBoxes.h"
#include "updater/KorvanGsm3UpdaterMain.h"
#include "workflows/UpdaterIni.h"
#include "workflows/UpdaterTexts.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("KorvanGsm3Updater"));
  LoadRussianTranslations(app);

  const QString programFolder = QCoreApplication::applicationDirPath();
  const TUpdaterIni ini = UpdaterReadIni(programFolder, UpdaterIniFolder(programFolder));
  ErrLogFileName = QFile::encodeName(ini.ErrorLogFileName).toStdString();

  // Both images are read once; without either the program ends before its window shows.
  TWidgetMessageBoxes messages;
  TUpdaterView view;
  if (!UpdaterCheckImages(ini, messages, view.NewMainVersion, view.NewBootVersion)) return 1;

  TKorvanGsm3UpdaterMainForm form(QCoreApplication::applicationFilePath());
  view.InfoText = UpdaterText::ConnectDevice;
  form.ShowView(view);
  form.show();
  return app.exec();
}
