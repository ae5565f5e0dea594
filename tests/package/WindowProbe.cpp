// A toolkit plugin the package tests load into an installed desktop program
// (QT_PLUGIN_PATH naming its folder, QT_QPA_GENERIC_PLUGINS=korvanprobe), so
// that they learn how its start-up went without any help from the program.
// The first top-level window it sees shown is reported on standard output:
//   box<TAB>text          a message box (then answered, as a user would);
//   window<TAB>name<TAB>title   the program's own window (then closed).
#include <QApplication>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

void Report(const QString& line) {
  std::fputs((line + QChar('\n')).toUtf8().constData(), stdout);
  std::fflush(stdout);
}

class TWindowProbe : public QObject {
public:
  TWindowProbe() {
    FTimer.setInterval(50);
    connect(&FTimer, &QTimer::timeout, this, &TWindowProbe::Look);
    FTimer.start();
  }

private:
  void Look() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (!window->isVisible()) continue;
      FTimer.stop();
      if (auto* box = qobject_cast<QMessageBox*>(window)) {
        Report(QStringLiteral("box\t") + box->text());
        box->reject();
      } else {
        Report(QStringLiteral("window\t%1\t%2").arg(window->objectName(), window->windowTitle()));
        window->close();
      }
      return;
    }
  }

  QTimer FTimer;
};

}  // namespace

class TWindowProbePlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "WindowProbe.json")
public:
  QObject* create(const QString& key, const QString&) override {
    return key == QLatin1String("korvanprobe") ? new TWindowProbe : nullptr;
  }
};

#include "WindowProbe.moc"
