/*
 * Makes a label act as a toggle button for a collapsible panel. A left click, or Space, Return or
 * Enter without modifiers, emits Activated, and SetOpen records the panel's state. An
 * accessibility factory, installed once, exposes each caption as an expandable button whose press
 * action also emits Activated. SetOpen tells assistive tools when the expanded state changes. A
 * focus frame drawn around the text shows keyboard focus.
 */
#include "editors/framework/PanelCaption.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

// The caption as the accessibility bus sees it: a button with the caption as
// its name, expandable, expanded while its panel is open; pressing it toggles.
class TPanelCaptionAccessible : public QAccessibleWidget {
public:
  explicit TPanelCaptionAccessible(TPanelCaption* caption) : QAccessibleWidget(caption, QAccessible::Button) {}

  QString text(QAccessible::Text kind) const override {
    // Only the name is replaced by the caption text; every other kind comes from the base.
    if (kind == QAccessible::Name) return Caption()->text();
    return QAccessibleWidget::text(kind);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = Caption()->IsOpen();
    s.collapsed = !Caption()->IsOpen();
    return s;
  }
  QStringList actionNames() const override { return QStringList{pressAction()} << QAccessibleWidget::actionNames(); }
  void doAction(const QString& action) override {
    if (action == pressAction())
      emit Caption()->Activated();
    else
      QAccessibleWidget::doAction(action);
  }

private:
  TPanelCaption* Caption() const { return static_cast<TPanelCaption*>(widget()); }
};

QAccessibleInterface* CaptionAccessible(const QString& className, QObject* object) {
  // Qt passes each installed factory the object's class name; any other class gets null here, so
  // Qt keeps looking for another interface.
  if (className == QLatin1String("TPanelCaption") && object && object->isWidgetType())
    return new TPanelCaptionAccessible(static_cast<TPanelCaption*>(object));
  return nullptr;
}

}  // namespace

TPanelCaption::TPanelCaption(const QString& text, QWidget* parent) : QLabel(text, parent) {
  // A function-local static runs the lambda once, so the factory is installed with the first
  // caption built and never again.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(&CaptionAccessible);
    return true;
  }();
  (void)factoryInstalled;
  // Tab reaches the caption; a click opens the panel and leaves the focus where it was.
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
}

void TPanelCaption::SetOpen(bool open) {
  // An unchanged state sends no event; otherwise the event marks both expanded and collapsed as
  // changed, and the new values come from state().
  if (FOpen == open) return;
  FOpen = open;
  QAccessible::State changed;
  changed.expanded = true;
  changed.collapsed = true;
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
}

void TPanelCaption::mouseReleaseEvent(QMouseEvent* event) {
  // Activation happens on release, and only for the left button; other buttons keep the label's
  // behaviour.
  if (event->button() == Qt::LeftButton) {
    event->accept();
    emit Activated();
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

void TPanelCaption::keyPressEvent(QKeyEvent* event) {
  const bool press = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (press && event->modifiers() == Qt::NoModifier) {
    event->accept();
    // Held keys are accepted but fire only on the first press, so the panel does not toggle over
    // and over.
    if (!event->isAutoRepeat()) emit Activated();
    return;
  }
  QLabel::keyPressEvent(event);
}

void TPanelCaption::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  // The focus frame around the caption's text, as the style draws it for buttons.
  QPainter painter(this);
  QStyleOptionFocusRect option;
  option.initFrom(this);
  const QRect text = style()->itemTextRect(fontMetrics(), contentsRect(), alignment(), isEnabled(), this->text());
  // Pads the text rectangle by 2 pixels sideways and 1 vertically, clipped to the widget so the
  // whole frame stays inside it.
  option.rect = text.adjusted(-2, -1, 2, 1) & rect();
  option.backgroundColor = palette().color(QPalette::Window);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}
