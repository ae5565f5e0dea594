#pragma once
// The list editor of the EPAF-to-CID table: its active slots in EPAF number
// order in a searchable grid, edited on a copy that reaches the live table
// only when the user closes with OK.
#include "codes/EpafCid.h"
#include "editors/conversion/ConversionTableListEdit.h"
#include "editors/conversion/EpafCidEdit.h"

// Columns: EPAF code, CID code, zone/user, EPAF description.
class TEpafCidListDS : public TConversionListDS {
  Q_OBJECT
public:
  explicit TEpafCidListDS(QObject* parent = nullptr);
  void SetList(const TEpafCidList* list) { FList = list; }

protected:
  const char* ClassName() const override { return "TEpafCidListDS"; }
  std::vector<TRow> ReadRows() const override;

private:
  const TEpafCidList* FList = nullptr;
};

// The rows are the table's active slots in EPAF number order.
struct TEpafCidListSide {
  using TList = TEpafCidList;
  using TEntry = TEpafCid;
  using TSource = TEpafCidListDS;
  using TEditForm = TEpafCidEditForm;
  static constexpr TConversionSide Side = TConversionSide::EpafCid;
  // Object name, button names, and the log names of OnCompare, SetEpaf2CidList, the
  // add and delete handlers and SelectByObjCompany.
  static constexpr TConversionListEditForm::TNames Names{
      "TEpafCidListEditForm", "AddUpdateEpafCidButton", "DeleteEpafCidButton", "TEpaf2CidListEditForm.OnCompare",
      "TEpafCidListEditForm.SetEpaf2CidList", "TEpafCidListEditForm.OnNewEpaf2CidButtonClick",
      "TEpafCidListEditForm.OnDeleteEpafCidButtonClick", "TEpafCidListEditForm.SelectByObjCompany"};
  static inline const std::vector<int> Widths{80, 120, 150, 375};

  static int Count(const TList& table) { return table.ActiveCount(); }
  static TEntry* Row(const TList& table, int row) { return table.GetActiveRecord(row); }
  static TEntry* Find(const TList& table, const std::string& cid, const std::string& zone, const std::string& epaf) {
    return table.GetEpafCid(cid, zone, epaf);
  }
  static void Remove(TList& table, TEntry* entry) { table.DeleteActiveRecord(entry); }
  static void SetDialogTable(TEditForm& dialog, const TList* table) { dialog.SetEpaf2CidList(table); }
};

class TEpafCidListEditForm : public TConversionTableListEdit<TEpafCidListSide> {
  Q_OBJECT
public:
  using TConversionTableListEdit::TConversionTableListEdit;

  void SetEpaf2CidList(const TEpafCidList* table) { SetTable(table); }
  TEpafCidList* GetEpaf2CidList() const { return Table(); }
  void OnAddUpdateEpafCidButtonClick() { OnAddClick(); }
  void OnDeleteEpafCidButtonClick() { OnDeleteClick(); }
};
