/*
 * Paints a horizontal header in which each section, while filter lists are enabled, keeps a
 * 16-pixel drop-down button at its right end. Columns named in the filtered list get a shaded
 * button. The painted button and the hit test use the same position from the section's right edge.
 * A left click inside that button becomes FilterButtonClicked instead of normal header handling.
 */
#include "editors/conversion/FilterHeaderView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace {
constexpr int FilterButtonWidth = 16;
}

TFilterHeaderView::TFilterHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  // Sections can be neither moved nor clicked, so the header holds only labels and filter buttons.
  setSectionsMovable(false);
  setSectionsClickable(false);
  setSortIndicatorShown(false);
  setHighlightSections(false);
}

void TFilterHeaderView::SetFilterListsEnabled(bool enabled) {
  FFilterListsEnabled = enabled;
  // Repaints so the buttons appear or vanish at once.
  viewport()->update();
}

void TFilterHeaderView::SetFilteredColumns(const QList<int>& columns) {
  FFiltered = columns;
  viewport()->update();
}

QRect TFilterHeaderView::FilterButtonRect(int logicalIndex) const {
  const int left = sectionViewportPosition(logicalIndex);
  const int size = sectionSize(logicalIndex);
  // A section lying wholly left of the viewport yields an empty rectangle. Example: left 100 and
  // size 80 give a button at x 163, 16 wide, inset 2 pixels top and bottom.
  if (left < 0 && left + size <= 0) return {};
  return QRect(left + size - FilterButtonWidth - 1, 2, FilterButtonWidth, height() - 4);
}

void TFilterHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (!rect.isValid()) return;
  QStyleOptionHeader option;
  initStyleOptionForIndex(&option, logicalIndex);
  option.rect = rect;
  style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
  QStyleOptionHeader label = option;
  // Narrows the label so its text does not run under the button.
  if (FFilterListsEnabled) label.rect = rect.adjusted(0, 0, -FilterButtonWidth, 0);
  style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
  if (!FFilterListsEnabled) return;
  const QRect button(rect.right() - FilterButtonWidth, rect.top() + 2, FilterButtonWidth, rect.height() - 4);
  if (FFiltered.contains(logicalIndex)) painter->fillRect(button, palette().color(QPalette::Highlight).lighter(160));
  QStyleOption arrow;
  arrow.initFrom(this);
  // A 9 by 7 arrow centred in the button.
  arrow.rect = QRect(button.center().x() - 4, button.center().y() - 3, 9, 7);
  style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, this);
}

void TFilterHeaderView::mousePressEvent(QMouseEvent* event) {
  if (FFilterListsEnabled && event->button() == Qt::LeftButton) {
    const int column = logicalIndexAt(event->position().toPoint());
    if (column >= 0 && FilterButtonRect(column).contains(event->position().toPoint())) {
      emit FilterButtonClicked(column);
      event->accept();
      return;
    }
  }
  QHeaderView::mousePressEvent(event);
}

QSize TFilterHeaderView::sectionSizeFromContents(int logicalIndex) const {
  QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
  // Widens auto-sized sections by the button's width so it never covers the caption; the width is
  // added even while the buttons are hidden.
  size.rwidth() += FilterButtonWidth;
  return size;
}
