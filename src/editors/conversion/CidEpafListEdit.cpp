#include "editors/conversion/CidEpafListEdit.h"

#include "codes/CidEpaf.h"
#include "common/CommonUtils.h"
#include "editors/conversion/CidEpafEdit.h"

TCidEpafListDS::TCidEpafListDS(QObject* parent) : TConversionListDS(parent) {
  SetColumns({ConversionText::CidCodeLabel, ConversionText::ZoneLabel, ConversionText::EpafCodeLabel,
              ConversionText::EpafDescColumn});
}

std::vector<TConversionListDS::TRow> TCidEpafListDS::ReadRows() const {
  std::vector<TRow> rows;
  if (!FList) return rows;
  const int count = FList->GetCount();
  rows.reserve(count);
  for (int r = 0; r < count; ++r) {
    const TCidEpaf* e = FList->GetAt(r);
    if (!e) {
      rows.push_back({});
      continue;
    }
    rows.push_back({DeviceToText(e->CidCodeStr()), DeviceToText(e->ZoneNumberStr()), DeviceToText(e->EpafCodeStr()),
                    ConversionComment(e->EpafCodeStr())});
  }
  return rows;
}

namespace {
const TConversionListEditForm::TNames CidEpafNames{"TCidEpafListEditForm", "TCidEpafListEditForm.OnCompare",
                                                    "AddUpdateCidEpafButton", "DeleteCidEpafButton"};
}

TCidEpafListEditForm::TCidEpafListEditForm(QWidget* parent, IMessageBoxes* messages)
    : TConversionListEditForm(TConversionSide::CidEpaf, CidEpafNames, parent, messages),
      FList(std::make_unique<TCidEpafTypesList>()) {}

TCidEpafListEditForm::~TCidEpafListEditForm() {
  // The grid still refers to the data source while the form's children go.
  Grid()->SetSource(nullptr);
}

void TCidEpafListEditForm::SetCid2EpafList(const TCidEpafTypesList* table) {
  GuardedCall("TCidEpafListEditForm.SetCid2EpafList", [&] {
    if (!table) {
      FList.reset();
    } else {
      if (!FList) FList = std::make_unique<TCidEpafTypesList>();
      FList->Assign(table);
    }
    if (FDataSource) {
      FDataSource->SetList(FList.get());
      FDataSource->Refresh();
    }
  });
}

void TCidEpafListEditForm::SetActive(bool active) {
  GuardedCall("TCidEpafListEditForm.SetActive", [&] {
    FActive = active;
    if (!active) return;
    if (!FDataSource) FDataSource = new TCidEpafListDS(this);
    InitColumn();
  });
}

void TCidEpafListEditForm::InitColumn() {
  GuardedCall("TCidEpafListEditForm.InitColumn", [&] {
    FDataSource->SetList(FList.get());
    FDataSource->Refresh();
    BindGrid(FDataSource, {120, 150, 80, 375});
  });
}

void TCidEpafListEditForm::OnAddUpdateCidEpafButtonClick() {
  GuardedCall("TCidEpafListEditForm.OnNewCid2EpafButtonClick", [&] {
    if (!FList || !FDataSource) return;
    auto* dialog = new TCidEpafEditForm(this, FMessages);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->SetCid2EpafList(FList.get());
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
      GuardedCall("TCidEpafListEditForm.OnNewCid2EpafButtonClick", [&] {
        if (!FList) return;
        FList->Add(dialog->CidCodeStr(), dialog->ZoneNumberStr(), dialog->EpafCodeStr());
        FDataSource->Refresh();
        SelectByObjCompany(FList->GetCidEpaf(dialog->CidCodeStr(), dialog->ZoneNumberStr(), dialog->EpafCodeStr()));
      });
    });
    dialog->open();
  });
}

void TCidEpafListEditForm::OnDeleteCidEpafButtonClick() {
  GuardedCall("TCidEpafListEditForm.OnDeleteCidEpafButtonClick", [&] {
    TCidEpaf* entry = GetSelectedObjCompany();
    const int row = Grid()->FocusedRow();
    if (!entry || row < 0) return;
    if (!ConfirmDelete()) return;
    FList->Delete(entry);
    RefreshAfterDelete(FDataSource, row);
  });
}

TCidEpaf* TCidEpafListEditForm::GetSelectedObjCompany() const {
  return GuardedCall("TCidEpafListEditForm.GetSelectedObjCompany", static_cast<TCidEpaf*>(nullptr),
                     [&]() -> TCidEpaf* {
                       const int record = Grid()->FocusedRecord();
                       return record >= 0 && FList ? FList->GetAt(record) : nullptr;
                     });
}

void TCidEpafListEditForm::SelectByObjCompany(const TCidEpaf* entry) {
  GuardedCall("TCid2EpafListEditForm.SelectByObjCompany", [&] {
    if (!entry || !FList) return;
    const auto same = [entry](const TCidEpaf* e) {
      return e && e->CidCodeStr() == entry->CidCodeStr() && e->ZoneNumber() == entry->ZoneNumber() &&
             e->EpafCodeStr() == entry->EpafCodeStr();
    };
    if (same(GetSelectedObjCompany())) return;
    const int count = FList->GetCount();
    for (int r = 0; r < count; ++r)
      if (same(FList->GetAt(r))) {
        Grid()->FocusRecord(r);
        return;
      }
  });
}
