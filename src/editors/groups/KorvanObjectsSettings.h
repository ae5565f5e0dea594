#pragma once
// Editor of the object numbers reported for the partitions on the Korvan
// output: partition 0 from the setting PART_0, partitions 1 ... 99 from the
// object-number list that travels with the conversion tables. The frame edits
// its own copy of that list; the host copies it back after a successful Apply.
#include <cstdint>
#include <memory>

#include "editors/framework/SettingsGrid.h"

class QLineEdit;
class QTableView;
class TPartObjNumberList;

// Ten rows of ten partitions: row r, column captioned c is partition 10 r + c.
class TKorvanObjectsDS : public TGroupDataSource {
  Q_OBJECT
public:
  // Limits: the node whose range the object numbers share (PART_0).
  TKorvanObjectsDS(TPartObjNumberList* list, const TSetting* limits, QObject* parent = nullptr);
  void SetList(TPartObjNumberList* list) { FList = list; }

  // The partition a cell shows (1 ... 100), 0 for the label column.
  static int CellPartition(int row, int column);

  int GetRecordCount() const override { return 10; }
  QVariant GetValue(int row, int column) const override;
  bool SetValue(int row, int column, const QVariant& value) override;
  bool IsLabelColumn(int column) const override { return column == 1; }
  bool IsReadOnly(int row, int column) const override;

protected:
  const char* ClassName() const override { return "TKorvanObjectsDS"; }

private:
  TPartObjNumberList* FList;
  const TSetting* FLimits;
};

class TKorvanObjectsSettingsFrame : public TSettingsFrame {
  Q_OBJECT
public:
  explicit TKorvanObjectsSettingsFrame(TSettingsPanelFrame* owner);
  ~TKorvanObjectsSettingsFrame() override;

  // Copies List into the frame's own list (created on first use); a null list
  // frees the frame's own list.
  void SetPartObjNumberList(const TPartObjNumberList* list);
  // The frame's list, which the host copies into its own after Apply.
  const TPartObjNumberList* PartObjNumberList() const { return FList.get(); }

  bool InitSettings() override;
  bool Apply() override;
  bool LoadParameters() override;
  void SetListToValues();
  void WriteToForm();

  QLineEdit* Part0Edit;
  QTableView* View;

private:
  void InitColumn();

  TSetting* FPart0 = nullptr;
  uint32_t FPart0Value = 0;
  std::unique_ptr<TPartObjNumberList> FList;
  TKorvanObjectsDS* FDataSource = nullptr;
};
