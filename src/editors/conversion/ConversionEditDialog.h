#pragma once
// The layout both single-conversion dialogs share: three labelled boxes in
// the side's tab order, the EPAF comment under them, OK and Cancel. Closing
// with OK runs the side's checks first.
#include <QDialog>

#include "editors/conversion/ConversionCommon.h"

class QLabel;

class TConversionEditDialog : public QDialog {
  Q_OBJECT
public:
  QLineEdit* CidCodeEdit() const { return FBoxes.CidCode; }
  QLineEdit* ZoneNumberEdit() const { return FBoxes.ZoneNumber; }
  QLineEdit* EpafCodeEdit() const { return FBoxes.EpafCode; }
  QLabel* EpafCodeCommentLabel() const { return FEpafCodeCommentLabel; }
  QPushButton* OkButton() const { return FButtons.Ok; }
  QPushButton* CancelButton() const { return FButtons.Cancel; }

  // Empties the result texts, the three boxes and the comment label; OK
  // follows the empty boxes.
  void OnFormCreate();
  // OK is enabled exactly when the boxes hold what the side's table takes.
  virtual void OnEditsChange() = 0;

  // The accepted texts (device text), read by the caller after OK.
  const std::string& CidCodeStr() const { return FCidCodeStr; }
  const std::string& ZoneNumberStr() const { return FZoneNumberStr; }
  const std::string& EpafCodeStr() const { return FEpafCodeStr; }

  // Cancel always closes; OK only when the side's checks pass.
  void done(int result) override;

protected:
  TConversionEditDialog(TConversionSide side, const TConversionLabels& labels, const char* epafEditName,
                        QWidget* parent, IMessageBoxes* messages);
  virtual bool OnFormCloseQuery() = 0;
  // Shows an error (or information) of the side and keeps the dialog open.
  bool Refuse(const QString& text, int style = convIconError);
  void showEvent(QShowEvent* event) override;

  TConversionSide FSide;
  IMessageBoxes* FMessages;
  std::string FCidCodeStr;
  std::string FZoneNumberStr;
  std::string FEpafCodeStr;

private:
  TConversionBoxes FBoxes;
  QLabel* FEpafCodeCommentLabel;
  TOkCancel FButtons;
};
