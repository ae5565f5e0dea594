#include "editors/conversion/ConversionEditDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TConversionEditDialog::TConversionEditDialog(TConversionSide side, const TLabels& labels, QWidget* parent,
                                             IMessageBoxes* messages)
    : QDialog(parent), FSide(side), FMessages(messages) {
  setWindowTitle(ConversionText::EditDialogCaption);
  const auto edit = [this](const char* name, int maxLength) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(maxLength);
    box->setFixedWidth(90);
    return box;
  };
  FCidCodeEdit = edit("CidCodeEdit", 25);
  FZoneNumberEdit = edit("ZoneNumberEdit", 3);
  FEpafCodeEdit = edit(labels.EpafEditName, 2);
  const auto label = [this](const QString& text, QLineEdit* buddy, const char* name) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    buddy->setAccessibleName(text);
    return l;
  };
  QLabel* cidLabel = label(labels.CidCode, FCidCodeEdit, "CidCodeLabel");
  QLabel* zoneLabel = label(labels.Zone, FZoneNumberEdit, "ZoneNumberLabel");
  QLabel* epafLabel = label(labels.EpafCode, FEpafCodeEdit, "EpafCodeLabel");
  FEpafCodeCommentLabel = new QLabel(this);
  FEpafCodeCommentLabel->setObjectName(QStringLiteral("EpafCodeCommentLabel"));
  FEpafCodeCommentLabel->setWordWrap(true);
  FEpafCodeCommentLabel->setFixedWidth(340);
  FEpafCodeCommentLabel->setMinimumHeight(2 * fontMetrics().lineSpacing() + 4);
  FEpafCodeCommentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FOkButton = new QPushButton(ConversionText::Ok, this);
  FOkButton->setObjectName(QStringLiteral("OkButton"));
  FOkButton->setDefault(true);
  FCancelButton = new QPushButton(ConversionText::Cancel, this);
  FCancelButton->setObjectName(QStringLiteral("CancelButton"));
  FCancelButton->setAutoDefault(false);

  auto* grid = new QGridLayout;
  const bool epafFirst = side == TConversionSide::EpafCid;
  const QList<std::pair<QLabel*, QLineEdit*>> rows =
      epafFirst ? QList<std::pair<QLabel*, QLineEdit*>>{{epafLabel, FEpafCodeEdit}, {cidLabel, FCidCodeEdit},
                                                       {zoneLabel, FZoneNumberEdit}}
                : QList<std::pair<QLabel*, QLineEdit*>>{{cidLabel, FCidCodeEdit}, {zoneLabel, FZoneNumberEdit},
                                                       {epafLabel, FEpafCodeEdit}};
  for (int r = 0; r < rows.size(); ++r) {
    grid->addWidget(rows[r].first, r, 0);
    grid->addWidget(rows[r].second, r, 1);
  }
  grid->addWidget(FEpafCodeCommentLabel, 3, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FOkButton);
  buttons->addWidget(FCancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  setTabOrder(rows[0].second, rows[1].second);
  setTabOrder(rows[1].second, rows[2].second);
  setTabOrder(rows[2].second, FOkButton);
  setTabOrder(FOkButton, FCancelButton);
  connect(FOkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(sizeHint());
}

void TConversionEditDialog::done(int result) {
  if (result == QDialog::Accepted && !OnFormCloseQuery()) return;
  QDialog::done(result);
}

bool TConversionEditDialog::Refuse(const QString& text, int style) {
  ShowConversionMessage(FMessages, FSide, text, style);
  return false;
}

void TConversionEditDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) CentreOnScreen(this);
}
