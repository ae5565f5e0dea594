#pragma once
// Editor of the servers reached over GPRS (array ONLINE), their one exchange
// protocol, and the connection to the cloud service (group CLOUD), which is on
// only with the protocol "Korvan GSM III".
#include <cstdint>
#include <string>

#include "editors/framework/SettingsGrid.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

// Four rows for the first four servers; the fifth element has no row.
class TOnlineDS : public TGroupDataSource {
  Q_OBJECT
public:
  explicit TOnlineDS(TSetting* online, QObject* parent = nullptr);

  int GetRecordCount() const override;
  QVariant GetValue(int row, int column) const override;
  bool SetValue(int row, int column, const QVariant& value) override;
  bool IsLabelColumn(int column) const override { return column == 1; }

protected:
  const char* ClassName() const override { return "TOnlineDS"; }

private:
  TSetting* Record(int row) const;
  TSetting* FOnline;
};

class TOnlineSettingsFrame : public TSettingsFrame {
  Q_OBJECT
public:
  explicit TOnlineSettingsFrame(TSettingsPanelFrame* owner);

  // Shows or hides the cloud controls (and enables or disables their boxes).
  void SetExtendView(bool on);

  bool InitSettings() override;
  bool Apply() override;
  bool LoadParameters() override;
  void SetListToValues();
  void WriteToForm();
  void SetOnlineProtocolComboBox();

  QTableView* View;
  QComboBox* OnlineProtocolCB;
  QLabel* CloudSettingsTitleLabel;
  QLabel* CloudAddressTitleLabel;
  QLabel* CloudPortTitleLabel;
  QLineEdit* CloudAddressEdit;
  QLineEdit* CloudPortEdit;

private:
  void InitColumn();
  void OnOnlineProtocolCBChange();

  TSetting* FOnline = nullptr;
  TSetting* FCloudEnabled = nullptr;
  TSetting* FCloudAddr = nullptr;
  TSetting* FCloudPort = nullptr;
  std::string FCloudAddrValue;
  std::string FCloudPortValue;
  uint8_t FProtocolValue = 0;
  TOnlineDS* FDataSource = nullptr;
};
