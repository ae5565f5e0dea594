/*
 * Builds a modal dialog for a column filter of up to two conditions, joined by And or Or. Each
 * condition is an operator chosen from a drop-down list plus a value. Each combo item stores its
 * operator's integer as item data, and the helpers below turn a condition into combo and edit
 * state and back again. The constructor preloads a given filter and keeps each value box enabled
 * only while its operator takes a value. The caller reads the result through Filter after the
 * dialog closes.
 */
#include "editors/conversion/CustomFilterDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editors/conversion/ConversionCommon.h"

namespace {

// With WithNone the list starts with a blank item whose data is -1, which ReadCondition treats as
// "no condition"; every operator item carries its enum value as an int.
QComboBox* OperatorCombo(QWidget* parent, bool withNone, const char* name) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  if (withNone) combo->addItem(QString(), -1);
  for (TFilterOperator op : FilterOperators()) combo->addItem(FilterOperatorText(op), static_cast<int>(op));
  combo->setAccessibleName(ConversionText::FilterOperator);
  return combo;
}

void ShowCondition(QComboBox* combo, QLineEdit* edit, const TFilterCondition& condition) {
  // When no item carries the operator's number, findData gives -1 and the combo is left with
  // nothing selected.
  combo->setCurrentIndex(combo->findData(static_cast<int>(condition.Operator)));
  edit->setText(condition.Value);
}

std::optional<TFilterCondition> ReadCondition(const QComboBox* combo, const QLineEdit* edit) {
  const int op = combo->currentData().toInt();
  // Only the blank item of the second list stores a negative number.
  if (op < 0) return std::nullopt;
  TFilterCondition condition{static_cast<TFilterOperator>(op), edit->text()};
  // A value typed for an operator that takes none is dropped, so a stale entry in a disabled box
  // never reaches the filter.
  if (!FilterOperatorTakesValue(condition.Operator)) condition.Value.clear();
  return condition;
}

}  // namespace

TCustomFilterDialog::TCustomFilterDialog(const QString& columnCaption, const TColumnFilter* current, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("CustomFilterDialog"));
  setWindowTitle(ConversionText::FilterDialogCaption);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(ConversionText::FilterShowRows, this));
  auto* column = new QLabel(columnCaption, this);
  QFont bold = column->font();
  bold.setBold(true);
  column->setFont(bold);
  layout->addWidget(column);

  auto* grid = new QGridLayout;
  FFirstOperator = OperatorCombo(this, false, "FirstOperatorCombo");
  FFirstValue = new QLineEdit(this);
  FFirstValue->setObjectName(QStringLiteral("FirstValueEdit"));
  FFirstValue->setAccessibleName(ConversionText::FilterValue);
  FAnd = new QRadioButton(ConversionText::FilterAnd, this);
  FAnd->setObjectName(QStringLiteral("AndRadio"));
  FOr = new QRadioButton(ConversionText::FilterOr, this);
  FOr->setObjectName(QStringLiteral("OrRadio"));
  // And is the default join; a preloaded filter may switch it to Or below.
  FAnd->setChecked(true);
  FSecondOperator = OperatorCombo(this, true, "SecondOperatorCombo");
  FSecondValue = new QLineEdit(this);
  FSecondValue->setObjectName(QStringLiteral("SecondValueEdit"));
  FSecondValue->setAccessibleName(ConversionText::FilterValue);
  grid->addWidget(FFirstOperator, 0, 0);
  grid->addWidget(FFirstValue, 0, 1);
  auto* joins = new QHBoxLayout;
  joins->addSpacing(20);
  joins->addWidget(FAnd);
  joins->addWidget(FOr);
  joins->addStretch();
  grid->addLayout(joins, 1, 0, 1, 2);
  grid->addWidget(FSecondOperator, 2, 0);
  grid->addWidget(FSecondValue, 2, 1);
  grid->setColumnMinimumWidth(0, 170);
  grid->setColumnMinimumWidth(1, 200);
  layout->addLayout(grid);
  layout->addWidget(new QLabel(ConversionText::FilterHint, this));

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(ConversionText::Ok, QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OkButton"));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(ConversionText::Cancel, QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // Enables each value box only for operators that take a value; the second box also stays
  // disabled while its blank item (-1) is chosen, which is checked before the cast.
  const auto enableValues = [this] {
    FFirstValue->setEnabled(FilterOperatorTakesValue(static_cast<TFilterOperator>(FFirstOperator->currentData().toInt())));
    const int second = FSecondOperator->currentData().toInt();
    FSecondValue->setEnabled(second >= 0 && FilterOperatorTakesValue(static_cast<TFilterOperator>(second)));
  };
  connect(FFirstOperator, &QComboBox::currentIndexChanged, this, enableValues);
  connect(FSecondOperator, &QComboBox::currentIndexChanged, this, enableValues);
  // A null Current leaves the first operator list at its first item, the second list blank and And
  // checked.
  if (current) {
    ShowCondition(FFirstOperator, FFirstValue, current->First);
    if (current->Second) ShowCondition(FSecondOperator, FSecondValue, *current->Second);
    FOr->setChecked(current->OrJoin);
  }
  // Run once here as well, since preloading may cause no index change, which would leave the boxes
  // in their default enabled state.
  enableValues();
  // Fixes the size to the layout's preferred size, so the dialog cannot be resized.
  setFixedSize(sizeHint());
}

std::optional<TColumnFilter> TCustomFilterDialog::Filter() const {
  const auto first = ReadCondition(FFirstOperator, FFirstValue);
  if (!first) return std::nullopt;
  TColumnFilter filter;
  filter.First = *first;
  filter.Second = ReadCondition(FSecondOperator, FSecondValue);
  // Or is recorded only when a second condition exists; with a single condition the join is always
  // And.
  filter.OrJoin = filter.Second && FOr->isChecked();
  return filter;
}
