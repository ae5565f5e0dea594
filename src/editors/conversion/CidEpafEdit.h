#pragma once
// The dialog that adds one CID-to-EPAF conversion: OK only for valid input,
// and a code and zone the table already converts are refused.
#include "editors/conversion/ConversionEditDialog.h"

class TCidEpafTypesList;

class TCidEpafEditForm : public TConversionEditDialog {
  Q_OBJECT
public:
  explicit TCidEpafEditForm(QWidget* parent = nullptr, IMessageBoxes* messages = nullptr);
  // The table tested for duplicates (not owned).
  void SetCid2EpafList(const TCidEpafTypesList* table) { FList = table; }

  void OnEditsChange() override;
  void OnEpadCodeEditChange();

protected:
  bool OnFormCloseQuery() override;

private:
  const TCidEpafTypesList* FList = nullptr;
};
