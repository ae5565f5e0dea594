#pragma once
// The configurator window in a private program folder, its message boxes and
// file dialogs answered from a script, and a device inside the test process
// behind its controller when asked.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "FakeKorvan.h"
#include "codes/CidEpaf.h"
#include "codes/CidEpafImage.h"
#include "codes/EpafCid.h"
#include "codes/PartObjNumber.h"
#include "common/CommonUtils.h"
#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "config/SettingsXml.h"
#include "configurator/KorvanGsm3ConfigMain.h"
#include "configurator/StatusTextLabel.h"
#include "editors/framework/PanelCaption.h"
#include "device/VexaController.h"
#include "editors/groups/MainSettings.h"
#include "workflows/ConfiguratorSession.h"
#include "workflows/MessageBoxes.h"

// Failures print texts, not code units.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

// File dialogs answered from a list; every dialog asked is recorded.
class TScriptedFileDialogs : public IFileDialogs {
public:
  struct TAsked {
    bool Save;
    QString Title;
    QString Filter;
    QString Suffix;
  };
  QString OpenFileName(QWidget*, const QString& title, const QString& filter, const QString& suffix) override {
    Asked.push_back({false, title, filter, suffix});
    return Answers.isEmpty() ? QString() : Answers.takeFirst();
  }
  QString SaveFileName(QWidget*, const QString& title, const QString& filter, const QString& suffix) override {
    Asked.push_back({true, title, filter, suffix});
    return Answers.isEmpty() ? QString() : Answers.takeFirst();
  }
  QStringList Answers;
  QList<TAsked> Asked;
};

// The window in a private program folder that holds the default tables, with
// a device inside the test process behind its controller when asked.
class TWindowRig {
public:
  TWindowRig() {
    QFile::copy(QStringLiteral(KORVAN_BIN_DIR "/KorvanGsm3Config.KorvanCid"), Path("KorvanGsm3Config.KorvanCid"));
    Options.ProgramFolder = Folder.path();
    Options.IniFolder = Folder.path();
    Options.PortOption = Path("no-device");
    Options.Messages = &Boxes;
    Options.FileDialogs = &Dialogs;
  }
  ~TWindowRig() { Form.reset(); }

  QString Path(const QString& name) const { return QDir(Folder.path()).filePath(name); }

  // The device answers at once; the long waits of the workflows are scaled
  // down, but stay far longer than any step of these tests.
  void UseDevice(double timeScale = 0.2) {
    Options.PrepareController = [this, timeScale](TVexaController& controller) {
      controller.SetTimeScale(timeScale);
      auto watcher = std::make_unique<TFakeKorvanWatcher>();
      Watcher = watcher.get();
      controller.SetPortWatcher(std::move(watcher));
      auto device = std::make_shared<std::unique_ptr<TFakeKorvan>>(std::make_unique<TFakeKorvan>(Watcher));
      Device = device->get();
      Device->Faults = Faults;
      controller.SetLinkFactory([device]() -> std::unique_ptr<TSerialLink> { return std::move(*device); });
    };
  }

  bool Start() {
    Form = std::make_unique<TKorvanGsm3ConfigMainForm>(Options);
    QSignalSpy finished(Form.get(), &TKorvanGsm3ConfigMainForm::StartupFinished);
    return finished.wait(10000) && finished.at(0).at(0).toBool();
  }
  bool StartConnected() {
    UseDevice();
    return Start() && QTest::qWaitFor([this] { return Form->Session()->Connected(); }, 5000);
  }

  QStringList BoxTexts() const {
    QStringList texts;
    for (const auto& b : Boxes.Shown) texts << b.Text;
    return texts;
  }
  QString Account() const { return static_cast<TMainSettingsFrame*>(Form->Frame(piMain))->AccountEdit->text(); }

  QTemporaryDir Folder;
  TScriptedMessageBoxes Boxes;
  TScriptedFileDialogs Dialogs;
  TConfiguratorOptions Options;
  QMap<QString, TFakeFault> Faults;
  TFakeKorvanWatcher* Watcher = nullptr;
  TFakeKorvan* Device = nullptr;
  std::unique_ptr<TKorvanGsm3ConfigMainForm> Form;
};

inline QByteArray Bytes(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteBytes(const QString& name, const QByteArray& bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

inline std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The one dialog asked: open or save, its title and filter.
inline void ExpectDialog(const TScriptedFileDialogs& dialogs, bool save, const char* title, const char* filter) {
  ASSERT_EQ(dialogs.Asked.size(), 1);
  EXPECT_EQ(dialogs.Asked[0].Save, save);
  EXPECT_EQ(dialogs.Asked[0].Title, QString::fromUtf8(title));
  EXPECT_EQ(dialogs.Asked[0].Filter, QString::fromUtf8(filter));
}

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


// The window connected to the device in the test process, active, for tests
// that drive it with the pointer and the keys.
class ConnectedWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Rig.StartConnected());
    Rig.Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Rig.Form.get()));
  }
  TKorvanGsm3ConfigMainForm& Form() { return *Rig.Form; }

  TWindowRig Rig;
};
