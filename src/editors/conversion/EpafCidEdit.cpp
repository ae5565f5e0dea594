/*
 * Implements the dialog that adds one EPAF-to-CID conversion from its base dialog's CID code, zone
 * and EPAF code boxes. While the user types, OK stays enabled only when all three trimmed entries
 * pass the EpafCid validators, with the CID code and zone checked in upper case. On close the
 * entries are checked again and stored. They are then compared with the slot that the EPAF number
 * selects in the list set through SetEpaf2CidList.
 */
#include "editors/conversion/EpafCidEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "codes/CodesText.h"
#include "codes/EpafCid.h"
#include "common/CommonUtils.h"
#include "editors/framework/SettingsFrame.h"

TEpafCidEditForm::TEpafCidEditForm(QWidget* parent, IMessageBoxes* messages)
    : TConversionEditDialog(TConversionSide::EpafCid,
                            {ConversionText::CidCodeLabel, ConversionText::ZoneLabel, ConversionText::EpafCodeLabel},
                            "EpafCodeEdit", parent, messages) {
  setObjectName(QStringLiteral("TEpafCidEditForm"));
  OnFormCreate();
  // Each of the three boxes re-runs the OK check and the EPAF comment on every change.
  for (QLineEdit* edit : {EpafCodeEdit(), CidCodeEdit(), ZoneNumberEdit()})
    connect(edit, &QLineEdit::textChanged, this, &TEpafCidEditForm::OnEditsChange);
}

void TEpafCidEditForm::OnEditsChange() {
  OkButton()->setEnabled(EpafCid_IsValidCidCodeStr(Codes_UpperAscii(TrimmedText(CidCodeEdit()))) &&
                         EpafCid_IsValidZoneNumberStr(Codes_UpperAscii(TrimmedText(ZoneNumberEdit()))) &&
                         EpafCid_IsValidEpafCodeStr(TrimmedText(EpafCodeEdit())));
  EpafCodeCommentLabel()->setText(ConversionComment(TrimmedText(EpafCodeEdit())));
}

bool TEpafCidEditForm::OnFormCloseQuery() {
  return GuardedCall("TEpafCidEditForm.OnFormCloseQuery", false, [&] {
    const std::string epaf = TrimmedText(EpafCodeEdit());
    const std::string code = Codes_UpperAscii(TrimmedText(CidCodeEdit()));
    const std::string zone = Codes_UpperAscii(TrimmedText(ZoneNumberEdit()));
    // The EPAF code is checked first, then the CID code, then the zone, so the message names the
    // first bad field in that order.
    if (!EpafCid_IsValidEpafCodeStr(epaf)) return Refuse(ConversionText::WrongEpafCode);
    if (!EpafCid_IsValidCidCodeStr(code)) return Refuse(ConversionText::WrongCidCode);
    if (!EpafCid_IsValidZoneNumberStr(zone)) return Refuse(ConversionText::WrongZone);
    FCidCodeStr = code;
    FZoneNumberStr = zone;
    FEpafCodeStr = epaf;
    const uint16_t k = EpafCid_EpafCodeStrToNum(epaf);
    // Without a list, or with an empty slot, every valid entry is accepted.
    const TEpafCid* p = FList ? FList->GetItem(k) : nullptr;
    if (!p || p->IsEmpty()) return true;
    // A taken slot always refuses: with other values the message shows what the slot already
    // holds, with the same values an informational notice says the pair exists.
    if (p->CidCodeStr() != code || p->ZoneNumberStr() != zone)
      return Refuse(ConversionText::EpafCidExistsOther.arg(DeviceToText(epaf), DeviceToText(p->CidCodeStr()),
                                                           DeviceToText(p->ZoneNumberStr())));
    return Refuse(ConversionText::EpafCidExistsSame.arg(DeviceToText(epaf), DeviceToText(code), DeviceToText(zone)),
                  convIconInformation);
  });
}
