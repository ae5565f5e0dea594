/*
 * Builds the common part of a summary frame and the small helpers its sides call. The constructor
 * places the three labelled boxes in the side's tab order, followed by the operation and list
 * buttons, with the EPAF comment on the row below. Each box's text change is routed, with the box
 * itself, to OnEditChange. The side chooses the operation, SetOperation relabels and enables the
 * button, and Normalize, ShowEntry and ConfirmDelete serve the side's handlers.
 */
#include "editors/conversion/ConversionSettingsFrame.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

TConversionSettingsFrame::TConversionSettingsFrame(TSettingsPanelFrame* owner, TConversionSide side,
                                                   const TConversionLabels& labels)
    : TSettingsFrame(owner), FSide(side) {
  FBoxes = MakeConversionBoxes(this, side, labels, 4, "EpafCodeEdit");
  FOperationButton = new QPushButton(ConversionText::Add, this);
  FOperationButton->setObjectName(QStringLiteral("OperationButton"));
  // The button stays disabled until a side calls SetOperation with an operation other than opNone.
  FOperationButton->setEnabled(false);
  FOperationButton->setMinimumWidth(90);
  FListButton = new QPushButton(ConversionText::List, this);
  FListButton->setObjectName(QStringLiteral("ListButton"));
  FListButton->setMinimumWidth(90);
  FEpafCodeCommentLabel = new QLabel(this);
  FEpafCodeCommentLabel->setObjectName(QStringLiteral("EpafCodeCommentLabel"));

  // Boxes stand under their labels in tab order, left to right.
  const auto& columns = FBoxes.InOrder;
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(10, 4, 10, 4);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(2);
  // Column c gets its label in row 0 and its box in row 1, and the two buttons follow in columns 3
  // and 4 on the boxes' row.
  for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
    grid->addWidget(columns[c].first, 0, c);
    grid->addWidget(columns[c].second, 1, c);
  }
  grid->addWidget(FOperationButton, 1, 3);
  grid->addWidget(FListButton, 1, 4);
  grid->addWidget(FEpafCodeCommentLabel, 2, 0, 1, 6);
  // The comment spans all six columns, and the empty column 5 takes the spare width so the boxes
  // and buttons keep their sizes on the left.
  grid->setColumnStretch(5, 1);
  setTabOrder(columns[0].second, columns[1].second);
  setTabOrder(columns[1].second, columns[2].second);
  setTabOrder(columns[2].second, FOperationButton);
  setTabOrder(FOperationButton, FListButton);

  for (QLineEdit* box : {FBoxes.CidCode, FBoxes.ZoneNumber, FBoxes.EpafCode})
    connect(box, &QLineEdit::textChanged, this, [this, box] { OnEditChange(box); });
  connect(FOperationButton, &QPushButton::clicked, this, [this] { OnOperationButtonClick(); });
  connect(FListButton, &QPushButton::clicked, this, [this] { OnListButtonClick(); });
}

void TConversionSettingsFrame::ClearEdits() {
  FBoxes.CidCode->clear();
  FBoxes.ZoneNumber->clear();
  FBoxes.EpafCode->clear();
}

void TConversionSettingsFrame::SetOperation(int operation) {
  FOperation = operation;
  FOperationButton->setText(operation == opDelete   ? ConversionText::Delete
                            : operation == opChange ? ConversionText::Change
                                                    : ConversionText::Add);
  FOperationButton->setEnabled(operation != opNone);
}

void TConversionSettingsFrame::Normalize(QLineEdit* edit, const QString& text) {
  // The blocker lasts to the end of the function, so the normalised text raises no textChanged and
  // OnEditChange is not run again.
  const QSignalBlocker block(edit);
  SetEditText(edit, text);
}

void TConversionSettingsFrame::ShowEntry(const std::string& cid, const std::string& zone, const std::string& epaf) {
  // Each box whose text changes runs OnEditChange, so showing an entry can run it up to three
  // times.
  FBoxes.CidCode->setText(DeviceToText(cid));
  FBoxes.ZoneNumber->setText(DeviceToText(zone));
  FBoxes.EpafCode->setText(DeviceToText(epaf));
}

bool TConversionSettingsFrame::ConfirmDelete() {
  // Only Yes confirms; any other answer keeps the entry.
  return ShowConversionMessage(MessageBoxes(), FSide, ConversionText::DeleteQuestion, convQuestionYesNo) ==
         TMsgButton::Yes;
}
