// Timing program for the configurator window (not a test).
//   korvan-config-timing --first-paint   starts the window exactly as
//       KorvanGsm3Config does (default configuration, Russian texts, USB
//       discovery) and, at the first paint of the window, prints the
//       CLOCK_MONOTONIC time in nanoseconds and ends; the caller measures
//       from before it started the process (bench/configurator-time.sh).
//   korvan-config-timing --open RUNS     opens a configuration pair RUNS
//       times with every panel open and shown again, and prints the median,
//       minimum and maximum in milliseconds.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "configurator/KorvanGsm3ConfigMain.h"
#include "editors/framework/Translations.h"
#include "editors/framework/WidgetMessageBoxes.h"
#include "workflows/ConfigurationFiles.h"
#include "workflows/MessageBoxes.h"

namespace {

// Ends the process at the first paint of the main window.
class TFirstPaint : public QObject {
public:
  explicit TFirstPaint(QWidget* window) : Window(window) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Paint && widget && widget->window() == Window) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
      std::fflush(stdout);
      std::_Exit(0);
    }
    return false;
  }
  QWidget* Window;
};

int FirstPaint(QApplication& app) {
  TWidgetMessageBoxes messages;
  TConfiguratorOptions options;
  options.Messages = &messages;
  TKorvanGsm3ConfigMainForm form(options);
  messages.SetParent(&form);
  TFirstPaint probe(&form);
  app.installEventFilter(&probe);
  QObject::connect(&form, &TKorvanGsm3ConfigMainForm::StartupFinished, [](bool ok) {
    if (!ok) std::_Exit(3);
  });
  return app.exec();
}

int Open(QApplication& app, int runs) {
  QTemporaryDir folder;
  QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath("KorvanGsm3Config.KorvanCid"),
              QDir(folder.path()).filePath("KorvanGsm3Config.KorvanCid"));
  TScriptedMessageBoxes boxes;
  TConfiguratorOptions options;
  options.ProgramFolder = folder.path();
  options.IniFolder = folder.path();
  options.PortOption = QDir(folder.path()).filePath("no-device");
  options.Messages = &boxes;
  TKorvanGsm3ConfigMainForm form(options);
  int result = 3;
  QObject::connect(&form, &TKorvanGsm3ConfigMainForm::StartupFinished, [&](bool ok) {
    if (!ok) return app.quit();
    form.OpenAllAction->trigger();
    const QString file = QDir(folder.path()).filePath("timed.KorvanCnf");
    if (!SaveConfigurationFiles(file, form.Settings(), form.CidEpafList(), form.EpafCidList(),
                                form.PartObjNumberList(), &boxes))
      return app.quit();
    QCoreApplication::processEvents();
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      QElapsedTimer timer;
      timer.start();
      form.OpenConfiguration(file);
      form.repaint();  // every panel shown again
      ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("Open with every panel open and repainted over %d runs: median %.1f ms (min %.1f, max %.1f)%s\n",
                runs, ms[ms.size() / 2], ms.front(), ms.back(), boxes.Shown.isEmpty() ? "" : ", with messages!");
    result = boxes.Shown.isEmpty() ? 0 : 1;
    app.quit();
  });
  app.exec();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("KorvanGsm3Config"));
  LoadRussianTranslations(app);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() > 1 && args[1] == QLatin1String("--first-paint")) return FirstPaint(app);
  if (args.size() > 2 && args[1] == QLatin1String("--open")) return Open(app, std::max(1, args[2].toInt()));
  std::fprintf(stderr, "usage: korvan-config-timing --first-paint | --open RUNS\n");
  return 2;
}
