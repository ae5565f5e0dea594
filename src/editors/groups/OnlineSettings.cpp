/*
 * Edits a table of servers, one exchange protocol shared by all of them, and the cloud address and
 * port. TOnlineDS maps table rows to server elements by tag and converts the port between stored
 * text and a number, writing edited cells straight into the tree. InitSettings binds the tree
 * nodes and must succeed first; SetListToValues caches tree values and calls WriteToForm, and
 * Apply validates every server, writes the chosen protocol into each, derives the cloud switch
 * from it and then stores the cloud address and port.
 */
#include "editors/groups/OnlineSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "common/Exceptions.h"
#include "config/Settings.h"
#include "editors/groups/CspSettings.h"
#include "editors/framework/GroupFrameControls.h"
#include "editors/framework/SettingsKeyFilter.h"

namespace {
constexpr int onlineTag = 3, cloudTag = 26;
constexpr int addrField = 0, portField = 1, protocolField = 2;
}  // namespace

TOnlineDS::TOnlineDS(TSetting* online, QObject* parent) : TGroupDataSource(parent), FOnline(online) {
  SetColumns({QString(), QStringLiteral("Адрес"), QStringLiteral("Порт")});
}

// One child fewer than the array holds is shown, so an array of five children gives four rows; a
// missing array gives none.
int TOnlineDS::GetRecordCount() const { return FOnline ? std::max(0, FOnline->Children.Count() - 1) : 0; }

TSetting* TOnlineDS::Record(int row) const {
  TSetting* element = FOnline ? FOnline->GetListSettingByTag(row) : nullptr;
  // Rows are looked up by element tag, not by position; a tag with no element, or one that is no
  // record, yields an empty row.
  return IsRecordElement(element) ? element : nullptr;
}

QVariant TOnlineDS::GetValue(int row, int column) const {
  const TSetting* element = Record(row);
  if (!element) return {};
  switch (column) {
    // The caption counts from 1: row 0 reads "Сервер 1".
    case 1: return QStringLiteral("Сервер %1").arg(row + 1);
    case 2: return GetSettingValue(element, addrField);
    case 3: {
      const QString port = GetSettingValue(element, portField);
      if (port.isEmpty()) return {};
      bool ok = false;
      const int number = port.toInt(&ok);
      // For stored text such as "80a" toInt fails, and the error is only logged, not raised.
      if (!ok) {
        // Shown empty; the stored text stays as it is.
        WriteErrLog("EConvertError", "'" + port.toStdString() + "' is not a valid integer value", "TOnlineDS.GetValue");
        return {};
      }
      return number;
    }
    default: return {};
  }
}

bool TOnlineDS::SetValue(int row, int column, const QVariant& value) {
  TSetting* element = Record(row);
  if (!element) return false;
  if (column == 2) {
    SetSettingValue(element, addrField, value);
    return true;
  }
  if (column != 3) return false;
  TSetting* port = element->GetListSettingByTag(portField);
  if (!port) return false;
  // A blank cell clears the port text instead of being refused.
  if (value.isNull() || value.toString().trimmed().isEmpty()) {
    port->SetStrValue(std::string());
    return true;
  }
  bool ok = false;
  // Parsing and printing again normalizes the text, so " 0080 " is stored as "80"; text that is no
  // number is refused and the old text kept.
  const qlonglong number = value.toString().trimmed().toLongLong(&ok);
  if (!ok) return false;
  port->SetStrValue(std::to_string(number));
  return true;
}

TOnlineSettingsFrame::TOnlineSettingsFrame(TSettingsPanelFrame* owner) : TSettingsFrame(owner) {
  setObjectName(QStringLiteral("OnlineSettingsFrame"));
  resize(660, 136);
  setFixedHeight(136);
  View = new QTableView(this);
  View->setObjectName(QStringLiteral("View"));
  View->setAccessibleName(QStringLiteral("Серверы"));
  View->setGeometry(12, 3, 325, 97);
  View->setItemDelegateForColumn(2, new TDigitsDelegate(View, 9));
  RouteWheelOf(View);
  QLabel* l = PlaceLabel(this, "OnlineProtocolTitleLabel", QStringLiteral("Протокол обмена"), 12, 111);
  OnlineProtocolCB = PlaceCombo(this, "OnlineProtocolCB", 119, 108, 218, l);
  CloudSettingsTitleLabel =
      PlaceLabel(this, "CloudSettingsTitleLabel", QStringLiteral("Подключение к Облаку"), 440, 11);
  CloudAddressTitleLabel = PlaceLabel(this, "CloudAddressTitleLabel", QStringLiteral("Адрес сервера"), 364, 39);
  CloudAddressEdit = PlaceEdit(this, "CloudAddressEdit", 452, 36, 193, CloudAddressTitleLabel);
  CloudPortTitleLabel = PlaceLabel(this, "CloudPortTitleLabel", QStringLiteral("Порт сервера"), 364, 67);
  CloudPortEdit = PlaceEdit(this, "CloudPortEdit", 452, 64, 193, CloudPortTitleLabel);
  new TDigitKeyFilter(CloudPortEdit, -1);
  MakeRoomForLabels(this, {l}, OnlineProtocolCB);
  MakeRoomForLabels(this, {CloudAddressTitleLabel, CloudPortTitleLabel}, CloudAddressEdit);
  // Tab order: the port box, the address box, then the protocol.
  setTabOrder(View, CloudPortEdit);
  setTabOrder(CloudPortEdit, CloudAddressEdit);
  setTabOrder(CloudAddressEdit, OnlineProtocolCB);
  // Value 0 is the protocol that shows the cloud controls; these values are what each server's
  // protocol field holds.
  FillComboNumbers(OnlineProtocolCB, {{QStringLiteral("Korvan GSM III"), 0}, {QStringLiteral("Korvan GSM II"), 1}});
  connect(OnlineProtocolCB, &QComboBox::currentIndexChanged, this, [this] { OnOnlineProtocolCBChange(); });
  SetOnlineProtocolComboBox();
}

void TOnlineSettingsFrame::SetExtendView(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{CloudSettingsTitleLabel, CloudAddressTitleLabel,
                                                    CloudPortTitleLabel, CloudAddressEdit, CloudPortEdit})
    w->setVisible(on);
  CloudAddressEdit->setEnabled(on);
  CloudPortEdit->setEnabled(on);
}

void TOnlineSettingsFrame::OnOnlineProtocolCBChange() { SetExtendView(ComboNumber(OnlineProtocolCB, 0) == 0); }

void TOnlineSettingsFrame::SetOnlineProtocolComboBox() {
  // The handler is called directly because selecting the index that is already current emits no
  // currentIndexChanged, and the cloud controls must still follow the value.
  if (SelectComboNumber(OnlineProtocolCB, FProtocolValue)) OnOnlineProtocolCBChange();
}

void TOnlineSettingsFrame::InitColumn() {
  View->setModel(FDataSource);
  SetupSettingsGrid(View, {80, 190, 50});
}

bool TOnlineSettingsFrame::InitSettings() {
  return GuardedCall("TOnlineSettingsFrame.InitSettings", false, [&] {
    TSettingsList* list = SettingsList();
    if (!list) return false;
    // The cloud switch may be missing, since Apply checks it before use; the server array, address
    // and port are required.
    FOnline = list->GetSetting(0, onlineTag, -1, -1, -1);
    FCloudEnabled = list->GetSetting(1, cloudTag, 0, -1, -1);
    FCloudAddr = list->GetSetting(1, cloudTag, 1, -1, -1);
    FCloudPort = list->GetSetting(1, cloudTag, 2, -1, -1);
    if (!FOnline || !FCloudAddr || !FCloudPort) return false;
    // The data source is created once, bound to the array found on the first successful call, and
    // reused afterwards.
    View->setUpdatesEnabled(false);
    if (!FDataSource) {
      FDataSource = new TOnlineDS(FOnline, this);
      InitColumn();
    }
    View->setUpdatesEnabled(true);
    SetListToValues();
    return true;
  });
}

void TOnlineSettingsFrame::SetListToValues() {
  FCloudAddrValue = FCloudAddr->GetStrValue();
  FCloudPortValue = FCloudPort->GetStrValue();
  // The one protocol comes from all elements, also the one without a row: protocols 0, 0, 1, 0, 0
  // give 1.
  FProtocolValue = 0;
  for (int e = 0; e < FOnline->Children.Count(); ++e)
    if (FOnline->Children.GetItem(e)->GetListIntValueByTag(protocolField) == 1) FProtocolValue = 1;
  WriteToForm();
}

void TOnlineSettingsFrame::WriteToForm() {
  CloudAddressEdit->setText(DeviceToText(FCloudAddrValue));
  CloudPortEdit->setText(DeviceToText(FCloudPortValue));
  if (FDataSource) FDataSource->DataChanged();
  SetOnlineProtocolComboBox();
}

bool TOnlineSettingsFrame::LoadParameters() {
  return GuardedCall("TOnlineSettingsFrame.LoadParameters", false, [&] {
    SetListToValues();
    return true;
  });
}

bool TOnlineSettingsFrame::Apply() {
  return GuardedCall("TOnlineSettingsFrame.Apply", false, [&] {
    if (!FOnline) return false;
    // Every server is checked and takes the protocol, also the one no row shows.
    for (int e = 0; e < FOnline->Children.Count(); ++e) {
      TSetting* element = FOnline->Children.GetItem(e);
      if (!IsRecordElement(element)) continue;
      const struct {
        int Field;
        const char* Label;
      } strings[] = {{addrField, "Адрес"}, {portField, "Порт"}};
      for (const auto& s : strings) {
        const TSetting* node = element->GetListSettingByTag(s.Field);
        // Stored texts are checked as the table left them; the first failing field selects its
        // cell when that server has a row.
        if (node && !SettingsEdit::CheckString(node, node->GetStrValue(), QString::fromUtf8(s.Label), this)) {
          if (FDataSource && element->SelfTag < FDataSource->GetRecordCount())
            View->setCurrentIndex(FDataSource->index(element->SelfTag, s.Field + 1));
          FocusControl(View);
          return false;
        }
      }
      int64_t protocol = 0;
      // The combo's number is checked against each element's own protocol node and written into
      // each, so all servers end with one protocol.
      if (!SettingsEdit::CheckNumberEdit(element->GetListSettingByTag(protocolField), OnlineProtocolCB,
                                         QStringLiteral("Протокол обмена"), this, protocol)) {
        FocusControl(OnlineProtocolCB);
        return false;
      }
      FProtocolValue = static_cast<uint8_t>(protocol);
      element->SetListIntValueByTag(protocolField, protocol);
    }
    // The switch is the inverse of the protocol: protocol 0 stores 1, protocol 1 stores 0.
    if (FCloudEnabled) FCloudEnabled->SetIntValue(FProtocolValue != 0 ? 0 : 1);
    std::string text;
    // The servers and the cloud switch are already written when an address or port check fails
    // here, so a failed Apply leaves them changed.
    if (!SettingsEdit::CheckStringEdit(FCloudAddr, CloudAddressEdit, QStringLiteral("Адрес сервера"), this, text)) {
      FocusControl(CloudAddressEdit);
      return false;
    }
    FCloudAddrValue = text;
    FCloudAddr->SetStrValue(text);
    if (!SettingsEdit::CheckStringEdit(FCloudPort, CloudPortEdit, QStringLiteral("Порт сервера"), this, text)) {
      FocusControl(CloudPortEdit);
      return false;
    }
    FCloudPortValue = text;
    FCloudPort->SetStrValue(text);
    return true;
  });
}
