/*
 * Implements the helpers shared by the conversion editors: message boxes captioned per side, a
 * cached EPAF comment look-up, line-edit text helpers, dialog centring, and builders for the three
 * code boxes and the OK/Cancel strip. The builders create child widgets parented to the given
 * widget or dialog and return raw pointers in plain structs. The caller then lays them out.
 */
#include "editors/conversion/ConversionCommon.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "codes/EpafCodeComment.h"
#include "editors/framework/SettingsFrame.h"

TMsgButton ShowConversionMessage(IMessageBoxes* boxes, TConversionSide side, const QString& text, int style) {
  // Any style other than information or yes/no, convIconError included, shows an error icon with
  // an OK button only.
  TMsgIcon icon = TMsgIcon::Error;
  TMsgButtons buttons = TMsgButton::Ok;
  if (style == convIconInformation) icon = TMsgIcon::Information;
  if (style == convQuestionYesNo) {
    icon = TMsgIcon::Question;
    buttons = TMsgButton::Yes | TMsgButton::No;
  }
  // Without a message box object nothing is shown and no caption is chosen. The answer comes from
  // CautiousAnswer for the selected buttons.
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
  // An unknown or empty code yields an empty QString, the default of QHash::value. The static hash
  // is built on the first call only.
  return comments.value(QByteArray::fromStdString(epafCode));
}

std::string TrimmedText(const QLineEdit* edit) { return TextToDevice(edit->text().trimmed()); }

void SetEditText(QLineEdit* edit, const QString& text) {
  const QString old = edit->text();
  // Equal text returns before setText, so the cursor and selection stay untouched.
  if (old == text) return;
  // Keeps the cursor's distance from the end. Example: old "abc" with the cursor at 2 gives
  // fromEnd 1; new "xabc" puts the cursor at 3, still before 'c'. When the new text is shorter
  // than fromEnd, the cursor clamps to 0.
  const int fromEnd = old.size() - edit->cursorPosition();
  edit->setText(text);
  edit->setCursorPosition(std::max(0, static_cast<int>(text.size()) - fromEnd));
}

void CentreOnScreen(QWidget* dialog) {
  // Falls back to the primary screen while the dialog has none; with no screen at all the dialog
  // stays where it is.
  QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // Uses the frame geometry, so the whole window including its frame is centred, not only the
  // client area.
  QRect frame = dialog->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  dialog->move(frame.topLeft());
}

TConversionBoxes MakeConversionBoxes(QWidget* parent, TConversionSide side, const TConversionLabels& labels,
                                     int cidMaxLength, const char* epafEditName) {
  const auto edit = [parent](const char* name, int maxLength) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(maxLength);
    box->setFixedWidth(90);
    return box;
  };
  const auto label = [parent](const QString& text, QLineEdit* buddy, const char* name) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    // The label text also becomes the box's accessible name.
    buddy->setAccessibleName(text);
    return l;
  };
  TConversionBoxes boxes;
  boxes.CidCode = edit("CidCodeEdit", cidMaxLength);
  boxes.ZoneNumber = edit("ZoneNumberEdit", 3);
  boxes.EpafCode = edit(epafEditName, 2);
  const std::pair cid{label(labels.CidCode, boxes.CidCode, "CidCodeLabel"), boxes.CidCode};
  const std::pair zone{label(labels.Zone, boxes.ZoneNumber, "ZoneNumberLabel"), boxes.ZoneNumber};
  const std::pair epaf{label(labels.EpafCode, boxes.EpafCode, "EpafCodeLabel"), boxes.EpafCode};
  // EPAF-to-CID puts the EPAF box first; every other side orders CID, zone, EPAF.
  boxes.InOrder = side == TConversionSide::EpafCid ? decltype(boxes.InOrder){epaf, cid, zone}
                                                   : decltype(boxes.InOrder){cid, zone, epaf};
  return boxes;
}

TOkCancel MakeOkCancel(QDialog* dialog) {
  TOkCancel buttons;
  buttons.Ok = new QPushButton(ConversionText::Ok, dialog);
  buttons.Ok->setObjectName(QStringLiteral("OkButton"));
  // OK is the default button, so Enter accepts. Cancel opts out of auto-default, so focusing it
  // does not make Enter reject.
  buttons.Ok->setDefault(true);
  buttons.Cancel = new QPushButton(ConversionText::Cancel, dialog);
  buttons.Cancel->setObjectName(QStringLiteral("CancelButton"));
  buttons.Cancel->setAutoDefault(false);
  // The strip has no parent until the caller adds it to a layout.
  buttons.Strip = new QHBoxLayout;
  buttons.Strip->addStretch();
  buttons.Strip->addWidget(buttons.Ok);
  buttons.Strip->addWidget(buttons.Cancel);
  QObject::connect(buttons.Ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(buttons.Cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return buttons;
}
