#pragma once
// What both list editors of the conversion tables share: the form with its
// search box, add and delete buttons, the grid and OK / Cancel. Each side
// binds its own table copy, data source and edit dialog.
#include <QDialog>

#include "editors/conversion/ConversionCommon.h"
#include "editors/conversion/ConversionGrid.h"

class QLineEdit;
class QPushButton;

class TConversionListEditForm : public QDialog {
  Q_OBJECT
public:
  struct TNames {
    const char* Form;          // class name of the side: object name, and log names Form.Method
    const char* AddButton;     // object names of the two buttons
    const char* DeleteButton;
    // The error log's names of the handlers that do not follow Form.Method.
    const char* Compare;
    const char* SetList;
    const char* Add;
    const char* Delete;
    const char* Select;
  };
  TConversionListEditForm(TConversionSide side, const TNames& names, QWidget* parent, IMessageBoxes* messages);

  QLineEdit* SearchEdit() const { return FSearchEdit; }
  QPushButton* AddButton() const { return FAddButton; }
  QPushButton* DeleteButton() const { return FDeleteButton; }
  TConversionGrid* Grid() const { return FGrid; }
  QPushButton* OkButton() const { return FButtons.Ok; }
  QPushButton* CancelButton() const { return FButtons.Cancel; }
  bool Active() const { return FActive; }

  // The grid's comparison of two display texts with the user's locale: -1, 0 or 1.
  int OnCompare(const QString& a, const QString& b) const;
  // The search box changed: filter the grid by its text.
  void OnSearchEditPropertiesChange();

protected:
  virtual void OnAddClick() = 0;
  virtual void OnDeleteClick() = 0;
  // Shows the (new) data source in the grid with the side's column widths.
  void BindGrid(TConversionListDS* source, const std::vector<int>& widths);
  // Asks the delete question of the side; true on Yes.
  bool ConfirmDelete();
  // Reads the table again and focuses view row max(Row - 1, 0) when rows remain.
  void RefreshAfterDelete(TConversionListDS* source, int row);
  std::string LogName(const char* method) const;

  TConversionSide FSide;
  TNames FNames;
  IMessageBoxes* FMessages;
  bool FActive = false;

private:
  QLineEdit* FSearchEdit;
  QPushButton* FAddButton;
  QPushButton* FDeleteButton;
  TConversionGrid* FGrid;
  TOkCancel FButtons;
};
