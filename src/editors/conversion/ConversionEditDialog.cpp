/*
 * Implements the base of the conversion edit dialogs. It lays out the side's three boxes in tab
 * order, a wrapping EPAF comment label and the OK/Cancel strip, then fixes the dialog's size.
 * Subclasses validate in OnFormCloseQuery, which done consults only on acceptance. Refuse shows a
 * message and returns false, so a check can refuse in one line.
 */
#include "editors/conversion/ConversionEditDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TConversionEditDialog::TConversionEditDialog(TConversionSide side, const TConversionLabels& labels,
                                             const char* epafEditName, QWidget* parent, IMessageBoxes* messages)
    : QDialog(parent), FSide(side), FMessages(messages) {
  setWindowTitle(ConversionText::EditDialogCaption);
  // The CID box accepts up to 25 characters.
  FBoxes = MakeConversionBoxes(this, side, labels, 25, epafEditName);
  FEpafCodeCommentLabel = new QLabel(this);
  FEpafCodeCommentLabel->setObjectName(QStringLiteral("EpafCodeCommentLabel"));
  FEpafCodeCommentLabel->setWordWrap(true);
  FEpafCodeCommentLabel->setFixedWidth(340);
  // Reserves two lines so that the size fixed below still fits a comment wrapped over two lines.
  FEpafCodeCommentLabel->setMinimumHeight(2 * fontMetrics().lineSpacing() + 4);
  FEpafCodeCommentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FButtons = MakeOkCancel(this);

  auto* grid = new QGridLayout;
  const auto& rows = FBoxes.InOrder;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    grid->addWidget(rows[r].first, r, 0);
    grid->addWidget(rows[r].second, r, 1);
  }
  // Placed in row 3, below the three box rows, spanning both columns.
  grid->addWidget(FEpafCodeCommentLabel, 3, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(FButtons.Strip);
  setTabOrder(rows[0].second, rows[1].second);
  setTabOrder(rows[1].second, rows[2].second);
  setTabOrder(rows[2].second, FButtons.Ok);
  setTabOrder(FButtons.Ok, FButtons.Cancel);
  // Fixed at the size hint after layout, so the user cannot resize the dialog.
  setFixedSize(sizeHint());
}

void TConversionEditDialog::OnFormCreate() {
  FCidCodeStr.clear();
  FZoneNumberStr.clear();
  FEpafCodeStr.clear();
  FBoxes.CidCode->clear();
  FBoxes.ZoneNumber->clear();
  FBoxes.EpafCode->clear();
  FEpafCodeCommentLabel->clear();
  OnEditsChange();
}

void TConversionEditDialog::done(int result) {
  // Only acceptance is checked: Cancel or Escape closes without validation.
  if (result == QDialog::Accepted && !OnFormCloseQuery()) return;
  QDialog::done(result);
}

bool TConversionEditDialog::Refuse(const QString& text, int style) {
  ShowConversionMessage(FMessages, FSide, text, style);
  return false;
}

void TConversionEditDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, so the dialog is centred only when the
  // program shows it.
  if (!event->spontaneous()) CentreOnScreen(this);
}
