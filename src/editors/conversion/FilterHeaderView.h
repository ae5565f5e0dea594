#pragma once
// Column headers with a drop-down button for the column's filter list.
#include <QHeaderView>
#include <QList>

class TFilterHeaderView : public QHeaderView {
  Q_OBJECT
public:
  explicit TFilterHeaderView(QWidget* parent = nullptr);
  void SetFilterListsEnabled(bool enabled);
  bool FilterListsEnabled() const { return FFilterListsEnabled; }
  void SetFilteredColumns(const QList<int>& columns);
  // The column's drop-down button, in the header's viewport coordinates.
  QRect FilterButtonRect(int logicalIndex) const;

signals:
  void FilterButtonClicked(int logicalIndex);

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void mousePressEvent(QMouseEvent* event) override;
  QSize sectionSizeFromContents(int logicalIndex) const override;

private:
  bool FFilterListsEnabled = true;
  QList<int> FFiltered;
};
