/*
 * Places the group editors' controls at fixed pixel positions and widens frames where the system
 * font needs more room. The Place functions create named children of a parent with fixed geometry.
 * MakeRoomForLabels and FitComboToItems work out how far controls must move and leave the moving
 * to ShiftControlsRightOf. Errors are reported through the frame's callback and message boxes.
 */
#include "editors/framework/GroupFrameControls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "editors/framework/SettingsFrame.h"
#include "workflows/ConfiguratorSession.h"
#include "workflows/MessageBoxes.h"

QLabel* PlaceLabel(QWidget* parent, const char* name, const QString& text, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(left, top);
  // The label's size follows its text; only its position is fixed.
  label->adjustSize();
  return label;
}

QLineEdit* PlaceEdit(QWidget* parent, const char* name, int left, int top, int width, QLabel* label) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(left, top, width, groupControlHeight);
  if (label) {
    label->setBuddy(edit);
    edit->setAccessibleName(label->text());
  }
  return edit;
}

QComboBox* PlaceCombo(QWidget* parent, const char* name, int left, int top, int width, QLabel* label) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  combo->setGeometry(left, top, width, groupControlHeight);
  if (label) {
    label->setBuddy(combo);
    combo->setAccessibleName(label->text());
  }
  return combo;
}

QPushButton* PlaceButton(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
                         int height) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(left, top, width, height);
  return button;
}

void FillComboNumbers(QComboBox* combo, std::initializer_list<QPair<QString, int>> items) {
  combo->clear();
  for (const auto& item : items) combo->addItem(item.first, item.second);
  // Clearing first lets a combo be refilled; index -1 leaves no item chosen.
  combo->setCurrentIndex(-1);
}

void ShiftControlsRightOf(QWidget* frame, int x, int delta) {
  // A zero or negative delta does nothing, so controls never move left and the frame never
  // shrinks.
  if (delta <= 0) return;
  for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->x() >= x) child->move(child->x() + delta, child->y());
  frame->resize(frame->width() + delta, frame->height());
}

void MakeRoomForLabels(QWidget* frame, std::initializer_list<QLabel*> labels, QWidget* firstInput) {
  int right = 0;
  for (QLabel* label : labels) {
    label->adjustSize();
    right = std::max(right, label->x() + label->width());
  }
  // Example: labels ending at 90 and 110, with the first input at 100, give a delta of 110 + 6 -
  // 100 = 16. Labels ending at 80 give a negative delta, and nothing moves.
  ShiftControlsRightOf(frame, firstInput->x(), right + 6 - firstInput->x());
}

void FitComboToItems(QWidget* frame, QComboBox* combo) {
  const int needed = combo->sizeHint().width();
  if (needed <= combo->width()) return;
  // Only controls starting at or right of the combo's old right edge move; the combo keeps its
  // position and grows by the same delta.
  ShiftControlsRightOf(frame, combo->x() + combo->width(), needed - combo->width());
  combo->resize(needed, combo->height());
}

void ShowApplyError(TSettingsFrame* frame, const QString& message) {
  if (!frame) return;
  // The callback runs before the box, so the panel opens before the message appears; a frame
  // without message boxes gets only the callback.
  if (frame->OnApplyError) frame->OnApplyError(frame);
  if (IMessageBoxes* boxes = frame->MessageBoxes())
    boxes->Show(QString::fromUtf8(ConfiguratorCaption), message, TMsgIcon::Error, TMsgButton::Ok);
}

QString FormatMessage(const char* pattern, std::initializer_list<QString> args) {
  QString text = QString::fromUtf8(pattern);
  for (const QString& arg : args) {
    // Each search starts at the text's beginning, so a "%s" inside an inserted argument is filled
    // by the next argument. Extra arguments are ignored, and unmatched placeholders stay.
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at < 0) break;
    text.replace(at, 2, arg);
  }
  return text;
}
