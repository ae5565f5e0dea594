/*
 * Drives the summary frame that edits one EPAF-to-CID slot at a time, straight in the live table.
 * Each edit change normalizes the box that changed. Evaluate then reads all three boxes and picks
 * the operation the action button will run: add, change, delete or none. The button runs that
 * operation on the table, emits OnListChange and re-evaluates, and the list button opens the list
 * editor on the same table.
 */
#include "editors/conversion/EpafCidSettings.h"

#include <QLabel>
#include <QLineEdit>

#include "codes/EpafCid.h"
#include "common/CommonUtils.h"
#include "editors/conversion/EpafCidListEdit.h"

TEpafCidSettingsFrame::TEpafCidSettingsFrame(TSettingsPanelFrame* owner)
    : TConversionSettingsFrame(owner, TConversionSide::EpafCid,
                               {ConversionText::CidCodeLabel, ConversionText::ZoneLabel,
                                ConversionText::EpafCodeLabel}) {
  setObjectName(QStringLiteral("TEpafCidSettingsFrame"));
}

void TEpafCidSettingsFrame::OnEditChange(QLineEdit* sender) {
  // The EPAF code is only trimmed, while the CID code and zone are also upper-cased; a null
  // sender, as after an operation, normalizes nothing and only re-evaluates.
  GuardedCall("TEpafCidSettingsFrame.OnEditChange", [&] {
    if (sender == EpafCodeEdit())
      Normalize(sender, sender->text().trimmed());
    else if (sender)
      Normalize(sender, sender->text().trimmed().toUpper());
    Evaluate(sender);
    EpafCodeCommentLabel()->setText(ConversionComment(FEpafCodeStr));
  });
}

// Example: typing an EPAF code whose slot holds CID A and zone B copies A and B into the boxes and
// offers delete. Changing the zone to another valid value then offers change, going back to B
// offers delete again, and an invalid zone offers nothing. An empty slot offers add once the CID
// code and zone are valid.
void TEpafCidSettingsFrame::Evaluate(QLineEdit* sender) {
  const std::string epaf = TextToDevice(EpafCodeEdit()->text());
  if (!EpafCid_IsValidEpafCodeStr(epaf)) {
    // No comment of an earlier code stays under a box that holds none.
    FEpafCodeStr.clear();
    SetOperation(opNone);
    return;
  }
  FEpafCodeStr = epaf;
  const TEpafCid* p = FList ? FList->GetItem(EpafCid_EpafCodeStrToNum(epaf)) : nullptr;
  FCidCodeStr = TextToDevice(CidCodeEdit()->text());
  FZoneNumberStr = TextToDevice(ZoneNumberEdit()->text());
  const bool valid = EpafCid_IsValidCidCodeStr(FCidCodeStr) && EpafCid_IsValidZoneNumberStr(FZoneNumberStr);
  if (!p || p->IsEmpty()) {
    SetOperation(valid ? opAdd : opNone);
  } else if (sender == EpafCodeEdit()) {
    const std::string cid = p->CidCodeStr(), zone = p->ZoneNumberStr();
    CidCodeEdit()->setText(DeviceToText(cid));
    ZoneNumberEdit()->setText(DeviceToText(zone));
    SetOperation(opDelete);
  } else if (!valid) {
    SetOperation(opNone);
  } else if (FCidCodeStr != p->CidCodeStr() || FZoneNumberStr != p->ZoneNumberStr()) {
    SetOperation(opChange);
  } else {
    SetOperation(opDelete);
  }
}

void TEpafCidSettingsFrame::OnOperationButtonClick() {
  GuardedCall("TEpafCidSettingsFrame.OnOperationButtonClick", [&] {
    if (!FList) return;
    // Copies of the values Evaluate last stored, so the operation keeps them even if the calls
    // below update the edit boxes and members.
    const std::string cid = FCidCodeStr, zone = FZoneNumberStr, epaf = FEpafCodeStr;
    TEpafCid* p = FList->GetItem(EpafCid_EpafCodeStrToNum(epaf));
    switch (FOperation) {
      case opAdd:
        FList->Add(cid, zone, epaf);
        emit OnListChange();
        // The new entry is looked up again after Add, so the boxes show it as the table holds it.
        if (const TEpafCid* e = FList->GetEpafCid(cid, zone, epaf))
          ShowEntry(*e);
        break;
      case opDelete:
        if (!ConfirmDelete()) break;
        if (p) {
          FList->DeleteActiveRecord(p);
          emit OnListChange();
          ClearEdits();
        }
        break;
      case opChange:
        if (p) {
          p->SetCidCodeStr(cid);
          p->SetZoneNumberStr(zone);
          emit OnListChange();
          ShowEntry(*p);
        }
        break;
      default: break;
    }
    // Recomputes the operation for the table's new state without changing any box's text.
    OnEditChange(nullptr);
  });
}

TEpafCidListEditForm* TEpafCidSettingsFrame::ListEditor() const { return FListEditor; }

void TEpafCidSettingsFrame::OnListButtonClick() {
  OpenListEditor(FListEditor, FList, "TEpaf2CidSettingsFrame.OnListButtonClick");
}
