#pragma once
// The layout both single-conversion dialogs share: three labelled boxes in
// the side's tab order, the EPAF comment under them, OK and Cancel. Closing
// with OK runs the side's checks first.
#include <QDialog>

#include "editors/conversion/ConversionCommon.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TConversionEditDialog : public QDialog {
  Q_OBJECT
public:
  QLineEdit* CidCodeEdit() const { return FCidCodeEdit; }
  QLineEdit* ZoneNumberEdit() const { return FZoneNumberEdit; }
  QLineEdit* EpafCodeEdit() const { return FEpafCodeEdit; }
  QLabel* EpafCodeCommentLabel() const { return FEpafCodeCommentLabel; }
  QPushButton* OkButton() const { return FOkButton; }
  QPushButton* CancelButton() const { return FCancelButton; }

  // The accepted texts (device text), read by the caller after OK.
  const std::string& CidCodeStr() const { return FCidCodeStr; }
  const std::string& ZoneNumberStr() const { return FZoneNumberStr; }
  const std::string& EpafCodeStr() const { return FEpafCodeStr; }

  // Cancel always closes; OK only when the side's checks pass.
  void done(int result) override;

protected:
  struct TLabels {
    QString CidCode, Zone, EpafCode;
    const char* EpafEditName;
  };
  TConversionEditDialog(TConversionSide side, const TLabels& labels, QWidget* parent, IMessageBoxes* messages);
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
  QLineEdit* FCidCodeEdit;
  QLineEdit* FZoneNumberEdit;
  QLineEdit* FEpafCodeEdit;
  QLabel* FEpafCodeCommentLabel;
  QPushButton* FOkButton;
  QPushButton* FCancelButton;
};
