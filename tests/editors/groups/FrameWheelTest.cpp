// The mouse over the group editors: the wheel scrolls the panels, except
// while one of the editor's drop-down lists is open, and never changes a
// closed list; a double click into a grid cell starts editing it, and a cell
// left open is committed when its panel is read.
#include <QComboBox>
#include <QTableView>
#include <QWheelEvent>
#include <QWindow>
#include <functional>

#include "GroupEditorFixture.h"
#include "codes/PartObjNumber.h"
#include "editors/groups/CspSettings.h"
#include "editors/groups/Ext232Settings.h"
#include "editors/groups/KorvanInSettings.h"
#include "editors/groups/KorvanObjectsSettings.h"
#include "editors/groups/KorvanOutSettings.h"
#include "editors/groups/OnlineSettings.h"
#include "editors/framework/SettingsGrid.h"
#include "editors/groups/SimRegimSettings.h"
#include "editors/groups/ZonesSettings.h"

namespace {

class FrameWheelTest : public GroupEditorTest {
protected:
  // Turns the wheel one notch over Target (down for a negative delta); returns
  // how far the box scrolled.
  int Wheel(QWidget* target, int delta) {
    QScrollBar* bar = Area->verticalScrollBar();
    const int before = bar->value();
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    return bar->value() - before;
  }
  int WheelDown(QWidget* target) { return Wheel(target, -120); }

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

// The wheel turned over a closed drop-down list, the event going to the list
// itself as under the pointer: the panels scroll and every list of every
// editor keeps its value ("Формат станции" stays EPAF, the remote keyboard
// stays off).
TEST_F(FrameWheelTest, ClosedListsKeepTheirValue) {
  const std::function<TSettingsFrame*()> frames[] = {
      [this] { return Host<TExt232SettingsFrame>(); },
      [this] { return Host<TKorvanInSettingsFrame>(); },
      [this] {
        auto* frame = Host<TKorvanOutSettingsFrame>();
        frame->FormatCB->setCurrentIndex(1);
        return frame;
      },
      [this] { return Host<TZonesSettingsFrame>(); },
      [this] { return Host<TOnlineSettingsFrame>(); },
      [this] { return Host<TSimRegimSettingsFrame>(); },
  };
  int lists = 0;
  for (const auto& host : frames) {
    TSettingsFrame* frame = host();
    SCOPED_TRACE(frame->objectName().toStdString());
    Area->verticalScrollBar()->setValue(100);
    for (QComboBox* combo : frame->findChildren<QComboBox*>()) {
      if (!combo->isVisible() || !combo->isEnabled()) continue;
      SCOPED_TRACE(combo->objectName().toStdString());
      ++lists;
      const int before = combo->currentIndex();
      EXPECT_GT(Wheel(combo, -120), 0);
      EXPECT_EQ(combo->currentIndex(), before);
      EXPECT_LT(Wheel(combo, 120), 0);
      EXPECT_EQ(combo->currentIndex(), before);
    }
  }
  EXPECT_GE(lists, 9);
}

class GridDoubleClickTest : public GroupEditorTest {
protected:
  // The toolkit's warnings are recorded and fail the test: a view that
  // complains about an editor it does not own saw one cell edit ended twice.
  void SetUp() override {
    GroupEditorTest::SetUp();
    Warnings().clear();
    Former() = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
      // The offscreen platform's own limits are no fault of the editors.
      if (type != QtDebugMsg && type != QtInfoMsg && !text.startsWith("This plugin does not support"))
        Warnings() << text;
      if (Former()) Former()(type, context, text);
    });
  }
  void TearDown() override {
    qInstallMessageHandler(Former());
    EXPECT_EQ(Warnings().join('\n').toStdString(), "");
    GroupEditorTest::TearDown();
  }
  static QStringList& Warnings() {
    static QStringList warnings;
    return warnings;
  }
  static QtMessageHandler& Former() {
    static QtMessageHandler former = nullptr;
    return former;
  }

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

// A cell typed into and left open (no Enter, nothing else took the focus):
// reading the panel first ends the editor as Enter would, so Apply checks
// and the tree holds what the cell shows. A value the grid refuses stops the
// read with its message.
TEST_F(GridDoubleClickTest, ReadingThePanelCommitsTheOpenCell) {
  TPartObjNumberList objects;
  const struct {
    const char* Name;
    std::function<QTableView*()> Open;
    int Row, Column;
    const char* Typed;
    bool Read;             // what ReadDataFromForm returns
    const char* Message;   // null: none
    std::function<QString()> Stored;
    const char* Expected;  // in the tree (or list) afterwards
  } cases[] = {
      {"operator name", [this] { return Host<TCspSettingsFrame>()->View; }, 1, 1, "ZETA", true, nullptr,
       [this] { return QString::fromStdString(Node(2, 2, 1, 0)->GetStrValue()); }, "ZETA"},
      {"operator name too long", [this] { return Host<TCspSettingsFrame>()->View; }, 1, 1, "ABCDEFGHIJKLMNOPQRST",
       false, "Ошибка: Значение поля \"Название\" должно иметь строку длиной не более 16 символов.",
       [this] { return QString::fromStdString(Node(2, 2, 1, 0)->GetStrValue()); }, "ABCDEFGHIJKLMNOPQRST"},
      {"server port", [this] { return Host<TOnlineSettingsFrame>()->View; }, 0, 2, "123456", false,
       "Ошибка: Значение поля \"Порт\" должно иметь строку длиной не более 5 символов.",
       [this] { return QString::fromStdString(Node(2, 3, 0, 1)->GetStrValue()); }, "123456"},
      {"object number", [&] {
         return Host<TKorvanObjectsSettingsFrame>([&](auto* f) { f->SetPartObjNumberList(&objects); })->View;
       }, 0, 3, "70000", false,
       "Ошибка: Значение поля \"Номер объекта\" должно быть числом в диапазоне 0 ... 8192.",
       [this] { return Cell(static_cast<TKorvanObjectsSettingsFrame*>(Panel->SettingsFrame())->View, 0, 3); }, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Boxes.Shown.clear();
    QTableView* view = c.Open();
    DoubleClick(view, view->model()->index(c.Row, c.Column));
    auto* editor = qobject_cast<QLineEdit*>(CellEditor(view));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, c.Typed);
    EXPECT_EQ(Panel->ReadDataFromForm(), c.Read);
    EXPECT_EQ(CellEditor(view), nullptr) << "the editor is closed";
    EXPECT_EQ(c.Stored(), c.Expected);
    EXPECT_EQ(LastMessage(), c.Message ? QString::fromUtf8(c.Message) : QString());
  }

  // The zone's type cell with its check list still dropped down.
  auto* zone = Host<TZonesSettingsFrame>([](TZonesSettingsFrame* f) { f->SetZoneNumber(1); });
  DoubleClick(zone->View, zone->View->model()->index(0, 1));
  auto* combo = zone->View->findChild<TCheckListComboBox*>();
  ASSERT_NE(combo, nullptr);
  QTRY_VERIFY(combo->view()->isVisible());
  QAbstractItemView* list = combo->view();
  const int before = Node(3, 21, 1, 3, 0)->GetIntValue();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
  EXPECT_TRUE(Panel->ReadDataFromForm());
  EXPECT_EQ(Node(3, 21, 1, 3, 0)->GetIntValue(), before ^ 1);
}

}  // namespace
