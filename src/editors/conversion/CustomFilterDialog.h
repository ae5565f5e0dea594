#pragma once
// The custom filter of one column: two conditions joined by "И" or "ИЛИ".
#include <QDialog>
#include <optional>

#include "editors/conversion/ColumnFilter.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

class TCustomFilterDialog : public QDialog {
  Q_OBJECT
public:
  TCustomFilterDialog(const QString& columnCaption, const TColumnFilter* current, QWidget* parent = nullptr);
  // The filter as entered; none when the first condition is left out.
  std::optional<TColumnFilter> Filter() const;

private:
  QComboBox* FFirstOperator;
  QLineEdit* FFirstValue;
  QRadioButton* FAnd;
  QRadioButton* FOr;
  QComboBox* FSecondOperator;
  QLineEdit* FSecondValue;
};
