#pragma once
// The configurator's main window. It owns the configuration in memory (the
// settings tree and the live conversion lists), the sixteen settings panels
// with their editors, the device link and its workflows, and stays thin:
// device work runs through TConfiguratorSession, file work through the
// configuration-file functions, every message through IMessageBoxes.
#include <QMainWindow>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "configurator/ConfiguratorFileDialogs.h"
#include "configurator/ConfiguratorIni.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QScrollArea;
class QToolBar;
class QVBoxLayout;
class IMessageBoxes;
class TVexaController;
class TConfiguratorSession;
class TSettingsList;
class TCidEpafTypesList;
class TEpafCidList;
class TPartObjNumberList;
class TCidEpafFile;
class TEpafCidFile;
class TSettingsFrame;
class TSettingsPanelFrame;
class TStatusTextLabel;

struct TConfiguratorOptions {
  QString ProgramFolder;  // empty: the executable's folder
  QString IniFolder;      // empty: the program folder, or the per-user folder when that is not writable
  QString PortOption;     // --port
  QString OpenFile;       // a configuration opened as "Открыть конфигурацию" does, once start-up succeeded
  IMessageBoxes* Messages = nullptr;     // required, not owned
  IFileDialogs* FileDialogs = nullptr;   // not owned; null: the toolkit's dialogs
  // Called on the new controller before it starts (tests put a device behind it).
  std::function<void(TVexaController&)> PrepareController;
};

// The panels in host order: the order of creation and of every operation on
// all panels. Their places on screen are given by the panel table.
enum TPanelIndex {
  piMain,
  piExt232,
  piKorvanOut,
  piKorvanIn,
  piKorvanObjects,
  piZone1,
  piZone2,
  piZone3,
  piZone4,
  piCidEpaf,
  piEpafCid,
  piCsp,
  piCsd,
  piVoiceGsm,
  piOnline,
  piSimRegim,
  PanelCount
};

using TFrameFactory = std::function<TSettingsFrame*(TSettingsPanelFrame*)>;

class TKorvanGsm3ConfigMainForm : public QMainWindow {
  Q_OBJECT
public:
  explicit TKorvanGsm3ConfigMainForm(const TConfiguratorOptions& options, QWidget* parent = nullptr);
  ~TKorvanGsm3ConfigMainForm() override;

  // Opens a configuration file pair as "Открыть конфигурацию" does after its dialog.
  bool OpenConfiguration(const QString& fileName);

  bool StartupDone() const { return FStartupDone; }
  bool CanClose() const;
  // Closes the window as closing it does, also while a device job runs (the
  // program is asked to end): a transfer under way is cancelled on the line
  // first, so the device listens to commands again.
  void CloseAtOnce();
  const TConfiguratorIni& Ini() const { return FIni; }
  QString IniFileName() const;
  QString DefaultTablesFile() const;
  TSettingsPanelFrame* Panel(int index) const { return FPanels[index]; }
  TSettingsFrame* Frame(int index) const { return FFrames[index]; }
  TSettingsList* Settings() const { return FSettings.get(); }
  TCidEpafTypesList* CidEpafList() const { return FCidEpafList.get(); }
  TEpafCidList* EpafCidList() const { return FEpafCidList.get(); }
  TPartObjNumberList* PartObjNumberList() const { return FPartObjNumberList.get(); }
  TVexaController* Controller() const { return FController.get(); }
  TConfiguratorSession* Session() const { return FSession.get(); }
  QScrollArea* InfoScrollBox() const { return FInfoScrollBox; }

  QAction* NewAction;
  QAction* ReadAction;
  QAction* WriteAction;
  QAction* LoadFileAction;
  QAction* SaveFileAction;
  QAction* LoadCidEpafAction;
  QAction* ImportCidEpafAction;
  QAction* ExportCidEpafAction;
  QAction* ImportEpafCidAction;
  QAction* ExportEpafCidAction;
  QAction* StorageFormatAction;
  QAction* SetDateTimeAction;
  QAction* OpenAllAction;
  QAction* CloseAllAction;
  QLabel* VersionStatus;     // status panel 0
  QLabel* ConnectionStatus;  // status panel 1
  TStatusTextLabel* StateStatus;  // status panel 2
  QProgressBar* ProgressBar; // status panel 3

signals:
  // Start-up ended: the window is shown, or the program must end.
  void StartupFinished(bool ok);
  // The live tables or object numbers were replaced as a whole (New, Open, a
  // read, a load or an import): their editors show them again and clear
  // their edit boxes. Factories connect their frames here.
  void CidEpafReplaced();
  void EpafCidReplaced();
  void PartObjNumbersReplaced();

public slots:
  // An editor changed a live table: the export actions follow its row count.
  void OnCidEpafListChange();
  void OnEpafCidListChange();

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // One row of the panel table, in host order.
  struct TPanelRow {
    const char* Caption;
    int ScreenPosition;    // from the top of the panel area
    bool Shown;            // hidden panels are disabled too, but take part in everything
    const char* InitError; // message when InitSettings fails; null for the conversion-table panels
    TFrameFactory Factory; // null: the panel stays without an editor
    // After the frame's successful Apply (the object numbers go back to the live list).
    std::function<void(TSettingsFrame*)> Applied = {};
  };
  // Start-up, end and placement (KorvanGsm3ConfigMain.cpp).
  void OnStartProgramTimer();
  void ReadIniFile();
  void SetController();
  void DeleteTempFiles();
  void RestorePlacement();
  void SavePlacement();
  void ShowError(const QString& text);

  // The panels (KorvanGsm3ConfigPanels.cpp).
  std::vector<TPanelRow> PanelTable();
  void CreatePanels();
  void SetPanels();
  void SetLabelPanels();
  void SetTabOrder();
  void HideInfoPanels();
  void ShowInfoPanels();
  void SetIsEnabledPanels(bool value);
  bool ReadDataFromForm();
  bool SetLoadedParameters();

  // The actions (KorvanGsm3ConfigActions.cpp).
  void CreateActions();
  void OnReadActionExecute();
  void OnWriteActionExecute();
  void OnStorageFormatActionExecute();
  void OnSetDateTimeActionExecute();
  void OnOpenAllActionExecute();
  void OnCloseAllActionExecute();

  // The status bar and the enabling of the actions (KorvanGsm3ConfigStatusBar.cpp).
  void CreateStatusBar();
  void ShowCurrentState();
  void SetBusy(bool busy);
  void OnStateMessage(const QString& text, bool error);
  void OnProgress(qint64 position, qint64 maximum, bool visible);

  // The file actions (KorvanGsm3ConfigFiles.cpp).
  bool SetDefaultParameters();
  // The live tables were replaced: their editors redisplay and clear their edits.
  void CidEpafTablesReplaced();
  void EpafCidTableReplaced();
  void ObjectNumbersReplaced();
  void OnNewActionExecute();
  void OnLoadFileActionExecute();
  void OnSaveFileActionExecute();
  void OnLoadCidEpafActionExecute();
  void OnImportCidEpafActionExecute();
  void OnExportCidEpafActionExecute();
  void OnImportEpafCidActionExecute();
  void OnExportEpafCidActionExecute();

  TConfiguratorOptions FOptions;
  QString FProgramFolder;
  QString FIniFolder;
  TConfiguratorIni FIni;
  std::unique_ptr<TWidgetFileDialogs> FWidgetDialogs;
  IFileDialogs* FFileDialogs;
  IMessageBoxes* FMessages;
  std::unique_ptr<QTemporaryDir> FPrivateTemp;
  QString FTempFolder;
  bool FStartupDone = false;
  bool FClosing = false;

  std::unique_ptr<TSettingsList> FSettings;
  std::unique_ptr<TCidEpafTypesList> FCidEpafList;
  std::unique_ptr<TEpafCidList> FEpafCidList;
  std::unique_ptr<TPartObjNumberList> FPartObjNumberList;
  std::unique_ptr<TCidEpafFile> FCidEpafFile;
  std::unique_ptr<TEpafCidFile> FEpafCidFile;
  std::unique_ptr<TVexaController> FController;
  std::unique_ptr<TConfiguratorSession> FSession;

  std::vector<TPanelRow> FPanelRows;
  TSettingsPanelFrame* FPanels[PanelCount] = {};
  TSettingsFrame* FFrames[PanelCount] = {};
  QScrollArea* FInfoScrollBox = nullptr;
  QWidget* FPanelArea = nullptr;
  QMenu* FOperationsMenu = nullptr;
  QToolBar* FToolBar = nullptr;
};
