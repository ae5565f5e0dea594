/*
 * Implements the summary frame that edits one CID-to-EPAF conversion directly in the live table
 * FList. Each box change goes through OnEditChange, which normalises the box text. It then calls
 * Evaluate, which caches the valid codes and picks the operation (add, change, delete or none) for
 * the operation button. OnOperationButtonClick applies that operation to FList, emits OnListChange
 * and re-runs OnEditChange with no sender to re-evaluate. OnListButtonClick opens the list editor
 * on the same table.
 */
#include "editors/conversion/CidEpafSettings.h"

#include <QLabel>
#include <QLineEdit>

#include "codes/CidEpaf.h"
#include "common/CommonUtils.h"
#include "editors/conversion/CidEpafListEdit.h"

TCidEpafSettingsFrame::TCidEpafSettingsFrame(TSettingsPanelFrame* owner)
    : TConversionSettingsFrame(owner, TConversionSide::CidEpaf,
                               {ConversionText::CidCodeLabel, ConversionText::AnyZoneLabel,
                                ConversionText::ExcludedEpafLabel}) {
  setObjectName(QStringLiteral("TCidEpafSettingsFrame"));
}

void TCidEpafSettingsFrame::OnEditChange(QLineEdit* sender) {
  GuardedCall("TCidEpafSettingsFrame.OnEditChange", [&] {
    if (sender == CidCodeEdit()) {
      Normalize(sender, sender->text().trimmed().toUpper());
    } else if (sender == ZoneNumberEdit()) {
      // "xx" (any zone) is only recognised in lower case.
      const QString zone = sender->text().trimmed();
      Normalize(sender, zone.contains(u'x') ? zone : zone.toUpper());
    } else if (sender == EpafCodeEdit()) {
      Normalize(sender, sender->text().trimmed());
      // Only the EPAF box updates FEpafCodeStr. The CID and zone caches are set by Evaluate, and
      // only once both are valid.
      FEpafCodeStr = TextToDevice(sender->text());
    }
    Evaluate(sender);
    // With a null sender, as after an operation, no branch above matches, so only Evaluate and the
    // comment refresh run.
    EpafCodeCommentLabel()->setText(ConversionComment(FEpafCodeStr));
  });
}

void TCidEpafSettingsFrame::Evaluate(QLineEdit* sender) {
  const std::string cid = TextToDevice(CidCodeEdit()->text());
  const std::string zone = TextToDevice(ZoneNumberEdit()->text());
  // Until both code and zone are valid, the cached FCidCodeStr and FZoneNumberStr keep their
  // previous values and no operation is offered.
  if (!CidEpaf_IsValidCidCodeStr(cid) || !CidEpaf_IsValidZoneNumberStr(zone)) {
    SetOperation(opNone);
    return;
  }
  FCidCodeStr = cid;
  FZoneNumberStr = zone;
  const TCidEpaf* e = FList ? FList->GetByCidCodeZoneNumber(cid, zone) : nullptr;
  if (!e) {
    // A code and zone not yet in the table can be added only together with a valid EPAF code.
    SetOperation(CidEpaf_IsValidEpafCodeStr(FEpafCodeStr) ? opAdd : opNone);
    return;
  }
  if (sender == CidCodeEdit() || sender == ZoneNumberEdit()) {
    const QString epaf = DeviceToText(e->EpafCodeStr());
    // A changed box runs this handler again for the EPAF box, which sets the
    // operation; a box that already shows the code is judged right here.
    if (EpafCodeEdit()->text() != epaf) {
      EpafCodeEdit()->setText(epaf);
      return;
    }
  }
  // With an existing entry: an invalid EPAF code offers nothing, a different valid code offers
  // change, and the stored code itself offers delete.
  if (!CidEpaf_IsValidEpafCodeStr(FEpafCodeStr))
    SetOperation(opNone);
  else if (FEpafCodeStr != e->EpafCodeStr())
    SetOperation(opChange);
  else
    SetOperation(opDelete);
}

void TCidEpafSettingsFrame::OnOperationButtonClick() {
  GuardedCall("TCid2EpafSettingsFrame.OnOperationButtonClick", [&] {
    if (!FList) return;
    // The cached texts may change while the boxes are refilled below.
    const std::string cid = FCidCodeStr, zone = FZoneNumberStr, epaf = FEpafCodeStr;
    switch (FOperation) {
      case opAdd:
        // After adding, the new entry is looked up by all three codes and shown in the boxes.
        FList->Add(cid, zone, epaf);
        emit OnListChange();
        if (const TCidEpaf* e = FList->GetCidEpaf(cid, zone, epaf))
          ShowEntry(*e);
        break;
      case opDelete:
        // When ConfirmDelete returns false nothing is removed, but the boxes are still
        // re-evaluated at the end.
        if (!ConfirmDelete()) break;
        if (TCidEpaf* e = FList->GetCidEpaf(cid, zone, epaf)) {
          FList->Delete(e);
          emit OnListChange();
          ClearEdits();
        }
        break;
      case opChange:
        if (TCidEpaf* e = FList->GetByCidCodeZoneNumber(cid, zone)) {
          e->SetEpafCode(epaf);
          emit OnListChange();
          ShowEntry(*e);
        }
        break;
      default: break;
    }
    // Re-evaluates the operation for the boxes' current texts now that the table may have changed.
    OnEditChange(nullptr);
  });
}

TCidEpafListEditForm* TCidEpafSettingsFrame::ListEditor() const { return FListEditor; }

void TCidEpafSettingsFrame::OnListButtonClick() {
  OpenListEditor(FListEditor, FList, "TCid2EpafSettingsFrame.OnListButtonClick");
}
