#pragma once
// Key filtering of number boxes in the group editors. The character each key
// press would type is looked at, as a person types it; text put in through the
// edit box's own context menu is not filtered (the frame's Apply checks it).
#include <QObject>
#include <functional>

class QLineEdit;

// The system's exclamation beep of a refused key.
void SettingsBeep();
// Replaces the beep (tests count beeps); an empty handler restores the system's.
void SetSettingsBeepHandler(std::function<void()> handler);

class TDigitKeyFilter : public QObject {
  Q_OBJECT
public:
  // Limit >= 0: at most two digits whose value is at most Limit, every refused
  // key beeps (hours 99, minutes 59). Limit < 0: digits pass, every other
  // character is dropped silently.
  TDigitKeyFilter(QLineEdit* edit, int limit);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Refuse();

  QLineEdit* FEdit;
  int FLimit;
};
