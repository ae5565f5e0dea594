// Key filters of the hour, minute and port boxes. Qt delivers every key as a
// key press; keys that type no character (arrows, Home, Delete, Tab, Enter)
// pass. A key combination with Ctrl counts as a character, so the paste
// combination is refused like any other non-digit; the window's own
// shortcuts keep working.
#include "editors/framework/SettingsKeyFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
std::function<void()>& BeepHandler() {
  static std::function<void()> handler;
  return handler;
}

bool PassesUnfiltered(const QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
      return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
      return !(key->modifiers() & Qt::ControlModifier) || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    default:
      break;
  }
  if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
  return key->text().isEmpty();
}
}  // namespace

void SettingsBeep() {
  if (BeepHandler())
    BeepHandler()();
  else
    QApplication::beep();
}

void SetSettingsBeepHandler(std::function<void()> handler) { BeepHandler() = std::move(handler); }

TDigitKeyFilter::TDigitKeyFilter(QLineEdit* edit, int limit) : QObject(edit), FEdit(edit), FLimit(limit) {
  edit->installEventFilter(this);
}

void TDigitKeyFilter::Refuse() {
  if (FLimit >= 0) SettingsBeep();
}

bool TDigitKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FEdit) return false;
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (PassesUnfiltered(key)) return false;
  const QString text = key->text();
  const bool digit = text.size() == 1 && text[0] >= u'0' && text[0] <= u'9' &&
                     !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
  if (!digit) {
    Refuse();
    return true;
  }
  if (FLimit < 0) return false;
  const QString remembered = FEdit->text();
  const int caret = FEdit->cursorPosition();
  FEdit->insert(text);
  bool ok = false;
  const int value = FEdit->text().toInt(&ok);
  if (FEdit->text().size() > 2 || !ok || value > FLimit) {
    FEdit->setText(remembered);
    FEdit->setCursorPosition(caret);
    Refuse();
  }
  return true;
}
