#pragma once
// The summary frame of the EPAF-to-CID table in the main window's panel
// list: one EPAF code at a time, edited straight in the live table, and the
// list editor behind "Список...".
#include <QPointer>

#include "editors/conversion/ConversionSettingsFrame.h"

class TEpafCidListEditForm;
class TEpafCidList;

class TEpafCidSettingsFrame : public TConversionSettingsFrame {
  Q_OBJECT
public:
  explicit TEpafCidSettingsFrame(TSettingsPanelFrame* owner);

  void SetEpafCidList(TEpafCidList* list) { FList = list; }
  TEpafCidList* EpafCidList() const { return FList; }
  TEpafCidListEditForm* ListEditor() const;

  void OnEditChange(QLineEdit* sender) override;
  void OnOperationButtonClick() override;
  void OnListButtonClick() override;

private:
  void Evaluate(QLineEdit* sender);

  TEpafCidList* FList = nullptr;
  QPointer<TEpafCidListEditForm> FListEditor;
};
