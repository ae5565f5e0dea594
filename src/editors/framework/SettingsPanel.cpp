// The collapsible settings panel. Geometry is set by hand, as the panels
// are stacked at fixed heights in the host's scroll box: an open panel is as
// tall as its title strip plus its frame, a closed one one pixel taller than
// its strip, which leaves a thin gap between closed panels.
#include "editors/framework/SettingsPanel.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include "common/CommonUtils.h"
#include "editors/framework/PanelCaption.h"
#include "editors/framework/SettingsFrame.h"

namespace {
constexpr int StartStripHeight = 40;  // until the first collapse
constexpr int StripHeight = 30;
constexpr int LabelLeft = 10;
constexpr int LabelHeight = 30;
}  // namespace

void ScrollSettingsBox(QScrollArea* box, int delta) {
  if (!box) return;
  QScrollBar* bar = box->verticalScrollBar();
  bar->setValue(bar->value() + (delta <= 0 ? bar->singleStep() : -bar->singleStep()));
}

TSettingsPanelFrame::TSettingsPanelFrame(QWidget* parent) : QFrame(parent) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  setFont(font);
  FSettingsPanel = new QFrame(this);
  FSettingsPanel->setObjectName(QStringLiteral("SettingsPanel"));
  FSettingsLabelPanel = new QFrame(FSettingsPanel);
  FSettingsLabelPanel->setObjectName(QStringLiteral("SettingsLabelPanel"));
  FSettingsLabelPanel->setAutoFillBackground(true);
  FSettingsLabel = new TPanelCaption(QStringLiteral("Группа параметров"), FSettingsLabelPanel);
  FSettingsLabel->setObjectName(QStringLiteral("SettingsLabel"));
  FSettingsLabel->setAutoFillBackground(true);
  FSettingsLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QFont labelFont = FSettingsLabel->font();
  labelFont.setUnderline(true);
  FSettingsLabel->setFont(labelFont);
  connect(FSettingsLabel, &TPanelCaption::Activated, this, &TSettingsPanelFrame::OnSettingsLabelClick);
  FSettingsLabelPanel->setGeometry(0, 0, width(), StartStripHeight);
  FSettingsInfoPanel = new QFrame(FSettingsPanel);
  FSettingsInfoPanel->setObjectName(QStringLiteral("SettingsInfoPanel"));
  FSettingsInfoPanel->hide();
  SetStripColours(true);
  SetPanel();
}

void TSettingsPanelFrame::SetPanelCaption(const QString& caption) {
  FSettingsLabel->setText(caption);
  FSettingsLabel->setAccessibleName(caption);
  setAccessibleName(caption);
}

QString TSettingsPanelFrame::PanelCaption() const { return FSettingsLabel->text(); }

void TSettingsPanelFrame::SetSettingsFrame(TSettingsFrame* frame) {
  GuardedCall("TSettingsPanelFrame.SetSettingsFrame", [&] {
    FFrame = frame;
    if (!frame) return;
    frame->OnApplyError = [this](TSettingsFrame* f) { OnApplyError(f); };
    frame->hide();
    frame->setEnabled(false);
    frame->setParent(FSettingsInfoPanel);
    frame->move(0, 0);
    frame->resize(FSettingsInfoPanel->width(), frame->height());
  });
}

void TSettingsPanelFrame::SetPanel() {
  GuardedCall("TSettingsPanelFrame.SetPanel", [&] {
    int w = width();
    if (FScrollBox && FScrollBox->viewport()) w = FScrollBox->viewport()->width();
    const int stripHeight = FSettingsLabelPanel->height();
    const int infoHeight = FSettingsInfoPanel->isHidden() ? 0 : FSettingsInfoPanel->height();
    FSettingsLabelPanel->setGeometry(0, 0, w, stripHeight);
    FSettingsInfoPanel->setGeometry(0, stripHeight, w, infoHeight);
    if (FFrame) FFrame->resize(w, FFrame->height());
    FSettingsLabel->setGeometry(LabelLeft, 0, std::max(0, w - 2 * LabelLeft), LabelHeight);
    const int panelHeight = stripHeight + infoHeight;
    FSettingsPanel->setGeometry(0, 0, w, panelHeight);
    setFixedHeight(FOpen ? panelHeight : panelHeight + 1);
  });
}

void TSettingsPanelFrame::HideInfoPanel() {
  GuardedCall("TSettingsPanelFrame.HideInfoPanel", [&] {
    if (!FFrame || !FOpen) return;
    FSettingsLabelPanel->setGeometry(0, 0, FSettingsPanel->width(), StripHeight);
    FSettingsInfoPanel->setGeometry(0, StripHeight, FSettingsPanel->width(), 0);
    FSettingsInfoPanel->setFixedHeight(0);
    FSettingsInfoPanel->hide();
    FSettingsInfoPanel->setEnabled(false);
    FFrame->hide();
    FFrame->setEnabled(false);
    SetStripColours(false);
    FOpen = false;
    FSettingsLabel->SetOpen(false);
    SetPanel();
  });
}

void TSettingsPanelFrame::ShowInfoPanel() {
  GuardedCall("TSettingsPanelFrame.ShowInfoPanel", [&] {
    if (!FFrame || FOpen) return;
    FSettingsInfoPanel->setFixedHeight(FFrame->height());
    FSettingsInfoPanel->show();
    FSettingsInfoPanel->setEnabled(isEnabled());
    FFrame->show();
    FFrame->setEnabled(isEnabled());
    SetStripColours(true);
    FOpen = true;
    FSettingsLabel->SetOpen(true);
    SetPanel();
    if (FScrollBox) FScrollBox->ensureWidgetVisible(FSettingsPanel, 0, 0);
  });
}

QList<QWidget*> TSettingsPanelFrame::TabStops() const {
  QList<QWidget*> stops{FSettingsLabel};
  if (!FFrame) return stops;
  for (QWidget* w = FFrame->nextInFocusChain(); w != FFrame; w = w->nextInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) && FFrame->isAncestorOf(w)) stops << w;
  return stops;
}

void TSettingsPanelFrame::SetStripColours(bool open) {
  QPalette strip = FSettingsLabelPanel->palette();
  const QPalette& system = QApplication::palette();
  // Closed: button face with a blue caption; open: the highlight tone of an
  // active caption with the ordinary window text.
  const QColor background = open ? system.color(QPalette::Active, QPalette::Highlight).lighter(170)
                                 : system.color(QPalette::Button);
  strip.setColor(QPalette::Window, background);
  FSettingsLabelPanel->setPalette(strip);
  QPalette label = FSettingsLabel->palette();
  label.setColor(QPalette::Window, background);
  label.setColor(QPalette::WindowText, open ? system.color(QPalette::WindowText) : QColor(Qt::blue));
  FSettingsLabel->setPalette(label);
}

void TSettingsPanelFrame::OnSettingsLabelClick() {
  GuardedCall("TSettingsPanelFrame.OnSettingsLabelClick", [&] {
    if (!FFrame) return;
    if (FOpen)
      HideInfoPanel();
    else
      ShowInfoPanel();
  });
}

void TSettingsPanelFrame::SetIsEnabled(bool enabled) {
  GuardedCall("TSettingsPanelFrame.SetIsEnabled", [&] {
    FSettingsPanel->setEnabled(enabled);
    FSettingsLabelPanel->setEnabled(enabled);
    FSettingsInfoPanel->setEnabled(enabled && !FSettingsInfoPanel->isHidden());
    if (FFrame) FFrame->setEnabled(enabled && !FFrame->isHidden());
  });
}

bool TSettingsPanelFrame::InitSettings() {
  return GuardedCall("TSettingsPanelFrame.InitSettings", false, [&] { return FFrame && FFrame->InitSettings(); });
}

bool TSettingsPanelFrame::ReadDataFromForm() {
  return GuardedCall("TSettingsPanelFrame.ReadDataFromForm", false, [&] {
    if (!FFrame) return true;
    if (FFrame->CommitEdits() && FFrame->Apply()) return true;
    if (!FOpen) ShowInfoPanel();
    return false;
  });
}

bool TSettingsPanelFrame::LoadParameters() {
  return GuardedCall("TSettingsPanelFrame.LoadParameters", false, [&] { return FFrame && FFrame->LoadParameters(); });
}

void TSettingsPanelFrame::OnApplyError(TSettingsFrame* frame) {
  GuardedCall("TSettingsPanelFrame.OnApplyError " + (frame ? frame->objectName().toStdString() : std::string()), [&] {
    if (frame && frame == FFrame && !FOpen) OnSettingsLabelClick();
  });
}

bool TSettingsPanelFrame::OnFrameMouseWheel(const QPoint& pos, int delta) {
  return GuardedCall("TSettingsPanelFrame.OnFormMouseWheel", false, [&] {
    QWidget* under = childAt(pos);
    if (!under || !under->isEnabled()) return false;
    ScrollSettingsBox(FScrollBox, delta);
    return true;
  });
}

void TSettingsPanelFrame::wheelEvent(QWheelEvent* event) {
  if (OnFrameMouseWheel(event->position().toPoint(), event->angleDelta().y()))
    event->accept();
  else
    event->ignore();
}

void TSettingsPanelFrame::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  SetPanel();
}
