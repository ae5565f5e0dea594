/*
 * Implements the dialog that adds one CID-to-EPAF conversion, built on the shared conversion edit
 * dialog. The constructor builds the three boxes through the base, clears them with OnFormCreate
 * and wires each box's textChanged to a handler. CID and zone changes re-run OnEditsChange, while
 * EPAF changes first refresh the comment label. OnEditsChange only enables or disables OK.
 * OnFormCloseQuery runs when the dialog is accepted: it repeats the checks, stores the normalised
 * texts and refuses a code and zone that FList already converts.
 */
#include "editors/conversion/CidEpafEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "codes/CidEpaf.h"
#include "codes/CodesText.h"
#include "common/CommonUtils.h"
#include "editors/framework/SettingsFrame.h"

TCidEpafEditForm::TCidEpafEditForm(QWidget* parent, IMessageBoxes* messages)
    : TConversionEditDialog(TConversionSide::CidEpaf,
                            {ConversionText::CidCodeLabel, ConversionText::AnyZoneLabel,
                             ConversionText::ExcludedEpafLabel},
                            "EpadCodeEdit", parent, messages) {
  setObjectName(QStringLiteral("TCidEpafEditForm"));
  // Called here, not from the base constructor, so that its virtual OnEditsChange call reaches
  // this class's override. It runs before the connects below, so clearing the boxes triggers none
  // of these handlers.
  OnFormCreate();
  connect(CidCodeEdit(), &QLineEdit::textChanged, this, &TCidEpafEditForm::OnEditsChange);
  connect(ZoneNumberEdit(), &QLineEdit::textChanged, this, &TCidEpafEditForm::OnEditsChange);
  connect(EpafCodeEdit(), &QLineEdit::textChanged, this, &TCidEpafEditForm::OnEpadCodeEditChange);
}

void TCidEpafEditForm::OnEpadCodeEditChange() {
  EpafCodeCommentLabel()->setText(ConversionComment(TrimmedText(EpafCodeEdit())));
  OnEditsChange();
}

void TCidEpafEditForm::OnEditsChange() {
  // The CID code is upper-cased before the check, as OnFormCloseQuery will store it, so a
  // lower-case CID code still enables OK. The zone and EPAF code are only trimmed.
  OkButton()->setEnabled(CidEpaf_IsValidCidCodeStr(Codes_UpperAscii(TrimmedText(CidCodeEdit()))) &&
                         CidEpaf_IsValidZoneNumberStr(TrimmedText(ZoneNumberEdit())) &&
                         CidEpaf_IsValidEpafCodeStr(TrimmedText(EpafCodeEdit())));
}

bool TCidEpafEditForm::OnFormCloseQuery() {
  // Each failed check shows its message through Refuse and returns false, which makes done keep
  // the dialog open.
  return GuardedCall("TCidEpafEditForm.OnFormCloseQuery", false, [&] {
    const std::string code = Codes_UpperAscii(TrimmedText(CidCodeEdit()));
    const std::string zone = TrimmedText(ZoneNumberEdit());
    const std::string epaf = TrimmedText(EpafCodeEdit());
    if (!CidEpaf_IsValidCidCodeStr(code)) return Refuse(ConversionText::WrongCidCode);
    if (!CidEpaf_IsValidZoneNumberStr(zone)) return Refuse(ConversionText::WrongZone);
    // The code is checked as it will be stored: a lower-case code is no EPAF code.
    if (!CidEpaf_IsValidEpafCodeStr(epaf)) return Refuse(ConversionText::WrongEpafCode);
    FCidCodeStr = code;
    // The table keeps a zone in its shortest form (05 as 5, an empty zone as
    // xx): duplicates are looked for, and the new entry found, in that form.
    FZoneNumberStr = CidEpaf_ZoneNumberToStr(CidEpaf_ZoneNumberStrToNum(zone));
    FEpafCodeStr = epaf;
    // Without a table there is nothing to compare against, so the entry is accepted.
    const TCidEpaf* e = FList ? FList->GetByCidCodeZoneNumber(FCidCodeStr, FZoneNumberStr) : nullptr;
    if (!e) return true;
    // An existing entry for this code and zone always refuses the add. Only the message and icon
    // differ: an error naming the EPAF code already there, or information when that code is the
    // one typed.
    const QString args[] = {DeviceToText(FCidCodeStr), DeviceToText(FZoneNumberStr), DeviceToText(e->EpafCodeStr())};
    if (e->EpafCodeStr() != FEpafCodeStr)
      return Refuse(ConversionText::CidEpafExistsOther.arg(args[0], args[1], args[2]));
    return Refuse(ConversionText::CidEpafExistsSame.arg(args[0], args[1], args[2]), convIconInformation);
  });
}
