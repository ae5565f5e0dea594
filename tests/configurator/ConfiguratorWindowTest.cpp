// The configurator window as a user meets it: start-up with and without its
// INI, the panels and actions it shows, which actions a connected and an
// unplugged device leave enabled, closing refused while a device operation
// runs, the clock and the storage clearing. The file and table actions
// stand in ConfiguratorFilesTest.cpp and ConfiguratorTablesTest.cpp.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

#include "ConfiguratorWindowRig.h"
#include "codes/CidEpaf.h"
#include "codes/EpafCid.h"
#include "config/Settings.h"
#include "config/SettingsXml.h"
#include "configurator/KorvanGsm3ConfigMain.h"
#include "device/VexaController.h"
#include "editors/framework/SettingsPanel.h"
#include "editors/framework/Translations.h"
#include "workflows/ConfiguratorSession.h"
#include "workflows/MessageBoxes.h"

namespace {

// Status texts shared by several tests: the request to connect a device and the report of a wrong
// answer from it.
const QString txtConnectDevice = QStringLiteral("Пожалуйста, подключите Korvan GSM III к компьютеру!");
const QString txtWrongAnswer = QStringLiteral("Неправильный ответ от Korvan GSM III. Переподключите Korvan GSM III.");

// Separators become "-" and other actions their object names, so the order of a menu or toolbar
// compares as a string list, invisible actions included.
QStringList Names(const QList<QAction*>& actions) {
  QStringList names;
  for (QAction* a : actions) names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
  return names;
}

// ---------------------------------------------------------------------------
// Start-up

TEST(ConfiguratorStartup, ShowsTheDefaultConfigurationDisconnected) {
  TWindowRig rig;
  // When start-up fails, the texts of the boxes it showed are printed.
  ASSERT_TRUE(rig.Start()) << rig.BoxTexts().join(" | ").toStdString();
  TKorvanGsm3ConfigMainForm& f = *rig.Form;
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(f.windowTitle().startsWith("Конфигуратор Korvan GSM III v")) << f.windowTitle().toStdString();
  EXPECT_TRUE(rig.Boxes.Shown.isEmpty());
  // A fresh default configuration shows account 0.
  EXPECT_EQ(rig.Account(), "0");

  // Centred with its client size when the INI keeps no placement.
  EXPECT_EQ(f.size(), QSize(1037, 802));
  // The window centre must lie within 4 pixels, counted as horizontal plus vertical distance, of
  // the centre of the primary screen's free area.
  const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
  EXPECT_LE((f.geometry().center() - centre).manhattanLength(), 4);

  // The status bar: no version, "Отключен" in yellow on red, the request to connect.
  EXPECT_EQ(f.VersionStatus->text(), "");
  EXPECT_EQ(f.ConnectionStatus->text(), "Отключен");
  // The disconnected state is shown as yellow text on a red background.
  EXPECT_EQ(f.ConnectionStatus->palette().color(QPalette::Window), QColor(255, 0, 0));
  EXPECT_EQ(f.ConnectionStatus->palette().color(QPalette::WindowText), QColor(255, 255, 0));
  EXPECT_EQ(f.StateStatus->text(), txtConnectDevice);
  // The progress bar stays hidden while no device operation runs.
  EXPECT_FALSE(f.ProgressBar->isVisible());

  // The panels from the top, with their captions; the hidden ones are disabled, all start closed.
  const QList<QPair<const char*, bool>> panels = {
      {"Korvan GSM III", true},
      {"Подключение дополнительного оборудования", true},
      {"Параметры Korvan по выходу", false},
      {"Параметры Korvan по входу", true},
      {"Настройка номеров объектов на номера разделов при передаче по Korvan", false},
      {"Преобразование кодов ContactID в коды EPAF", false},
      {"Преобразование кодов EPAF в коды ContactID", true},
      {"Параметры зоны 1", false},
      {"Параметры зоны 2", false},
      {"Параметры зоны 3", false},
      {"Параметры зоны 4", false},
      {"Настройка каналов для SIM-карт", true},
      {"Параметры подключения по каналу CSD", true},
      {"Параметры подключения по голосовому каналу GSM", true},
      {"Параметры подключения по каналу GPRS", true},
      {"Параметры операторов сотовой связи", true},
  };
  // The panels are the first items of the scroll box's layout, in order; ASSERT_GE leaves room for
  // further items after them.
  QLayout* stack = f.InfoScrollBox()->widget()->layout();
  ASSERT_GE(stack->count(), panels.size());
  for (int i = 0; i < panels.size(); ++i) {
    // Every item checked must be a settings panel, or the index of the failing item is printed.
    auto* panel = qobject_cast<TSettingsPanelFrame*>(stack->itemAt(i)->widget());
    ASSERT_NE(panel, nullptr) << i;
    EXPECT_EQ(panel->PanelCaption(), QString::fromUtf8(panels[i].first)) << i;
    // For each panel, being shown and being enabled go together: a hidden panel is also disabled.
    EXPECT_EQ(panel->isVisible(), panels[i].second) << panels[i].first;
    EXPECT_EQ(panel->isEnabled(), panels[i].second) << panels[i].first;
    EXPECT_FALSE(panel->IsOpen()) << panels[i].first;
    EXPECT_NE(panel->SettingsFrame(), nullptr) << panels[i].first;
  }

  // Menu "Операции" and the toolbar, in their order; the CID-to-EPAF CSV actions are invisible.
  QMenu* menu = f.menuBar()->actions().at(0)->menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), "Операции");
  // The expected menu order includes the two CID-to-EPAF CSV actions, because Names does not leave
  // out invisible actions; their invisibility is checked separately.
  EXPECT_EQ(Names(menu->actions()), QStringList({"NewAction", "ReadAction", "WriteAction", "LoadFileAction",
                                                 "SaveFileAction", "LoadCidEpafAction", "-", "ImportCidEpafAction",
                                                 "ExportCidEpafAction", "ImportEpafCidAction", "ExportEpafCidAction",
                                                 "-", "StorageFormatAction"}));
  auto* toolBar = f.findChild<QToolBar*>("ToolBar");
  ASSERT_NE(toolBar, nullptr);
  // The toolbar holds the clock action, which the menu does not, and no table actions.
  EXPECT_EQ(Names(toolBar->actions()), QStringList({"NewAction", "ReadAction", "WriteAction", "LoadFileAction",
                                                    "SaveFileAction", "-", "SetDateTimeAction", "-",
                                                    "StorageFormatAction"}));
  EXPECT_FALSE(f.ImportCidEpafAction->isVisible());
  EXPECT_FALSE(f.ExportCidEpafAction->isVisible());
  EXPECT_TRUE(f.ImportEpafCidAction->isVisible());
  // Opening and closing all panels are actions of the scroll box's content widget.
  EXPECT_EQ(Names(f.InfoScrollBox()->widget()->actions()), QStringList({"OpenAllAction", "CloseAllAction"}));

  // Captions and hints: the hint is the tool tip; no status tip covers the status bar.
  const struct {
    QAction* Action;
    const char* Caption;
    const char* Hint;
  } texts[] = {
      {f.NewAction, "Создать", "Создать конфигурацию по умолчанию"},
      {f.ReadAction, "Считать", "Считать конфигурацию из Korvan GSM III"},
      {f.WriteAction, "Записать", "Записать конфигурацию в Korvan GSM III"},
      {f.LoadFileAction, "Открыть конфигурацию", "Считать конфигурацию из файла"},
      {f.SaveFileAction, "Сохранить конфигурацию как...", "Сохранить конфигурацию в файл"},
      {f.LoadCidEpafAction, "Загрузить \"CID <-> EPAF\"", "Считать \"CID -> EPAF\" из cml-файла"},
      {f.ImportCidEpafAction, "Импорт \"CID -> EPAF\"", "Импортировать \"CID -> EPAF\" из csv-файла"},
      {f.ExportCidEpafAction, "Экспорт \"CID -> EPAF\"", "Экспортировать \"CID -> EPAF\" в csv-файл"},
      {f.ImportEpafCidAction, "Импорт \"EPAF -> CID\"", "Импортировать \"EPAF -> CID\" из csv-файла"},
      {f.ExportEpafCidAction, "Экспорт \"EPAF -> CID\"", "Экспортировать \"EPAF -> CID\" в csv-файл"},
      {f.StorageFormatAction, "Очистить хранилище", "Очистить хранилище Korvan GSM III"},
      {f.SetDateTimeAction, "Установить время", "Установить текущее время в Korvan GSM III"},
      {f.OpenAllAction, "Открыть все", nullptr},
      {f.CloseAllAction, "Закрыть все", nullptr},
  };
  // Every action needs an empty status tip so that hovering does not replace the status bar text;
  // a null hint skips the tool tip check.
  for (const auto& t : texts) {
    EXPECT_EQ(t.Action->text(), QString::fromUtf8(t.Caption));
    if (t.Hint) {
      EXPECT_EQ(t.Action->toolTip(), QString::fromUtf8(t.Hint)) << t.Caption;
    }
    EXPECT_EQ(t.Action->statusTip(), "") << t.Caption;
  }

  // Without a device only the device actions are off.
  for (QAction* a : {f.NewAction, f.LoadFileAction, f.SaveFileAction, f.LoadCidEpafAction, f.ImportEpafCidAction,
                     f.ExportEpafCidAction})
    EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
  // The four device actions are the only ones disabled while no device is connected.
  for (QAction* a : {f.ReadAction, f.WriteAction, f.StorageFormatAction, f.SetDateTimeAction})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();

  // The pop-up opens and closes every panel.
  f.OpenAllAction->trigger();
  // Opening every panel leaves the scroll position at the top.
  EXPECT_TRUE(f.Panel(piSimRegim)->IsOpen());
  EXPECT_EQ(f.InfoScrollBox()->verticalScrollBar()->value(), 0);
  f.CloseAllAction->trigger();
  EXPECT_FALSE(f.Panel(piSimRegim)->IsOpen());
}

// The INI's keys: %1 stands for the program folder, which has a "logs" folder.
struct TIniCase {
  const char* Name;
  const char* Ini;  // null: no INI file
  const char* ProtocolLog;  // expected name relative to the folder, %2 = today; empty: off
  const char* ErrorLog;
  bool ExtendView;
};
// Lets gtest print the case name instead of the raw bytes of the struct.
void PrintTo(const TIniCase& c, std::ostream* os) { *os << c.Name; }

class ConfiguratorIniTest : public ::testing::TestWithParam<TIniCase> {};

// Each case writes its INI into the program folder with %1 replaced, starts connected, and checks
// the protocol log, the error log name and the extended view flag.
TEST_P(ConfiguratorIniTest, ReadsTheProgramSettings) {
  const TIniCase& c = GetParam();
  TWindowRig rig;
  // The logs folder exists, so INI paths into it can be used; the nowhere folder of the last case
  // does not exist.
  QDir(rig.Folder.path()).mkdir("logs");
  const QString folder = rig.Folder.path();
  if (c.Ini) {
    const QByteArray text = QString::fromUtf8(c.Ini).replace("%1", folder).toUtf8();
    WriteBytes(rig.Path("KorvanGsm3Config.ini"), text);
  }
  // A connected device makes the controller talk to it, so an active protocol log receives the
  // version query.
  rig.UseDevice();
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.Form->Session()->Connected(); }, 5000));
  const QString today = QDate::currentDate().toString("yyyyMMdd");
  // The expected protocol log name carries today's date as yyyyMMdd in place of %2, so link.txt in
  // the INI is expected as link<today>.log; an empty expected name means logging is off.
  const QString log = QString::fromUtf8(c.ProtocolLog).isEmpty()
                          ? QString()
                          : QDir(folder).filePath(QString::fromUtf8(c.ProtocolLog).arg(today));

  // The controller logs exactly when a protocol log name is expected, and reports that name.
  EXPECT_EQ(rig.Form->Controller()->IsControllerLog(), !log.isEmpty());
  EXPECT_EQ(rig.Form->Controller()->ControllerLogFileName(), log);
  if (!log.isEmpty()) {
    EXPECT_TRUE(Bytes(log).contains("VERSION?")) << "the protocol log is written";
  }
  // Files may appear in the logs folder only in the case that turns the protocol log on.
  EXPECT_TRUE(QDir(folder + "/logs").entryList(QDir::Files).isEmpty() || !log.isEmpty());
  // ErrLogFileName is compared with the expected path under the program folder: ErrorLog.log
  // without INI values, errors.txt from the INI, or errors.txt in the program folder itself when
  // the INI's folder does not exist.
  EXPECT_EQ(QString::fromStdString(ErrLogFileName), QDir(folder).filePath(QString::fromUtf8(c.ErrorLog)));
  EXPECT_EQ(rig.Form->Ini().ExtendView, c.ExtendView);
}

// Each case is named after its Name field in the test output.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfiguratorIniTest,
    ::testing::Values(
        TIniCase{"NoIni", nullptr, "", "ErrorLog.log", false},
        TIniCase{"EmptySection", "[ProgrammSet]\n", "", "ErrorLog.log", false},
        TIniCase{"Values",
                 "[ProgrammSet]\nControllerLogFileName=%1/logs/link.txt\nErrorLogFileName=%1/logs/errors.txt\n"
                 "ExtendView=1\n",
                 "logs/link%2.log", "logs/errors.txt", true},
        TIniCase{"FoldersMissing",
                 "[ProgrammSet]\nControllerLogFileName=%1/nowhere/link.txt\nErrorLogFileName=%1/nowhere/errors.txt\n"
                 "ExtendView=0\n",
                 "", "errors.txt", false}),
    [](const auto& info) { return std::string(info.param.Name); });

// Closing the window writes its placement into the INI, and a second start in the same folder
// restores it.
TEST(ConfiguratorStartup, KeepsTheWindowPlacementInTheIni) {
  TWindowRig rig;
  ASSERT_TRUE(rig.Start());
  rig.Form->setGeometry(40, 50, 900, 700);
  // Closing succeeds while no device operation runs.
  ASSERT_TRUE(rig.Form->close());
  QSettings ini(rig.Path("KorvanGsm3Config.ini"), QSettings::IniFormat);
  EXPECT_TRUE(ini.childGroups().contains("FormStorage"));
  // The first window is destroyed before the second start, so the second reads the INI the first
  // wrote.
  rig.Form.reset();

  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(rig.Form->geometry(), QRect(40, 50, 900, 700));
}

struct TTablesFileCase {
  const char* Name;
  const char* Content;  // null: no default table file
  const char* Message;
};
void PrintTo(const TTablesFileCase& c, std::ostream* os) { *os << c.Name; }

class ConfiguratorDefaultTablesTest : public ::testing::TestWithParam<TTablesFileCase> {};

// Without a usable default table file, start-up reports false, shows one message, and the window
// never appears.
TEST_P(ConfiguratorDefaultTablesTest, EndTheProgramAfterTheirMessage) {
  const TTablesFileCase& c = GetParam();
  TWindowRig rig;
  // The rig's constructor copied the default table file in; removing it gives the missing case and
  // lets the other cases write their own content.
  QFile::remove(rig.Path("KorvanGsm3Config.KorvanCid"));
  if (c.Content) WriteBytes(rig.Path("KorvanGsm3Config.KorvanCid"), c.Content);
  EXPECT_FALSE(rig.Start());
  // Exactly one message, naming the table file, is shown before the program ends.
  EXPECT_EQ(rig.BoxTexts(), QStringList{QString::fromUtf8(c.Message)});
  EXPECT_FALSE(rig.Form->isVisible());
  EXPECT_FALSE(rig.Form->StartupDone());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfiguratorDefaultTablesTest,
    ::testing::Values(
        TTablesFileCase{"Missing", nullptr, "Отсутствует файл преобразования CID -> EPAF (KorvanGsm3Config.KorvanCid)."},
        TTablesFileCase{"Empty", "", "Ошибка загрузки преобразования CID -> EPAF из файла (KorvanGsm3Config.KorvanCid)."},
        TTablesFileCase{"NoVersion", "\x01\x00", "Ошибка загрузки преобразования CID -> EPAF из файла (KorvanGsm3Config.KorvanCid)."}),
    [](const auto& info) { return std::string(info.param.Name); });

// A settings group the editor of a panel needs is missing from the tree: New
// stops at that panel with its message.
TEST(ConfiguratorNew, ReportsThePanelWhoseSettingsAreMissing) {
  // Each case names the tag of a top-level settings group and the message New shows when that
  // group is missing.
  const struct {
    int GroupTag;
    const char* Message;
  } cases[] = {
      {1, "Ошибка инициализации основных параметров"},
      {17, "Ошибка инициализации параметров Ext232"},
      {19, "Ошибка инициализации параметров KORVAN_OUT."},
      {20, "Ошибка инициализации параметров KORVAN_IN."},
      {21, "Ошибка инициализации параметров ZONE для зоны 1."},
      {2, "Ошибка инициализации параметров CSP."},
      {22, "Ошибка инициализации параметров CSD."},
      {24, "Ошибка инициализации параметров VOICE_GSM."},
      {3, "Ошибка инициализации параметров ONLINE."},
      {15, "Ошибка инициализации параметров SIM_REGIM."},
  };
  TWindowRig rig;
  ASSERT_TRUE(rig.Start());
  // The form's own settings tree, so removing a group from it affects the next New.
  TSettingsList* tree = rig.Form->Settings();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    // Remove hands the group back; the assertion also confirms a group with this tag exists.
    std::unique_ptr<TSetting> group = tree->Remove(tree->GetSetting(0, c.GroupTag, -1, -1, -1));
    ASSERT_NE(group, nullptr);
    rig.Boxes.Shown.clear();
    rig.Form->NewAction->trigger();
    EXPECT_EQ(rig.BoxTexts(), QStringList{QString::fromUtf8(c.Message)});
    // The group goes back before the next case, so only one group is missing at a time.
    tree->Add(std::move(group));
  }
  // With every group back, New succeeds silently.
  rig.Boxes.Shown.clear();
  // With every group back, New shows no box at all.
  rig.Form->NewAction->trigger();
  EXPECT_TRUE(rig.Boxes.Shown.isEmpty()) << rig.BoxTexts().join(" | ").toStdString();
}

// ---------------------------------------------------------------------------
// Device connected, unplugged, busy

TEST(ConfiguratorDevice, EnablingFollowsTheConnection) {
  TWindowRig rig;
  ASSERT_TRUE(rig.StartConnected());
  TKorvanGsm3ConfigMainForm& f = *rig.Form;
  EXPECT_EQ(f.ConnectionStatus->text(), "Подключен");
  EXPECT_EQ(f.ConnectionStatus->palette().color(QPalette::Window), QColor(0, 128, 0));
  EXPECT_EQ(f.ConnectionStatus->palette().color(QPalette::WindowText), QColor(255, 255, 0));
  // The firmware version is shown with a leading space.
  EXPECT_EQ(f.VersionStatus->text(), " SW:3.1.7.12");
  EXPECT_EQ(f.StateStatus->text(), "Korvan GSM III подключен");

  // These actions stay enabled whatever the connection; the device actions follow it.
  QAction* const always[] = {f.NewAction, f.LoadFileAction, f.SaveFileAction, f.LoadCidEpafAction};
  QAction* const device[] = {f.ReadAction, f.WriteAction, f.StorageFormatAction, f.SetDateTimeAction};
  for (QAction* a : always) EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
  for (QAction* a : device) EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

  rig.Device->Unplug();
  // Unplugging is noticed asynchronously, so the session is polled until it reports the link gone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f.Session()->Connected(); }, 5000));
  for (QAction* a : always) EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
  for (QAction* a : device) EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  EXPECT_EQ(f.ConnectionStatus->text(), "Отключен");
  EXPECT_EQ(f.ConnectionStatus->palette().color(QPalette::Window), QColor(255, 0, 0));
  EXPECT_EQ(f.VersionStatus->text(), "");
  EXPECT_EQ(f.StateStatus->text(), txtConnectDevice);
  // Losing the device shows no message box, only the status bar change.
  EXPECT_TRUE(rig.Boxes.Shown.isEmpty());
}

// A read or a write whose transfer the device never starts: the window is
// busy, refuses to close and blinks its status until the device is unplugged.
TEST(ConfiguratorDevice, CloseIsRefusedWhileAReadOrWriteRuns) {
  const struct {
    const char* Name;
    const char* SilentCommand;
    // A pointer to the form's action member lets both cases share the same code.
    QAction* TKorvanGsm3ConfigMainForm::*Action;
    const char* Status;
  } cases[] = {
      {"read", "DOWNLOAD_SETTINGS", &TKorvanGsm3ConfigMainForm::ReadAction, "Чтение конфигурации. Ждите..."},
      {"write", "UPLOAD_SETTINGS", &TKorvanGsm3ConfigMainForm::WriteAction, "Запись конфигурации. Ждите..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TWindowRig rig;
    // The fault must be set before the start, because the device copies Faults when the controller
    // is prepared.
    rig.Faults[c.SilentCommand] = TFakeFault::Silent;
    ASSERT_TRUE(rig.StartConnected());
    TKorvanGsm3ConfigMainForm& f = *rig.Form;
    // One Yes is queued for a question the action may ask before it starts.
    rig.Boxes.Answers = {TMsgButton::Yes};
    (f.*c.Action)->trigger();
    // The session is busy right after the trigger, since the device never answers the transfer
    // command.
    ASSERT_TRUE(f.Session()->Busy());

    EXPECT_FALSE(f.CanClose());
    // While busy, closing is refused and the window stays shown.
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    // Every listed action is disabled while busy, including those that stay on without a device.
    for (QAction* a : {f.NewAction, f.ReadAction, f.WriteAction, f.LoadFileAction, f.SaveFileAction,
                       f.LoadCidEpafAction, f.StorageFormatAction, f.SetDateTimeAction})
      EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(f.Panel(piMain)->SettingsLabelPanel()->isEnabled());
    EXPECT_TRUE(f.ProgressBar->isVisible());
    // The status text blinks.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.StateStatus->text().isEmpty(); }, 2000));
    // The status text blinks: it becomes empty and then shows the operation text again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.StateStatus->text() == QString::fromUtf8(c.Status); }, 2000));
    EXPECT_TRUE(f.Session()->Busy()) << "the transfer wait is still running";

    // Unplugging ends the wait, after which the window can close and the device actions stay off.
    rig.Device->Unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.CanClose(); }, 5000));
    EXPECT_TRUE(f.NewAction->isEnabled());
    EXPECT_TRUE(f.Panel(piMain)->SettingsLabelPanel()->isEnabled());
    EXPECT_FALSE(f.ReadAction->isEnabled());
    EXPECT_EQ(f.StateStatus->text(), txtConnectDevice);
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.isVisible());
    // Closing removes the session's temporary settings and table files.
    EXPECT_FALSE(QFile::exists(rig.Form->Session()->TempSettingsFile()));
    EXPECT_FALSE(QFile::exists(rig.Form->Session()->TempCidEpafFile()));
  }
}

// Each case starts its own connected window, runs the clock or storage clearing action, and checks
// the boxes, the command sent, the progress and the status.
TEST(ConfiguratorDevice, ClockAndStorageClearingReportTheirEnd) {
  const struct {
    const char* Name;
    QAction* TKorvanGsm3ConfigMainForm::*Action;
    const char* Fault;  // refused command, or null
    QList<TMsgButton> Answers;
    QStringList Boxes;
    const char* Sent;    // a command line that starts so, or null for none of the two
    const char* Status;  // red status text, or null
  } cases[] = {
      {"time", &TKorvanGsm3ConfigMainForm::SetDateTimeAction, nullptr, {},
       {"Текущее время установлено в Korvan GSM III"}, "TIME=", nullptr},
      {"time refused", &TKorvanGsm3ConfigMainForm::SetDateTimeAction, "TIME=", {}, {}, "TIME=", "wrong"},
      {"clear, no", &TKorvanGsm3ConfigMainForm::StorageFormatAction, nullptr, {TMsgButton::No},
       {"Удалить все события из хранилища Korvan GSM III?"}, nullptr, nullptr},
      {"clear", &TKorvanGsm3ConfigMainForm::StorageFormatAction, nullptr, {TMsgButton::Yes},
       {"Удалить все события из хранилища Korvan GSM III?", "Очистка хранилища завершена"}, "storage_format", nullptr},
      {"clear refused", &TKorvanGsm3ConfigMainForm::StorageFormatAction, "storage_format", {TMsgButton::Yes},
       {"Удалить все события из хранилища Korvan GSM III?"}, "storage_format", "wrong"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TWindowRig rig;
    // A refused command makes the device give a wrong answer to it.
    if (c.Fault) rig.Faults[c.Fault] = TFakeFault::Refuse;
    ASSERT_TRUE(rig.StartConnected());
    TKorvanGsm3ConfigMainForm& f = *rig.Form;
    rig.Boxes.Answers = c.Answers;
    // Keeps the highest progress position reported during the task.
    int maximum = 0;
    QObject::connect(f.Session(), &TConfiguratorSession::ProgressChanged, &f,
                     [&](qint64 position, qint64, bool) { maximum = std::max<int>(maximum, int(position)); });
    QSignalSpy finished(f.Session(), &TConfiguratorSession::TaskFinished);
    (f.*c.Action)->trigger();
    // The end is awaited only when a command is expected; "clear, no" sends none, so waiting would
    // only time out.
    if (c.Sent) {
      ASSERT_TRUE(finished.wait(5000));
    }
    // A short wait lets boxes and status changes queued after the task's end arrive.
    QTest::qWait(50);
    EXPECT_EQ(rig.BoxTexts(), c.Boxes);
    // Every box shown carries the program's title.
    for (const auto& b : rig.Boxes.Shown) EXPECT_EQ(b.Title, "Конфигуратор Korvan GSM III");
    bool sent = false;
    // Any command line starting with TIME= or equal to storage_format counts as sent.
    for (const QString& line : rig.Device->Commands)
      sent = sent || line.startsWith("TIME=") || line == "storage_format";
    EXPECT_EQ(sent, c.Sent != nullptr);
    if (c.Sent && QString(c.Sent) == "TIME=") {
      const QString line = rig.Device->Commands.filter("TIME=").value(0);
      bool number = false;
      // The seconds follow the five characters of "TIME=".
      const qint64 seconds = line.mid(5).toLongLong(&number);
      EXPECT_TRUE(number) << line.toStdString();
      // Local wall-clock time counted from 1970 as if it were UTC.
      const QDateTime now = QDateTime::currentDateTime();
      // The device expects local wall-clock seconds: the UTC epoch count plus the offset, for
      // example plus 10800 at three hours east of UTC; up to 5 seconds of difference are allowed.
      const qint64 local = now.toSecsSinceEpoch() + now.offsetFromUtc();
      EXPECT_LE(std::abs(seconds - local), 5) << line.toStdString();
    }
    if (QString(c.Name) == "clear") {
      // Only the successful clearing is checked for a full bar of 100.
      EXPECT_EQ(maximum, 100) << "the progress lines and the end fill the bar";
    }
    if (c.Status) {
      // A refused command leaves the wrong-answer text on a red background.
      EXPECT_EQ(f.StateStatus->text(), txtWrongAnswer);
      EXPECT_EQ(f.StateStatus->palette().color(QPalette::Window), QColor(255, 0, 0));
    }
    // Every case ends idle and still connected, so the window can close and reading stays enabled.
    EXPECT_TRUE(f.CanClose());
    EXPECT_TRUE(f.ReadAction->isEnabled());
    if (!c.Status) {
      // The progress bar is hidden again after a task that ended without error.
      EXPECT_FALSE(f.ProgressBar->isVisible());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform is set before the application object is built, so the tests need no
  // display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The toolkit's own texts in Russian, as the program loads them.
  LoadRussianTranslations(app);
  ::testing::InitGoogleTest(&argc, argv);
  // Runs every registered test and returns its overall result as the exit code.
  return RUN_ALL_TESTS();
}
