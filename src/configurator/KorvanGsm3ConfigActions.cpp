// The configurator window's actions: the menu and the toolbar, and the device
// actions, which the session runs.
#include "configurator/KorvanGsm3ConfigMain.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

#include "common/CommonUtils.h"
#include "configurator/KorvanGsm3ConfigTexts.h"
#include "workflows/ConfiguratorSession.h"

using namespace ConfigWindow;

namespace {

// Icons from the desktop theme, the style's own where the theme has none.
QIcon ActionIcon(const char* themeName, QStyle::StandardPixmap fallback) {
  // QIcon::fromTheme returns the fallback when the current theme has no icon of that name, so
  // every action given an icon shows one on any desktop.
  return QIcon::fromTheme(QString::fromLatin1(themeName), QApplication::style()->standardIcon(fallback));
}

}  // namespace

// Runs first in the constructor; ReadIniFile later relies on ImportCidEpafAction and
// ExportCidEpafAction existing when it hides them.
void TKorvanGsm3ConfigMainForm::CreateActions() {
  // Builds one action owned by the window, with the same caption for menu and toolbar, and binds
  // its triggered signal to a member handler taking no arguments.
  auto make = [this](const char* name, const char* caption, const char* hint, const QIcon& icon,
                     void (TKorvanGsm3ConfigMainForm::*handler)()) {
    auto* action = new QAction(icon, Text(caption), this);
    // The object name repeats the member's name, so each action can be found with findChild.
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
  // Import and export carry no icon and are placed only in the menu; ReadIniFile hides the two CID
  // -> EPAF ones again.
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
  // A null hint leaves these two without a tool tip; they are put on neither the menu nor the
  // toolbar here, only connected to their handlers.
  OpenAllAction = make("OpenAllAction", "Открыть все", nullptr, QIcon(), &F::OnOpenAllActionExecute);
  CloseAllAction = make("CloseAllAction", "Закрыть все", nullptr, QIcon(), &F::OnCloseAllActionExecute);

  FOperationsMenu = menuBar()->addMenu(QStringLiteral("Операции"));
  FOperationsMenu->setObjectName(QStringLiteral("OperationsMenu"));
  // Without this the menu would not show the tool tips set from each hint.
  FOperationsMenu->setToolTipsVisible(true);
  // The lists fix the menu order; "Установить время" is left out, and "Очистить хранилище" stands
  // alone after the table entries.
  FOperationsMenu->addActions({NewAction, ReadAction, WriteAction, LoadFileAction, SaveFileAction, LoadCidEpafAction});
  FOperationsMenu->addSeparator();
  FOperationsMenu->addActions({ImportCidEpafAction, ExportCidEpafAction, ImportEpafCidAction, ExportEpafCidAction});
  FOperationsMenu->addSeparator();
  FOperationsMenu->addAction(StorageFormatAction);

  // The same QAction objects serve the menu and the toolbar, so enabling or hiding one changes
  // both places at once.
  FToolBar = addToolBar(QStringLiteral("Операции"));
  FToolBar->setObjectName(QStringLiteral("ToolBar"));
  FToolBar->setMovable(false);
  // Text under each icon keeps the full captions readable on the bar.
  FToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  FToolBar->addActions({NewAction, ReadAction, WriteAction, LoadFileAction, SaveFileAction});
  FToolBar->addSeparator();
  FToolBar->addAction(SetDateTimeAction);
  FToolBar->addSeparator();
  // Clearing the storage stands apart from the other buttons, behind its own separator.
  FToolBar->addAction(StorageFormatAction);
  // The bar belongs to the window: no pop-up to hide it.
  FToolBar->toggleViewAction()->setEnabled(false);
  // Tab reaches every button ("Установить время" is on no menu); a click
  // leaves the focus where it was, so a cell being typed into stays so.
  for (QAction* a : FToolBar->actions())
    if (!a->isSeparator()) FToolBar->widgetForAction(a)->setFocusPolicy(Qt::TabFocus);
  // QMainWindow's default context menu lists the toolbars for hiding; with no context menu the bar
  // cannot be switched off by a right click either.
  setContextMenuPolicy(Qt::NoContextMenu);
}

// Reading, writing, setting the clock and clearing the storage are run by the session, which owns
// the device dialogue; the window only forwards each request inside GuardedCall under its own
// name.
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

// Opening and closing all panels stay inside the window and need no device.
void TKorvanGsm3ConfigMainForm::OnOpenAllActionExecute() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnOpenAllActionExecute", [&] { ShowInfoPanels(); });
}

void TKorvanGsm3ConfigMainForm::OnCloseAllActionExecute() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnCloseAllActionExecute", [&] { HideInfoPanels(); });
}
