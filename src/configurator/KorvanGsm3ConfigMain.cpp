#include "configurator/KorvanGsm3ConfigMain.h"

#include <algorithm>

#include <QAction>
#include <QFontMetrics>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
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
#include "configurator/StatusTextLabel.h"
#include "device/VexaController.h"
#include "editors/conversion/CidEpafSettings.h"
#include "editors/framework/ContextMenuKeys.h"
#include "editors/groups/CsdSettings.h"
#include "editors/groups/CspSettings.h"
#include "editors/conversion/EpafCidSettings.h"
#include "editors/groups/Ext232Settings.h"
#include "editors/groups/KorvanInSettings.h"
#include "editors/groups/KorvanObjectsSettings.h"
#include "editors/groups/KorvanOutSettings.h"
#include "editors/groups/MainSettings.h"
#include "editors/groups/OnlineSettings.h"
#include "editors/groups/VoiceGsmSettings.h"
#include "editors/groups/ZonesSettings.h"
#include "editors/framework/SettingsFrame.h"
#include "editors/framework/SettingsPanel.h"
#include "editors/groups/SimRegimSettings.h"
#include "workflows/ConfigurationFiles.h"
#include "workflows/ConfiguratorSession.h"
#include "workflows/IniFile.h"
#include "workflows/MessageBoxes.h"
#include "workflows/ProgramPaths.h"

namespace {

// The window's own texts.
const char* const txtCaption = "Конфигуратор Korvan GSM III v";
const char* const txtSchemaError = "Ошибка инициализации параметров";
const char* const txtConnectDevice = "Пожалуйста, подключите Korvan GSM III к компьютеру!";
const char* const txtConnected = "Подключен";
const char* const txtDisconnected = "Отключен";
const char* const txtVersion = " SW:";
const char* const txtConfigFilter = "Файл конфигурации Korvan GSM III (*.KorvanCnf)";
const char* const txtOpenConfigTitle = "Загрузить настройки из файла конфигурации";
const char* const txtSaveConfigTitle = "Сохранить настройки в файл конфигурации";
const char* const txtOpenAnyway = "Загрузить конфигурацию из этого файла?";
const char* const txtTablesFilter = "Файл преобразования CID <-> EPAF (*.KorvanCid)";
const char* const txtTablesTitle = "Загрузить преобразования CID -> EPAF";
const char* const txtImportTitle = "Загрузить настройки из файла импорта";
const char* const txtExportTitle = "Сохранить настройки в файл экспорта";
const char* const txtImportCidEpafFilter = "Файл импорта преобразования CID -> EPAF (*.csv)";
const char* const txtImportEpafCidFilter = "Файл импорта преобразования EPAF -> CID (*.csv)";
const char* const txtExportCidEpafFilter = "Файл экспорта преобразования CID -> EPAF (*.csv)";
const char* const txtExportEpafCidFilter = "Файл экспорта преобразования EPAF -> CID (*.csv)";

// The window opens centred with this client area.
constexpr int ClientWidth = 1037;
constexpr int ClientHeight = 802;
// The status bar's progress panel.
constexpr int ProgressWidth = 200;
const char* const PlacementSection = "FormStorage";

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }
std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Status panel colours: the classic green, red and yellow.
const QColor StatusGreen(0, 128, 0);
const QColor StatusRed(255, 0, 0);
const QColor StatusYellow(255, 255, 0);

void SetLabelColours(QLabel* label, const QColor& background, const QColor& text) {
  QPalette p = label->palette();
  p.setColor(QPalette::Window, background);
  p.setColor(QPalette::WindowText, text);
  label->setPalette(p);
}

// Icons from the desktop theme, the style's own where the theme has none.
QIcon ActionIcon(const char* themeName, QStyle::StandardPixmap fallback) {
  return QIcon::fromTheme(QString::fromLatin1(themeName), QApplication::style()->standardIcon(fallback));
}

// An import that could not be read, or gave not a single conversion, leaves
// the live table as it was, with a message (in the box of the table's unit)
// naming the file and the lines skipped. True when the import may be taken.
bool ImportTaken(const QString& file, const TCsvReadStats& stats, int conversions,
                 int (*showMessage)(const std::string&, int)) {
  const std::string name = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()).toStdString();
  std::string refused;
  if (stats.Failed)
    refused = CodesMessage::CsvNotRead(name);
  else if (conversions == 0)
    refused = CodesMessage::CsvWithoutConversion(name, stats.Lines);
  if (refused.empty()) return true;
  showMessage(refused + " " + CodesMessage::TableNotLoaded, mbIconError);
  return false;
}

// Answers of the conversion units' boxes in their numeric form.
int CodesAnswer(TMsgButton button) {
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

// ---------------------------------------------------------------------------
// File dialogs

QFileDialog* MakeConfiguratorFileDialog(QWidget* parent, bool save, const QString& title, const QString& filter,
                                        const QString& suffix) {
  auto* dialog = new QFileDialog(parent, title, QDir::currentPath(), filter);
  // The toolkit's own dialog: its texts come from the Russian translation.
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setOption(QFileDialog::ReadOnly, false);
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Saving over an existing file asks nothing.
  if (save) dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog->setDefaultSuffix(suffix);
  return dialog;
}

namespace {
QString RunDialog(QWidget* parent, bool save, const QString& title, const QString& filter, const QString& suffix) {
  std::unique_ptr<QFileDialog> dialog(MakeConfiguratorFileDialog(parent, save, title, filter, suffix));
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  return dialog->selectedFiles().first();
}
}  // namespace

QString TWidgetFileDialogs::OpenFileName(QWidget* parent, const QString& title, const QString& filter,
                                         const QString& suffix) {
  return RunDialog(parent, false, title, filter, suffix);
}

QString TWidgetFileDialogs::SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                         const QString& suffix) {
  return RunDialog(parent, true, title, filter, suffix);
}

// ---------------------------------------------------------------------------
// The panel table

std::vector<TKorvanGsm3ConfigMainForm::TPanelRow> TKorvanGsm3ConfigMainForm::PanelTable() {
  auto frame = [](auto* f) -> TSettingsFrame* { return f; };
  auto zone = [frame](int number) -> TFrameFactory {
    return [=](TSettingsPanelFrame* p) {
      auto* f = new TZonesSettingsFrame(p);
      f->SetZoneNumber(number);
      return frame(f);
    };
  };
  return {
      {"Korvan GSM III", 0, true, "Ошибка инициализации основных параметров",
       [=](TSettingsPanelFrame* p) { return frame(new TMainSettingsFrame(p)); }},
      {"Подключение дополнительного оборудования", 1, true, "Ошибка инициализации параметров Ext232",
       [=](TSettingsPanelFrame* p) { return frame(new TExt232SettingsFrame(p)); }},
      {"Параметры Korvan по выходу", 2, false, "Ошибка инициализации параметров KORVAN_OUT.",
       [=](TSettingsPanelFrame* p) { return frame(new TKorvanOutSettingsFrame(p)); }},
      {"Параметры Korvan по входу", 3, true, "Ошибка инициализации параметров KORVAN_IN.",
       [=](TSettingsPanelFrame* p) { return frame(new TKorvanInSettingsFrame(p)); }},
      {"Настройка номеров объектов на номера разделов при передаче по Korvan", 4, false,
       "Ошибка инициализации параметров KORVAN_OUT_PART.",
       [this, frame](TSettingsPanelFrame* p) {
         // The frame edits its own copy of the live object numbers and takes
         // a new copy whenever the live list was replaced.
         auto* f = new TKorvanObjectsSettingsFrame(p);
         f->SetPartObjNumberList(FPartObjNumberList.get());
         connect(this, &TKorvanGsm3ConfigMainForm::PartObjNumbersReplaced, f,
                 [this, f] { f->SetPartObjNumberList(FPartObjNumberList.get()); });
         return frame(f);
       },
       [this](TSettingsFrame* f) {
         FPartObjNumberList->Assign(static_cast<TKorvanObjectsSettingsFrame*>(f)->PartObjNumberList());
       }},
      {"Параметры зоны 1", 7, false, "Ошибка инициализации параметров ZONE для зоны 1.", zone(0)},
      {"Параметры зоны 2", 8, false, "Ошибка инициализации параметров ZONE для зоны 2.", zone(1)},
      {"Параметры зоны 3", 9, false, "Ошибка инициализации параметров ZONE для зоны 3.", zone(2)},
      {"Параметры зоны 4", 10, false, "Ошибка инициализации параметров ZONE для зоны 4.", zone(3)},
      {"Преобразование кодов ContactID в коды EPAF", 5, false, nullptr,
       [this, frame](TSettingsPanelFrame* p) {
         auto* f = new TCidEpafSettingsFrame(p);
         f->SetCidEpafList(FCidEpafList.get());
         connect(f, &TCidEpafSettingsFrame::OnListChange, this, &TKorvanGsm3ConfigMainForm::OnCidEpafListChange);
         connect(this, &TKorvanGsm3ConfigMainForm::CidEpafReplaced, f, &TCidEpafSettingsFrame::ClearEdits);
         return frame(f);
       }},
      {"Преобразование кодов EPAF в коды ContactID", 6, true, nullptr,
       [this, frame](TSettingsPanelFrame* p) {
         auto* f = new TEpafCidSettingsFrame(p);
         f->SetEpafCidList(FEpafCidList.get());
         connect(f, &TEpafCidSettingsFrame::OnListChange, this, &TKorvanGsm3ConfigMainForm::OnEpafCidListChange);
         connect(this, &TKorvanGsm3ConfigMainForm::EpafCidReplaced, f, &TEpafCidSettingsFrame::ClearEdits);
         return frame(f);
       }},
      {"Параметры операторов сотовой связи", 15, true, "Ошибка инициализации параметров CSP.",
       [=](TSettingsPanelFrame* p) { return frame(new TCspSettingsFrame(p)); }},
      {"Параметры подключения по каналу CSD", 12, true, "Ошибка инициализации параметров CSD.",
       [=](TSettingsPanelFrame* p) { return frame(new TCsdSettingsFrame(p)); }},
      {"Параметры подключения по голосовому каналу GSM", 13, true, "Ошибка инициализации параметров VOICE_GSM.",
       [=](TSettingsPanelFrame* p) { return frame(new TVoiceGsmSettingsFrame(p)); }},
      {"Параметры подключения по каналу GPRS", 14, true, "Ошибка инициализации параметров ONLINE.",
       [this, frame](TSettingsPanelFrame* p) {
         auto* f = new TOnlineSettingsFrame(p);
         f->SetExtendView(FIni.ExtendView);
         return frame(f);
       }},
      {"Настройка каналов для SIM-карт", 11, true, "Ошибка инициализации параметров SIM_REGIM.",
       [=](TSettingsPanelFrame* p) { return frame(new TSimRegimSettingsFrame(p)); }},
  };
}

// ---------------------------------------------------------------------------
// Creation (OnFormCreate)

TKorvanGsm3ConfigMainForm::TKorvanGsm3ConfigMainForm(const TConfiguratorOptions& options, QWidget* parent)
    : QMainWindow(parent), FOptions(options), FMessages(options.Messages) {
  setObjectName(QStringLiteral("KorvanGsm3ConfigMainForm"));
  FProgramFolder = options.ProgramFolder.isEmpty() ? ProgramFolderPath() : options.ProgramFolder;
  FIniFolder = options.IniFolder.isEmpty() ? ProgramIniFolder(FProgramFolder) : options.IniFolder;
  if (options.FileDialogs) {
    FFileDialogs = options.FileDialogs;
  } else {
    FWidgetDialogs = std::make_unique<TWidgetFileDialogs>();
    FFileDialogs = FWidgetDialogs.get();
  }
  // The conversion units ask their questions through the same boxes.
  Codes_SetMessageBox([this](const std::string& caption, const std::string& text, int style) {
    const bool question = (style & mbQuestionYesNo) == mbQuestionYesNo;
    const TMsgIcon icon = question                                   ? TMsgIcon::Question
                          : (style & mbIconInformation) == mbIconInformation ? TMsgIcon::Information
                                                                            : TMsgIcon::Error;
    return CodesAnswer(FMessages->Show(QString::fromStdString(caption), QString::fromStdString(text), icon,
                                       question ? TMsgButton::Yes | TMsgButton::No : TMsgButtons(TMsgButton::Ok)));
  });

  std::string version;
  GetFileVersion(Local(QCoreApplication::applicationFilePath()), version);
  setWindowTitle(Text(txtCaption) + QString::fromStdString(version));

  CreateActions();
  CreateStatusBar();
  CreatePanels();
  RestorePlacement();
  qApp->installEventFilter(this);

  // The rest of the start-up runs once the window exists.
  QTimer::singleShot(1, this, &TKorvanGsm3ConfigMainForm::OnStartProgramTimer);
}

TKorvanGsm3ConfigMainForm::~TKorvanGsm3ConfigMainForm() {
  qApp->removeEventFilter(this);
  // Also when the program ends without closing the window (a signal).
  DeleteTempFiles();
  Codes_SetMessageBox(nullptr);
  // The workflows end before the controller they drive, the frames before the tree.
  FSession.reset();
  FController.reset();
  for (TSettingsFrame*& frame : FFrames) {
    delete frame;
    frame = nullptr;
  }
}

void TKorvanGsm3ConfigMainForm::CreateActions() {
  auto make = [this](const char* name, const char* caption, const char* hint, const QIcon& icon,
                     void (TKorvanGsm3ConfigMainForm::*handler)()) {
    auto* action = new QAction(icon, Text(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    // Toolbar buttons show the caption as it is ("Сохранить конфигурацию как...").
    action->setIconText(Text(caption));
    // The hint is a tool tip only: the status bar keeps the device state on show.
    if (hint) action->setToolTip(Text(hint));
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  using F = TKorvanGsm3ConfigMainForm;
  NewAction = make("NewAction", "Создать", "Создать конфигурацию по умолчанию",
                   ActionIcon("document-new", QStyle::SP_FileIcon), &F::OnNewActionExecute);
  ReadAction = make("ReadAction", "Считать", "Считать конфигурацию из Korvan GSM III",
                    ActionIcon("go-down", QStyle::SP_ArrowDown), &F::OnReadActionExecute);
  WriteAction = make("WriteAction", "Записать", "Записать конфигурацию в Korvan GSM III",
                     ActionIcon("go-up", QStyle::SP_ArrowUp), &F::OnWriteActionExecute);
  LoadFileAction = make("LoadFileAction", "Открыть конфигурацию", "Считать конфигурацию из файла",
                        ActionIcon("document-open", QStyle::SP_DialogOpenButton), &F::OnLoadFileActionExecute);
  SaveFileAction = make("SaveFileAction", "Сохранить конфигурацию как...", "Сохранить конфигурацию в файл",
                        ActionIcon("document-save-as", QStyle::SP_DialogSaveButton), &F::OnSaveFileActionExecute);
  LoadCidEpafAction = make("LoadCidEpafAction", "Загрузить \"CID <-> EPAF\"", "Считать \"CID -> EPAF\" из cml-файла",
                           ActionIcon("document-import", QStyle::SP_DirOpenIcon), &F::OnLoadCidEpafActionExecute);
  ImportCidEpafAction = make("ImportCidEpafAction", "Импорт \"CID -> EPAF\"",
                             "Импортировать \"CID -> EPAF\" из csv-файла", QIcon(), &F::OnImportCidEpafActionExecute);
  ExportCidEpafAction = make("ExportCidEpafAction", "Экспорт \"CID -> EPAF\"", "Экспортировать \"CID -> EPAF\" в csv-файл",
                             QIcon(), &F::OnExportCidEpafActionExecute);
  ImportEpafCidAction = make("ImportEpafCidAction", "Импорт \"EPAF -> CID\"",
                             "Импортировать \"EPAF -> CID\" из csv-файла", QIcon(), &F::OnImportEpafCidActionExecute);
  ExportEpafCidAction = make("ExportEpafCidAction", "Экспорт \"EPAF -> CID\"", "Экспортировать \"EPAF -> CID\" в csv-файл",
                             QIcon(), &F::OnExportEpafCidActionExecute);
  StorageFormatAction = make("StorageFormatAction", "Очистить хранилище", "Очистить хранилище Korvan GSM III",
                             ActionIcon("edit-clear", QStyle::SP_TrashIcon), &F::OnStorageFormatActionExecute);
  SetDateTimeAction = make("SetDateTimeAction", "Установить время", "Установить текущее время в Korvan GSM III",
                           ActionIcon("appointment-new", QStyle::SP_BrowserReload), &F::OnSetDateTimeActionExecute);
  OpenAllAction = make("OpenAllAction", "Открыть все", nullptr, QIcon(), &F::OnOpenAllActionExecute);
  CloseAllAction = make("CloseAllAction", "Закрыть все", nullptr, QIcon(), &F::OnCloseAllActionExecute);

  FOperationsMenu = menuBar()->addMenu(QStringLiteral("Операции"));
  FOperationsMenu->setObjectName(QStringLiteral("OperationsMenu"));
  FOperationsMenu->setToolTipsVisible(true);
  FOperationsMenu->addActions({NewAction, ReadAction, WriteAction, LoadFileAction, SaveFileAction, LoadCidEpafAction});
  FOperationsMenu->addSeparator();
  FOperationsMenu->addActions({ImportCidEpafAction, ExportCidEpafAction, ImportEpafCidAction, ExportEpafCidAction});
  FOperationsMenu->addSeparator();
  FOperationsMenu->addAction(StorageFormatAction);

  FToolBar = addToolBar(QStringLiteral("Операции"));
  FToolBar->setObjectName(QStringLiteral("ToolBar"));
  FToolBar->setMovable(false);
  FToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  FToolBar->addActions({NewAction, ReadAction, WriteAction, LoadFileAction, SaveFileAction});
  FToolBar->addSeparator();
  FToolBar->addAction(SetDateTimeAction);
  FToolBar->addSeparator();
  FToolBar->addAction(StorageFormatAction);
  // The bar belongs to the window: no pop-up to hide it.
  FToolBar->toggleViewAction()->setEnabled(false);
  // Tab reaches every button ("Установить время" is on no menu); a click
  // leaves the focus where it was, so a cell being typed into stays so.
  for (QAction* a : FToolBar->actions())
    if (!a->isSeparator()) FToolBar->widgetForAction(a)->setFocusPolicy(Qt::TabFocus);
  setContextMenuPolicy(Qt::NoContextMenu);
}

void TKorvanGsm3ConfigMainForm::CreateStatusBar() {
  // Permanent panels: nothing the toolkit shows in the bar hides them.
  auto panel = [this](QLabel* label, const char* name, int width) {
    label->setObjectName(QString::fromLatin1(name));
    label->setAutoFillBackground(true);
    label->setTextFormat(Qt::PlainText);
    if (width > 0) label->setFixedWidth(width);
    statusBar()->addPermanentWidget(label, width > 0 ? 0 : 1);
    return label;
  };
  VersionStatus = panel(new QLabel(this), "VersionStatus", 180);
  // 70 pixels, or what the longer of the two words needs in the desktop's font.
  const QFontMetrics metrics(font());
  const int connectionWidth =
      std::max({70, metrics.horizontalAdvance(Text(txtConnected)) + 8, metrics.horizontalAdvance(Text(txtDisconnected)) + 8});
  ConnectionStatus = panel(new QLabel(this), "ConnectionStatus", connectionWidth);
  ConnectionStatus->setAlignment(Qt::AlignCenter);
  // The state takes the width the others leave.
  StateStatus = static_cast<TStatusTextLabel*>(panel(new TStatusTextLabel(this), "StateStatus", 0));
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setRange(0, 0);
  ProgressBar->setTextVisible(false);
  ProgressBar->setFixedWidth(ProgressWidth);
  ProgressBar->hide();
  statusBar()->addPermanentWidget(ProgressBar);
  statusBar()->setSizeGripEnabled(true);
  SetLabelColours(ConnectionStatus, StatusRed, StatusYellow);
  ConnectionStatus->setText(Text(txtDisconnected));
}

void TKorvanGsm3ConfigMainForm::CreatePanels() {
  FPanelRows = PanelTable();
  FInfoScrollBox = new QScrollArea(this);
  FInfoScrollBox->setObjectName(QStringLiteral("InfoScrollBox"));
  FInfoScrollBox->setWidgetResizable(true);
  FInfoScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FInfoScrollBox->verticalScrollBar()->setSingleStep(20);
  // The box itself is no stop of Tab: its captions and controls are.
  FInfoScrollBox->setFocusPolicy(Qt::NoFocus);
  FPanelArea = new QWidget;
  FPanelArea->setObjectName(QStringLiteral("PanelArea"));
  // The panel-area pop-up, also by the context-menu key and Shift+F10.
  FPanelArea->setContextMenuPolicy(Qt::ActionsContextMenu);
  FPanelArea->addActions({OpenAllAction, CloseAllAction});
  new TContextMenuKeys(FPanelArea);
  auto* stack = new QVBoxLayout(FPanelArea);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  std::vector<int> byScreen(PanelCount);
  for (int i = 0; i < PanelCount; ++i) {
    FPanels[i] = new TSettingsPanelFrame(FPanelArea);
    FPanels[i]->setObjectName(QStringLiteral("SettingsPanelFrame%1").arg(i + 1));
    FPanels[i]->SetScrollBox(FInfoScrollBox);
    byScreen[FPanelRows[i].ScreenPosition] = i;
  }
  for (int i : byScreen) stack->addWidget(FPanels[i]);
  stack->addStretch(1);
  FInfoScrollBox->setWidget(FPanelArea);
  FInfoScrollBox->viewport()->installEventFilter(this);
  setCentralWidget(FInfoScrollBox);
}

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
  FStartupDone = ok;
  if (ok) {
    show();
    ShowCurrentState();
    SetBusy(false);
    if (!FOptions.OpenFile.isEmpty()) OpenConfiguration(FOptions.OpenFile);
  } else {
    FClosing = true;
    close();
  }
  emit StartupFinished(ok);
}

void TKorvanGsm3ConfigMainForm::ReadIniFile() {
  GuardedCall("TKorvanGsm3ConfigMainForm.ReadIniFile", [&] {
    FIni = ConfiguratorReadIni(FIniFolder);
    ErrLogFileName = Local(FIni.ErrorLogFileName);
    for (int i = 0; i < PanelCount; ++i) {
      FPanels[i]->setVisible(FPanelRows[i].Shown);
      FPanels[i]->setEnabled(FPanelRows[i].Shown);
    }
    ImportCidEpafAction->setVisible(false);
    ExportCidEpafAction->setVisible(false);
  });
}

void TKorvanGsm3ConfigMainForm::SetController() {
  GuardedCall("TKorvanGsm3ConfigMainForm.SetController", [&] {
    FController = std::make_unique<TVexaController>(QString::fromLatin1(vexaDeviceMatch), QString::fromLatin1(vexaInstanceId));
    FController->SetFixedPort(TVexaController::ResolvePortName(FOptions.PortOption, FIni.PortName));
    if (FOptions.PrepareController) FOptions.PrepareController(*FController);
    FSession = std::make_unique<TConfiguratorSession>(FController.get(), FMessages);
    FSession->SetTempFolder(FTempFolder);
    FSession->SetLiveConfiguration(FSettings.get(), FCidEpafList.get(), FEpafCidList.get(), FPartObjNumberList.get());
    FSession->SetReadDataFromForm([this] { return ReadDataFromForm(); });
    FSession->SetLoadedParameters([this] { return SetLoadedParameters(); });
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

// ---------------------------------------------------------------------------
// Operations on all panels

void TKorvanGsm3ConfigMainForm::SetPanels() {
  for (TSettingsPanelFrame* panel : FPanels) panel->SetPanel();
}

void TKorvanGsm3ConfigMainForm::SetLabelPanels() {
  for (int i = 0; i < PanelCount; ++i) {
    TSettingsPanelFrame* panel = FPanels[i];
    panel->SetPanelCaption(Text(FPanelRows[i].Caption));
    panel->SetScrollBox(FInfoScrollBox);
    if (!FPanelRows[i].Factory) continue;
    TSettingsFrame* frame = GuardedCall("TKorvanGsm3ConfigMainForm.SetLabelPanels", static_cast<TSettingsFrame*>(nullptr),
                                        [&] { return FPanelRows[i].Factory(panel); });
    if (!frame) continue;
    FFrames[i] = frame;
    frame->SetSettingsList(FSettings.get());
    frame->SetMessageBoxes(FMessages);
    panel->SetSettingsFrame(frame);
  }
}

void TKorvanGsm3ConfigMainForm::SetTabOrder() {
  // The toolbar, then down the panels as they stand on screen.
  QList<QWidget*> order;
  for (QAction* a : FToolBar->actions())
    if (!a->isSeparator()) order << FToolBar->widgetForAction(a);
  QLayout* stack = FPanelArea->layout();
  for (int i = 0; i < stack->count(); ++i)
    if (auto* panel = qobject_cast<TSettingsPanelFrame*>(stack->itemAt(i)->widget())) order << panel->TabStops();
  for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void TKorvanGsm3ConfigMainForm::HideInfoPanels() {
  for (TSettingsPanelFrame* panel : FPanels) panel->HideInfoPanel();
}

void TKorvanGsm3ConfigMainForm::ShowInfoPanels() {
  for (TSettingsPanelFrame* panel : FPanels) panel->ShowInfoPanel();
  FInfoScrollBox->verticalScrollBar()->setValue(0);
}

void TKorvanGsm3ConfigMainForm::SetIsEnabledPanels(bool value) {
  for (int i = 0; i < PanelCount; ++i)
    if (FPanelRows[i].Shown) FPanels[i]->SetIsEnabled(value);
}

bool TKorvanGsm3ConfigMainForm::ReadDataFromForm() {
  return GuardedCall("TKorvanGsm3ConfigMainForm.ReadDataFromForm", false, [&] {
    for (int i = 0; i < PanelCount; ++i) {
      if (!FPanelRows[i].InitError) continue;  // the conversion tables change the live lists themselves
      if (!FPanels[i]->ReadDataFromForm()) return false;
      if (FPanelRows[i].Applied && FFrames[i]) FPanelRows[i].Applied(FFrames[i]);
    }
    return true;
  });
}

bool TKorvanGsm3ConfigMainForm::SetLoadedParameters() {
  return GuardedCall("TKorvanGsm3ConfigMainForm.SetLoadedParameters", false, [&] {
    for (int i = 0; i < PanelCount; ++i) {
      if (!FPanelRows[i].InitError || !FFrames[i]) continue;
      if (!FPanels[i]->LoadParameters()) return false;
    }
    return true;
  });
}

// ---------------------------------------------------------------------------
// State display and enabling

void TKorvanGsm3ConfigMainForm::ShowCurrentState() {
  GuardedCall("TKorvanGsm3ConfigMainForm.ShowCurrentState", [&] {
    const bool connected = FSession && FSession->Connected();
    if (connected) {
      SetLabelColours(ConnectionStatus, StatusGreen, StatusYellow);
      ConnectionStatus->setText(Text(txtConnected));
      VersionStatus->setText(Text(txtVersion) + QString::fromStdString(FSession->SoftVersion()));
      OnStateMessage(FSession->StateMessage(), FSession->StateIsError());
    } else {
      SetLabelColours(ConnectionStatus, StatusRed, StatusYellow);
      ConnectionStatus->setText(Text(txtDisconnected));
      OnStateMessage(Text(txtConnectDevice), false);
      // A refused device keeps its version on show until it is unplugged.
      const bool refused = FSession && FSession->Refused();
      VersionStatus->setText(refused ? Text(txtVersion) + QString::fromStdString(FSession->SoftVersion())
                                     : QString());
      ProgressBar->setValue(0);
      ProgressBar->hide();
    }
    const bool busy = FSession && FSession->Busy();
    for (QAction* a : {ReadAction, WriteAction, StorageFormatAction, SetDateTimeAction})
      a->setEnabled(connected && !busy);
    const bool cidRows = FCidEpafList && FCidEpafList->GetCount() > 0;
    const bool epafRows = FEpafCidList && FEpafCidList->ActiveCount() > 0;
    ImportCidEpafAction->setEnabled(FCidEpafList && FCidEpafFile && !(connected && busy));
    ExportCidEpafAction->setEnabled(FCidEpafFile && cidRows && !(connected && busy));
    ImportEpafCidAction->setEnabled(FEpafCidList && FEpafCidFile && !(connected && busy));
    ExportEpafCidAction->setEnabled(FEpafCidFile && epafRows && !(connected && busy));
  });
}

void TKorvanGsm3ConfigMainForm::SetBusy(bool busy) {
  GuardedCall("TKorvanGsm3ConfigMainForm.SetBusy", [&] {
    const bool connected = FSession && FSession->Connected();
    if (!connected) busy = false;
    for (QAction* a : {NewAction, LoadFileAction, LoadCidEpafAction, SaveFileAction}) a->setEnabled(!busy);
    for (QAction* a : {ReadAction, WriteAction, StorageFormatAction, SetDateTimeAction})
      a->setEnabled(connected && !busy);
    SetIsEnabledPanels(!busy);
    const bool cidRows = FCidEpafList && FCidEpafList->GetCount() > 0;
    const bool epafRows = FEpafCidList && FEpafCidList->ActiveCount() > 0;
    ImportCidEpafAction->setEnabled(!busy && FCidEpafList && FCidEpafFile);
    ExportCidEpafAction->setEnabled(!busy && FCidEpafFile && cidRows);
    ImportEpafCidAction->setEnabled(!busy && FEpafCidList && FEpafCidFile);
    ExportEpafCidAction->setEnabled(!busy && FEpafCidFile && epafRows);
  });
}

bool TKorvanGsm3ConfigMainForm::CanClose() const { return !FSession || FSession->CanClose(); }

void TKorvanGsm3ConfigMainForm::OnStateMessage(const QString& text, bool error) {
  StateStatus->setText(text);
  SetLabelColours(StateStatus, error ? StatusRed : palette().color(QPalette::Window),
                  palette().color(QPalette::WindowText));
}

void TKorvanGsm3ConfigMainForm::OnProgress(qint64 position, qint64 maximum, bool visible) {
  // The bar counts in kilobytes when a transfer does not fit its range.
  const int shift = maximum > INT_MAX ? 10 : 0;
  ProgressBar->setRange(0, static_cast<int>(maximum >> shift));
  ProgressBar->setValue(static_cast<int>(std::min(position, maximum) >> shift));
  ProgressBar->setVisible(visible);
}

void TKorvanGsm3ConfigMainForm::OnCidEpafListChange() {
  if (FCidEpafList) ShowCurrentState();
}

void TKorvanGsm3ConfigMainForm::OnEpafCidListChange() {
  if (FEpafCidList) ShowCurrentState();
}

void TKorvanGsm3ConfigMainForm::CidEpafTablesReplaced() {
  emit CidEpafReplaced();
  ShowCurrentState();
}

void TKorvanGsm3ConfigMainForm::EpafCidTableReplaced() {
  emit EpafCidReplaced();
  ShowCurrentState();
}

void TKorvanGsm3ConfigMainForm::ObjectNumbersReplaced() { emit PartObjNumbersReplaced(); }

// ---------------------------------------------------------------------------
// Configuration files

QString TKorvanGsm3ConfigMainForm::IniFileName() const {
  return QDir(FIniFolder).filePath(QString::fromLatin1(ConfiguratorIniName));
}

QString TKorvanGsm3ConfigMainForm::DefaultTablesFile() const {
  return ProgramDataPath(FProgramFolder, QString::fromLatin1(defaultTablesFileName));
}

void TKorvanGsm3ConfigMainForm::ShowError(const QString& text) {
  if (FMessages) FMessages->Show(QString::fromUtf8(ConfiguratorCaption), text, TMsgIcon::Error, TMsgButton::Ok);
}

bool TKorvanGsm3ConfigMainForm::SetDefaultParameters() {
  return GuardedCall("TKorvanGsm3ConfigMainForm.SetDefaultParameters", false, [&] {
    FSettings->SetDefaultToCurrent();
    const QString tables = DefaultTablesFile();
    if (!QFileInfo::exists(tables)) {
      ShowError(Text(CodesMessage::MissingDefaultTables));
      return false;
    }
    const bool loaded =
        LoadCidEpafFromCmlFile(Local(tables), FCidEpafList.get(), FPartObjNumberList.get(), FEpafCidList.get());
    // The lists were emptied or refilled either way.
    CidEpafTablesReplaced();
    EpafCidTableReplaced();
    if (!loaded) {
      ShowError(Text(CodesMessage::DefaultTablesLoadError));
      return false;
    }
    ObjectNumbersReplaced();
    ShowCurrentState();
    for (int i = 0; i < PanelCount; ++i) {
      if (!FPanelRows[i].InitError || !FFrames[i]) continue;
      if (!FPanels[i]->InitSettings()) {
        ShowError(Text(FPanelRows[i].InitError));
        return false;
      }
    }
    return true;
  });
}

void TKorvanGsm3ConfigMainForm::DeleteTempFiles() {
  if (FSession) FSession->DeleteTempFiles();
}

void TKorvanGsm3ConfigMainForm::OnNewActionExecute() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnNewObjectActionExecute", [&] { SetDefaultParameters(); });
}

bool TKorvanGsm3ConfigMainForm::OpenConfiguration(const QString& fileName) {
  return GuardedCall("TKorvanGsm3ConfigMainForm.OnLoadFileActionExecute", false, [&] {
    // Another kind of file (a table file, a CSV, a block with more after it)
    // decodes into values nobody chose; the user decides whether to load it.
    if (const QString why = NotConfigurationBlockReason(fileName); !why.isEmpty() && FMessages &&
        FMessages->Show(QString::fromUtf8(ConfiguratorCaption),
                        NotConfigurationBlockWarning(why) + QStringLiteral(".\r\n") + Text(txtOpenAnyway),
                        TMsgIcon::Warning, TMsgButton::Yes | TMsgButton::No) != TMsgButton::Yes)
      return false;
    const bool opened =
        OpenConfigurationFiles(fileName, FSettings.get(), FCidEpafList.get(), FEpafCidList.get(),
                               FPartObjNumberList.get(), FMessages, [this] { return SetLoadedParameters(); });
    // Past the settings, an open that returns true has read the companion:
    // the object numbers and whichever table it held are new.
    if (opened) {
      CidEpafTablesReplaced();
      EpafCidTableReplaced();
      ObjectNumbersReplaced();
    }
    return opened;
  });
}

void TKorvanGsm3ConfigMainForm::OnLoadFileActionExecute() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnLoadFileActionExecute", [&] {
    const QString file =
        FFileDialogs->OpenFileName(this, Text(txtOpenConfigTitle), Text(txtConfigFilter), QStringLiteral("KorvanCnf"));
    if (!file.isEmpty()) OpenConfiguration(file);
  });
}

void TKorvanGsm3ConfigMainForm::OnSaveFileActionExecute() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnSaveFileActionExecute", [&] {
    if (!ReadDataFromForm()) return;
    const QString file =
        FFileDialogs->SaveFileName(this, Text(txtSaveConfigTitle), Text(txtConfigFilter), QStringLiteral("KorvanCnf"));
    if (file.isEmpty()) return;
    SaveConfigurationFiles(file, FSettings.get(), FCidEpafList.get(), FEpafCidList.get(), FPartObjNumberList.get(),
                           FMessages);
  });
}

// ---------------------------------------------------------------------------
// Conversion tables

void TKorvanGsm3ConfigMainForm::OnLoadCidEpafActionExecute() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnLoadCidEpafActionExecute", [&] {
    if (FCidEpafList->GetCount() > 0 &&
        CidEpaf_ShowMessage(CodesMessage::ReplaceLoadedQuestion, mbQuestionYesNo) != idYes)
      return;
    const QString file =
        FFileDialogs->OpenFileName(this, Text(txtTablesTitle), Text(txtTablesFilter), QStringLiteral("KorvanCid"));
    if (file.isEmpty()) return;
    bool cidEpafReplaced = false;
    bool epafCidReplaced = false;
    const std::vector<std::string> messages =
        CidEpaf_LoadTablesFile(Local(file), FCidEpafList.get(), FEpafCidList.get(), &cidEpafReplaced, &epafCidReplaced);
    for (const std::string& m : messages) ShowError(QString::fromStdString(m));
    // Only the frame of a replaced table empties its boxes.
    if (cidEpafReplaced) CidEpafTablesReplaced();
    if (epafCidReplaced) EpafCidTableReplaced();
  });
}

void TKorvanGsm3ConfigMainForm::OnImportCidEpafActionExecute() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnImportCid2pafActionExecute", [&] {
    if (FCidEpafList->GetCount() > 0 &&
        CidEpaf_ShowMessage(CodesMessage::ReplaceLoadedQuestion, mbQuestionYesNo) != idYes)
      return;
    const QString file =
        FFileDialogs->OpenFileName(this, Text(txtImportTitle), Text(txtImportCidEpafFilter), QStringLiteral("csv"));
    if (file.isEmpty()) return;
    FCidEpafFile->LoadCidEpafFile(Local(file));
    TCidEpafTypesList imported;
    FCidEpafFile->FillCidEpafTypesList(&imported);
    if (!ImportTaken(file, FCidEpafFile->ReadStats(), imported.GetCount(), CidEpaf_ShowMessage)) return;
    FCidEpafList->Assign(&imported);
    CidEpafTablesReplaced();
  });
}

void TKorvanGsm3ConfigMainForm::OnImportEpafCidActionExecute() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnImportEpafCidActionExecute", [&] {
    if (FEpafCidList->Count() > 0 &&
        EpafCid_ShowMessage(CodesMessage::ReplaceLoadedQuestion, mbQuestionYesNo) != idYes)
      return;
    const QString file =
        FFileDialogs->OpenFileName(this, Text(txtImportTitle), Text(txtImportEpafCidFilter), QStringLiteral("csv"));
    if (file.isEmpty()) return;
    FEpafCidFile->LoadEpafCidFile(Local(file));
    TEpafCidList imported;
    FEpafCidFile->FillEpafCidTypesList(&imported);
    if (!ImportTaken(file, FEpafCidFile->ReadStats(), imported.ActiveCount(), EpafCid_ShowMessage)) return;
    FEpafCidList->Assign(&imported);
    EpafCidTableReplaced();
  });
}

void TKorvanGsm3ConfigMainForm::OnExportCidEpafActionExecute() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnExportCidEpafActionExecute", [&] {
    const QString file =
        FFileDialogs->SaveFileName(this, Text(txtExportTitle), Text(txtExportCidEpafFilter), QStringLiteral("csv"));
    if (!file.isEmpty()) FCidEpafFile->EpafCommentList(FCidEpafList.get(), Local(file));
  });
}

void TKorvanGsm3ConfigMainForm::OnExportEpafCidActionExecute() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnExportEpafCidActionExecute", [&] {
    const QString file =
        FFileDialogs->SaveFileName(this, Text(txtExportTitle), Text(txtExportEpafCidFilter), QStringLiteral("csv"));
    if (!file.isEmpty()) FEpafCidFile->EpafCommentList(FEpafCidList.get(), Local(file));
  });
}

// ---------------------------------------------------------------------------
// Device actions: the session runs them

void TKorvanGsm3ConfigMainForm::OnReadActionExecute() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnReadActionExecute", [&] { FSession->ReadAction(); });
}

void TKorvanGsm3ConfigMainForm::OnWriteActionExecute() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnWriteActionExecute", [&] { FSession->WriteAction(); });
}

void TKorvanGsm3ConfigMainForm::OnSetDateTimeActionExecute() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnSetDateTimeActionExecute", [&] { FSession->SetDateTimeAction(); });
}

void TKorvanGsm3ConfigMainForm::OnStorageFormatActionExecute() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnStorageFormatActionExecute", [&] { FSession->StorageFormatAction(); });
}

void TKorvanGsm3ConfigMainForm::OnOpenAllActionExecute() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnOpenAllActionExecute", [&] { ShowInfoPanels(); });
}

void TKorvanGsm3ConfigMainForm::OnCloseAllActionExecute() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnCloseAllActionExecute", [&] { HideInfoPanels(); });
}

// ---------------------------------------------------------------------------
// Window events

bool TKorvanGsm3ConfigMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    // Over a label (a control without input of its own) the wheel scrolls the panel area.
    auto* label = qobject_cast<QLabel*>(watched);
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
    if (ok[0] && ok[1] && ok[2] && ok[3] && w > 100 && h > 100) setGeometry(left, top, w, h);
    if (ini.value(QStringLiteral("Maximized")).toString() == QStringLiteral("1")) setWindowState(Qt::WindowMaximized);
  });
}

void TKorvanGsm3ConfigMainForm::SavePlacement() {
  QSettings ini(IniFileName(), KorvanIniFormat());
  ini.beginGroup(QString::fromLatin1(PlacementSection));
  const QRect g = isMaximized() ? normalGeometry() : geometry();
  ini.setValue(QStringLiteral("Left"), g.left());
  ini.setValue(QStringLiteral("Top"), g.top());
  ini.setValue(QStringLiteral("Width"), g.width());
  ini.setValue(QStringLiteral("Height"), g.height());
  ini.setValue(QStringLiteral("Maximized"), isMaximized() ? 1 : 0);
}
