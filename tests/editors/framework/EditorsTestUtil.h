#pragma once
// A settings panel in a scroll box, as the configurator hosts it, with the
// default settings tree and scripted message boxes.
#include <QComboBox>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "config/Settings.h"
#include "config/SettingsXml.h"
#include "editors/framework/SettingsFrame.h"
#include "editors/framework/SettingsPanel.h"
#include "workflows/MessageBoxes.h"

struct THost {
  THost() {
    Window.resize(800, 400);
    Box = new QScrollArea(&Window);
    Box->setWidgetResizable(true);
    auto* area = new QWidget;
    Stack = new QVBoxLayout(area);
    Stack->setContentsMargins(0, 0, 0, 0);
    Stack->setSpacing(0);
    Box->setWidget(area);
    auto* layout = new QVBoxLayout(&Window);
    layout->addWidget(Box);
    BuildDefaultSettings(Settings);
  }
  // A panel with Frame made by Make (nullptr: a panel without a frame).
  template <class F>
  F* AddPanel(const QString& caption, bool withFrame = true) {
    auto* panel = new TSettingsPanelFrame(Box->widget());
    panel->SetScrollBox(Box);
    panel->SetPanelCaption(caption);
    Stack->insertWidget(Stack->count(), panel);
    Panels.push_back(panel);
    if (!withFrame) return nullptr;
    auto* frame = new F(panel);
    frame->SetSettingsList(&Settings);
    frame->SetMessageBoxes(&Boxes);
    panel->SetSettingsFrame(frame);
    Frames.emplace_back(frame);
    return frame;
  }
  // Adds filler below the panels so the box can scroll.
  void AddFiller(int height) {
    auto* filler = new QWidget;
    filler->setFixedHeight(height);
    Stack->addWidget(filler);
  }
  QStringList BoxTexts() const {
    QStringList texts;
    for (const auto& b : Boxes.Shown) texts << b.Text;
    return texts;
  }

  QWidget Window;
  QScrollArea* Box;
  QVBoxLayout* Stack;
  TSettingsList Settings;
  TScriptedMessageBoxes Boxes;
  std::vector<TSettingsPanelFrame*> Panels;
  // The host frees the frames, never the panel.
  std::vector<std::unique_ptr<TSettingsFrame>> Frames;
};

// The host closes every panel at start-up; a click opens one.
inline void OpenPanel(TSettingsPanelFrame* panel) {
  panel->HideInfoPanel();
  panel->ShowInfoPanel();
}

// Chooses an item of a closed combo box with the arrow keys, as a user does.
inline void Choose(QComboBox* combo, const QString& text) {
  const int target = combo->findText(text);
  if (target < 0) return;
  for (int guard = 0; combo->currentIndex() < target && guard < 50; ++guard) QTest::keyClick(combo, Qt::Key_Down);
  for (int guard = 0; combo->currentIndex() > target && guard < 50; ++guard) QTest::keyClick(combo, Qt::Key_Up);
}
