#include "workflows/MessageBoxes.h"

TMsgButton CautiousAnswer(TMsgButtons buttons) {
  for (TMsgButton b : {TMsgButton::Cancel, TMsgButton::No, TMsgButton::Ok})
    if (buttons.testFlag(b)) return b;
  return TMsgButton::None;
}

TMsgButton TScriptedMessageBoxes::Show(const QString& title, const QString& text, TMsgIcon icon,
                                       TMsgButtons buttons) {
  Shown.append({title, text, icon, buttons});
  // A scripted answer the box does not offer counts as dismissing it.
  if (!Answers.isEmpty() && buttons.testFlag(Answers.first())) return Answers.takeFirst();
  if (!Answers.isEmpty()) Answers.removeFirst();
  return CautiousAnswer(buttons);
}
