#pragma once
// The data source of a list editor: four read-only text columns read from
// the table when it is (re)shown; the grid, its search and filters work on
// these texts.
#include <QString>
#include <array>
#include <vector>

#include "editors/framework/SettingsFrame.h"

class TConversionListDS : public TSettingsDataSource {
  Q_OBJECT
public:
  static constexpr int ColumnCount = 4;
  using TRow = std::array<QString, ColumnCount>;

  explicit TConversionListDS(QObject* parent = nullptr) : TSettingsDataSource(parent) {}

  int GetRecordCount() const override { return static_cast<int>(FRows.size()); }
  QVariant GetValue(int row, int column) const override;
  bool SetValue(int row, int column, const QVariant& value) override;
  bool IsReadOnly(int row, int column) const override;

  // Reads every row of the table again and shows them.
  void Refresh();
  // Display text and case-folded text of a cell (model column from 0).
  const QString& CellText(int row, int modelColumn) const { return FRows[row][modelColumn]; }
  const QString& FoldedText(int row, int modelColumn) const { return FFolded[row][modelColumn]; }

protected:
  // The rows in table order, the cells in column order.
  virtual std::vector<TRow> ReadRows() const = 0;
  // The column number carried by a grid column; throws when there is none.
  int GetColumnData(int column) const;

private:
  std::vector<TRow> FRows;
  std::vector<TRow> FFolded;
};
