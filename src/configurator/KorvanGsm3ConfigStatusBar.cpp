// The configurator window's status bar (version, connection, state,
// progress) and the enabling of the actions, both following the session.
#include "configurator/KorvanGsm3ConfigMain.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>
#include <climits>

#include "codes/CidEpaf.h"
#include "codes/EpafCid.h"
#include "common/CommonUtils.h"
#include "configurator/KorvanGsm3ConfigTexts.h"
#include "configurator/StatusTextLabel.h"
#include "workflows/ConfiguratorSession.h"

using namespace ConfigWindow;

namespace {

// The status bar's progress panel.
constexpr int ProgressWidth = 200;

// Status panel colours: the classic green, red and yellow.
const QColor StatusGreen(0, 128, 0);
const QColor StatusRed(255, 0, 0);
const QColor StatusYellow(255, 255, 0);

// The Window colour shows only because the panel lambda turns on autoFillBackground for each
// status label.
void SetLabelColours(QLabel* label, const QColor& background, const QColor& text) {
  QPalette p = label->palette();
  p.setColor(QPalette::Window, background);
  p.setColor(QPalette::WindowText, text);
  label->setPalette(p);
}

}  // namespace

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
  // Each word gets 8 pixels of margin. For example, if "Отключен" measures 75 pixels, the panel is
  // 83 pixels wide.
  const int connectionWidth =
      std::max({70, metrics.horizontalAdvance(Text(txtConnected)) + 8, metrics.horizontalAdvance(Text(txtDisconnected)) + 8});
  ConnectionStatus = panel(new QLabel(this), "ConnectionStatus", connectionWidth);
  ConnectionStatus->setAlignment(Qt::AlignCenter);
  // The state takes the width the others leave.
  StateStatus = static_cast<TStatusTextLabel*>(panel(new TStatusTextLabel(this), "StateStatus", 0));
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  // A 0..0 range makes a busy indicator until OnProgress sets a real range. The bar stays hidden
  // until OnProgress asks for it.
  ProgressBar->setRange(0, 0);
  ProgressBar->setTextVisible(false);
  ProgressBar->setFixedWidth(ProgressWidth);
  ProgressBar->hide();
  statusBar()->addPermanentWidget(ProgressBar);
  statusBar()->setSizeGripEnabled(true);
  // The bar starts in the disconnected look, the same one ShowCurrentState uses.
  SetLabelColours(ConnectionStatus, StatusRed, StatusYellow);
  ConnectionStatus->setText(Text(txtDisconnected));
}

void TKorvanGsm3ConfigMainForm::ShowCurrentState() {
  GuardedCall("TKorvanGsm3ConfigMainForm.ShowCurrentState", [&] {
    // A null session counts as disconnected.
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
    // Device actions need a connected device with no job running.
    for (QAction* a : {ReadAction, WriteAction, StorageFormatAction, SetDateTimeAction})
      a->setEnabled(connected && !busy);
    const bool cidRows = FCidEpafList && FCidEpafList->GetCount() > 0;
    const bool epafRows = FEpafCidList && FEpafCidList->ActiveCount() > 0;
    // A busy flag blocks import and export only while connected. CID -> EPAF export counts all
    // rows (GetCount); EPAF -> CID export counts ActiveCount.
    ImportCidEpafAction->setEnabled(FCidEpafList && FCidEpafFile && !(connected && busy));
    ExportCidEpafAction->setEnabled(FCidEpafFile && cidRows && !(connected && busy));
    ImportEpafCidAction->setEnabled(FEpafCidList && FEpafCidFile && !(connected && busy));
    ExportEpafCidAction->setEnabled(FEpafCidFile && epafRows && !(connected && busy));
  });
}

void TKorvanGsm3ConfigMainForm::SetBusy(bool busy) {
  GuardedCall("TKorvanGsm3ConfigMainForm.SetBusy", [&] {
    const bool connected = FSession && FSession->Connected();
    // Without a connection, busy is ignored, so a device that disconnects mid-job unlocks the file
    // actions and the panels.
    if (!connected) busy = false;
    // The file actions depend only on busy.
    for (QAction* a : {NewAction, LoadFileAction, LoadCidEpafAction, SaveFileAction}) a->setEnabled(!busy);
    for (QAction* a : {ReadAction, WriteAction, StorageFormatAction, SetDateTimeAction})
      a->setEnabled(connected && !busy);
    // Enabling here does not reach hidden panels; SetIsEnabledPanels skips them.
    SetIsEnabledPanels(!busy);
    const bool cidRows = FCidEpafList && FCidEpafList->GetCount() > 0;
    const bool epafRows = FEpafCidList && FEpafCidList->ActiveCount() > 0;
    ImportCidEpafAction->setEnabled(!busy && FCidEpafList && FCidEpafFile);
    ExportCidEpafAction->setEnabled(!busy && FCidEpafFile && cidRows);
    ImportEpafCidAction->setEnabled(!busy && FEpafCidList && FEpafCidFile);
    ExportEpafCidAction->setEnabled(!busy && FEpafCidFile && epafRows);
  });
}

void TKorvanGsm3ConfigMainForm::OnStateMessage(const QString& text, bool error) {
  // An error gets a red background; otherwise the label takes the window's own colours.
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
  // This re-runs the whole enabling, which also moves the export actions with the new row count.
  if (FCidEpafList) ShowCurrentState();
}

void TKorvanGsm3ConfigMainForm::OnEpafCidListChange() {
  if (FEpafCidList) ShowCurrentState();
}
