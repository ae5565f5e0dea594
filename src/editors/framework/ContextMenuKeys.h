#pragma once
// The context-menu key and Shift+F10 open the pop-up menu of the focused
// control inside an area of a window, as a right click there would: an edit
// box its own menu, anything else the menu of the first parent that has one.
// Window systems that turn the context-menu key into a menu themselves open
// it before the key arrives; the key then goes to that menu.
#include <QObject>

class QWidget;

class TContextMenuKeys : public QObject {
  Q_OBJECT
public:
  // Watches the application's key presses for the lifetime of Area.
  explicit TContextMenuKeys(QWidget* area);
  ~TContextMenuKeys() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* FArea;
};
