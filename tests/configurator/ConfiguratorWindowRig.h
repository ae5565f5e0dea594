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
