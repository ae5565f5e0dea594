#pragma once
// The dialog that adds one EPAF-to-CID conversion: OK only for valid input,
// and an EPAF code whose slot is taken is refused.
#include "editors/conversion/ConversionEditDialog.h"

class TEpafCidList;

class TEpafCidEditForm : public TConversionEditDialog {
  Q_OBJECT
public:
  explicit TEpafCidEditForm(QWidget* parent = nullptr, IMessageBoxes* messages = nullptr);
  void SetEpaf2CidList(const TEpafCidList* table) { FList = table; }

  void OnEditsChange() override;

protected:
  bool OnFormCloseQuery() override;

private:
  const TEpafCidList* FList = nullptr;
};
