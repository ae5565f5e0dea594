#pragma once
// What the CSD and voice call editors share: element 0 of a group of call
// parameters in the left column and the four telephone numbers of element 0
// of the matching numbers group in the right column. Elements 1 and 2 keep
// whatever values they hold.
#include <QList>
#include <cstdint>
#include <string>

#include "editors/framework/SettingsFrame.h"

class QLabel;
class QLineEdit;

class TCallListSettingsFrame : public TSettingsFrame {
  Q_OBJECT
public:
  // One parameter of the left column: its tag, the label's control name and
  // text, the edit box's control name.
  struct TParam {
    int Tag;
    const char* LabelName;
    const char* LabelText;
    const char* EditName;
  };

  bool InitSettings() override;
  bool Apply() override;
  bool LoadParameters() override;
  void SetListToValues();
  void WriteToForm();

  // The left column's edit boxes in table order, then Number1Edit ... Number4Edit.
  QList<QLineEdit*> ParamEdits;
  QList<QLineEdit*> NumberEdits;

protected:
  TCallListSettingsFrame(TSettingsPanelFrame* owner, const char* objectName, int height, int groupTag,
                         int numbersTag, const QList<TParam>& params);

private:
  int FGroupTag;
  int FNumbersTag;
  QList<TParam> FParams;
  QList<TSetting*> FParamNodes;
  QList<TSetting*> FNumberNodes;
  QList<uint8_t> FParamValues;
  QList<std::string> FNumberValues;
};
