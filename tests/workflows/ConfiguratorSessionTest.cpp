// The configurator's device workflows against a device inside the test process.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "codes/CidEpaf.h"
#include "codes/CidEpafImage.h"
#include "codes/CodesMessages.h"
#include "codes/EpafCid.h"
#include "codes/PartObjNumber.h"
#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "config/SettingsXml.h"
#include "device/VexaController.h"
#include "FakeKorvan.h"
#include "workflows/ConfiguratorSession.h"
#include "workflows/MessageBoxes.h"

namespace {

// Runs the configurator session's read, write, clock and storage actions against a fake device
// inside the test process. Each test checks the commands the device received, the message boxes,
// the status text, and that the live configuration changes only on success. TRig connects a
// TVexaController to a fake port watcher and to a factory that hands out the one fake device link,
// shortens every wait, and records the session's TaskFinished, DeviceChecked and ProgressChanged
// signals. Connect and Run drive the event loop through QTest::qWaitFor. TReadRig and TWriteRig
// prepare the device's or the live contents, and the device's per-command fault map injects
// refusal, silence or an unplug.
const QString txtConnectDevice = QStringLiteral("Пожалуйста, подключите Korvan GSM III к компьютеру!");
const QString txtNoAnswer = QStringLiteral("Не получен ответ от Korvan GSM III. Переподключите Korvan GSM III.");
const QString txtWrongAnswer = QStringLiteral("Неправильный ответ от Korvan GSM III. Переподключите Korvan GSM III.");

// A configuration: the settings tree with its defaults and the three lists.
struct TConfig {
  TConfig() { EXPECT_TRUE(BuildDefaultSettings(Settings)); }
  TSettingsList Settings;
  TCidEpafTypesList CidEpaf;
  TEpafCidList EpafCid;
  TPartObjNumberList Objects;
};

// The first numeric value node of the tree: a setting the tests change.
TSetting* FirstNumeric(TSettingsList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    TSetting* s = list.GetItem(i);
    if (s->IsNumeric() && s->MaxValue > s->MinValue) return s;
    if (TSetting* inner = FirstNumeric(s->Children)) return inner;
  }
  return nullptr;
}

QByteArray FileBytes(const QString& name) {
  QFile f(name);
  // A missing or unreadable file gives an empty array, so a later comparison fails instead of
  // throwing.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The block and table file a configuration is written as.
QByteArray BlockOf(TConfig& c, const QTemporaryDir& dir) {
  const QString name = dir.filePath("block.KorvanCnf");
  EXPECT_TRUE(SaveSettingsToCmlFile(name.toStdString(), &c.Settings));
  return FileBytes(name);
}
QByteArray TablesOf(TConfig& c, const QTemporaryDir& dir) {
  const QString name = dir.filePath("tables.KorvanCid");
  EXPECT_TRUE(SaveCidEpafToCmlFile(name.toStdString(), &c.CidEpaf, &c.Objects, &c.EpafCid));
  return FileBytes(name);
}

// These values come back in the read tests: two CID->EPAF conversions, one EPAF->CID conversion,
// and object number 4321 in partition 7.
void FillTables(TConfig& c) {
  c.CidEpaf.Add("1130", "5", "AB");
  c.CidEpaf.Add("3401", "xx", "CD");
  c.EpafCid.Add("1130", "5", "AB");
  c.Objects.SetObjNumber(TPartObjNumberList::PartitionIndex(7), 4321);
}

// The session on a controller whose port is the fake device, every wait shortened.
struct TRig {
  TRig() : Controller("Vexa", "USB\\VID_FFFF&PID_2331\\VEXA") {
    // Long enough that the 20 s start guard (here 400 ms) stays well ahead of
    // the 30 s transfer inactivity rule (600 ms) on a busy machine.
    Controller.SetTimeScale(0.02);
    // The controller takes ownership of the watcher; the raw pointer stays valid for as long as
    // Controller lives.
    auto watcher = std::make_unique<TFakeKorvanWatcher>();
    Watcher = watcher.get();
    Controller.SetPortWatcher(std::move(watcher));
    auto device = std::make_unique<TFakeKorvan>(Watcher);
    Device = device.get();
    // The unique_ptr is wrapped in a shared_ptr so the lambda stays copyable. The first call moves
    // the device out, and any later call returns an empty pointer.
    Controller.SetLinkFactory([d = std::shared_ptr<std::unique_ptr<TFakeKorvan>>(
                                   new std::unique_ptr<TFakeKorvan>(std::move(device)))]() -> std::unique_ptr<TSerialLink> {
      return std::move(*d);
    });
    // The session is created only after the controller is fully configured, and its signals are
    // connected before any test activates the controller.
    Session = std::make_unique<TConfiguratorSession>(&Controller, &Boxes);
    Session->SetTempFolder(Temp.path());
    Session->SetLiveConfiguration(&Live.Settings, &Live.CidEpaf, &Live.EpafCid, &Live.Objects);
    QObject::connect(Session.get(), &TConfiguratorSession::TaskFinished, [this](TSessionTask task, bool ok) {
      Finished.push_back({task, ok});
    });
    QObject::connect(Session.get(), &TConfiguratorSession::DeviceChecked, [this](bool ok) { Checked.push_back(ok); });
    QObject::connect(Session.get(), &TConfiguratorSession::ProgressChanged,
                     [this](qint64 position, qint64, bool) { Progress.push_back(position); });
  }
  // Destroying the session first keeps the recording vectors alive, because they are declared
  // after it and would otherwise go first, while the session tears down.
  ~TRig() { Session.reset(); }

  // Waits up to 5 s for the first DeviceChecked and reports true only if the latest check accepted
  // the device.
  bool Connect() {
    Controller.SetControllerMode(cmCommand);
    Controller.SetActive(true);
    return QTest::qWaitFor([this] { return !Checked.empty(); }, 5000) && Checked.back();
  }
  // Runs one action to its end; the result of its TaskFinished.
  std::optional<bool> Run(bool (TConfiguratorSession::*action)()) {
    const size_t before = Finished.size();
    if (!(Session.get()->*action)()) return std::nullopt;
    if (!QTest::qWaitFor([&] { return Finished.size() > before; }, 10000)) return std::nullopt;
    return Finished.back().second;
  }
  // After every action, successful or not, both temporary files are expected to be deleted.
  bool TempFilesGone() const {
    return !QFile::exists(Session->TempSettingsFile()) && !QFile::exists(Session->TempCidEpafFile());
  }
  QStringList BoxTexts() const {
    QStringList texts;
    for (const auto& b : Boxes.Shown) texts << b.Text;
    return texts;
  }

  TVexaController Controller;
  TFakeKorvanWatcher* Watcher = nullptr;
  TFakeKorvan* Device = nullptr;
  TScriptedMessageBoxes Boxes;
  TConfig Live;
  QTemporaryDir Temp;
  std::unique_ptr<TConfiguratorSession> Session;
  std::vector<std::pair<TSessionTask, bool>> Finished;
  std::vector<bool> Checked;
  // Every reported position is kept in emission order, repeats included.
  std::vector<qint64> Progress;
};

// ---------------------------------------------------------------------------

TEST(ConfiguratorSession, AcceptsHardware31AndRefusesOthersNamingTheAccount) {
  struct TCase {
    const char* Version;
    bool Accepted;
  };
  for (const TCase& c : {TCase{"3.1.7.12", true}, TCase{"3.1", true}, TCase{"3.10.2.1", false},
                         TCase{"4.1.0.3", false}}) {
    SCOPED_TRACE(c.Version);
    TRig rig;
    rig.Device->MainVersion = c.Version;
    rig.Device->Account = 2077;
    rig.Controller.SetControllerMode(cmCommand);
    rig.Controller.SetActive(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.Checked.empty(); }, 5000));
    EXPECT_EQ(rig.Checked.back(), c.Accepted);
    EXPECT_EQ(rig.Session->Connected(), c.Accepted);
    EXPECT_EQ(rig.Session->Refused(), !c.Accepted);
    EXPECT_EQ(rig.Session->Account(), 2077);
    EXPECT_EQ(rig.Session->SoftVersion(), c.Version);
    // Every connection starts with these three commands; later tests skip past them with mid(3).
    EXPECT_EQ(rig.Device->Commands.mid(0, 3), (QStringList{"VERSION?", "TRACE_LVL_OFF", "ACCOUNT?"}));
    if (c.Accepted) {
      EXPECT_TRUE(rig.Boxes.Shown.isEmpty());
      EXPECT_EQ(rig.Session->StateMessage(), QStringLiteral("Korvan GSM III подключен"));
    } else {
      ASSERT_EQ(rig.Boxes.Shown.size(), 1);
      EXPECT_EQ(rig.Boxes.Shown[0].Title, QStringLiteral("Конфигуратор Korvan GSM III"));
      EXPECT_EQ(rig.Boxes.Shown[0].Icon, TMsgIcon::Error);
      EXPECT_EQ(rig.Boxes.Shown[0].Text, QStringLiteral("Устройство с номером 2077 подключено к компьютеру.\r\n"
                                                        "Это не Korvan GSM III, конфигурирование невозможно.\r\n"
                                                        "Отключите устройство от компьютера."));
      // A refused device offers none of the device actions.
      EXPECT_FALSE(rig.Session->ReadAction());
      EXPECT_FALSE(rig.Session->WriteAction());
      EXPECT_FALSE(rig.Session->SetDateTimeAction());
      EXPECT_FALSE(rig.Session->StorageFormatAction());
    }
  }
}

// After the unplug, the account is reset to -1 and the connect prompt returns, without any box.
TEST(ConfiguratorSession, UnplugShowsTheDisconnectedState) {
  TRig rig;
  ASSERT_TRUE(rig.Connect());
  rig.Device->Unplug();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.Session->Connected(); }, 3000));
  EXPECT_EQ(rig.Session->Account(), -1);
  EXPECT_EQ(rig.Session->StateMessage(), txtConnectDevice);
  EXPECT_TRUE(rig.Session->CanClose());
  EXPECT_TRUE(rig.Boxes.Shown.isEmpty());
}

// ---------------------------------------------------------------------------
// Read

struct TReadRig : TRig {
  // The device holds a configuration with one setting changed and filled tables.
  TReadRig() {
    // Only the device's copy changes, so its block differs from the live block and a read visibly
    // replaces it.
    TSetting* s = FirstNumeric(DeviceConfig.Settings);
    s->SetIntValue(s->MaxValue);
    Changed = s;
    FillTables(DeviceConfig);
    Device->StoredSettings = BlockOf(DeviceConfig, Files);
    Device->StoredTables = TablesOf(DeviceConfig, Files);
    // Snapshots of the live block and tables are taken before any read, for a byte-for-byte
    // comparison afterwards.
    LiveBlockBefore = BlockOf(Live, Files);
    LiveTablesBefore = TablesOf(Live, Files);
  }
  // The live configuration is exactly what it was before the read.
  void ExpectLiveUnchanged() {
    EXPECT_EQ(BlockOf(Live, Files), LiveBlockBefore);
    EXPECT_EQ(TablesOf(Live, Files), LiveTablesBefore);
  }
  QTemporaryDir Files;
  TConfig DeviceConfig;
  TSetting* Changed = nullptr;
  QByteArray LiveBlockBefore, LiveTablesBefore;
};

TEST(ConfiguratorSession, ReadTakesSettingsAndTablesIntoTheLiveConfiguration) {
  TReadRig rig;
  int panelLoads = 0;
  // The callback counts the panel loads and returns true, so the read can go on.
  rig.Session->SetLoadedParameters([&] { return ++panelLoads > 0; });
  ASSERT_TRUE(rig.Connect());
  EXPECT_EQ(rig.Run(&TConfiguratorSession::ReadAction), true);
  EXPECT_EQ(BlockOf(rig.Live, rig.Files), rig.Device->StoredSettings);
  EXPECT_EQ(TablesOf(rig.Live, rig.Files), TablesOf(rig.DeviceConfig, rig.Files));
  EXPECT_EQ(rig.Live.Objects.GetObjNumber(TPartObjNumberList::PartitionIndex(7)), 4321);
  EXPECT_EQ(panelLoads, 1);
  EXPECT_EQ(rig.BoxTexts(), QStringList{QStringLiteral("Чтение конфигурации завершено")});
  EXPECT_EQ(rig.Boxes.Shown[0].Icon, TMsgIcon::Information);
  // After connecting, a read sends exactly the two download commands, settings first.
  EXPECT_EQ(rig.Device->Commands.mid(3), (QStringList{"DOWNLOAD_SETTINGS", "DOWNLOAD_CID2EPAF"}));
  EXPECT_EQ(rig.Progress.back(), 0);  // hidden again after the box
  EXPECT_TRUE(std::find(rig.Progress.begin(), rig.Progress.end(), 14336) != rig.Progress.end());
  EXPECT_TRUE(rig.TempFilesGone());
  EXPECT_FALSE(rig.Session->Busy());
}

TEST(ConfiguratorSession, ReadOfEmptyDeviceTablesKeepsTheLiveTables) {
  TReadRig rig;
  FillTables(rig.Live);
  TConfig empty;
  rig.Device->StoredTables = TablesOf(empty, rig.Files);
  const QByteArray liveTables = TablesOf(rig.Live, rig.Files);
  ASSERT_TRUE(rig.Connect());
  EXPECT_EQ(rig.Run(&TConfiguratorSession::ReadAction), true);
  EXPECT_EQ(rig.BoxTexts(), (QStringList{QStringLiteral("Преобразование CID -> EPAF отсутствует."),
                                         QStringLiteral("Преобразование EPAF -> CID отсутствует."),
                                         QStringLiteral("Чтение конфигурации завершено")}));
  // Both tables stay; the object numbers are taken from the device (none there).
  EXPECT_EQ(rig.Live.CidEpaf.GetCount(), 2);
  EXPECT_EQ(rig.Live.EpafCid.ActiveCount(), 1);
  EXPECT_EQ(rig.Live.Objects.GetObjNumber(TPartObjNumberList::PartitionIndex(7)), 0);
}

TEST(ConfiguratorSession, TablesThatDoNotDecodeAreReportedAndTheLiveTablesStay) {
  // The device gives either an empty table reply or a short one that does not decode.
  for (const QByteArray& tables : {QByteArray(), QByteArray::fromHex("01000200")}) {
    SCOPED_TRACE(tables.toHex().toStdString());
    TReadRig rig;
    FillTables(rig.Live);
    rig.Device->StoredTables = tables;
    const QByteArray liveTables = TablesOf(rig.Live, rig.Files);
    ASSERT_TRUE(rig.Connect());
    EXPECT_EQ(rig.Run(&TConfiguratorSession::ReadAction), true);
    EXPECT_EQ(rig.BoxTexts(), (QStringList{QStringLiteral("Преобразование CID -> EPAF отсутствует."),
                                           QStringLiteral("Преобразование EPAF -> CID отсутствует."),
                                           QStringLiteral("Чтение конфигурации завершено")}));
    EXPECT_EQ(TablesOf(rig.Live, rig.Files), liveTables);
    // The settings block is still taken even though the tables are rejected.
    EXPECT_EQ(BlockOf(rig.Live, rig.Files), rig.Device->StoredSettings);
  }
}

TEST(ConfiguratorSession, FailedReadLeavesTheLiveConfigurationExactlyAsItWas) {
  struct TCase {
    const char* Name;
    std::function<void(TReadRig&)> Arrange;
    QString State;  // the status text after the read
  };
  const TCase cases[] = {
      {"no known setting in the block",
       [](TReadRig& r) { r.Device->StoredSettings = QByteArray(4096, char(0xFF)); },
       QStringLiteral("Правильная конфигурация отсутствует.")},
      {"table download refused",
       [](TReadRig& r) { r.Device->Faults["DOWNLOAD_CID2EPAF"] = TFakeFault::Silent; },
       QStringLiteral("Ошибочное завершение чтения конфигурации")},
      {"unplugged during the settings", [](TReadRig& r) { r.Device->Faults["DOWNLOAD_SETTINGS"] = TFakeFault::Unplug; },
       txtConnectDevice},
      {"unplugged during the tables", [](TReadRig& r) { r.Device->Faults["DOWNLOAD_CID2EPAF"] = TFakeFault::Unplug; },
       txtConnectDevice},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TReadRig rig;
    c.Arrange(rig);
    bool panelsLoaded = false;
    // The flag is set only if the session tries to load the panels, which must not happen on a
    // failed read.
    rig.Session->SetLoadedParameters([&] { return panelsLoaded = true; });
    ASSERT_TRUE(rig.Connect());
    EXPECT_EQ(rig.Run(&TConfiguratorSession::ReadAction), false);
    rig.ExpectLiveUnchanged();
    EXPECT_FALSE(panelsLoaded);
    // On failure, the box texts are printed to help diagnosis.
    EXPECT_TRUE(rig.Boxes.Shown.isEmpty()) << rig.BoxTexts().join('|').toStdString();
    EXPECT_TRUE(rig.TempFilesGone());
    EXPECT_FALSE(rig.Session->Busy());
    EXPECT_TRUE(rig.Session->CanClose());
    // For unplug cases, the session is checked to be disconnected instead of comparing its status
    // text.
    if (c.State == txtConnectDevice) {
      EXPECT_FALSE(rig.Session->Connected());
    } else {
      EXPECT_EQ(rig.Session->StateMessage(), c.State);
      EXPECT_TRUE(rig.Session->StateIsError());
    }
  }
}

// ---------------------------------------------------------------------------
// Write

struct TWriteRig : TRig {
  // The live configuration is changed and filled so the upload differs from the defaults; the Yes
  // answer confirms the write question.
  TWriteRig() {
    TSetting* s = FirstNumeric(Live.Settings);
    s->SetIntValue(s->MaxValue);
    FillTables(Live);
    Boxes.Answers = {TMsgButton::Yes};
  }
  QTemporaryDir Files;
};

TEST(ConfiguratorSession, WriteSendsBothFilesRestoresAndWaitsForTheDevice) {
  TWriteRig rig;
  ASSERT_TRUE(rig.Connect());
  EXPECT_EQ(rig.Run(&TConfiguratorSession::WriteAction), true);
  // The first box is always the confirmation question; the result boxes follow it.
  EXPECT_EQ(rig.Boxes.Shown[0].Text, QStringLiteral("Записать новую конфигурацию в Korvan GSM III?"));
  EXPECT_EQ(rig.Boxes.Shown[0].Icon, TMsgIcon::Question);
  EXPECT_EQ(rig.BoxTexts().mid(1), QStringList{QStringLiteral("Запись конфигурации завершена")});
  // Commands 3 to 6 are the two uploads, then restore, then reset.
  EXPECT_EQ(rig.Device->Commands.mid(3, 4),
            (QStringList{"UPLOAD_SETTINGS", "UPLOAD_CID2EPAF", "SETTINGS_RESTORE", "RESET"}));
  // The device is asked again once it is back.
  EXPECT_EQ(rig.Device->Commands.mid(7), (QStringList{"VERSION?", "TRACE_LVL_OFF", "ACCOUNT?"}));
  EXPECT_EQ(rig.Device->StoredSettings, BlockOf(rig.Live, rig.Files));
  const QByteArray tables = TablesOf(rig.Live, rig.Files);
  // Only the first tables.size() bytes are compared, so trailing bytes held by the device do not
  // count.
  EXPECT_EQ(rig.Device->StoredTables.left(tables.size()), tables);
  EXPECT_TRUE(rig.Session->Connected());
  EXPECT_FALSE(rig.Session->IsApplying());
  EXPECT_FALSE(rig.Session->Busy());
  EXPECT_TRUE(rig.TempFilesGone());
}

TEST(ConfiguratorSession, ApplyThatTakesTooLongEndsWithTheApplyError) {
  TWriteRig rig;
  // With RestartMs at -1, the device is expected not to come back, so the wait after the reset
  // ends in the apply error.
  rig.Device->RestartMs = -1;
  ASSERT_TRUE(rig.Connect());
  EXPECT_EQ(rig.Run(&TConfiguratorSession::WriteAction), false);
  EXPECT_EQ(rig.BoxTexts().mid(1), QStringList{QStringLiteral(
                                       "Ошибка примененя конфигурации.\r\nПожалуйста, переподключите Korvan GSM III!")});
  EXPECT_FALSE(rig.Session->Connected());
  EXPECT_FALSE(rig.Session->IsApplying());
  EXPECT_FALSE(rig.Session->Busy());
  EXPECT_EQ(rig.Session->StateMessage(), txtConnectDevice);
}

TEST(ConfiguratorSession, WriteThatCannotStartSendsNothing) {
  TWriteRig rig;
  ASSERT_TRUE(rig.Connect());
  // Declined question, editors that refuse their values.
  rig.Boxes.Answers = {TMsgButton::No};
  // A declined question returns false without sending anything.
  EXPECT_FALSE(rig.Session->WriteAction());
  // A form reader that fails also stops the write before the device is contacted.
  rig.Session->SetReadDataFromForm([] { return false; });
  EXPECT_FALSE(rig.Session->WriteAction());
  // Only the three connection commands were sent.
  EXPECT_EQ(rig.Device->Commands.size(), 3);
  EXPECT_FALSE(rig.Session->Busy());
}

TEST(ConfiguratorSession, TablesOverTheDeviceLimitAreRefusedBeforeAnythingIsSent) {
  TWriteRig rig;
  // Distinct conversions until the image passes 10240 bytes.
  for (int group = 0; group < 256 && rig.Live.CidEpaf.GetCount() < 4000; ++group)
    for (int zone = 1; zone <= 15; ++zone)
      rig.Live.CidEpaf.Add(QStringLiteral("1%1%2").arg(group, 2, 16, QChar('0')).arg(zone % 10).toUpper().toStdString(),
                           QString::number(zone, 16).toUpper().toStdString(), "AB");
  // This guard makes sure the image really passed the 10240-byte limit before the write is tried.
  ASSERT_GT(TablesOf(rig.Live, rig.Files).size(), 10240);
  ASSERT_TRUE(rig.Connect());
  EXPECT_EQ(rig.Run(&TConfiguratorSession::WriteAction), false);
  EXPECT_EQ(rig.BoxTexts().mid(1), QStringList{QString::fromUtf8(CodesMessage::TablesTooLarge)});
  // Nothing beyond the connection commands reaches the device, and the session stays connected.
  EXPECT_EQ(rig.Device->Commands.size(), 3);
  EXPECT_EQ(rig.Session->StateMessage(), QStringLiteral("Ошибочное завершение записи"));
  EXPECT_FALSE(rig.Session->Busy());
  EXPECT_TRUE(rig.Session->Connected());
  EXPECT_TRUE(rig.TempFilesGone());
}

TEST(ConfiguratorSession, WriteCutShortLeavesNoTemporaryFiles) {
  struct TCase {
    const char* Name;
    QString Command;
    TFakeFault Fault;
    bool Connected;              // the window's connection state afterwards
    const char* FailureBox = nullptr;  // after the question; none when the state tells it
  };
  const TCase cases[] = {
      {"unplugged during the settings", "UPLOAD_SETTINGS", TFakeFault::Unplug, false},
      {"unplugged during the tables", "UPLOAD_CID2EPAF", TFakeFault::Unplug, false},
      // The controller gives a device that does not start the transfer up as
      // lost and asks it again: still attached, it is told the write failed.
      {"upload refused", "UPLOAD_SETTINGS", TFakeFault::Refuse, false, "Ошибочное завершение записи"},
      {"restore refused", "SETTINGS_RESTORE", TFakeFault::Refuse, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TWriteRig rig;
    // The fault fires when the fake device receives the named command.
    rig.Device->Faults[c.Command] = c.Fault;
    ASSERT_TRUE(rig.Connect());
    EXPECT_EQ(rig.Run(&TConfiguratorSession::WriteAction), false);
    EXPECT_EQ(rig.BoxTexts().mid(1), c.FailureBox ? QStringList{QString::fromUtf8(c.FailureBox)} : QStringList{})
        << rig.BoxTexts().join('|').toStdString();
    EXPECT_EQ(rig.Session->Connected(), c.Connected);
    EXPECT_FALSE(rig.Session->Busy());
    EXPECT_FALSE(rig.Session->IsApplying());
    EXPECT_TRUE(rig.TempFilesGone());
    // No failure path ever reaches the reset.
    EXPECT_FALSE(rig.Device->Commands.contains("RESET"));
    // Only the refused restore leaves the device connected, with the wrong-answer state.
    if (c.Connected) {
      EXPECT_EQ(rig.Session->StateMessage(), txtWrongAnswer);
    }
  }
}

// ---------------------------------------------------------------------------
// Clock and storage

TEST(ConfiguratorSession, SetTimeSendsTheLocalWallClockSeconds) {
  TRig rig;
  ASSERT_TRUE(rig.Connect());
  const QDateTime now = QDateTime::currentDateTime();
  // Local wall-clock seconds are the UTC epoch seconds plus the zone offset; at UTC+3, 10800 is
  // added. The tolerance of 2 s covers the time the action takes.
  const qint64 expected = now.toSecsSinceEpoch() + now.offsetFromUtc();
  EXPECT_EQ(rig.Run(&TConfiguratorSession::SetDateTimeAction), true);
  const QString line = rig.Device->Commands.last();
  ASSERT_TRUE(line.startsWith("TIME="));
  EXPECT_NEAR(line.mid(5).toLongLong(), expected, 2);
  EXPECT_EQ(rig.BoxTexts(), QStringList{QStringLiteral("Текущее время установлено в Korvan GSM III")});
  EXPECT_FALSE(rig.Session->Busy());
}

TEST(ConfiguratorSession, ClearStorageFollowsTheProgressLines) {
  TRig rig;
  rig.Boxes.Answers = {TMsgButton::Yes};
  ASSERT_TRUE(rig.Connect());
  EXPECT_EQ(rig.Run(&TConfiguratorSession::StorageFormatAction), true);
  EXPECT_EQ(rig.Boxes.Shown[0].Text, QStringLiteral("Удалить все события из хранилища Korvan GSM III?"));
  EXPECT_EQ(rig.BoxTexts().mid(1), QStringList{QStringLiteral("Очистка хранилища завершена")});
  EXPECT_EQ(rig.Device->Commands.last(), "storage_format");
  // Repeats are collapsed before comparing, and only the first five distinct positions are
  // checked.
  const std::vector<qint64> expected = {0, 25, 50, 75, 100};
  std::vector<qint64> seen;
  for (qint64 p : rig.Progress)
    if (seen.empty() || seen.back() != p) seen.push_back(p);
  EXPECT_EQ(std::vector<qint64>(seen.begin(), seen.begin() + std::min<size_t>(5, seen.size())), expected);
  // The trace mode turned on for the clearing must be off again afterwards.
  EXPECT_FALSE(rig.Controller.TraceMode());
}

TEST(ConfiguratorSession, CommandFailuresEndTheBusyState) {
  struct TCase {
    const char* Name;
    QString Command;
    TFakeFault Fault;
    bool (TConfiguratorSession::*Action)();
    QString State;
  };
  // Refusal maps to the wrong-answer state and silence to the no-answer state, for both commands.
  const TCase cases[] = {
      {"clock refused", "TIME=", TFakeFault::Refuse, &TConfiguratorSession::SetDateTimeAction, txtWrongAnswer},
      {"clock unanswered", "TIME=", TFakeFault::Silent, &TConfiguratorSession::SetDateTimeAction, txtNoAnswer},
      {"storage refused", "storage_format", TFakeFault::Refuse, &TConfiguratorSession::StorageFormatAction,
       txtWrongAnswer},
      // No trace line and no answer for 60 s: the clearing has no answer time-out of its own.
      {"storage unanswered", "storage_format", TFakeFault::Silent, &TConfiguratorSession::StorageFormatAction,
       txtNoAnswer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRig rig;
    rig.Boxes.Answers = {TMsgButton::Yes};
    rig.Device->Faults[c.Command] = c.Fault;
    ASSERT_TRUE(rig.Connect());
    EXPECT_EQ(rig.Run(c.Action), false);
    EXPECT_EQ(rig.Session->StateMessage(), c.State);
    EXPECT_TRUE(rig.Session->StateIsError());
    EXPECT_FALSE(rig.Session->Busy());
    EXPECT_TRUE(rig.Session->CanClose());
    // Trace mode is expected off even when the storage command fails.
    EXPECT_FALSE(rig.Controller.TraceMode());
  }
}

// The 60 s of silence count from the last trace line: a long clearing that
// keeps reporting runs to its end.
TEST(ConfiguratorSession, ClearStorageThatKeepsReportingIsNotCutShort) {
  TRig rig;
  rig.Boxes.Answers = {TMsgButton::Yes};
  rig.Device->StorageStepMs = 500;  // 2 s in all, the silence bound is 1.2 s here
  ASSERT_TRUE(rig.Connect());
  EXPECT_EQ(rig.Run(&TConfiguratorSession::StorageFormatAction), true);
  EXPECT_EQ(rig.BoxTexts().mid(1), QStringList{QStringLiteral("Очистка хранилища завершена")});
}

TEST(ConfiguratorSession, ActionRefusedWhileACommandIsOutstandingEndsItsBusyState) {
  TRig rig;
  rig.Device->Faults["TIME="] = TFakeFault::Silent;
  ASSERT_TRUE(rig.Connect());
  EXPECT_EQ(rig.Run(&TConfiguratorSession::SetDateTimeAction), false);
  // The unanswered clock command is still outstanding in the controller: the
  // next clock and storage commands cannot be sent.
  for (auto action : {&TConfiguratorSession::SetDateTimeAction, &TConfiguratorSession::StorageFormatAction}) {
    // The answers are set again for each action because the storage action asks its question
    // first.
    rig.Boxes.Answers = {TMsgButton::Yes};
    EXPECT_EQ(rig.Run(action), false);
    EXPECT_FALSE(rig.Session->Busy());
    // The status text stays at no-answer, and the refused action is not reported as a new kind of
    // error.
    EXPECT_EQ(rig.Session->StateMessage(), txtNoAnswer);
    EXPECT_FALSE(rig.Controller.TraceMode());
  }
}

}  // namespace

// A QCoreApplication must exist before the tests because the sessions rely on Qt signals and on
// event processing inside QTest::qWaitFor.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
