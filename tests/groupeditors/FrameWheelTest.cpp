// The mouse wheel over a group editor scrolls the panels, except while one of
// the editor's drop-down lists is open.
#include <QComboBox>
#include <QTableView>
#include <QWheelEvent>

#include "GroupEditorFixture.h"
#include "editors/KorvanOutSettings.h"
#include "editors/OnlineSettings.h"
#include "editors/ZonesSettings.h"

namespace {

class FrameWheelTest : public GroupEditorTest {
protected:
  // Turns the wheel one notch down over Target; returns how far the box scrolled.
  int WheelDown(QWidget* target) {
    QScrollBar* bar = Area->verticalScrollBar();
    const int before = bar->value();
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    return bar->value() - before;
  }

  void Check(TSettingsFrame* frame, QComboBox* combo, QWidget* grid) {
    ASSERT_GT(Area->verticalScrollBar()->maximum(), 0);
    EXPECT_GT(WheelDown(frame), 0);
    if (grid) {
      EXPECT_GT(WheelDown(grid), 0) << "the grid scrolls the panels, not itself";
    }
    combo->showPopup();
    ASSERT_TRUE(combo->view()->isVisible());
    EXPECT_EQ(WheelDown(frame), 0) << combo->objectName().toStdString();
    combo->hidePopup();
    EXPECT_GT(WheelDown(frame), 0);
  }
};

TEST_F(FrameWheelTest, KorvanOutput) {
  auto* frame = Host<TKorvanOutSettingsFrame>();
  frame->FormatCB->setCurrentIndex(1);
  Check(frame, frame->MixCB, nullptr);
}

TEST_F(FrameWheelTest, Zone) {
  auto* frame = Host<TZonesSettingsFrame>();
  Check(frame, frame->LineTypeCB, frame->View->viewport());
}

TEST_F(FrameWheelTest, OnlineServers) {
  auto* frame = Host<TOnlineSettingsFrame>();
  Check(frame, frame->OnlineProtocolCB, frame->View->viewport());
}

}  // namespace
