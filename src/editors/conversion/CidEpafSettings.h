#pragma once
// The summary frame of the CID-to-EPAF tables in the main window's panel
// list: one conversion at a time, edited straight in the live tables, and
// the list editor behind "Список...".
#include <QPointer>

#include "editors/conversion/ConversionSettingsFrame.h"

class TCidEpafListEditForm;
class TCidEpafTypesList;

class TCidEpafSettingsFrame : public TConversionSettingsFrame {
  Q_OBJECT
public:
  explicit TCidEpafSettingsFrame(TSettingsPanelFrame* owner);

  // The main window's live tables (not owned).
  void SetCidEpafList(TCidEpafTypesList* list) { FList = list; }
  TCidEpafTypesList* CidEpafList() const { return FList; }
  // The list editor while it is open.
  TCidEpafListEditForm* ListEditor() const;

  void OnEditChange(QLineEdit* sender) override;
  void OnOperationButtonClick() override;
  void OnListButtonClick() override;

private:
  void Evaluate(QLineEdit* sender);

  TCidEpafTypesList* FList = nullptr;
  QPointer<TCidEpafListEditForm> FListEditor;
};
