#include "editors/conversion/ConversionCommon.h"

#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

#include "codes/EpafCodeComment.h"
#include "editors/framework/SettingsFrame.h"

TMsgButton ShowConversionMessage(IMessageBoxes* boxes, TConversionSide side, const QString& text, int style) {
  TMsgIcon icon = TMsgIcon::Error;
  TMsgButtons buttons = TMsgButton::Ok;
  if (style == convIconInformation) icon = TMsgIcon::Information;
  if (style == convQuestionYesNo) {
    icon = TMsgIcon::Question;
    buttons = TMsgButton::Yes | TMsgButton::No;
  }
  if (!boxes) return CautiousAnswer(buttons);
  const QString& caption =
      side == TConversionSide::CidEpaf ? ConversionText::CidEpafCaption : ConversionText::EpafCidCaption;
  return boxes->Show(caption, text, icon, buttons);
}

QString ConversionComment(const std::string& epafCode) {
  // Grids show a comment per row; the table is read once into a hash that
  // keeps the first record of a code, as the table's own look-up does.
  static const QHash<QByteArray, QString> comments = [] {
    QHash<QByteArray, QString> result;
    for (const TEpafCodeComment& record : EpafCodeComments()) {
      const QByteArray key = QByteArray::fromStdString(record.Code);
      if (!result.contains(key)) result.insert(key, DeviceToText(record.Comment));
    }
    return result;
  }();
  return comments.value(QByteArray::fromStdString(epafCode));
}

std::string TrimmedText(const QLineEdit* edit) { return TextToDevice(edit->text().trimmed()); }

void SetEditText(QLineEdit* edit, const QString& text) {
  const QString old = edit->text();
  if (old == text) return;
  const int fromEnd = old.size() - edit->cursorPosition();
  edit->setText(text);
  edit->setCursorPosition(std::max(0, static_cast<int>(text.size()) - fromEnd));
}

void CentreOnScreen(QWidget* dialog) {
  QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = dialog->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  dialog->move(frame.topLeft());
}
