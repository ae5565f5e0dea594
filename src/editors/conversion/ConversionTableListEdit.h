#pragma once
// The list editor of one conversion table, the same on both sides: the table
// is edited on a copy that reaches the live table only when the user closes
// with OK, a new conversion comes from the side's edit dialog, and the rows
// are the entries as the side's data source shows them. TSide names the
// side's table, entry, data source and edit dialog, its names (Side, Names),
// and reads its table:
//   Count(table), Row(table, r)      the rows in grid order;
//   Find(table, cid, zone, epaf)     the entry of a conversion;
//   Remove(table, entry)             deletes an entry;
//   SetDialogTable(dialog, table)    the table the edit dialog tests for duplicates;
//   Widths                           the grid's column widths.
#include <memory>
#include <string>
#include <vector>

#include "common/CommonUtils.h"
#include "editors/conversion/ConversionListEdit.h"

template <class TSide>
class TConversionTableListEdit : public TConversionListEditForm {
public:
  using TList = typename TSide::TList;
  using TEntry = typename TSide::TEntry;
  using TSource = typename TSide::TSource;
  using TEditForm = typename TSide::TEditForm;

  explicit TConversionTableListEdit(QWidget* parent = nullptr, IMessageBoxes* messages = nullptr)
      : TConversionListEditForm(TSide::Side, TSide::Names, parent, messages), FList(std::make_unique<TList>()) {}
  ~TConversionTableListEdit() override {
    // The grid still refers to the data source while the form's children go.
    Grid()->SetSource(nullptr);
  }

  // Copies Table into the editor; null frees the copy.
  void SetTable(const TList* table) {
    GuardedCall(FNames.SetList, [&] {
      if (!table) {
        FList.reset();
      } else {
        if (!FList) FList = std::make_unique<TList>();
        FList->Assign(table);
      }
      if (FDataSource) {
        FDataSource->SetList(FList.get());
        FDataSource->Refresh();
      }
    });
  }
  // The edited copy (null after SetTable(nullptr)).
  TList* Table() const { return FList.get(); }

  void SetActive(bool active) {
    GuardedCall(LogName("SetActive"), [&] {
      FActive = active;
      if (!active) return;
      if (!FDataSource) FDataSource = new TSource(this);
      InitColumn();
    });
  }
  TSource* DataSource() const { return FDataSource; }

  // The entry of the focused row; null when none is focused.
  TEntry* GetSelectedObjCompany() const {
    return GuardedCall(LogName("GetSelectedObjCompany"), static_cast<TEntry*>(nullptr), [&]() -> TEntry* {
      const int record = Grid()->FocusedRecord();
      return record >= 0 && FList ? TSide::Row(*FList, record) : nullptr;
    });
  }

  // Focuses the first row showing Entry's code, zone and EPAF code.
  void SelectByObjCompany(const TEntry* entry) {
    GuardedCall(FNames.Select, [&] {
      if (!entry || !FList) return;
      const auto same = [entry](const TEntry* e) {
        return e && e->CidCodeStr() == entry->CidCodeStr() && e->ZoneNumber() == entry->ZoneNumber() &&
               e->EpafCodeStr() == entry->EpafCodeStr();
      };
      if (same(GetSelectedObjCompany())) return;
      const int count = TSide::Count(*FList);
      for (int r = 0; r < count; ++r)
        if (same(TSide::Row(*FList, r))) {
          Grid()->FocusRecord(r);
          return;
        }
    });
  }

  // Adds the conversion of the side's edit dialog to the copy and focuses it.
  void OnAddClick() override {
    GuardedCall(FNames.Add, [&] {
      if (!FList || !FDataSource) return;
      auto* dialog = new TEditForm(this, FMessages);
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      TSide::SetDialogTable(*dialog, FList.get());
      connect(dialog, &QDialog::accepted, this, [this, dialog] {
        GuardedCall(FNames.Add, [&] {
          if (!FList) return;
          FList->Add(dialog->CidCodeStr(), dialog->ZoneNumberStr(), dialog->EpafCodeStr());
          FDataSource->Refresh();
          SelectByObjCompany(TSide::Find(*FList, dialog->CidCodeStr(), dialog->ZoneNumberStr(), dialog->EpafCodeStr()));
        });
      });
      dialog->open();
    });
  }

  // Deletes the focused entry from the copy once the user confirms.
  void OnDeleteClick() override {
    GuardedCall(FNames.Delete, [&] {
      TEntry* entry = GetSelectedObjCompany();
      const int row = Grid()->FocusedRow();
      if (!entry || row < 0) return;
      if (!ConfirmDelete()) return;
      TSide::Remove(*FList, entry);
      RefreshAfterDelete(FDataSource, row);
    });
  }

private:
  void InitColumn() {
    GuardedCall(LogName("InitColumn"), [&] {
      FDataSource->SetList(FList.get());
      FDataSource->Refresh();
      BindGrid(FDataSource, TSide::Widths);
    });
  }

  std::unique_ptr<TList> FList;
  TSource* FDataSource = nullptr;
};
