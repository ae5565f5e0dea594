#pragma once
// Editor of the mobile operator presets (array CSP): six operators of seven
// text fields in one grid whose cells write straight into the settings tree.
#include "editors/framework/SettingsGrid.h"

class QPushButton;
class QTableView;

class TCspDS : public TGroupDataSource {
  Q_OBJECT
public:
  explicit TCspDS(TSetting* csp, QObject* parent = nullptr);

  int GetRecordCount() const override;
  QVariant GetValue(int row, int column) const override;
  bool SetValue(int row, int column, const QVariant& value) override;
  bool IsLabelColumn(int column) const override { return column == 1; }

protected:
  const char* ClassName() const override { return "TCspDS"; }

private:
  TSetting* Record(int row) const;
  TSetting* FCsp;
};

class TCspSettingsFrame : public TSettingsFrame {
  Q_OBJECT
public:
  explicit TCspSettingsFrame(TSettingsPanelFrame* owner);

  bool InitSettings() override;
  bool Apply() override;
  bool LoadParameters() override;
  void SetListToValues();
  void WriteToForm();
  // Every operator takes the presets of the schema at once.
  void OnResetButtonClick();

  QTableView* View;
  QPushButton* ResetButton;

private:
  void InitColumn();

  TSetting* FCsp = nullptr;
  TCspDS* FDataSource = nullptr;
};

// An element of an array of records (operators, servers): it has fields.
bool IsRecordElement(const TSetting* element);
