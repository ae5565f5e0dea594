// Writes a picture of every group editor in its open panel (and one of the
// whole stack) into the folder given as the first argument. With
// "--window FILE" it writes a picture of the configurator window with the
// operator, CSD and GPRS panels open instead (the README's picture); with
// "--window FILE --port PATH" one of the window connected to the device on
// PATH (korvan-devsim), with the main, Korvan input and SIM card panels open,
// during a read started with the pointer resting on "Считать": the screen
// around the window, the button's tool tip included, once the read shows
// progress (a simulator at a low line rate gives the time). When the read has
// not come that far within 20 s (shortened by KORVAN_TIME_SCALE), nothing is
// written: the program says so on stderr and ends with 4.
#include <QApplication>
#include <QAbstractItemView>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QTimer>
#include <QProgressBar>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>

#include "codes/PartObjNumber.h"
#include "configurator/KorvanGsm3ConfigMain.h"
#include "configurator/StatusTextLabel.h"
#include "device/TimeScale.h"
#include "editors/framework/Translations.h"
#include "workflows/MessageBoxes.h"
#include "config/SettingsXml.h"
#include "editors/groups/CsdSettings.h"
#include "editors/groups/CspSettings.h"
#include "editors/groups/KorvanObjectsSettings.h"
#include "editors/groups/KorvanOutSettings.h"
#include "editors/groups/OnlineSettings.h"
#include "editors/framework/SettingsPanel.h"
#include "editors/groups/VoiceGsmSettings.h"
#include "editors/framework/SettingsGrid.h"
#include "editors/groups/ZonesSettings.h"
#include "workflows/ConfiguratorSession.h"

namespace {

int WindowPicture(QApplication& app, const QString& file, const QString& port) {
  QTemporaryDir folder;
  QFile::copy(QStringLiteral(KORVAN_BIN_DIR "/KorvanGsm3Config.KorvanCid"),
              QDir(folder.path()).filePath("KorvanGsm3Config.KorvanCid"));
  TScriptedMessageBoxes boxes;
  TConfiguratorOptions options;
  options.ProgramFolder = folder.path();
  options.IniFolder = folder.path();
  options.Messages = &boxes;
  options.PortOption = port.isEmpty() ? QDir(folder.path()).filePath("no-device") : port;
  TKorvanGsm3ConfigMainForm form(options);
  const int limitMs = ScaledMs(20000, KorvanTimeScale());
  bool ok = false;
  QObject::connect(&form, &TKorvanGsm3ConfigMainForm::StartupFinished, [&](bool started) {
    ok = started;
    if (!started) {
      app.quit();
      return;
    }
    form.resize(1120, 860);
    if (port.isEmpty()) {
      for (int panel : {piCsd, piOnline, piCsp}) form.Panel(panel)->ShowInfoPanel();
    } else {
      for (int panel : {piMain, piKorvanIn, piSimRegim}) form.Panel(panel)->ShowInfoPanel();
    }
    // Without a device the picture is taken at once.
    auto* poll = new QTimer(&form);
    QObject::connect(poll, &QTimer::timeout, [&, poll, waited = 0, reading = false]() mutable {
      waited += 100;
      if (port.isEmpty()) {
        poll->stop();
        form.grab().save(file);
        app.quit();
        return;
      }
      if (waited > limitMs) {
        poll->stop();
        std::fprintf(stderr, "Снимок не записан: за %d мс чтение не дошло до трети с подсказкой на экране.\n",
                     limitMs);
        // The window refuses to close during a read: the loop ends without asking it.
        QCoreApplication::exit(4);
        return;
      }
      if (!form.Session()->Connected()) return;
      auto* bar = form.findChild<QToolBar*>(QStringLiteral("ToolBar"));
      QWidget* read = bar->widgetForAction(form.ReadAction);
      if (!reading) {
        reading = true;
        form.activateWindow();
        QCursor::setPos(read->mapToGlobal(read->rect().center()));
        form.ReadAction->trigger();
        return;
      }
      const int maximum = form.ProgressBar->maximum();
      // The state text blinks: the picture shows it lit.
      if (maximum <= 0 || form.ProgressBar->value() * 3 < maximum || !QToolTip::isVisible() ||
          form.StateStatus->text().isEmpty())
        return;
      poll->stop();
      form.repaint();
      const QRect frame = form.frameGeometry();
      form.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(file);
      // Where the picture lies on the screen, for a screen dump that shows the
      // pointer too (Xvfb -fbdir), taken while the window stays a moment.
      std::printf("%d %d %d %d\n", frame.x(), frame.y(), frame.width(), frame.height());
      std::fflush(stdout);
      // The window refuses to close during a read: the loop ends without asking it.
      QTimer::singleShot(1000, [] { QCoreApplication::exit(0); });
    });
    poll->start(100);
  });
  const int result = app.exec();
  return ok ? result : 3;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  LoadRussianTranslations(app);
  if (argc > 2 && QString::fromLatin1(argv[1]) == QLatin1String("--window")) {
    const bool withPort = argc > 4 && QString::fromLatin1(argv[3]) == QLatin1String("--port");
    return WindowPicture(app, QString::fromLocal8Bit(argv[2]), withPort ? QString::fromLocal8Bit(argv[4]) : QString());
  }
  const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  TSettingsList root;
  if (!BuildDefaultSettings(root)) return 1;
  root.GetSetting(1, 19, 0, -1, -1)->SetIntValue(1);
  TPartObjNumberList objects;
  objects.SetObjNumber(0x01, 101);
  objects.SetObjNumber(0x12, 1200);

  QScrollArea area;
  area.resize(1100, 900);
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  area.setWidget(content);
  area.setWidgetResizable(true);

  struct Entry {
    const char* File;
    QString Caption;
    std::function<TSettingsFrame*(TSettingsPanelFrame*)> Make;
  };
  const QList<Entry> entries = {
      {"korvan-out", "Параметры Korvan по выходу", [](auto* p) { return new TKorvanOutSettingsFrame(p); }},
      {"korvan-objects", "Настройка номеров объектов на номера разделов при передаче по Korvan",
       [&](auto* p) {
         auto* f = new TKorvanObjectsSettingsFrame(p);
         f->SetPartObjNumberList(&objects);
         return f;
       }},
      {"zone-4", "Параметры зоны 4",
       [](auto* p) {
         auto* f = new TZonesSettingsFrame(p);
         f->SetZoneNumber(3);
         return f;
       }},
      {"csp", "Параметры операторов сотовой связи", [](auto* p) { return new TCspSettingsFrame(p); }},
      {"csd", "Параметры подключения по каналу CSD", [](auto* p) { return new TCsdSettingsFrame(p); }},
      {"voice", "Параметры подключения по голосовому каналу GSM", [](auto* p) { return new TVoiceGsmSettingsFrame(p); }},
      {"online", "Параметры подключения по каналу GPRS", [](auto* p) { return new TOnlineSettingsFrame(p); }},
  };
  QList<TSettingsPanelFrame*> panels;
  for (const Entry& e : entries) {
    auto* panel = new TSettingsPanelFrame(content);
    layout->addWidget(panel);
    panel->SetPanelCaption(e.Caption);
    panel->SetScrollBox(&area);
    TSettingsFrame* frame = e.Make(panel);
    frame->SetSettingsList(&root);
    panel->SetSettingsFrame(frame);
    panels << panel;
  }
  layout->addStretch();
  area.show();
  for (TSettingsPanelFrame* panel : panels) {
    panel->HideInfoPanel();
    if (!panel->InitSettings()) return 2;
    panel->ShowInfoPanel();
  }
  QTimer::singleShot(300, [&] {
    for (int i = 0; i < panels.size(); ++i)
      panels[i]->grab().save(out.filePath(QStringLiteral("%1.png").arg(QString::fromLatin1(entries[i].File))));
    area.grab().save(out.filePath(QStringLiteral("stack.png")));
    // The zone's "Тип" cell with its check list dropped down.
    auto* zone = static_cast<TZonesSettingsFrame*>(panels[2]->SettingsFrame());
    zone->View->setFocus();
    zone->View->setCurrentIndex(zone->View->model()->index(1, 1));
    zone->View->edit(zone->View->currentIndex());
    QTimer::singleShot(300, [&, zone] {
      if (auto* combo = zone->View->findChild<TCheckListComboBox*>())
        combo->view()->window()->grab().save(out.filePath(QStringLiteral("zone-type-list.png")));
      app.quit();
    });
  });
  return app.exec();
}
