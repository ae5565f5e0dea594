// The configurator window without a mouse and through a screen reader: Tab
// alone reaches every enabled control, top to bottom; panel captions are
// buttons that Space and Enter open and close; the panel area's pop-up opens
// with the context-menu key and Shift+F10; every input control is named by
// its label.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <functional>

#include "ConfiguratorWindowRig.h"
#include "editors/framework/SettingsPanel.h"

namespace {

class ConfiguratorKeyboard : public ConnectedWindowTest {
protected:
  // Presses Key on the focused control.
  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
  }
  // Tab until Target has the focus; false when the walk comes round without it.
  static bool TabTo(QWidget* target) {
    for (int i = 0; i < 300 && QApplication::focusWidget() != target; ++i)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget() == target;
  }
  // Presses Key (with Modifiers) for a pop-up menu, then runs Choose on the
  // menu that opened (it closes the menu); the texts of its items.
  static QStringList PopUp(Qt::Key key, Qt::KeyboardModifiers modifiers,
                           const std::function<void(QMenu*)>& choose) {
    QStringList texts;
    bool shown = false;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      shown = true;
      for (QAction* a : menu->actions()) texts << a->text().section('\t', 0, 0);
      choose(menu);
    });
    QWidget* window = QApplication::focusWidget()->window();
    Press(key, modifiers);
    // A menu that does not block (an edit box's) is closed here.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }, 1000)) << "no menu";
    // The offscreen platform leaves no window active after a pop-up: the
    // window is activated again, as a desktop keeps it.
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    return texts;
  }
};

// Controls a person works with: buttons, boxes, lists, grids, panel captions.
bool IsControl(QWidget* w) {
  return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
         (qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QHeaderView*>(w)) ||
         qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<TPanelCaption*>(w);
}

TEST_F(ConfiguratorKeyboard, TabAloneReachesEveryEnabledControlTopToBottom) {
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "panels open" : "panels closed");
    if (open) Form().OpenAllAction->trigger();
    QCoreApplication::processEvents();
    QWidget* start = QApplication::focusWidget();
    ASSERT_NE(start, nullptr);
    QList<QWidget*> walk;
    do {
      walk << QApplication::focusWidget();
      Press(Qt::Key_Tab);
    } while (QApplication::focusWidget() != start && walk.size() < 400);
    ASSERT_EQ(QApplication::focusWidget(), start) << "Tab comes round";

    QStringList missed;
    for (QWidget* w : Form().findChildren<QWidget*>())
      if (IsControl(w) && w->isVisible() && w->isEnabled() && !walk.contains(w))
        missed << QString("%1 %2").arg(w->metaObject()->className(), w->objectName());
    EXPECT_TRUE(missed.isEmpty()) << missed.join(", ").toStdString();

    // The captions come in their order on screen.
    QList<int> captionTops;
    for (QWidget* w : walk)
      if (qobject_cast<TPanelCaption*>(w)) captionTops << w->mapTo(&Form(), QPoint()).y();
    EXPECT_EQ(captionTops.size(), 9) << "one for every panel shown";
    EXPECT_TRUE(std::is_sorted(captionTops.begin(), captionTops.end()));
    EXPECT_TRUE(walk.contains(Form().findChild<QToolBar*>("ToolBar")->widgetForAction(Form().SetDateTimeAction)));
  }
}

TEST_F(ConfiguratorKeyboard, CaptionsAreButtonsThatSpaceAndEnterOpenAndClose) {
  TSettingsPanelFrame* panel = Form().Panel(piCsd);
  TPanelCaption* caption = panel->SettingsLabel();
  ASSERT_TRUE(TabTo(caption));
  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(caption);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->role(), QAccessible::Button);
  EXPECT_EQ(button->text(QAccessible::Name), "Параметры подключения по каналу CSD");
  EXPECT_TRUE(button->state().focusable);
  EXPECT_TRUE(button->state().focused);
  EXPECT_TRUE(button->state().expandable);
  EXPECT_TRUE(button->state().collapsed);

  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    const bool wasOpen = panel->IsOpen();
    Press(key);
    EXPECT_EQ(panel->IsOpen(), !wasOpen) << key;
    EXPECT_EQ(button->state().expanded, panel->IsOpen());
    EXPECT_EQ(button->state().collapsed, !panel->IsOpen());
    EXPECT_EQ(QApplication::focusWidget(), caption);
  }
  // A screen reader presses it through its action.
  ASSERT_NE(button->actionInterface(), nullptr);
  EXPECT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(panel->IsOpen());
}

// From a caption the pop-up of the panel area: "Открыть все" chosen with the
// keys opens every panel, "Закрыть все" closes them. In an edit box the same
// keys open the box's own menu.
TEST_F(ConfiguratorKeyboard, ThePopUpOpensWithTheMenuKeyAndShiftF10) {
  const struct {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
  } keys[] = {{"menu key", Qt::Key_Menu, Qt::NoModifier}, {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.Name);
    ASSERT_TRUE(TabTo(Form().Panel(piMain)->SettingsLabel()));
    const QStringList texts = PopUp(k.Key, k.Modifiers, [](QMenu* menu) {
      QTest::keyClick(menu, Qt::Key_Down);
      QTest::keyClick(menu, Qt::Key_Return);
    });
    EXPECT_EQ(texts, QStringList({"Открыть все", "Закрыть все"}));
    for (int i = 0; i < PanelCount; ++i) {
      if (Form().Panel(i)->isVisible()) {
        EXPECT_TRUE(Form().Panel(i)->IsOpen()) << i;
      }
    }

    QWidget* account = Form().findChild<QLineEdit*>("AccountEdit");
    ASSERT_TRUE(TabTo(account));
    const QStringList editTexts = PopUp(k.Key, k.Modifiers, [](QMenu* menu) { menu->close(); });
    EXPECT_TRUE(editTexts.contains("Копировать")) << editTexts.join("|").toStdString();

    ASSERT_TRUE(TabTo(Form().Panel(piMain)->SettingsLabel()));
    PopUp(k.Key, k.Modifiers, [](QMenu* menu) {
      QTest::keyClick(menu, Qt::Key_Up);
      QTest::keyClick(menu, Qt::Key_Return);
    });
    EXPECT_FALSE(Form().Panel(piMain)->IsOpen());
    EXPECT_EQ(QApplication::focusWidget(), Form().Panel(piMain)->SettingsLabel());
  }
}

// Every input control of every panel is named for screen readers by its
// label (a drop-down list on this desktop tells its value as its name and its
// label through the labelled-by relation).
TEST_F(ConfiguratorKeyboard, EveryInputControlIsNamedByItsLabel) {
  Form().OpenAllAction->trigger();
  QMap<QWidget*, QLabel*> labels;
  for (QLabel* label : Form().findChildren<QLabel*>())
    if (label->buddy()) labels[label->buddy()] = label;
  int controls = 0;
  for (int i = 0; i < PanelCount; ++i) {
    for (QWidget* w : Form().Frame(i)->findChildren<QWidget*>()) {
      const bool input = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                         (qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QHeaderView*>(w)) ||
                         qobject_cast<QAbstractSpinBox*>(w);
      if (!input || w->window() != &Form() || qobject_cast<QAbstractItemView*>(w->parentWidget())) continue;
      ++controls;
      const QString where = QString("%1 %2").arg(Form().Frame(i)->objectName(), w->objectName());
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
      ASSERT_NE(a, nullptr) << where.toStdString();
      EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << where.toStdString();
      EXPECT_FALSE(w->accessibleName().isEmpty()) << where.toStdString();
      if (!labels.contains(w)) continue;
      const QString label = labels[w]->text().remove('&');
      EXPECT_TRUE(w->accessibleName().startsWith(label)) << where.toStdString() << ": " << w->accessibleName().toStdString();
      bool related = false;
      for (const auto& relation : a->relations(QAccessible::Label))
        related = related || relation.first->text(QAccessible::Name) == label;
      EXPECT_TRUE(related) << where.toStdString();
    }
  }
  EXPECT_GT(controls, 40);
}

}  // namespace
