// The configurator window: creation and start-up, its end, its placement on
// screen. Its panels, actions, status bar and file actions stand in the
// other KorvanGsm3Config*.cpp files.
#include "configurator/KorvanGsm3ConfigMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>
#include <QWheelEvent>

#include "codes/CidEpaf.h"
#include "codes/CidEpafFile.h"
#include "codes/CidEpafImage.h"
#include "codes/CodesMessages.h"
#include "codes/EpafCid.h"
#include "codes/EpafCidFile.h"
#include "codes/PartObjNumber.h"
#include "common/CommonUtils.h"
#include "config/Settings.h"
#include "config/SettingsXml.h"
#include "configurator/KorvanGsm3ConfigTexts.h"
#include "device/VexaController.h"
#include "editors/framework/SettingsFrame.h"
#include "editors/framework/SettingsPanel.h"
#include "workflows/ConfiguratorSession.h"
#include "workflows/IniFile.h"
#include "workflows/MessageBoxes.h"
#include "workflows/ProgramPaths.h"
#include "workflows/LocalPath.h"

using namespace ConfigWindow;

namespace {

// The window opens centred with this client area.
constexpr int ClientWidth = 1037;
// RestorePlacement sizes the window to these values before any stored placement replaces them.
constexpr int ClientHeight = 802;
// SavePlacement writes this section and RestorePlacement reads it, in the same INI that
// ConfiguratorReadIni reads.
const char* const PlacementSection = "FormStorage";

// Answers of the conversion units' boxes in their numeric form.
int CodesAnswer(TMsgButton button) {
  // Maps the window's button answers onto the values the conversion units compare against, idYes
  // and idNo for the two answers to a question.
  switch (button) {
    case TMsgButton::Yes:
      return idYes;
    case TMsgButton::No:
      return idNo;
    case TMsgButton::Ok:
      return 1;
    default:
      return 2;
  }
}

}  // namespace

TKorvanGsm3ConfigMainForm::TKorvanGsm3ConfigMainForm(const TConfiguratorOptions& options, QWidget* parent)
    : QMainWindow(parent), FOptions(options), FMessages(options.Messages) {
  setObjectName(QStringLiteral("KorvanGsm3ConfigMainForm"));
  // Empty folders in the options mean the real ones; the INI folder must be known here because
  // RestorePlacement reads it before the constructor ends.
  FProgramFolder = options.ProgramFolder.isEmpty() ? ProgramFolderPath() : options.ProgramFolder;
  FIniFolder = options.IniFolder.isEmpty() ? ProgramIniFolder(FProgramFolder) : options.IniFolder;
  // Injected dialogs are used as given and not owned; otherwise the window owns its own widget
  // dialogs.
  if (options.FileDialogs) {
    FFileDialogs = options.FileDialogs;
  } else {
    FWidgetDialogs = std::make_unique<TWidgetFileDialogs>();
    FFileDialogs = FWidgetDialogs.get();
  }
  // The conversion units ask their questions through the same boxes.
  Codes_SetMessageBox([this](const std::string& caption, const std::string& text, int style) {
    // A style counts as a question only when all bits of mbQuestionYesNo are set; other styles
    // show Information when its bits are present, else Error, with a single OK button.
    const bool question = (style & mbQuestionYesNo) == mbQuestionYesNo;
    const TMsgIcon icon = question                                   ? TMsgIcon::Question
                          : (style & mbIconInformation) == mbIconInformation ? TMsgIcon::Information
                                                                            : TMsgIcon::Error;
    return CodesAnswer(FMessages->Show(QString::fromStdString(caption), QString::fromStdString(text), icon,
                                       question ? TMsgButton::Yes | TMsgButton::No : TMsgButtons(TMsgButton::Ok)));
  });

  std::string version;
  GetFileVersion(LocalPath(QCoreApplication::applicationFilePath()), version);
  setWindowTitle(Text(txtCaption) + QString::fromStdString(version));

  CreateActions();
  CreateStatusBar();
  CreatePanels();
  RestorePlacement();
  // A filter on the whole application sees the wheel events of every label and the resizes of the
  // scroll area's viewport; the destructor removes it.
  qApp->installEventFilter(this);

  // The rest of the start-up runs once the window exists.
  QTimer::singleShot(1, this, &TKorvanGsm3ConfigMainForm::OnStartProgramTimer);
}

TKorvanGsm3ConfigMainForm::~TKorvanGsm3ConfigMainForm() {
  qApp->removeEventFilter(this);
  // Also when the program ends without closing the window (a signal).
  DeleteTempFiles();
  // Removes the callback that captures this, so the conversion units cannot call into a destroyed
  // window.
  Codes_SetMessageBox(nullptr);
  // The workflows end before the controller they drive, the frames before the tree.
  FSession.reset();
  FController.reset();
  for (TSettingsFrame*& frame : FFrames) {
    delete frame;
    frame = nullptr;
  }
}

// Each step depends on those above it: the lists and FTempFolder must exist before SetController
// hands them to the session, the INI must be read before the controller takes its port and logs,
// and DeleteTempFiles needs the session.
void TKorvanGsm3ConfigMainForm::OnStartProgramTimer() {
  const bool ok = GuardedCall("TKorvanGsm3ConfigMainForm.OnStartProgramTimer", false, [&] {
    FSettings = std::make_unique<TSettingsList>();
    if (!BuildDefaultSettings(*FSettings)) {
      ShowError(Text(txtSchemaError));
      return false;
    }
    FCidEpafList = std::make_unique<TCidEpafTypesList>();
    FEpafCidList = std::make_unique<TEpafCidList>();
    FPartObjNumberList = std::make_unique<TPartObjNumberList>();
    FCidEpafFile = std::make_unique<TCidEpafFile>();
    FEpafCidFile = std::make_unique<TEpafCidFile>();
    // Transfer files: the program folder, or a private folder of an installed copy.
    if (ProgramFolderTakesFiles(FProgramFolder)) {
      FTempFolder = FProgramFolder;
    } else {
      FPrivateTemp = std::make_unique<QTemporaryDir>();
      FTempFolder = FPrivateTemp->path();
    }
    ReadIniFile();
    SetController();
    SetPanels();
    SetLabelPanels();
    SetTabOrder();
    HideInfoPanels();
    DeleteTempFiles();
    return SetDefaultParameters();
  });
  // FStartupDone lets closeEvent save the placement only after a complete start-up.
  FStartupDone = ok;
  if (ok) {
    show();
    ShowCurrentState();
    SetBusy(false);
    // The command-line file is opened only after the window has been shown and set idle.
    if (!FOptions.OpenFile.isEmpty()) OpenConfiguration(FOptions.OpenFile);
  } else {
    // FClosing lets closeEvent skip CanClose for a window that failed to start.
    FClosing = true;
    close();
  }
  emit StartupFinished(ok);
}

void TKorvanGsm3ConfigMainForm::ReadIniFile() {
  GuardedCall("TKorvanGsm3ConfigMainForm.ReadIniFile", [&] {
    FIni = ConfiguratorReadIni(FIniFolder);
    ErrLogFileName = LocalPath(FIni.ErrorLogFileName);
    for (int i = 0; i < PanelCount; ++i) {
      FPanels[i]->setVisible(FPanelRows[i].Shown);
      FPanels[i]->setEnabled(FPanelRows[i].Shown);
    }
    // Only these two actions are hidden; the EPAF -> CID import and export stay in the menu.
    ImportCidEpafAction->setVisible(false);
    ExportCidEpafAction->setVisible(false);
  });
}

void TKorvanGsm3ConfigMainForm::SetController() {
  GuardedCall("TKorvanGsm3ConfigMainForm.SetController", [&] {
    FController = std::make_unique<TVexaController>(QString::fromLatin1(vexaDeviceMatch), QString::fromLatin1(vexaInstanceId));
    // The fixed port is worked out from the --port option and the INI's PortName together.
    FController->SetFixedPort(TVexaController::ResolvePortName(FOptions.PortOption, FIni.PortName));
    // The optional hook sees the controller before a session is built on it.
    if (FOptions.PrepareController) FOptions.PrepareController(*FController);
    FSession = std::make_unique<TConfiguratorSession>(FController.get(), FMessages);
    FSession->SetTempFolder(FTempFolder);
    FSession->SetLiveConfiguration(FSettings.get(), FCidEpafList.get(), FEpafCidList.get(), FPartObjNumberList.get());
    FSession->SetReadDataFromForm([this] { return ReadDataFromForm(); });
    FSession->SetLoadedParameters([this] { return SetLoadedParameters(); });
    // Both StateChanged and DeviceChecked redraw the status through ShowCurrentState.
    connect(FSession.get(), &TConfiguratorSession::StateChanged, this, &TKorvanGsm3ConfigMainForm::ShowCurrentState);
    connect(FSession.get(), &TConfiguratorSession::StateMessageChanged, this,
            &TKorvanGsm3ConfigMainForm::OnStateMessage);
    connect(FSession.get(), &TConfiguratorSession::ProgressChanged, this, &TKorvanGsm3ConfigMainForm::OnProgress);
    connect(FSession.get(), &TConfiguratorSession::BusyChanged, this, &TKorvanGsm3ConfigMainForm::SetBusy);
    connect(FSession.get(), &TConfiguratorSession::DeviceChecked, this, &TKorvanGsm3ConfigMainForm::ShowCurrentState);
    connect(FSession.get(), &TConfiguratorSession::CidEpafChanged, this,
            &TKorvanGsm3ConfigMainForm::CidEpafTablesReplaced);
    connect(FSession.get(), &TConfiguratorSession::EpafCidChanged, this,
            &TKorvanGsm3ConfigMainForm::EpafCidTableReplaced);
    connect(FSession.get(), &TConfiguratorSession::PartObjNumbersChanged, this,
            &TKorvanGsm3ConfigMainForm::ObjectNumbersReplaced);
    FController->SetControllerLogFileName(FIni.ControllerLogFileName);
    FController->SetIsControllerLog(FIni.IsControllerLog);
    FController->SetControllerMode(cmCommand);
    FController->SetActive(true);
  });
}

// Before SetController there is no session, and the window may always close.
bool TKorvanGsm3ConfigMainForm::CanClose() const { return !FSession || FSession->CanClose(); }

void TKorvanGsm3ConfigMainForm::CloseAtOnce() {
  GuardedCall("TKorvanGsm3ConfigMainForm.CloseAtOnce", [&] {
    // The cancel runs inside GuardedCall, and the close follows it in any case.
    if (FController) FController->CancelTransfer();
  });
  FClosing = true;
  close();
}

QString TKorvanGsm3ConfigMainForm::IniFileName() const {
  return QDir(FIniFolder).filePath(QString::fromLatin1(ConfiguratorIniName));
}

QString TKorvanGsm3ConfigMainForm::DefaultTablesFile() const {
  return ProgramDataPath(FProgramFolder, QString::fromLatin1(defaultTablesFileName));
}

void TKorvanGsm3ConfigMainForm::ShowError(const QString& text) {
  if (FMessages) FMessages->Show(QString::fromUtf8(ConfiguratorCaption), text, TMsgIcon::Error, TMsgButton::Ok);
}

void TKorvanGsm3ConfigMainForm::DeleteTempFiles() {
  if (FSession) FSession->DeleteTempFiles();
}

// Returning true consumes the wheel event, so a label's parent widgets do not scroll as well.
bool TKorvanGsm3ConfigMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    // Over a label (a control without input of its own) the wheel scrolls the panel area.
    auto* label = qobject_cast<QLabel*>(watched);
    // Labels of other windows, such as message boxes, keep their normal wheel handling.
    if (label && label->window() == this) {
      ScrollSettingsBox(FInfoScrollBox, static_cast<QWheelEvent*>(event)->angleDelta().y());
      event->accept();
      return true;
    }
  } else if (event->type() == QEvent::Resize && FInfoScrollBox && watched == FInfoScrollBox->viewport()) {
    GuardedCall("TKorvanGsm3ConfigMainForm.OnInfoScrollBoxResize", [&] { SetPanels(); });
  }
  return QMainWindow::eventFilter(watched, event);
}

void TKorvanGsm3ConfigMainForm::closeEvent(QCloseEvent* event) {
  // A normal close asks the session first and is refused while the session says no; CloseAtOnce
  // and a failed start-up set FClosing to bypass the question.
  if (!FClosing && !CanClose()) {
    event->ignore();
    return;
  }
  GuardedCall("TKorvanGsm3ConfigMainForm.OnFormClose", [&] {
    DeleteTempFiles();
    if (FStartupDone) SavePlacement();
  });
  event->accept();
}

void TKorvanGsm3ConfigMainForm::RestorePlacement() {
  resize(ClientWidth, ClientHeight);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Example: on an available area of 1920x1040 at the origin, QRect::center() gives (959, 519),
    // so the top-left goes to (959-518, 519-401) = (441, 118).
    move(area.center() - QPoint(ClientWidth / 2, ClientHeight / 2));
  }
  GuardedCall("TKorvanGsm3ConfigMainForm.RestorePlacement", [&] {
    QSettings ini(IniFileName(), KorvanIniFormat());
    ini.beginGroup(QString::fromLatin1(PlacementSection));
    bool ok[4] = {};
    const int left = ini.value(QStringLiteral("Left")).toInt(&ok[0]);
    const int top = ini.value(QStringLiteral("Top")).toInt(&ok[1]);
    const int w = ini.value(QStringLiteral("Width")).toInt(&ok[2]);
    const int h = ini.value(QStringLiteral("Height")).toInt(&ok[3]);
    // A stored placement is taken only when all four numbers parse and both sides exceed 100; for
    // example, a Width of 80 keeps the centred 1037x802 window.
    if (ok[0] && ok[1] && ok[2] && ok[3] && w > 100 && h > 100) setGeometry(left, top, w, h);
    // SavePlacement writes this flag as the integer 1, which reads back as the string "1".
    if (ini.value(QStringLiteral("Maximized")).toString() == QStringLiteral("1")) setWindowState(Qt::WindowMaximized);
  });
}

void TKorvanGsm3ConfigMainForm::SavePlacement() {
  QSettings ini(IniFileName(), KorvanIniFormat());
  ini.beginGroup(QString::fromLatin1(PlacementSection));
  // When the window is maximized its normal geometry is stored, so the next start restores the
  // unmaximized size and then maximizes from the flag.
  const QRect g = isMaximized() ? normalGeometry() : geometry();
  ini.setValue(QStringLiteral("Left"), g.left());
  ini.setValue(QStringLiteral("Top"), g.top());
  ini.setValue(QStringLiteral("Width"), g.width());
  ini.setValue(QStringLiteral("Height"), g.height());
  ini.setValue(QStringLiteral("Maximized"), isMaximized() ? 1 : 0);
}
