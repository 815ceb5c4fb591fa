/*
 * Lays items out left to right and starts a new row when the next item would pass the right edge
 * of the area inside the margins. Arrange does both measuring and placing: heightForWidth calls it
 * with place false to learn the height a width needs, and setGeometry calls it with place true.
 * Items that report isEmpty (hidden widgets) are skipped by every measure. sizeHint is one row of
 * all items, and minimumSize is the largest single item.
 */
#include "velqor/ui/widgets/flow_layout.h"

#include <QWidget>
#include <algorithm>

CFlowLayout::CFlowLayout(int spacing) : spacing_(spacing) { setContentsMargins(0, 0, 0, 0); }

CFlowLayout::~CFlowLayout() {
  // Items handed out by takeAt are no longer in items_, so they are not deleted here; the caller
  // owns them.
  for (QLayoutItem* item : items_) delete item;
}

void CFlowLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* CFlowLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[size_t(index)] : nullptr;
}

QLayoutItem* CFlowLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[size_t(index)];
  items_.erase(items_.begin() + index);
  return item;
}

int CFlowLayout::heightForWidth(int width) const { return Arrange(QRect(0, 0, width, 0), false); }

QSize CFlowLayout::sizeHint() const {
  int width = 0;
  int height = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    width += (width > 0 ? spacing_ : 0) + hint.width();
    height = std::max(height, hint.height());
  }
  const QMargins margins = contentsMargins();
  return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

QSize CFlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_)
    if (!item->isEmpty()) size = size.expandedTo(item->sizeHint());
  const QMargins margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void CFlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  Arrange(rect, true);
}

int CFlowLayout::Arrange(const QRect& rect, bool place) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int rowHeight = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    // A new row when this item would pass the right edge, unless it starts the row.
    if (x > area.x() && x + hint.width() > area.right() + 1) {
      x = area.x();
      y += rowHeight + spacing_;
      rowHeight = 0;
    }
    if (place) item->setGeometry(QRect(QPoint(x, y), hint));
    x += hint.width() + spacing_;
    rowHeight = std::max(rowHeight, hint.height());
  }
  const QMargins margins = contentsMargins();
  // The height is measured from the rect's top. For example, with rect.y() 0, no margins, spacing
  // 6 and two rows of height 20, y ends at 26 and the result is 26 + 20 = 46.
  return y + rowHeight - rect.y() + margins.bottom();
}
