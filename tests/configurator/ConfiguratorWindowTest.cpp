// The configurator window as a user meets it: start-up with and without its
// INI, the panels and actions it shows, which actions a connected and an
// unplugged device leave enabled, closing refused while a device operation
// runs, the file and table actions with every message, the clock and the
// storage clearing, and a configuration named on the command line.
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
#include <QStringEncoder>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

#include "ConfiguratorWindowRig.h"
#include "codes/CidEpaf.h"
#include "codes/CidEpafImage.h"
#include "codes/EpafCid.h"
#include "codes/PartObjNumber.h"
#include "common/CommonUtils.h"
#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "config/SettingsXml.h"
#include "configurator/KorvanGsm3ConfigMain.h"
#include "device/VexaController.h"
#include "editors/conversion/ConversionSettingsFrame.h"
#include "editors/groups/MainSettings.h"
#include "editors/framework/SettingsPanel.h"
#include "editors/framework/Translations.h"
#include "workflows/ConfiguratorSession.h"
#include "workflows/MessageBoxes.h"

namespace {

const QString txtConnectDevice = QStringLiteral("Пожалуйста, подключите Korvan GSM III к компьютеру!");
const QString txtWrongAnswer = QStringLiteral("Неправильный ответ от Korvan GSM III. Переподключите Korvan GSM III.");

// The one dialog asked: open or save, its title and filter.
void ExpectDialog(const TScriptedFileDialogs& dialogs, bool save, const char* title, const char* filter) {
  ASSERT_EQ(dialogs.Asked.size(), 1);
  EXPECT_EQ(dialogs.Asked[0].Save, save);
  EXPECT_EQ(dialogs.Asked[0].Title, QString::fromUtf8(title));
  EXPECT_EQ(dialogs.Asked[0].Filter, QString::fromUtf8(filter));
}

QStringList Names(const QList<QAction*>& actions) {
  QStringList names;
  for (QAction* a : actions) names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
  return names;
}

// ---------------------------------------------------------------------------
// Start-up

TEST(ConfiguratorStartup, ShowsTheDefaultConfigurationDisconnected) {
  TWindowRig rig;
  ASSERT_TRUE(rig.Start()) << rig.BoxTexts().join(" | ").toStdString();
  TKorvanGsm3ConfigMainForm& f = *rig.Form;
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(f.windowTitle().startsWith("Конфигуратор Korvan GSM III v")) << f.windowTitle().toStdString();
  EXPECT_TRUE(rig.Boxes.Shown.isEmpty());
  EXPECT_EQ(rig.Account(), "0");

  // Centred with its client size when the INI keeps no placement.
  EXPECT_EQ(f.size(), QSize(1037, 802));
  const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
  EXPECT_LE((f.geometry().center() - centre).manhattanLength(), 4);

  // The status bar: no version, "Отключен" in yellow on red, the request to connect.
  EXPECT_EQ(f.VersionStatus->text(), "");
  EXPECT_EQ(f.ConnectionStatus->text(), "Отключен");
  EXPECT_EQ(f.ConnectionStatus->palette().color(QPalette::Window), QColor(255, 0, 0));
  EXPECT_EQ(f.ConnectionStatus->palette().color(QPalette::WindowText), QColor(255, 255, 0));
  EXPECT_EQ(f.StateStatus->text(), txtConnectDevice);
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
  QLayout* stack = f.InfoScrollBox()->widget()->layout();
  ASSERT_GE(stack->count(), panels.size());
  for (int i = 0; i < panels.size(); ++i) {
    auto* panel = qobject_cast<TSettingsPanelFrame*>(stack->itemAt(i)->widget());
    ASSERT_NE(panel, nullptr) << i;
    EXPECT_EQ(panel->PanelCaption(), QString::fromUtf8(panels[i].first)) << i;
    EXPECT_EQ(panel->isVisible(), panels[i].second) << panels[i].first;
    EXPECT_EQ(panel->isEnabled(), panels[i].second) << panels[i].first;
    EXPECT_FALSE(panel->IsOpen()) << panels[i].first;
    EXPECT_NE(panel->SettingsFrame(), nullptr) << panels[i].first;
  }

  // Menu "Операции" and the toolbar, in their order; the CID-to-EPAF CSV actions are invisible.
  QMenu* menu = f.menuBar()->actions().at(0)->menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), "Операции");
  EXPECT_EQ(Names(menu->actions()), QStringList({"NewAction", "ReadAction", "WriteAction", "LoadFileAction",
                                                 "SaveFileAction", "LoadCidEpafAction", "-", "ImportCidEpafAction",
                                                 "ExportCidEpafAction", "ImportEpafCidAction", "ExportEpafCidAction",
                                                 "-", "StorageFormatAction"}));
  auto* toolBar = f.findChild<QToolBar*>("ToolBar");
  ASSERT_NE(toolBar, nullptr);
  EXPECT_EQ(Names(toolBar->actions()), QStringList({"NewAction", "ReadAction", "WriteAction", "LoadFileAction",
                                                    "SaveFileAction", "-", "SetDateTimeAction", "-",
                                                    "StorageFormatAction"}));
  EXPECT_FALSE(f.ImportCidEpafAction->isVisible());
  EXPECT_FALSE(f.ExportCidEpafAction->isVisible());
  EXPECT_TRUE(f.ImportEpafCidAction->isVisible());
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
  for (QAction* a : {f.ReadAction, f.WriteAction, f.StorageFormatAction, f.SetDateTimeAction})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();

  // The pop-up opens and closes every panel.
  f.OpenAllAction->trigger();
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
void PrintTo(const TIniCase& c, std::ostream* os) { *os << c.Name; }

class ConfiguratorIniTest : public ::testing::TestWithParam<TIniCase> {};

TEST_P(ConfiguratorIniTest, ReadsTheProgramSettings) {
  const TIniCase& c = GetParam();
  TWindowRig rig;
  QDir(rig.Folder.path()).mkdir("logs");
  const QString folder = rig.Folder.path();
  if (c.Ini) {
    const QByteArray text = QString::fromUtf8(c.Ini).replace("%1", folder).toUtf8();
    WriteBytes(rig.Path("KorvanGsm3Config.ini"), text);
  }
  rig.UseDevice();
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(QTest::qWaitFor([&] { return rig.Form->Session()->Connected(); }, 5000));
  const QString today = QDate::currentDate().toString("yyyyMMdd");
  const QString log = QString::fromUtf8(c.ProtocolLog).isEmpty()
                          ? QString()
                          : QDir(folder).filePath(QString::fromUtf8(c.ProtocolLog).arg(today));

  EXPECT_EQ(rig.Form->Controller()->IsControllerLog(), !log.isEmpty());
  EXPECT_EQ(rig.Form->Controller()->ControllerLogFileName(), log);
  if (!log.isEmpty()) {
    EXPECT_TRUE(Bytes(log).contains("VERSION?")) << "the protocol log is written";
  }
  EXPECT_TRUE(QDir(folder + "/logs").entryList(QDir::Files).isEmpty() || !log.isEmpty());
  EXPECT_EQ(QString::fromStdString(ErrLogFileName), QDir(folder).filePath(QString::fromUtf8(c.ErrorLog)));
  EXPECT_EQ(rig.Form->Ini().ExtendView, c.ExtendView);
}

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

TEST(ConfiguratorStartup, KeepsTheWindowPlacementInTheIni) {
  TWindowRig rig;
  ASSERT_TRUE(rig.Start());
  rig.Form->setGeometry(40, 50, 900, 700);
  ASSERT_TRUE(rig.Form->close());
  QSettings ini(rig.Path("KorvanGsm3Config.ini"), QSettings::IniFormat);
  EXPECT_TRUE(ini.childGroups().contains("FormStorage"));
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

TEST_P(ConfiguratorDefaultTablesTest, EndTheProgramAfterTheirMessage) {
  const TTablesFileCase& c = GetParam();
  TWindowRig rig;
  QFile::remove(rig.Path("KorvanGsm3Config.KorvanCid"));
  if (c.Content) WriteBytes(rig.Path("KorvanGsm3Config.KorvanCid"), c.Content);
  EXPECT_FALSE(rig.Start());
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
  TSettingsList* tree = rig.Form->Settings();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    std::unique_ptr<TSetting> group = tree->Remove(tree->GetSetting(0, c.GroupTag, -1, -1, -1));
    ASSERT_NE(group, nullptr);
    rig.Boxes.Shown.clear();
    rig.Form->NewAction->trigger();
    EXPECT_EQ(rig.BoxTexts(), QStringList{QString::fromUtf8(c.Message)});
    tree->Add(std::move(group));
  }
  // With every group back, New succeeds silently.
  rig.Boxes.Shown.clear();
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
  EXPECT_EQ(f.VersionStatus->text(), " SW:3.1.7.12");
  EXPECT_EQ(f.StateStatus->text(), "Korvan GSM III подключен");

  QAction* const always[] = {f.NewAction, f.LoadFileAction, f.SaveFileAction, f.LoadCidEpafAction};
  QAction* const device[] = {f.ReadAction, f.WriteAction, f.StorageFormatAction, f.SetDateTimeAction};
  for (QAction* a : always) EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
  for (QAction* a : device) EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

  rig.Device->Unplug();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f.Session()->Connected(); }, 5000));
  for (QAction* a : always) EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
  for (QAction* a : device) EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  EXPECT_EQ(f.ConnectionStatus->text(), "Отключен");
  EXPECT_EQ(f.ConnectionStatus->palette().color(QPalette::Window), QColor(255, 0, 0));
  EXPECT_EQ(f.VersionStatus->text(), "");
  EXPECT_EQ(f.StateStatus->text(), txtConnectDevice);
  EXPECT_TRUE(rig.Boxes.Shown.isEmpty());
}

// A read or a write whose transfer the device never starts: the window is
// busy, refuses to close and blinks its status until the device is unplugged.
TEST(ConfiguratorDevice, CloseIsRefusedWhileAReadOrWriteRuns) {
  const struct {
    const char* Name;
    const char* SilentCommand;
    QAction* TKorvanGsm3ConfigMainForm::*Action;
    const char* Status;
  } cases[] = {
      {"read", "DOWNLOAD_SETTINGS", &TKorvanGsm3ConfigMainForm::ReadAction, "Чтение конфигурации. Ждите..."},
      {"write", "UPLOAD_SETTINGS", &TKorvanGsm3ConfigMainForm::WriteAction, "Запись конфигурации. Ждите..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TWindowRig rig;
    rig.Faults[c.SilentCommand] = TFakeFault::Silent;
    ASSERT_TRUE(rig.StartConnected());
    TKorvanGsm3ConfigMainForm& f = *rig.Form;
    rig.Boxes.Answers = {TMsgButton::Yes};
    (f.*c.Action)->trigger();
    ASSERT_TRUE(f.Session()->Busy());

    EXPECT_FALSE(f.CanClose());
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    for (QAction* a : {f.NewAction, f.ReadAction, f.WriteAction, f.LoadFileAction, f.SaveFileAction,
                       f.LoadCidEpafAction, f.StorageFormatAction, f.SetDateTimeAction})
      EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(f.Panel(piMain)->SettingsLabelPanel()->isEnabled());
    EXPECT_TRUE(f.ProgressBar->isVisible());
    // The status text blinks.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.StateStatus->text().isEmpty(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.StateStatus->text() == QString::fromUtf8(c.Status); }, 2000));
    EXPECT_TRUE(f.Session()->Busy()) << "the transfer wait is still running";

    rig.Device->Unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.CanClose(); }, 5000));
    EXPECT_TRUE(f.NewAction->isEnabled());
    EXPECT_TRUE(f.Panel(piMain)->SettingsLabelPanel()->isEnabled());
    EXPECT_FALSE(f.ReadAction->isEnabled());
    EXPECT_EQ(f.StateStatus->text(), txtConnectDevice);
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(QFile::exists(rig.Form->Session()->TempSettingsFile()));
    EXPECT_FALSE(QFile::exists(rig.Form->Session()->TempCidEpafFile()));
  }
}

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
    if (c.Fault) rig.Faults[c.Fault] = TFakeFault::Refuse;
    ASSERT_TRUE(rig.StartConnected());
    TKorvanGsm3ConfigMainForm& f = *rig.Form;
    rig.Boxes.Answers = c.Answers;
    int maximum = 0;
    QObject::connect(f.Session(), &TConfiguratorSession::ProgressChanged, &f,
                     [&](qint64 position, qint64, bool) { maximum = std::max<int>(maximum, int(position)); });
    QSignalSpy finished(f.Session(), &TConfiguratorSession::TaskFinished);
    (f.*c.Action)->trigger();
    if (c.Sent) {
      ASSERT_TRUE(finished.wait(5000));
    }
    QTest::qWait(50);
    EXPECT_EQ(rig.BoxTexts(), c.Boxes);
    for (const auto& b : rig.Boxes.Shown) EXPECT_EQ(b.Title, "Конфигуратор Korvan GSM III");
    bool sent = false;
    for (const QString& line : rig.Device->Commands)
      sent = sent || line.startsWith("TIME=") || line == "storage_format";
    EXPECT_EQ(sent, c.Sent != nullptr);
    if (c.Sent && QString(c.Sent) == "TIME=") {
      const QString line = rig.Device->Commands.filter("TIME=").value(0);
      bool number = false;
      const qint64 seconds = line.mid(5).toLongLong(&number);
      EXPECT_TRUE(number) << line.toStdString();
      // Local wall-clock time counted from 1970 as if it were UTC.
      const QDateTime now = QDateTime::currentDateTime();
      const qint64 local = now.toSecsSinceEpoch() + now.offsetFromUtc();
      EXPECT_LE(std::abs(seconds - local), 5) << line.toStdString();
    }
    if (QString(c.Name) == "clear") {
      EXPECT_EQ(maximum, 100) << "the progress lines and the end fill the bar";
    }
    if (c.Status) {
      EXPECT_EQ(f.StateStatus->text(), txtWrongAnswer);
      EXPECT_EQ(f.StateStatus->palette().color(QPalette::Window), QColor(255, 0, 0));
    }
    EXPECT_TRUE(f.CanClose());
    EXPECT_TRUE(f.ReadAction->isEnabled());
    if (!c.Status) {
      EXPECT_FALSE(f.ProgressBar->isVisible());
    }
  }
}

// ---------------------------------------------------------------------------
// Files

// Configuration files made with the product's own functions: settings that
// differ from the defaults and both tables.
struct TFiles {
  explicit TFiles(const QString& folder) : Dir(folder) {}
  QString Path(const char* name) const { return Dir.filePath(QString::fromUtf8(name)); }

  void Settings(const char* name, int account) {
    TSettingsList tree;
    ASSERT_TRUE(BuildDefaultSettings(tree));
    tree.GetSetting(0, 1, -1, -1, -1)->SetIntValue(account);
    ASSERT_TRUE(SaveSettingsToCmlFile(Local(Path(name)), &tree));
  }
  // A block holding only the account: every other setting keeps its value.
  void AccountOnly(const char* name, int account) { WriteBytes(Path(name), AccountOnlyBlock(account)); }
  static QByteArray AccountOnlyBlock(int account) {
    QByteArray block(4096, char(0xFF));
    const char tag[] = {1, 4, char(account & 0xFF), char(account >> 8), 0, 0};
    block.replace(0, 6, QByteArray(tag, 6));
    const uint32_t crc = GetCrc32(reinterpret_cast<const uint8_t*>(block.constData()), 4092, 0);
    for (int i = 0; i < 4; ++i) block[4092 + i] = static_cast<char>(crc >> (8 * i));
    return block;
  }
  // What a test table file holds.
  enum TContent { ctBoth, ctEmpty, ctEpafOnly, ctCidOnly, ctNoVersion, ctNone };
  void Tables(const char* name, TContent content, int objectNumber) {
    if (content == ctNone) return;
    if (content == ctNoVersion) return WriteBytes(Path(name), QByteArray("\x01\x00", 2));
    Tables(name, content == ctBoth || content == ctCidOnly, content == ctBoth || content == ctEpafOnly, objectNumber);
  }
  void Tables(const char* name, bool cidEpaf, bool epafCid, int objectNumber) {
    TCidEpafTypesList c;
    TEpafCidList e;
    TPartObjNumberList o;
    if (cidEpaf) c.Add("1130", "5", "AB");
    if (epafCid) e.Add("1602", "", "SN");
    if (objectNumber) o.SetObjNumber(TPartObjNumberList::PartitionIndex(7), objectNumber);
    ASSERT_TRUE(SaveCidEpafToCmlFile(Local(Path(name)), &c, &o, &e));
  }
  QDir Dir;
};

TEST(ConfiguratorFiles, OpenShowsEveryMessageInItsOrder) {
  using enum TFiles::TContent;
  const struct {
    const char* Name;
    const char* Settings;  // "full", "account", "empty", "absent"
    TFiles::TContent Companion;
    QStringList Messages;  // %1 = the configuration file, %2 = its companion
    bool SettingsLoaded;
    bool CidEpafReplaced;
    bool EpafCidReplaced;
    bool ObjectsReplaced;
  } cases[] = {
      {"pair", "full", ctBoth, {}, true, true, true, true},
      {"missing file", "absent", ctBoth, {"Отсутствует файл конфигурации (%1). Конфигурация не загружена."},
       false, false, false, false},
      {"empty file", "empty", ctBoth, {"Неправильный файл конфигурации (%1). Конфигурация не загружена."},
       false, false, false, false},
      {"missing companion", "full", ctNone,
       {"Отсутствует файл преобразования CID <-> EPAF (%2). Преобразование не загружено."}, true, false, false, false},
      {"companion without version", "full", ctNoVersion,
       {"Неправильный файл преобразования CID <-> EPAF (%2) пустой. Преобразование не загружено."}, true, false, false,
       false},
      {"companion with empty tables", "full", ctEmpty,
       {"Файл преобразования CID <-> EPAF (%2) пустой. Преобразование не загружено."}, true, false, false, true},
      {"companion without CID-to-EPAF", "full", ctEpafOnly,
       {"Таблица преобразования CID -> EPAF (%2) пустая. Преобразование не загружено."}, true, false, true, true},
      {"companion without EPAF-to-CID", "full", ctCidOnly,
       {"Таблица преобразования EPAF -> CID (%2) пустая. Преобразование не загружено."}, true, true, false, true},
      {"partial settings", "account", ctBoth, {}, true, true, true, true},
  };
  TWindowRig rig;
  ASSERT_TRUE(rig.Start());
  TKorvanGsm3ConfigMainForm& f = *rig.Form;
  TFiles files(rig.Path(""));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    rig.Form->NewAction->trigger();
    // A setting that no test file changes, set apart from its default.
    TSetting* onTime = f.Settings()->GetSetting(1, 15, 1, -1, -1);
    ASSERT_NE(onTime, nullptr);
    onTime->SetIntValue(77);
    const int cidBefore = f.CidEpafList()->GetCount();
    const int epafBefore = f.EpafCidList()->ActiveCount();
    rig.Boxes.Shown.clear();
    rig.Dialogs.Asked.clear();

    const QString cnf = rig.Path("config.KorvanCnf");
    const QString cid = rig.Path("config.KorvanCid");
    QFile::remove(cnf);
    QFile::remove(cid);
    if (QString(c.Settings) == "full") files.Settings("config.KorvanCnf", 4321);
    if (QString(c.Settings) == "account") files.AccountOnly("config.KorvanCnf", 4321);
    if (QString(c.Settings) == "empty") WriteBytes(cnf, {});
    files.Tables("config.KorvanCid", c.Companion, 55);
    rig.Dialogs.Answers = {cnf};
    f.LoadFileAction->trigger();

    ExpectDialog(rig.Dialogs, false, "Загрузить настройки из файла конфигурации",
                 "Файл конфигурации Korvan GSM III (*.KorvanCnf)");
    QStringList expected;
    for (const QString& m : c.Messages) expected << QString(m).replace("%1", cnf).replace("%2", cid);
    EXPECT_EQ(rig.BoxTexts(), expected);
    for (const auto& b : rig.Boxes.Shown) EXPECT_EQ(b.Icon, TMsgIcon::Error);

    EXPECT_EQ(rig.Account(), c.SettingsLoaded ? "4321" : "0");
    EXPECT_EQ(onTime->GetIntValue(), QString(c.Settings) == "full" ? 1 : 77) << "settings absent from the file stay";
    EXPECT_EQ(f.CidEpafList()->GetCount(), c.CidEpafReplaced ? 1 : cidBefore);
    EXPECT_EQ(f.EpafCidList()->ActiveCount(), c.EpafCidReplaced ? 1 : epafBefore);
    EXPECT_EQ(f.PartObjNumberList()->GetObjNumber(TPartObjNumberList::PartitionIndex(7)), c.ObjectsReplaced ? 55 : 0);
  }

  // Cancel changes nothing.
  rig.Boxes.Shown.clear();
  rig.Dialogs.Answers.clear();
  f.LoadFileAction->trigger();
  EXPECT_TRUE(rig.Boxes.Shown.isEmpty());
}

// A file that is not a configuration block (a table file, a CSV, a block with
// more after it or a wrong checksum) would load values nobody chose: the
// window warns as korvan-cli does and loads it only after "Да".
TEST(ConfiguratorFiles, OpeningAFileThatIsNoConfigurationBlockAsksFirst) {
  TWindowRig rig;
  ASSERT_TRUE(rig.Start());
  TKorvanGsm3ConfigMainForm& f = *rig.Form;
  TFiles files(rig.Path(""));
  files.Tables("tables.KorvanCid", TFiles::ctBoth, 0);
  const QByteArray block = TFiles::AccountOnlyBlock(4321);
  QByteArray badChecksum = block;
  badChecksum[4095] = static_cast<char>(badChecksum[4095] ^ 1);
  WriteBytes(rig.Path("longer.KorvanCnf"), block + "random bytes");
  WriteBytes(rig.Path("checksum.KorvanCnf"), badChecksum);
  WriteBytes(rig.Path("import.csv"), "SN;1602;;\r\n");
  const QString tablesSize = QString::number(Bytes(rig.Path("tables.KorvanCid")).size());
  const struct {
    const char* File;
    QString Why;
    bool Loads;  // after "Да", the account comes from the file
  } cases[] = {
      {"tables.KorvanCid", tablesSize + " байт вместо 4096", false},
      {"import.csv", "11 байт вместо 4096", false},
      {"longer.KorvanCnf", "4108 байт вместо 4096", true},
      {"checksum.KorvanCnf", "контрольная сумма не совпадает", true},
  };
  auto* open = f.findChild<QToolBar*>("ToolBar")->widgetForAction(f.LoadFileAction);
  ASSERT_NE(open, nullptr);
  for (const auto& c : cases) {
    for (const TMsgButton answer : {TMsgButton::No, TMsgButton::Yes}) {
      SCOPED_TRACE(std::string(c.File) + (answer == TMsgButton::Yes ? " Да" : " Нет"));
      f.NewAction->trigger();
      const QString file = rig.Path(QString::fromUtf8(c.File));
      rig.Boxes.Shown.clear();
      rig.Boxes.Answers = {answer};
      rig.Dialogs.Answers = {file};
      QTest::mouseClick(open, Qt::LeftButton);
      ASSERT_FALSE(rig.Boxes.Shown.isEmpty());
      EXPECT_EQ(rig.Boxes.Shown[0].Text, "Внимание: файл " + file + " не является блоком конфигурации: " + c.Why +
                                             ".\r\nЗагрузить конфигурацию из этого файла?");
      EXPECT_EQ(rig.Boxes.Shown[0].Icon, TMsgIcon::Warning);
      EXPECT_EQ(rig.Boxes.Shown[0].Buttons, TMsgButton::Yes | TMsgButton::No);
      if (answer == TMsgButton::No) {
        EXPECT_EQ(rig.Boxes.Shown.size(), 1);
        EXPECT_EQ(rig.Account(), "0");
      } else if (c.Loads) {
        EXPECT_EQ(rig.Account(), "4321");
      }
    }
  }
  // A configuration block opens without a question.
  files.Settings("plain.KorvanCnf", 4321);
  files.Tables("plain.KorvanCid", TFiles::ctBoth, 0);
  rig.Boxes.Shown.clear();
  rig.Dialogs.Answers = {rig.Path("plain.KorvanCnf")};
  QTest::mouseClick(open, Qt::LeftButton);
  EXPECT_TRUE(rig.Boxes.Shown.isEmpty()) << rig.BoxTexts().join('|').toStdString();
  EXPECT_EQ(rig.Account(), "4321");
}

TEST(ConfiguratorFiles, SaveAsWritesThePairOrSaysWhyNot) {
  TWindowRig rig;
  ASSERT_TRUE(rig.Start());
  TKorvanGsm3ConfigMainForm& f = *rig.Form;
  auto* account = static_cast<TMainSettingsFrame*>(f.Frame(piMain))->AccountEdit;
  QDir(rig.Folder.path()).mkdir("taken.KorvanCid");  // a companion that cannot be written
  const struct {
    const char* Name;
    const char* Account;
    const char* File;  // relative to the folder; null: the dialog is cancelled
    bool DialogAsked;
    QStringList Messages;  // %1 = the file, %2 = its companion
    bool Written;
  } cases[] = {
      {"saved", "4321", "saved.KorvanCnf", true, {}, true},
      {"cancelled", "4321", nullptr, true, {}, false},
      {"folder missing", "4321", "nowhere/x.KorvanCnf", true,
       {"Ошибка записи файла конфигурации (%1). Конфигурация не записана."}, false},
      {"companion not writable", "4321", "taken.KorvanCnf", true,
       {"Ошибка записи файла преобразования CID <-> EPAF (%2)."}, true},
      {"invalid account", "99999", "never.KorvanCnf", false, {"*"}, false},
      // The tables would be written over the block.
      {"named like its companion", "4321", "pair.KorvanCid", true,
       {"Имя файла конфигурации (%1) совпадает с именем его файла преобразования CID <-> EPAF: таблицы записались бы "
        "поверх конфигурации. Выберите имя с расширением .KorvanCnf. Конфигурация не записана."},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    rig.Boxes.Shown.clear();
    rig.Dialogs.Asked.clear();
    account->setText(QString::fromUtf8(c.Account));
    const QString file = c.File ? rig.Path(QString::fromUtf8(c.File)) : QString();
    const QString companion = file.isEmpty() ? QString() : CidEpaf_CompanionFileName(Local(file)).c_str();
    rig.Dialogs.Answers = {file};
    f.SaveFileAction->trigger();

    if (c.DialogAsked) {
      ExpectDialog(rig.Dialogs, true, "Сохранить настройки в файл конфигурации",
                   "Файл конфигурации Korvan GSM III (*.KorvanCnf)");
    } else {
      EXPECT_TRUE(rig.Dialogs.Asked.isEmpty());
    }
    if (c.Messages == QStringList{"*"}) {
      // The editor's own message, its panel opened.
      ASSERT_EQ(rig.Boxes.Shown.size(), 1);
      EXPECT_TRUE(rig.Boxes.Shown[0].Text.startsWith("Ошибка: ")) << rig.Boxes.Shown[0].Text.toStdString();
      EXPECT_TRUE(f.Panel(piMain)->IsOpen());
    } else {
      QStringList expected;
      for (const QString& m : c.Messages) expected << QString(m).replace("%1", file).replace("%2", companion);
      EXPECT_EQ(rig.BoxTexts(), expected);
    }
    if (c.Written) {
      EXPECT_EQ(Bytes(file).size(), 4096);
    } else if (!file.isEmpty()) {
      EXPECT_FALSE(QFile::exists(file));
    }
  }
  // The saved pair opens in a new window as it was.
  EXPECT_GT(Bytes(rig.Path("saved.KorvanCid")).size(), 17);
  rig.Form.reset();
  rig.Options.OpenFile = rig.Path("saved.KorvanCnf");
  rig.Boxes.Shown.clear();
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(rig.Account(), "4321");
  EXPECT_TRUE(rig.Boxes.Shown.isEmpty()) << rig.BoxTexts().join(" | ").toStdString();
}

TEST(ConfiguratorFiles, AFileNamedAtStartIsOpenedOnceTheWindowIsUp) {
  TWindowRig rig;
  TFiles files(rig.Path(""));
  files.Settings("start.KorvanCnf", 2468);
  files.Tables("start.KorvanCid", true, true, 9);
  rig.Options.OpenFile = rig.Path("start.KorvanCnf");
  ASSERT_TRUE(rig.Start());
  EXPECT_TRUE(rig.Boxes.Shown.isEmpty()) << rig.BoxTexts().join(" | ").toStdString();
  EXPECT_EQ(rig.Account(), "2468");
  EXPECT_EQ(rig.Form->CidEpafList()->GetCount(), 1);

  // A name that does not exist gets Open's message; the defaults stay on show.
  rig.Form.reset();
  rig.Options.OpenFile = rig.Path("gone.KorvanCnf");
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(rig.BoxTexts(),
            QStringList{"Отсутствует файл конфигурации (" + rig.Path("gone.KorvanCnf") + "). Конфигурация не загружена."});
  EXPECT_EQ(rig.Account(), "0");
  EXPECT_TRUE(rig.Form->isVisible());
}

// "Загрузить \"CID <-> EPAF\"": the question while tables are loaded, the dialog, the messages.
TEST(ConfiguratorTables, LoadReplacesWhatTheFileHolds) {
  using enum TFiles::TContent;
  const struct {
    const char* Name;
    TMsgButton Answer;
    TFiles::TContent Content;
    QStringList Messages;  // after the question; %1 = the file
    bool DialogAsked;
    bool CidEpafReplaced;
    bool EpafCidReplaced;
  } cases[] = {
      {"no", TMsgButton::No, ctBoth, {}, false, false, false},
      {"both", TMsgButton::Yes, ctBoth, {}, true, true, true},
      {"empty", TMsgButton::Yes, ctEmpty,
       {"Файл преобразования CID <-> EPAF (%1) пустой. Преобразование не загружено."}, true, false, false},
      {"EPAF-to-CID only", TMsgButton::Yes, ctEpafOnly,
       {"Таблица преобразования CID <-> EPAF (%1) пустая. Преобразование не загружено."}, true, false, true},
      {"CID-to-EPAF only", TMsgButton::Yes, ctCidOnly,
       {"Таблица преобразования EPAF <-> CID (%1) пустая. Преобразование не загружено."}, true, true, false},
      {"no version", TMsgButton::Yes, ctNoVersion,
       {"Неправильный файл преобразования CID <-> EPAF (%1) пустой. Преобразование не загружено."}, true, false, false},
  };
  TWindowRig rig;
  ASSERT_TRUE(rig.Start());
  TKorvanGsm3ConfigMainForm& f = *rig.Form;
  TFiles files(rig.Path(""));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    f.NewAction->trigger();
    const int cidBefore = f.CidEpafList()->GetCount();
    const int epafBefore = f.EpafCidList()->ActiveCount();
    // Something typed in both summary frames: only a replaced table's frame empties its boxes.
    auto* cidFrame = qobject_cast<TConversionSettingsFrame*>(f.Frame(piCidEpaf));
    auto* epafFrame = qobject_cast<TConversionSettingsFrame*>(f.Frame(piEpafCid));
    ASSERT_TRUE(cidFrame && epafFrame);
    cidFrame->CidCodeEdit()->setText("1130");
    epafFrame->EpafCodeEdit()->setText("AB");
    const QString file = rig.Path("tables.KorvanCid");
    files.Tables("tables.KorvanCid", c.Content, 3);
    rig.Boxes.Shown.clear();
    rig.Dialogs.Asked.clear();
    rig.Boxes.Answers = {c.Answer};
    rig.Dialogs.Answers = {file};
    f.LoadCidEpafAction->trigger();

    QStringList expected = {"Есть загруженное преобразование. Загрузить новое?"};
    for (const QString& m : c.Messages) expected << m.arg(file);
    EXPECT_EQ(rig.BoxTexts(), expected);
    EXPECT_EQ(rig.Boxes.Shown.value(0).Icon, TMsgIcon::Question);
    if (c.DialogAsked) {
      ExpectDialog(rig.Dialogs, false, "Загрузить преобразования CID -> EPAF",
                   "Файл преобразования CID <-> EPAF (*.KorvanCid)");
    } else {
      EXPECT_TRUE(rig.Dialogs.Asked.isEmpty());
    }
    EXPECT_EQ(f.CidEpafList()->GetCount(), c.CidEpafReplaced ? 1 : cidBefore);
    EXPECT_EQ(f.EpafCidList()->ActiveCount(), c.EpafCidReplaced ? 1 : epafBefore);
    EXPECT_EQ(cidFrame->CidCodeEdit()->text(), c.CidEpafReplaced ? "" : "1130");
    EXPECT_EQ(epafFrame->EpafCodeEdit()->text(), c.EpafCidReplaced ? "" : "AB");
    EXPECT_EQ(f.PartObjNumberList()->GetObjNumber(TPartObjNumberList::PartitionIndex(7)), 0)
        << "the object numbers of the file are not taken";
  }
}

// The CSV actions: the question while the table has rows, the dialogs, and
// the export following the row count.
TEST(ConfiguratorTables, ImportAndExportEpafToCid) {
  TWindowRig rig;
  ASSERT_TRUE(rig.Start());
  TKorvanGsm3ConfigMainForm& f = *rig.Form;
  const QString exported = rig.Path("out.csv");

  rig.Dialogs.Answers = {exported};
  f.ExportEpafCidAction->trigger();
  ExpectDialog(rig.Dialogs, true, "Сохранить настройки в файл экспорта",
               "Файл экспорта преобразования EPAF -> CID (*.csv)");
  QStringEncoder cp1251("windows-1251");
  const QByteArray header = cp1251.encode(QStringLiteral("Преобразование EPAF - ContactID\r\n"));
  EXPECT_TRUE(Bytes(exported).startsWith(header));
  EXPECT_GT(Bytes(exported).size(), header.size() + 20);

  // Import asks first; No keeps the table.
  const int rows = f.EpafCidList()->ActiveCount();
  WriteBytes(rig.Path("one.csv"), "SN;1602;;\r\n");
  rig.Boxes.Answers = {TMsgButton::No};
  rig.Dialogs.Answers = {rig.Path("one.csv")};
  f.ImportEpafCidAction->trigger();
  EXPECT_EQ(rig.BoxTexts(), QStringList{"Есть загруженное преобразование. Загрузить новое?"});
  EXPECT_EQ(f.EpafCidList()->ActiveCount(), rows);

  rig.Boxes.Answers = {TMsgButton::Yes};
  rig.Dialogs.Asked.clear();
  f.ImportEpafCidAction->trigger();
  ExpectDialog(rig.Dialogs, false, "Загрузить настройки из файла импорта",
               "Файл импорта преобразования EPAF -> CID (*.csv)");
  EXPECT_EQ(f.EpafCidList()->ActiveCount(), 1);
  EXPECT_TRUE(f.ExportEpafCidAction->isEnabled());
}

// An import that gives not a single conversion, or cannot be read, keeps the
// table (after the user's "Да") and says why, naming the file. The EPAF-to-CID
// import is chosen in the menu; the CID-to-EPAF one is not on show.
TEST(ConfiguratorTables, ImportWithoutAConversionKeepsTheTable) {
  TWindowRig rig;
  ASSERT_TRUE(rig.Start());
  TKorvanGsm3ConfigMainForm& f = *rig.Form;
  WriteBytes(rig.Path("headers.csv"), "Код EPAF;Коды ContactID\r\nAB;1602\r\nab;1602;;\r\n");
  WriteBytes(rig.Path("empty.csv"), "");
  QDir(rig.Folder.path()).mkdir("folder.csv");
  const QString noConversion = QStringLiteral(
      "В файле импорта (%1) нет ни одного преобразования: все 3 непустых строк пропущены (поля разделяются ';'). "
      "Преобразование не загружено.");
  const struct {
    const char* Name;
    bool EpafCid;  // the EPAF-to-CID import, else the CID-to-EPAF one
    const char* File;
    QString Message;  // %1 = the file
  } cases[] = {
      {"lines that are no conversions", true, "headers.csv", noConversion},
      {"empty file", true, "empty.csv",
       QStringLiteral("В файле импорта (%1) нет ни одного преобразования. Преобразование не загружено.")},
      {"not readable", true, "folder.csv",
       QStringLiteral("Файл импорта (%1) не прочитан. Преобразование не загружено.")},
      {"CID-to-EPAF without a conversion", false, "headers.csv", noConversion},
  };
  QMenu* menu = f.menuBar()->actions().at(0)->menu();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const int cidRows = f.CidEpafList()->GetCount();
    const int epafRows = f.EpafCidList()->ActiveCount();
    ASSERT_GT(c.EpafCid ? epafRows : cidRows, 0);
    const QString file = rig.Path(QString::fromUtf8(c.File));
    rig.Boxes.Shown.clear();
    rig.Boxes.Answers = {TMsgButton::Yes};
    rig.Dialogs.Answers = {file};
    if (c.EpafCid) {
      menu->popup(f.mapToGlobal(QPoint(10, 10)));
      ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(f.ImportEpafCidAction).center());
    } else {
      f.ImportCidEpafAction->trigger();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.Boxes.Shown.size() == 2; }, 5000))
        << rig.BoxTexts().join('|').toStdString();
    EXPECT_EQ(rig.BoxTexts(), (QStringList{"Есть загруженное преобразование. Загрузить новое?", c.Message.arg(file)}));
    EXPECT_EQ(rig.Boxes.Shown[1].Icon, TMsgIcon::Error);
    EXPECT_EQ(rig.Boxes.Shown[1].Title, c.EpafCid ? QStringLiteral("Преобразование кодов EPAF в коды ContactID")
                                                  : QStringLiteral("Преобразование кодов ContactID в коды EPAF"));
    EXPECT_EQ(f.CidEpafList()->GetCount(), cidRows);
    EXPECT_EQ(f.EpafCidList()->ActiveCount(), epafRows);
    EXPECT_TRUE(f.ExportEpafCidAction->isEnabled());
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The toolkit's own texts in Russian, as the program loads them.
  LoadRussianTranslations(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
