// TConfiguratorSession: reading the configuration from the device. The
// configuration block and then the conversion tables are downloaded; the live
// tree and tables take them only when the whole read has succeeded.
#include "workflows/ConfiguratorSession.h"

#include <QFile>

#include "codes/CidEpaf.h"
#include "codes/CidEpafImage.h"
#include "codes/EpafCid.h"
#include "codes/PartObjNumber.h"
#include "config/Settings.h"
#include "config/SettingsFile.h"
#include "device/VexaController.h"
#include "workflows/ConfiguratorSessionInternal.h"
#include "workflows/LocalPath.h"

using namespace ConfiguratorWorkflow;

bool TConfiguratorSession::ReadAction() {
  if (!Controller || !FConnected || FTask != TSessionTask::None) return false;
  FTask = TSessionTask::Read;
  GuardedCall("TKorvanGsm3ConfigMainForm.OnReadActionExecute", [&] { LoadParameters(); });
  return true;
}

void TConfiguratorSession::LoadParameters() {
  StartBlink(Text(txtReading));
  ShowCurrentState();
  SetProgress(0, ConfigBlockSize + MaxCidEpafSize, true);
  SetBusy(true);
  SettingsAccepted = false;

  QFile::remove(TempSettingsFile());
  Controller->SetFileMask(TempSettingsFile());
  ProgressBase = 0;
  Step = TStep::ReadSettings;
  StartTransferWait();
  if (!Controller->DownloadSettings(TempSettingsFile())) {
    IsWaitingTransfer = false;
    WorkUploadDownloadTimer.stop();
    ErrorMessage(Text(txtReadFailed));
    ReadEnded(false);
  }
}

// Ends a read that lost its device or its transfer (steps 3 and 4); false when
// the transfer delivered its file.
bool TConfiguratorSession::ReadTransferFailed() {
  if (!Controller->IsConnected()) {
    // Unplugged, the state says so; a device still on its port dropped the
    // transfer and is being asked again: the read failed all the same.
    const bool present = Controller->DeviceState() & dsFound;
    FConnected = false;
    StopBlink();
    ShowCurrentState();
    if (present) ShowBox(Text(txtReadFailed), TMsgIcon::Error);
    ReadEnded(false);
    return true;
  }
  if (TransferTimedOut || Controller->ProtocolResult() != 0) {
    ErrorMessage(Text(txtReadFailed));
    ReadEnded(false);
    return true;
  }
  return false;
}

void TConfiguratorSession::ContinueRead() {
  if (ReadTransferFailed()) return;
  // The block is tested on a copy of the tree: it is taken only when it holds
  // at least one setting this configurator knows. The live tree takes it only
  // after the tables have arrived too, so a failed read changes nothing.
  TSettingsList copy;
  copy.Assign(*Settings);
  if (!LoadSettingsFromCmlFile(LocalPath(TempSettingsFile()), &copy) || copy.GetLoadCount(0) <= 0) {
    ErrorMessage(Text(txtNoConfiguration));
    return ReadEnded(false);
  }
  SettingsAccepted = true;
  if (!CidEpafList || !EpafCidList || !PartObjNumberList) return CompleteRead();

  QFile::remove(TempCidEpafFile());
  Controller->SetFileMask(TempCidEpafFile());
  ProgressBase = ConfigBlockSize;
  SetProgress(ConfigBlockSize, ConfigBlockSize + MaxCidEpafSize, ProgressVisible);
  Step = TStep::ReadTables;
  StartTransferWait();
  if (!Controller->DownloadCid2Epaf(TempCidEpafFile())) {
    IsWaitingTransfer = false;
    WorkUploadDownloadTimer.stop();
    ErrorMessage(Text(txtReadFailed));
    ReadEnded(false);
  }
}

void TConfiguratorSession::FinishReadTables() {
  if (ReadTransferFailed()) return;
  SetProgress(ProgressMaximum, ProgressMaximum, ProgressVisible);
  TCidEpafTypesList cidEpaf;
  TEpafCidList epafCid;
  TPartObjNumberList objects;
  // A table file that does not decode (a device without tables sends an empty
  // one) counts as both tables missing: the live tables and object numbers stay.
  if (!LoadCidEpafFromCmlFile(LocalPath(TempCidEpafFile()), &cidEpaf, &objects, &epafCid)) {
    ShowBox(Text(txtNoCidEpaf), TMsgIcon::Error);
    ShowBox(Text(txtNoEpafCid), TMsgIcon::Error);
    return CompleteRead();
  }
  if (cidEpaf.GetCount() == 0) {
    ShowBox(Text(txtNoCidEpaf), TMsgIcon::Error);
  } else {
    CidEpafList->Assign(&cidEpaf);
    emit CidEpafChanged();
  }
  if (epafCid.Count() == 0) {
    ShowBox(Text(txtNoEpafCid), TMsgIcon::Error);
  } else {
    EpafCidList->Assign(&epafCid);
    emit EpafCidChanged();
  }
  PartObjNumberList->Assign(&objects);
  emit PartObjNumbersChanged();
  CompleteRead();
}

void TConfiguratorSession::CompleteRead() {
  if (SettingsAccepted) LoadSettingsFromCmlFile(LocalPath(TempSettingsFile()), Settings);
  SettingsAccepted = false;
  StopBlink();
  ShowMessageTimer.start();
  const bool loaded = !SetLoadedParametersHook || SetLoadedParametersHook();
  if (loaded) {
    SetStateMessage(Text(txtReadDone));
    ShowCurrentState();
  } else {
    ErrorMessage(Text(txtReadFailed));
  }
  ReadEnded(loaded);
}

void TConfiguratorSession::ReadEnded(bool success) {
  SettingsAccepted = false;
  DeleteTempFiles();
  SetBusy(false);
  FinishTask(success);
}
