// The configurator window's panels: the panel table (caption, place on
// screen, editor of each panel) and the operations on all panels at once.
#include "configurator/KorvanGsm3ConfigMain.h"

#include <QAction>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "codes/CidEpaf.h"
#include "codes/EpafCid.h"
#include "codes/PartObjNumber.h"
#include "common/CommonUtils.h"
#include "configurator/KorvanGsm3ConfigTexts.h"
#include "editors/conversion/CidEpafSettings.h"
#include "editors/conversion/EpafCidSettings.h"
#include "editors/framework/ContextMenuKeys.h"
#include "editors/framework/SettingsFrame.h"
#include "editors/framework/SettingsPanel.h"
#include "editors/groups/CsdSettings.h"
#include "editors/groups/CspSettings.h"
#include "editors/groups/Ext232Settings.h"
#include "editors/groups/KorvanInSettings.h"
#include "editors/groups/KorvanObjectsSettings.h"
#include "editors/groups/KorvanOutSettings.h"
#include "editors/groups/MainSettings.h"
#include "editors/groups/OnlineSettings.h"
#include "editors/groups/SimRegimSettings.h"
#include "editors/groups/VoiceGsmSettings.h"
#include "editors/groups/ZonesSettings.h"

using namespace ConfigWindow;

// Builds the sixteen panel rows in host order (the order of TPanelIndex). The factories capture
// this and read the member lists only when SetLabelPanels calls them, not when the table is built.
// Rows with a null InitError are the two conversion tables, which ReadDataFromForm and
// SetLoadedParameters skip.
std::vector<TKorvanGsm3ConfigMainForm::TPanelRow> TKorvanGsm3ConfigMainForm::PanelTable() {
  // Upcasts any concrete frame pointer, so every factory lambda returns the TSettingsFrame* that
  // TFrameFactory needs.
  auto frame = [](auto* f) -> TSettingsFrame* { return f; };
  // Makes a zone factory that keeps its own copy of the zone number. The number is zero-based:
  // "Параметры зоны 1" passes 0.
  auto zone = [frame](int number) -> TFrameFactory {
    return [=](TSettingsPanelFrame* p) {
      auto* f = new TZonesSettingsFrame(p);
      f->SetZoneNumber(number);
      return frame(f);
    };
  };
  // The screen positions must be distinct and within 0..PanelCount-1, because CreatePanels stores
  // each host index at byScreen[position]. For example, the CID -> EPAF row is ninth in host order
  // (piCidEpaf) but has position 5, so it stands sixth from the top.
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
         // The frame starts from the live object numbers as they stand when SetLabelPanels runs
         // this factory.
         f->SetPartObjNumberList(FPartObjNumberList.get());
         // The connection's context object is f, so Qt drops the connection when the frame is
         // destroyed.
         connect(this, &TKorvanGsm3ConfigMainForm::PartObjNumbersReplaced, f,
                 [this, f] { f->SetPartObjNumberList(FPartObjNumberList.get()); });
         return frame(f);
       },
       [this](TSettingsFrame* f) {
         // This is the Applied hook, called by ReadDataFromForm only after the panel read its data
         // successfully. The cast holds because this row's factory only creates
         // TKorvanObjectsSettingsFrame. It writes the frame's edited numbers back into the live
         // list.
         FPartObjNumberList->Assign(static_cast<TKorvanObjectsSettingsFrame*>(f)->PartObjNumberList());
       }},
      {"Параметры зоны 1", 7, false, "Ошибка инициализации параметров ZONE для зоны 1.", zone(0)},
      {"Параметры зоны 2", 8, false, "Ошибка инициализации параметров ZONE для зоны 2.", zone(1)},
      {"Параметры зоны 3", 9, false, "Ошибка инициализации параметров ZONE для зоны 3.", zone(2)},
      {"Параметры зоны 4", 10, false, "Ошибка инициализации параметров ZONE для зоны 4.", zone(3)},
      {"Преобразование кодов ContactID в коды EPAF", 5, false, nullptr,
       [this, frame](TSettingsPanelFrame* p) {
         // This frame is given the live list itself, with no copy; ReadDataFromForm does not apply
         // it.
         auto* f = new TCidEpafSettingsFrame(p);
         f->SetCidEpafList(FCidEpafList.get());
         // Each edit notifies the window, so ShowCurrentState can re-enable or disable the CID ->
         // EPAF export by row count.
         connect(f, &TCidEpafSettingsFrame::OnListChange, this, &TKorvanGsm3ConfigMainForm::OnCidEpafListChange);
         // A whole-list replacement clears the frame's edit boxes.
         connect(this, &TKorvanGsm3ConfigMainForm::CidEpafReplaced, f, &TCidEpafSettingsFrame::ClearEdits);
         return frame(f);
       }},
      {"Преобразование кодов EPAF в коды ContactID", 6, true, nullptr,
       [this, frame](TSettingsPanelFrame* p) {
         // This panel is wired like the CID -> EPAF panel above, but to the EPAF -> CID list and
         // its signals.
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
         // FIni.ExtendView is read at the moment SetLabelPanels runs this factory.
         f->SetExtendView(FIni.ExtendView);
         return frame(f);
       }},
      {"Настройка каналов для SIM-карт", 11, true, "Ошибка инициализации параметров SIM_REGIM.",
       [=](TSettingsPanelFrame* p) { return frame(new TSimRegimSettingsFrame(p)); }},
  };
}

void TKorvanGsm3ConfigMainForm::CreatePanels() {
  // Every other panel method indexes FPanelRows by host index, so CreatePanels must run before any
  // of them.
  FPanelRows = PanelTable();
  FInfoScrollBox = new QScrollArea(this);
  FInfoScrollBox->setObjectName(QStringLiteral("InfoScrollBox"));
  FInfoScrollBox->setWidgetResizable(true);
  // With widgetResizable set and no horizontal bar, the panel area is sized to the viewport's
  // width. Each step of the vertical bar moves 20 pixels.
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
  // byScreen maps screen position to host index; for example, byScreen[5] = 9 for piCidEpaf.
  std::vector<int> byScreen(PanelCount);
  for (int i = 0; i < PanelCount; ++i) {
    FPanels[i] = new TSettingsPanelFrame(FPanelArea);
    FPanels[i]->setObjectName(QStringLiteral("SettingsPanelFrame%1").arg(i + 1));
    // The panel gets the scroll box here at creation; SetLabelPanels sets it again.
    FPanels[i]->SetScrollBox(FInfoScrollBox);
    byScreen[FPanelRows[i].ScreenPosition] = i;
  }
  // Panels go into the layout in screen order, and SetTabOrder relies on that order. The stretch
  // after them keeps the panels at the top when they are shorter than the viewport.
  for (int i : byScreen) stack->addWidget(FPanels[i]);
  stack->addStretch(1);
  FInfoScrollBox->setWidget(FPanelArea);
  // The viewport's events now pass through this window's eventFilter.
  FInfoScrollBox->viewport()->installEventFilter(this);
  setCentralWidget(FInfoScrollBox);
}

void TKorvanGsm3ConfigMainForm::SetPanels() {
  for (TSettingsPanelFrame* panel : FPanels) panel->SetPanel();
}

void TKorvanGsm3ConfigMainForm::SetLabelPanels() {
  for (int i = 0; i < PanelCount; ++i) {
    TSettingsPanelFrame* panel = FPanels[i];
    // Captions are stored as UTF-8 and converted by Text.
    panel->SetPanelCaption(Text(FPanelRows[i].Caption));
    panel->SetScrollBox(FInfoScrollBox);
    // A row without a factory leaves FFrames[i] null; later loops check for that.
    if (!FPanelRows[i].Factory) continue;
    // GuardedCall is given null as its fallback result. A factory that does not return a frame
    // leaves the panel without an editor, and the loop goes on to the next panel.
    TSettingsFrame* frame = GuardedCall("TKorvanGsm3ConfigMainForm.SetLabelPanels", static_cast<TSettingsFrame*>(nullptr),
                                        [&] { return FPanelRows[i].Factory(panel); });
    if (!frame) continue;
    FFrames[i] = frame;
    // Every frame works on the one settings tree and reports through the one IMessageBoxes.
    frame->SetSettingsList(FSettings.get());
    frame->SetMessageBoxes(FMessages);
    panel->SetSettingsFrame(frame);
  }
}

void TKorvanGsm3ConfigMainForm::SetTabOrder() {
  // The toolbar, then down the panels as they stand on screen.
  QList<QWidget*> order;
  // Toolbar buttons come first; separators are skipped because they have no button widget.
  for (QAction* a : FToolBar->actions())
    if (!a->isSeparator()) order << FToolBar->widgetForAction(a);
  QLayout* stack = FPanelArea->layout();
  // The layout holds the panels in screen order. The trailing stretch has no widget, so
  // qobject_cast gets null and the stretch is skipped.
  for (int i = 0; i < stack->count(); ++i)
    if (auto* panel = qobject_cast<TSettingsPanelFrame*>(stack->itemAt(i)->widget())) order << panel->TabStops();
  // Chains each neighbouring pair; with fewer than two widgets, nothing is set.
  for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void TKorvanGsm3ConfigMainForm::HideInfoPanels() {
  for (TSettingsPanelFrame* panel : FPanels) panel->HideInfoPanel();
}

void TKorvanGsm3ConfigMainForm::ShowInfoPanels() {
  for (TSettingsPanelFrame* panel : FPanels) panel->ShowInfoPanel();
  // After the panels are shown again, the view returns to the top.
  FInfoScrollBox->verticalScrollBar()->setValue(0);
}

void TKorvanGsm3ConfigMainForm::SetIsEnabledPanels(bool value) {
  // Panels whose row is not Shown are never enabled here, so they stay disabled.
  for (int i = 0; i < PanelCount; ++i)
    if (FPanelRows[i].Shown) FPanels[i]->SetIsEnabled(value);
}

bool TKorvanGsm3ConfigMainForm::ReadDataFromForm() {
  // GuardedCall falls back to false.
  return GuardedCall("TKorvanGsm3ConfigMainForm.ReadDataFromForm", false, [&] {
    for (int i = 0; i < PanelCount; ++i) {
      if (!FPanelRows[i].InitError) continue;  // the conversion tables change the live lists themselves
      // Stops at the first panel that fails. Earlier panels have already been read and applied,
      // and later ones are not read. For example, if zone 1 fails, the object numbers have already
      // gone back to the live list.
      if (!FPanels[i]->ReadDataFromForm()) return false;
      // Only the object-number row has an Applied hook.
      if (FPanelRows[i].Applied && FFrames[i]) FPanelRows[i].Applied(FFrames[i]);
    }
    return true;
  });
}

bool TKorvanGsm3ConfigMainForm::SetLoadedParameters() {
  return GuardedCall("TKorvanGsm3ConfigMainForm.SetLoadedParameters", false, [&] {
    for (int i = 0; i < PanelCount; ++i) {
      // The conversion tables and panels without an editor are skipped; the first failed load
      // returns false.
      if (!FPanelRows[i].InitError || !FFrames[i]) continue;
      if (!FPanels[i]->LoadParameters()) return false;
    }
    return true;
  });
}
