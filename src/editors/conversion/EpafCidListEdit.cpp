#include "editors/conversion/EpafCidListEdit.h"

#include "codes/EpafCid.h"
#include "common/CommonUtils.h"
#include "editors/conversion/EpafCidEdit.h"

TEpafCidListDS::TEpafCidListDS(QObject* parent) : TConversionListDS(parent) {
  SetColumns({ConversionText::EpafCodeLabel, ConversionText::CidCodeLabel, ConversionText::ZoneLabel,
              ConversionText::EpafDescColumn});
}

std::vector<TConversionListDS::TRow> TEpafCidListDS::ReadRows() const {
  std::vector<TRow> rows;
  if (!FList) return rows;
  rows.reserve(FList->ActiveCount());
  // The active slots in slot order: what GetActiveRecord gives row by row.
  for (int k = 0; k < FList->Count(); ++k) {
    const TEpafCid* p = FList->GetItem(k);
    if (!p || p->IsEmpty()) continue;
    rows.push_back({DeviceToText(p->EpafCodeStr()), DeviceToText(p->CidCodeStr()), DeviceToText(p->ZoneNumberStr()),
                    ConversionComment(p->EpafCodeStr())});
  }
  return rows;
}

namespace {
const TConversionListEditForm::TNames EpafCidNames{"TEpafCidListEditForm", "TEpaf2CidListEditForm.OnCompare",
                                                    "AddUpdateEpafCidButton", "DeleteEpafCidButton"};
}

TEpafCidListEditForm::TEpafCidListEditForm(QWidget* parent, IMessageBoxes* messages)
    : TConversionListEditForm(TConversionSide::EpafCid, EpafCidNames, parent, messages),
      FList(std::make_unique<TEpafCidList>()) {}

TEpafCidListEditForm::~TEpafCidListEditForm() { Grid()->SetSource(nullptr); }

void TEpafCidListEditForm::SetEpaf2CidList(const TEpafCidList* table) {
  GuardedCall("TEpafCidListEditForm.SetEpaf2CidList", [&] {
    if (!table) {
      FList.reset();
    } else {
      if (!FList) FList = std::make_unique<TEpafCidList>();
      FList->Assign(table);
    }
    if (FDataSource) {
      FDataSource->SetList(FList.get());
      FDataSource->Refresh();
    }
  });
}

void TEpafCidListEditForm::SetActive(bool active) {
  GuardedCall("TEpafCidListEditForm.SetActive", [&] {
    FActive = active;
    if (!active) return;
    if (!FDataSource) FDataSource = new TEpafCidListDS(this);
    InitColumn();
  });
}

void TEpafCidListEditForm::InitColumn() {
  GuardedCall("TEpafCidListEditForm.InitColumn", [&] {
    FDataSource->SetList(FList.get());
    FDataSource->Refresh();
    BindGrid(FDataSource, {80, 120, 150, 375});
  });
}

void TEpafCidListEditForm::OnAddUpdateEpafCidButtonClick() {
  GuardedCall("TEpafCidListEditForm.OnNewEpaf2CidButtonClick", [&] {
    if (!FList || !FDataSource) return;
    auto* dialog = new TEpafCidEditForm(this, FMessages);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->SetEpaf2CidList(FList.get());
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
      GuardedCall("TEpafCidListEditForm.OnNewEpaf2CidButtonClick", [&] {
        if (!FList) return;
        FList->Add(dialog->CidCodeStr(), dialog->ZoneNumberStr(), dialog->EpafCodeStr());
        FDataSource->Refresh();
        SelectByObjCompany(FList->GetEpafCid(dialog->CidCodeStr(), dialog->ZoneNumberStr(), dialog->EpafCodeStr()));
      });
    });
    dialog->open();
  });
}

void TEpafCidListEditForm::OnDeleteEpafCidButtonClick() {
  GuardedCall("TEpafCidListEditForm.OnDeleteEpafCidButtonClick", [&] {
    TEpafCid* entry = GetSelectedObjCompany();
    const int row = Grid()->FocusedRow();
    if (!entry || row < 0) return;
    if (!ConfirmDelete()) return;
    FList->DeleteActiveRecord(entry);
    RefreshAfterDelete(FDataSource, row);
  });
}

TEpafCid* TEpafCidListEditForm::GetSelectedObjCompany() const {
  return GuardedCall("TEpafCidListEditForm.GetSelectedObjCompany", static_cast<TEpafCid*>(nullptr),
                     [&]() -> TEpafCid* {
                       const int record = Grid()->FocusedRecord();
                       return record >= 0 && FList ? FList->GetActiveRecord(record) : nullptr;
                     });
}

void TEpafCidListEditForm::SelectByObjCompany(const TEpafCid* entry) {
  GuardedCall("TEpafCidListEditForm.SelectByObjCompany", [&] {
    if (!entry || !FList) return;
    const auto same = [entry](const TEpafCid* p) {
      return p && p->CidCodeStr() == entry->CidCodeStr() && p->ZoneNumber() == entry->ZoneNumber() &&
             p->EpafCodeStr() == entry->EpafCodeStr();
    };
    if (same(GetSelectedObjCompany())) return;
    for (int r = 0; r < FList->ActiveCount(); ++r)
      if (same(FList->GetActiveRecord(r))) {
        Grid()->FocusRecord(r);
        return;
      }
  });
}
