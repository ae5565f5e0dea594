#pragma once
// The list editor of the EPAF-to-CID table: its active slots in EPAF number
// order in a searchable grid, edited on a copy that reaches the live table
// only when the user closes with OK.
#include <memory>

#include "editors/conversion/ConversionListEdit.h"

class TEpafCid;
class TEpafCidList;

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

class TEpafCidListEditForm : public TConversionListEditForm {
  Q_OBJECT
public:
  explicit TEpafCidListEditForm(QWidget* parent = nullptr, IMessageBoxes* messages = nullptr);
  ~TEpafCidListEditForm() override;

  // Copies Table into the editor; null frees the copy.
  void SetEpaf2CidList(const TEpafCidList* table);
  TEpafCidList* GetEpaf2CidList() const { return FList.get(); }
  void SetActive(bool active);
  TEpafCidListDS* DataSource() const { return FDataSource; }

  void OnAddUpdateEpafCidButtonClick();
  void OnDeleteEpafCidButtonClick();
  // The active slot of the focused row; null when none is focused.
  TEpafCid* GetSelectedObjCompany() const;
  void SelectByObjCompany(const TEpafCid* entry);

protected:
  void OnAddClick() override { OnAddUpdateEpafCidButtonClick(); }
  void OnDeleteClick() override { OnDeleteEpafCidButtonClick(); }

private:
  void InitColumn();

  std::unique_ptr<TEpafCidList> FList;
  TEpafCidListDS* FDataSource = nullptr;
};
