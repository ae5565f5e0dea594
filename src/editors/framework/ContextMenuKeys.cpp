#include "editors/framework/ContextMenuKeys.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

TContextMenuKeys::TContextMenuKeys(QWidget* area) : QObject(area), FArea(area) { qApp->installEventFilter(this); }

TContextMenuKeys::~TContextMenuKeys() { qApp->removeEventFilter(this); }

bool TContextMenuKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool menuKey = (key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier) ||
                       (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!menuKey || !widget || widget != QApplication::focusWidget() || !FArea->isAncestorOf(widget)) return false;
  // Where the toolkit puts a keyboard menu: at the text cursor or the current
  // cell when the control has one, else below the control's left edge.
  const QRect cursor = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  const QPoint at = cursor.isValid() ? cursor.bottomLeft() : QPoint(0, widget->height());
  QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at), key->modifiers());
  QApplication::sendEvent(widget, &menu);
  return true;
}
