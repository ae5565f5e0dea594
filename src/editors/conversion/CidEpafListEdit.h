#pragma once
// The list editor of the CID-to-EPAF tables: the whole table (qualifiers 1,
// 3, 6 in their order) in a searchable grid, edited on a copy that reaches
// the live table only when the user closes with OK.
#include <memory>

#include "editors/conversion/ConversionListEdit.h"

class TCidEpaf;
class TCidEpafTypesList;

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

class TCidEpafListEditForm : public TConversionListEditForm {
  Q_OBJECT
public:
  explicit TCidEpafListEditForm(QWidget* parent = nullptr, IMessageBoxes* messages = nullptr);
  ~TCidEpafListEditForm() override;

  // Copies Table into the editor; null frees the copy.
  void SetCid2EpafList(const TCidEpafTypesList* table);
  // The edited copy (null after SetCid2EpafList(nullptr)).
  TCidEpafTypesList* GetCid2EpafList() const { return FList.get(); }
  void SetActive(bool active);
  TCidEpafListDS* DataSource() const { return FDataSource; }

  void OnAddUpdateCidEpafButtonClick();
  void OnDeleteCidEpafButtonClick();
  // The entry of the focused row; null when none is focused.
  TCidEpaf* GetSelectedObjCompany() const;
  // Focuses the first row showing Entry's code, zone and EPAF code.
  void SelectByObjCompany(const TCidEpaf* entry);

protected:
  void OnAddClick() override { OnAddUpdateCidEpafButtonClick(); }
  void OnDeleteClick() override { OnDeleteCidEpafButtonClick(); }

private:
  void InitColumn();

  std::unique_ptr<TCidEpafTypesList> FList;
  TCidEpafListDS* FDataSource = nullptr;
};
