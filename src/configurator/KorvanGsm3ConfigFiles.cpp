// The configurator window's file actions: new, open and save of a
// configuration, and load, import and export of the conversion tables.
#include "configurator/KorvanGsm3ConfigMain.h"

#include <QDir>
#include <QFileInfo>

#include "codes/CidEpaf.h"
#include "codes/CidEpafFile.h"
#include "codes/CidEpafImage.h"
#include "codes/CodesMessages.h"
#include "codes/EpafCid.h"
#include "codes/EpafCidFile.h"
#include "codes/PartObjNumber.h"
#include "common/CommonUtils.h"
#include "config/Settings.h"
#include "configurator/KorvanGsm3ConfigTexts.h"
#include "editors/framework/SettingsPanel.h"
#include "workflows/ConfigurationFiles.h"
#include "workflows/ConfiguratorSession.h"
#include "workflows/MessageBoxes.h"
#include "workflows/LocalPath.h"

using namespace ConfigWindow;

namespace {

// An import that could not be read, or gave not a single conversion, leaves
// the live table as it was, with a message (in the box of the table's unit)
// naming the file and the lines skipped. True when the import may be taken.
bool ImportTaken(const QString& file, const TCsvReadStats& stats, int conversions,
                 int (*showMessage)(const std::string&, int)) {
  // The message names the file by its absolute path with native separators, with a relative name
  // resolved against the current directory.
  const std::string name = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()).toStdString();
  std::string refused;
  // A failed read takes precedence over the count, so an unreadable file reports only that;
  // otherwise zero conversions reports the file together with stats.Lines.
  if (stats.Failed)
    refused = CodesMessage::CsvNotRead(name);
  else if (conversions == 0)
    refused = CodesMessage::CsvWithoutConversion(name, stats.Lines);
  if (refused.empty()) return true;
  // The refusal goes through the unit's own box function in the error style, and its answer is not
  // needed.
  showMessage(refused + " " + CodesMessage::TableNotLoaded, mbIconError);
  return false;
}

}  // namespace

// Listeners refresh first, then the status bar shows the new table state.
void TKorvanGsm3ConfigMainForm::CidEpafTablesReplaced() {
  emit CidEpafReplaced();
  ShowCurrentState();
}

void TKorvanGsm3ConfigMainForm::EpafCidTableReplaced() {
  emit EpafCidReplaced();
  ShowCurrentState();
}

// Unlike the table replacements, this sends the signal without refreshing the status.
void TKorvanGsm3ConfigMainForm::ObjectNumbersReplaced() { emit PartObjNumbersReplaced(); }

// Returns false when the default tables are missing or do not load, or when a panel's InitSettings
// fails; at start-up false ends the program.
bool TKorvanGsm3ConfigMainForm::SetDefaultParameters() {
  return GuardedCall("TKorvanGsm3ConfigMainForm.SetDefaultParameters", false, [&] {
    // Settings go back to their defaults before the tables are loaded, so even a failed table load
    // leaves default settings in place.
    FSettings->SetDefaultToCurrent();
    const QString tables = DefaultTablesFile();
    if (!QFileInfo::exists(tables)) {
      ShowError(Text(CodesMessage::MissingDefaultTables));
      return false;
    }
    const bool loaded =
        LoadCidEpafFromCmlFile(LocalPath(tables), FCidEpafList.get(), FPartObjNumberList.get(), FEpafCidList.get());
    // The lists were emptied or refilled either way.
    CidEpafTablesReplaced();
    EpafCidTableReplaced();
    if (!loaded) {
      ShowError(Text(CodesMessage::DefaultTablesLoadError));
      return false;
    }
    ObjectNumbersReplaced();
    ShowCurrentState();
    // Only panels with an InitError text and a created frame are reinitialised; the first failure
    // shows that panel's text and stops the loop.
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

void TKorvanGsm3ConfigMainForm::OnNewActionExecute() {
  // The result is not used here; every failure has already shown its own message.
  GuardedCall("TKorvanGsm3ConfigMainForm.OnNewObjectActionExecute", [&] { SetDefaultParameters(); });
}

// Used by the open action and by the start-up for the file named on the command line; returns true
// only when the files were opened.
bool TKorvanGsm3ConfigMainForm::OpenConfiguration(const QString& fileName) {
  return GuardedCall("TKorvanGsm3ConfigMainForm.OnLoadFileActionExecute", false, [&] {
    // Another kind of file (a table file, a CSV, a block with more after it)
    // decodes into values nobody chose; the user decides whether to load it.
    if (const QString why = NotConfigurationBlockReason(fileName); !why.isEmpty() && FMessages &&
        FMessages->Show(QString::fromUtf8(ConfiguratorCaption),
                        NotConfigurationBlockWarning(why) + QStringLiteral(".\r\n") + Text(txtOpenAnyway),
                        TMsgIcon::Warning, TMsgButton::Yes | TMsgButton::No) != TMsgButton::Yes)
      return false;
    // When no box object is set, the warning is skipped and the file is opened anyway; the
    // settings are applied through SetLoadedParameters, passed in as the callback.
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
    // The form's edits are taken into the settings before the dialog, and an edit that cannot be
    // taken stops the save before a name is asked for.
    if (!ReadDataFromForm()) return;
    const QString file =
        FFileDialogs->SaveFileName(this, Text(txtSaveConfigTitle), Text(txtConfigFilter), QStringLiteral("KorvanCnf"));
    if (file.isEmpty()) return;
    SaveConfigurationFiles(file, FSettings.get(), FCidEpafList.get(), FEpafCidList.get(), FPartObjNumberList.get(),
                           FMessages);
  });
}

void TKorvanGsm3ConfigMainForm::OnLoadCidEpafActionExecute() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnLoadCidEpafActionExecute", [&] {
    // The replace question comes only when the table already holds entries; an empty table is
    // filled without asking.
    if (FCidEpafList->GetCount() > 0 &&
        CidEpaf_ShowMessage(CodesMessage::ReplaceLoadedQuestion, mbQuestionYesNo) != idYes)
      return;
    const QString file =
        FFileDialogs->OpenFileName(this, Text(txtTablesTitle), Text(txtTablesFilter), QStringLiteral("KorvanCid"));
    if (file.isEmpty()) return;
    bool cidEpafReplaced = false;
    bool epafCidReplaced = false;
    // Each message the load returns is shown in its own error box, also when a table was replaced.
    const std::vector<std::string> messages =
        CidEpaf_LoadTablesFile(LocalPath(file), FCidEpafList.get(), FEpafCidList.get(), &cidEpafReplaced, &epafCidReplaced);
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
    // The file is parsed into a separate list, so the live table stays as it was until the import
    // is accepted.
    FCidEpafFile->LoadCidEpafFile(LocalPath(file));
    TCidEpafTypesList imported;
    FCidEpafFile->FillCidEpafTypesList(&imported);
    // Here the count is every conversion read; the EPAF -> CID import below counts only the active
    // entries.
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
    FEpafCidFile->LoadEpafCidFile(LocalPath(file));
    TEpafCidList imported;
    FEpafCidFile->FillEpafCidTypesList(&imported);
    if (!ImportTaken(file, FEpafCidFile->ReadStats(), imported.ActiveCount(), EpafCid_ShowMessage)) return;
    // The live list takes the accepted entries only now, after every check has passed.
    FEpafCidList->Assign(&imported);
    EpafCidTableReplaced();
  });
}

void TKorvanGsm3ConfigMainForm::OnExportCidEpafActionExecute() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnExportCidEpafActionExecute", [&] {
    const QString file =
        FFileDialogs->SaveFileName(this, Text(txtExportTitle), Text(txtExportCidEpafFilter), QStringLiteral("csv"));
    // A cancelled dialog writes nothing; otherwise the file unit gets the live table and the
    // chosen path.
    if (!file.isEmpty()) FCidEpafFile->EpafCommentList(FCidEpafList.get(), LocalPath(file));
  });
}

void TKorvanGsm3ConfigMainForm::OnExportEpafCidActionExecute() {
  GuardedCall("TKorvanGsm3ConfigMainForm.OnExportEpafCidActionExecute", [&] {
    const QString file =
        FFileDialogs->SaveFileName(this, Text(txtExportTitle), Text(txtExportEpafCidFilter), QStringLiteral("csv"));
    if (!file.isEmpty()) FEpafCidFile->EpafCommentList(FEpafCidList.get(), LocalPath(file));
  });
}
