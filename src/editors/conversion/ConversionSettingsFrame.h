#pragma once
// The base of the two summary frames of the conversion tables: three boxes,
// the operation button that adds, changes or deletes the conversion they
// show (straight in the live table), the list button and the EPAF comment.
#include <string>

#include "editors/conversion/ConversionCommon.h"
#include "editors/framework/SettingsFrame.h"

class QLabel;
class QLineEdit;
class QPushButton;

// What the operation button does.
enum TConversionOperation { opNone = 0, opAdd = 1, opDelete = 2, opChange = 3 };

class TConversionSettingsFrame : public TSettingsFrame {
  Q_OBJECT
public:
  // The host never drives these panels through the frame protocol.
  bool InitSettings() override { return true; }
  bool Apply() override { return true; }
  bool LoadParameters() override { return true; }

  // Empties the three boxes; the host calls it whenever it replaced the live table.
  void ClearEdits();
  int Operation() const { return FOperation; }

  QLineEdit* CidCodeEdit() const { return FCidCodeEdit; }
  QLineEdit* ZoneNumberEdit() const { return FZoneNumberEdit; }
  QLineEdit* EpafCodeEdit() const { return FEpafCodeEdit; }
  QPushButton* OperationButton() const { return FOperationButton; }
  QPushButton* ListButton() const { return FListButton; }
  QLabel* EpafCodeCommentLabel() const { return FEpafCodeCommentLabel; }

  // Null Sender: re-evaluate after an operation.
  virtual void OnEditChange(QLineEdit* sender) = 0;
  virtual void OnOperationButtonClick() = 0;
  virtual void OnListButtonClick() = 0;

signals:
  // The live table changed (the host re-enables its export actions).
  void OnListChange();

protected:
  struct TLabels {
    QString CidCode, Zone, EpafCode;
  };
  TConversionSettingsFrame(TSettingsPanelFrame* owner, TConversionSide side, const TLabels& labels);
  void SetOperation(int operation);
  // Puts the normalised text into the box without running its change handler.
  static void Normalize(QLineEdit* edit, const QString& text);
  // The three texts of an entry into the boxes (each box runs its handler).
  void ShowEntry(const std::string& cid, const std::string& zone, const std::string& epaf);
  bool ConfirmDelete();

  TConversionSide FSide;
  int FOperation = opNone;
  std::string FCidCodeStr;
  std::string FZoneNumberStr;
  std::string FEpafCodeStr;

private:
  QLineEdit* FCidCodeEdit;
  QLineEdit* FZoneNumberEdit;
  QLineEdit* FEpafCodeEdit;
  QPushButton* FOperationButton;
  QPushButton* FListButton;
  QLabel* FEpafCodeCommentLabel;
};
