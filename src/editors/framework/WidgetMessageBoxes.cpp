/*
 * Shows a modal QMessageBox over FParent. TMsgIcon maps to a Qt icon, and only the requested
 * TMsgButtons become buttons. The clicked Qt button is mapped back to its TMsgButton. When the box
 * closes with no listed button, for example by Escape, CautiousAnswer decides the result.
 */
#include "editors/framework/WidgetMessageBoxes.h"

#include <QMessageBox>

namespace {

// An enum value with no case gives a box with no icon.
QMessageBox::Icon BoxIcon(TMsgIcon icon) {
  switch (icon) {
    case TMsgIcon::Information: return QMessageBox::Information;
    case TMsgIcon::Warning: return QMessageBox::Warning;
    case TMsgIcon::Error: return QMessageBox::Critical;
    case TMsgIcon::Question: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

constexpr std::pair<TMsgButton, QMessageBox::StandardButton> ButtonMap[] = {
    {TMsgButton::Ok, QMessageBox::Ok},
    {TMsgButton::Cancel, QMessageBox::Cancel},
    {TMsgButton::Yes, QMessageBox::Yes},
    {TMsgButton::No, QMessageBox::No},
};

}  // namespace

TMsgButton TWidgetMessageBoxes::Show(const QString& title, const QString& text, TMsgIcon icon,
                                     TMsgButtons buttons) {
  QMessageBox box(BoxIcon(icon), title, text, QMessageBox::NoButton, FParent);
  for (const auto& [ours, theirs] : ButtonMap)
    if (buttons.testFlag(ours)) box.addButton(theirs);
  const int chosen = box.exec();
  // The answer counts only if it is one of the requested buttons. Anything else falls to
  // CautiousAnswer.
  for (const auto& [ours, theirs] : ButtonMap)
    if (chosen == theirs && buttons.testFlag(ours)) return ours;
  return CautiousAnswer(buttons);
}
