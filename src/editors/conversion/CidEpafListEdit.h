#pragma once
// The list editor of the CID-to-EPAF tables: the whole table (qualifiers 1,
// 3, 6 in their order) in a searchable grid, edited on a copy that reaches
// the live table only when the user closes with OK.
#include "codes/CidEpaf.h"
#include "editors/conversion/CidEpafEdit.h"
#include "editors/conversion/ConversionTableListEdit.h"

// Columns: CID code, zone/user, EPAF code, EPAF description.
class TCidEpafListDS : public TConversionListDS {
  Q_OBJECT
public:
  explicit TCidEpafListDS(QObject* parent = nullptr);
  void SetList(const TCidEpafTypesList* list) { FList = list; }

protected:
  const char* ClassName() const override { return "TCidEpafListDS"; }
  std::vector<TRow> ReadRows() const override;

private:
  const TCidEpafTypesList* FList = nullptr;
};

// The rows are the table's entries in table order.
struct TCidEpafListSide {
  using TList = TCidEpafTypesList;
  using TEntry = TCidEpaf;
  using TSource = TCidEpafListDS;
  using TEditForm = TCidEpafEditForm;
  static constexpr TConversionSide Side = TConversionSide::CidEpaf;
  // Object name, button names, and the log names of OnCompare, SetCid2EpafList, the
  // add and delete handlers and SelectByObjCompany.
  static constexpr TConversionListEditForm::TNames Names{
      "TCidEpafListEditForm", "AddUpdateCidEpafButton", "DeleteCidEpafButton", "TCidEpafListEditForm.OnCompare",
      "TCidEpafListEditForm.SetCid2EpafList", "TCidEpafListEditForm.OnNewCid2EpafButtonClick",
      "TCidEpafListEditForm.OnDeleteCidEpafButtonClick", "TCid2EpafListEditForm.SelectByObjCompany"};
  static inline const std::vector<int> Widths{120, 150, 80, 375};

  static int Count(const TList& table) { return table.GetCount(); }
  static TEntry* Row(const TList& table, int row) { return table.GetAt(row); }
  static TEntry* Find(const TList& table, const std::string& cid, const std::string& zone, const std::string& epaf) {
    return table.GetCidEpaf(cid, zone, epaf);
  }
  static void Remove(TList& table, TEntry* entry) { table.Delete(entry); }
  static void SetDialogTable(TEditForm& dialog, const TList* table) { dialog.SetCid2EpafList(table); }
};

class TCidEpafListEditForm : public TConversionTableListEdit<TCidEpafListSide> {
  Q_OBJECT
public:
  using TConversionTableListEdit::TConversionTableListEdit;

  void SetCid2EpafList(const TCidEpafTypesList* table) { SetTable(table); }
  TCidEpafTypesList* GetCid2EpafList() const { return Table(); }
  void OnAddUpdateCidEpafButtonClick() { OnAddClick(); }
  void OnDeleteCidEpafButtonClick() { OnDeleteClick(); }
};
