// The mouse over the group editors: the wheel scrolls the panels, except
// while one of the editor's drop-down lists is open; a double click into a
// grid cell starts editing it.
#include <QComboBox>
#include <QTableView>
#include <QWheelEvent>
#include <QWindow>
#include <functional>

#include "GroupEditorFixture.h"
#include "codes/PartObjNumber.h"
#include "editors/CspSettings.h"
#include "editors/KorvanObjectsSettings.h"
#include "editors/KorvanOutSettings.h"
#include "editors/OnlineSettings.h"
#include "editors/SettingsGrid.h"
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

class GridDoubleClickTest : public GroupEditorTest {
protected:
  // Double-clicks the middle of the cell as the window system delivers it:
  // press, release, press, release, the second press turned into a double
  // click. (The widget form of QTest's double click sends the double click
  // alone, without the press that a view needs first.) The box first lays
  // out the panel that has just grown, so that the cell is where it shows.
  void DoubleClick(QTableView* view, const QModelIndex& index) {
    QCoreApplication::processEvents();
    Area->ensureWidgetVisible(view);
    QWidget* viewport = view->viewport();
    QWindow* window = viewport->window()->windowHandle();
    const QPoint at = window->mapFromGlobal(viewport->mapToGlobal(view->visualRect(index).center()));
    QTest::mouseDClick(window, Qt::LeftButton, {}, at);
  }

  // The open cell editor of the view, null when no cell is being edited.
  static QWidget* CellEditor(QTableView* view) {
    for (QWidget* child : view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child->isVisible()) return child;
    return nullptr;
  }
};

// Double click on a cell, type, Enter: the value is in the tree (or, for the
// object numbers, in the frame's list) at once. Label cells and cells that
// take no input open no editor.
TEST_F(GridDoubleClickTest, TypedValueIsStoredAndLabelCellsStayClosed) {
  TPartObjNumberList objects;
  TKorvanObjectsSettingsFrame* objectsFrame = nullptr;
  const std::function<QTableView*()> objectsGrid = [&] {
    objectsFrame = Host<TKorvanObjectsSettingsFrame>(
        [&](TKorvanObjectsSettingsFrame* f) { f->SetPartObjNumberList(&objects); });
    return objectsFrame->View;
  };
  const std::function<QTableView*()> zoneGrid = [&] {
    return Host<TZonesSettingsFrame>([](TZonesSettingsFrame* f) { f->SetZoneNumber(2); })->View;
  };
  const std::function<QTableView*()> cspGrid = [&] { return Host<TCspSettingsFrame>()->View; };
  const std::function<QTableView*()> onlineGrid = [&] { return Host<TOnlineSettingsFrame>()->View; };
  const auto text = [this](int t0, int element, int field) {
    return [=, this] { return QString::fromStdString(Node(2, t0, element, field)->GetStrValue()); };
  };
  const auto zoneState = [this](int array, int state) {
    return [=, this] { return QString::number(Node(3, 21, 2, array, state)->GetIntValue()); };
  };
  const auto objectNumber = [&](int entry) {
    return [&, entry] { return QString::number(objectsFrame->PartObjNumberList()->GetObjNumber(entry)); };
  };
  struct Case {
    const char* Grid;
    const std::function<QTableView*()>& Open;
    int Row, Column;
    const char* Typed;  // null: no editor opens
    std::function<QString()> Stored;
    const char* Expected;
  };
  const Case cases[] = {
      {"objects", objectsGrid, 2, 5, "4321", objectNumber(0x25), "4321"},
      {"objects", objectsGrid, 0, 10, "77", objectNumber(0x10), "77"},
      {"objects", objectsGrid, 3, 0, nullptr, nullptr, nullptr},
      {"objects", objectsGrid, 9, 10, nullptr, nullptr, nullptr},
      {"zone", zoneGrid, 1, 2, "555", zoneState(4, 1), "555"},
      {"zone", zoneGrid, 0, 3, "120", zoneState(2, 0), "120"},
      {"zone", zoneGrid, 1, 0, nullptr, nullptr, nullptr},
      {"operators", cspGrid, 4, 1, "ZETA", text(2, 4, 0), "ZETA"},
      {"operators", cspGrid, 1, 3, "internet.example", text(2, 1, 2), "internet.example"},
      {"operators", cspGrid, 2, 0, nullptr, nullptr, nullptr},
      {"servers", onlineGrid, 1, 1, "srv.example", text(3, 1, 0), "srv.example"},
      {"servers", onlineGrid, 2, 2, "5001", text(3, 2, 1), "5001"},
      {"servers", onlineGrid, 3, 0, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Grid) + " " + std::to_string(c.Row) + "," + std::to_string(c.Column));
    QTableView* view = c.Open();
    const QModelIndex index = view->model()->index(c.Row, c.Column);
    const QString before = Cell(view, c.Row, c.Column);
    DoubleClick(view, index);
    if (!c.Typed) {
      EXPECT_EQ(CellEditor(view), nullptr) << "an editor opened";
      EXPECT_EQ(Cell(view, c.Row, c.Column), before);
      continue;
    }
    auto* editor = qobject_cast<QLineEdit*>(CellEditor(view));
    ASSERT_NE(editor, nullptr) << "no cell editor";
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->text(), before);
    // The cell's text is selected, so typing replaces it.
    QTest::keyClicks(editor, c.Typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(CellEditor(view), nullptr);
    EXPECT_EQ(c.Stored(), c.Expected);
    EXPECT_EQ(Cell(view, c.Row, c.Column), c.Expected);
  }
  // The zone's type cell drops its check list down at the double click.
  QTableView* view = zoneGrid();
  DoubleClick(view, view->model()->index(0, 1));
  auto* combo = view->findChild<TCheckListComboBox*>();
  ASSERT_NE(combo, nullptr);
  QTRY_VERIFY(combo->view()->isVisible());
  combo->hidePopup();
}

}  // namespace
