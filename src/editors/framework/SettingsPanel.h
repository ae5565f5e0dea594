#pragma once
// A collapsible panel of the configurator: a clickable title strip and a body
// that hosts one group editor. The panels stand in one vertical scroll box of
// the main window.
#include <QFrame>
#include <QList>
#include <QString>

class QScrollArea;
class QWheelEvent;
class TPanelCaption;
class TSettingsFrame;

class TSettingsPanelFrame : public QFrame {
  Q_OBJECT
public:
  explicit TSettingsPanelFrame(QWidget* parent = nullptr);

  void SetPanelCaption(const QString& caption);
  QString PanelCaption() const;
  // The host's scroll box; set before a frame is attached.
  void SetScrollBox(QScrollArea* scrollBox) { FScrollBox = scrollBox; }
  QScrollArea* ScrollBox() const { return FScrollBox; }

  // Attaches the frame (not owned by the panel) into the body, hidden and disabled.
  void SetSettingsFrame(TSettingsFrame* frame);
  TSettingsFrame* SettingsFrame() const { return FFrame; }

  void SetPanel();
  void HideInfoPanel();
  void ShowInfoPanel();
  bool IsOpen() const { return FOpen; }
  void OnSettingsLabelClick();
  void SetIsEnabled(bool enabled);

  bool InitSettings();
  // The frame's open cell editors committed, then its Apply; on failure the body opens.
  bool ReadDataFromForm();
  bool LoadParameters();
  // A validator of Frame failed: open the body when it is closed.
  void OnApplyError(TSettingsFrame* frame);
  // Scrolls the host when an enabled control lies under Pos (panel coordinates).
  bool OnFrameMouseWheel(const QPoint& pos, int delta);

  TPanelCaption* SettingsLabel() const { return FSettingsLabel; }
  // What Tab stops at in the panel, in order: the caption, then the frame's
  // controls in the frame's own order.
  QList<QWidget*> TabStops() const;
  QFrame* SettingsLabelPanel() const { return FSettingsLabelPanel; }
  QFrame* SettingsInfoPanel() const { return FSettingsInfoPanel; }

protected:
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void SetStripColours(bool open);

  QFrame* FSettingsPanel;
  QFrame* FSettingsLabelPanel;
  TPanelCaption* FSettingsLabel;
  QFrame* FSettingsInfoPanel;
  QScrollArea* FScrollBox = nullptr;
  TSettingsFrame* FFrame = nullptr;
  bool FOpen = true;
};

// Scrolls Box by one step of its vertical bar: down for Delta <= 0, up otherwise.
void ScrollSettingsBox(QScrollArea* box, int delta);
