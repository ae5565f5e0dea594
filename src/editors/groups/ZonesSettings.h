#pragma once
// Editor of one of the device's four zones (element of the array ZONE): line
// type, insensitivity time and, in a grid, the transition type, Contact ID
// code and interval of the states "Норма" and "Тревога".
#include <cstdint>

#include "editors/framework/SettingsGrid.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The zone's states 0 and 1 over its three state arrays.
class TZoneDS : public TGroupDataSource {
  Q_OBJECT
public:
  TZoneDS(TSetting* recovery, TSetting* type, TSetting* code, QObject* parent = nullptr);

  int GetRecordCount() const override { return 2; }
  QVariant GetValue(int row, int column) const override;
  bool SetValue(int row, int column, const QVariant& value) override;
  bool IsLabelColumn(int column) const override { return column == 1; }
  // The label the editor's checks give the states of a column (2 type, 3 code, 4 interval).
  static const char* StateLabel(int column);

protected:
  const char* ClassName() const override { return "TZoneDS"; }

private:
  TSetting* ColumnArray(int column) const;

  TSetting* FRecovery;
  TSetting* FType;
  TSetting* FCode;
};

class TZonesSettingsFrame : public TSettingsFrame {
  Q_OBJECT
public:
  explicit TZonesSettingsFrame(TSettingsPanelFrame* owner);

  // The zone this frame edits, 0 ... 3; set by the host before InitSettings.
  void SetZoneNumber(int zone) { FZone = zone; }
  int ZoneNumber() const { return FZone; }

  bool InitSettings() override;
  bool Apply() override;
  bool LoadParameters() override;
  void SetListToValues();
  void WriteToForm();
  // The zone's line type, insensitivity time and all four states take their
  // defaults at once; the end-of-line setting keeps its value.
  void OnResetButtonClick();

  // The check items of the "Тип" column.
  static QList<TCheckListItem> StateTypeItems();

  QComboBox* LineTypeCB;
  QLineEdit* DeadTimeEdit;
  QPushButton* ResetButton;
  QTableView* View;

private:
  void InitColumn();
  bool CheckStates(TSetting* array, const char* label);

  int FZone = 0;
  TSetting* FLineType = nullptr;
  TSetting* FEolResister = nullptr;
  TSetting* FDeadTime = nullptr;
  TSetting* FStateRecovery = nullptr;
  TSetting* FStateType = nullptr;
  TSetting* FStateCode = nullptr;
  uint32_t FLineTypeValue = 0;
  uint32_t FDeadTimeValue = 0;
  TZoneDS* FDataSource = nullptr;
};
