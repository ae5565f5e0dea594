#pragma once
// The base of the two summary frames of the conversion tables: three boxes,
// the operation button that adds, changes or deletes the conversion they
// show (straight in the live table), the list button and the EPAF comment.
#include <QDialog>
#include <QPointer>
#include <string>

#include "common/CommonUtils.h"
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

  QLineEdit* CidCodeEdit() const { return FBoxes.CidCode; }
  QLineEdit* ZoneNumberEdit() const { return FBoxes.ZoneNumber; }
  QLineEdit* EpafCodeEdit() const { return FBoxes.EpafCode; }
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
  TConversionSettingsFrame(TSettingsPanelFrame* owner, TConversionSide side, const TConversionLabels& labels);
  void SetOperation(int operation);
  // Puts the normalised text into the box without running its change handler.
  static void Normalize(QLineEdit* edit, const QString& text);
  // The three texts of an entry into the boxes (each box runs its handler).
  void ShowEntry(const std::string& cid, const std::string& zone, const std::string& epaf);
  template <class TEntry>
  void ShowEntry(const TEntry& entry) {
    ShowEntry(entry.CidCodeStr(), entry.ZoneNumberStr(), entry.EpafCodeStr());
  }
  bool ConfirmDelete();
  // Opens the side's list editor on a copy of Table, unless one is open.
  // When the editor closes with OK its copy replaces Table (the frame's
  // member, read again then); either way the boxes are emptied.
  template <class TEditor>
  void OpenListEditor(QPointer<TEditor>& open, typename TEditor::TList* const& table, const char* logName);

  TConversionSide FSide;
  int FOperation = opNone;
  std::string FCidCodeStr;
  std::string FZoneNumberStr;
  std::string FEpafCodeStr;

private:
  TConversionBoxes FBoxes;
  QPushButton* FOperationButton;
  QPushButton* FListButton;
  QLabel* FEpafCodeCommentLabel;
};

template <class TEditor>
void TConversionSettingsFrame::OpenListEditor(QPointer<TEditor>& open, typename TEditor::TList* const& table,
                                              const char* logName) {
  GuardedCall(logName, [&] {
    if (open) return;
    auto* editor = new TEditor(window(), MessageBoxes());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->SetTable(table);
    editor->SetActive(true);
    open = editor;
    connect(editor, &QDialog::finished, this, [this, editor, &table, logName](int result) {
      GuardedCall(logName, [&] {
        if (result == QDialog::Accepted && table) {
          table->Assign(editor->Table());
          emit OnListChange();
        }
        ClearEdits();
      });
    });
    editor->open();
  });
}
