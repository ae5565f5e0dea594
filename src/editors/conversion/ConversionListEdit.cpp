/*
 * Builds the list-editor form both sides share and the few behaviours they reuse. The constructor
 * lays out the search box, the add and delete buttons, the grid and OK / Cancel. It wires the
 * search box to the grid's search and the buttons to the side's OnAddClick and OnDeleteClick. The
 * grid sorts through OnCompare. Handlers run inside GuardedCall under log names taken from TNames,
 * and after a deletion RefreshAfterDelete reloads the source and moves the focus onto a remaining
 * row.
 */
#include "editors/conversion/ConversionListEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/CommonUtils.h"

TConversionListEditForm::TConversionListEditForm(TConversionSide side, const TNames& names, QWidget* parent,
                                                 IMessageBoxes* messages)
    : QDialog(parent), FSide(side), FNames(names), FMessages(messages) {
  setObjectName(QString::fromLatin1(names.Form));
  setWindowTitle(side == TConversionSide::CidEpaf ? ConversionText::CidEpafCaption : ConversionText::EpafCidCaption);
  setSizeGripEnabled(true);

  FSearchEdit = new QLineEdit(this);
  FSearchEdit->setObjectName(QStringLiteral("SearchEdit"));
  FSearchEdit->setPlaceholderText(ConversionText::Search);
  FSearchEdit->setAccessibleName(ConversionText::Search);
  FSearchEdit->setClearButtonEnabled(true);
  FSearchEdit->setFixedWidth(220);
  FAddButton = new QPushButton(ConversionText::Add, this);
  FAddButton->setObjectName(QString::fromLatin1(names.AddButton));
  // Without auto-default, a focused Add or Delete does not become the default button, so Enter
  // does not press it.
  FAddButton->setAutoDefault(false);
  FDeleteButton = new QPushButton(ConversionText::Delete, this);
  FDeleteButton->setObjectName(QString::fromLatin1(names.DeleteButton));
  FDeleteButton->setAutoDefault(false);
  auto* top = new QHBoxLayout;
  top->addWidget(FSearchEdit);
  top->addStretch();
  top->addWidget(FAddButton);
  top->addWidget(FDeleteButton);

  FGrid = new TConversionGrid(this);
  FGrid->setObjectName(QStringLiteral("Grid"));
  // Sorting goes through OnCompare so a throwing comparison is logged under the side's Compare
  // name instead of escaping the view.
  FGrid->SetCompare([this](const QString& a, const QString& b) { return OnCompare(a, b); });

  FButtons = MakeOkCancel(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(top);
  layout->addWidget(FGrid, 1);
  layout->addLayout(FButtons.Strip);
  resize(754, 261);

  connect(FSearchEdit, &QLineEdit::textChanged, this, &TConversionListEditForm::OnSearchEditPropertiesChange);
  connect(FAddButton, &QPushButton::clicked, this, [this] { OnAddClick(); });
  connect(FDeleteButton, &QPushButton::clicked, this, [this] { OnDeleteClick(); });
  setTabOrder(FSearchEdit, FAddButton);
  setTabOrder(FAddButton, FDeleteButton);
  setTabOrder(FDeleteButton, FGrid->View());
  setTabOrder(FGrid->View(), FButtons.Ok);
  setTabOrder(FButtons.Ok, FButtons.Cancel);
}

std::string TConversionListEditForm::LogName(const char* method) const {
  return std::string(FNames.Form) + "." + method;
}

int TConversionListEditForm::OnCompare(const QString& a, const QString& b) const {
  // GuardedCall returns 0 (equal) when the comparison throws; the locale result is reduced to its
  // sign, so 37 becomes 1 and -5 becomes -1.
  return GuardedCall(FNames.Compare, 0, [&] {
    const int order = QString::localeAwareCompare(a, b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
  });
}

void TConversionListEditForm::OnSearchEditPropertiesChange() {
  // Every keystroke and the clear button reach here, and each one resets the grid's filter model.
  GuardedCall(LogName("OnSearchEditPropertiesChange"), [&] { FGrid->SetSearchText(FSearchEdit->text()); });
}

void TConversionListEditForm::BindGrid(TConversionListDS* source, const std::vector<int>& widths) {
  FGrid->SetSource(source);
  FGrid->SetColumnWidths(widths);
}

bool TConversionListEditForm::ConfirmDelete() {
  return ShowConversionMessage(FMessages, FSide, ConversionText::DeleteQuestion, convQuestionYesNo) ==
         TMsgButton::Yes;
}

void TConversionListEditForm::RefreshAfterDelete(TConversionListDS* source, int row) {
  source->Refresh();
  // The row above the deleted one takes the focus: deleting view row 3 focuses row 2, and deleting
  // row 0 focuses the new row 0. An empty grid leaves nothing focused.
  if (FGrid->RowCount() > 0) FGrid->FocusRow(std::max(row - 1, 0));
}
