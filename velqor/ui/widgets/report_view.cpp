#include "velqor/ui/widgets/report_view.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "velqor/ui/qt_text.h"

CReportView::CReportView(int id, QWidget* parent) : QTreeView(parent) {
  setObjectName(IdName(id));
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setContextMenuPolicy(Qt::CustomContextMenu);
  header()->setSectionsMovable(false);
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(QHeaderView::Interactive);
  // No column is sorted until the user clicks one; the rows keep the order they came in.
  header()->setSortIndicator(-1, Qt::AscendingOrder);
  setSortingEnabled(true);
  // After the view's own sort (connected first): the rows at the place the view was scrolled to
  // are other rows now, and the seller looks for the first ones (the cheapest, the newest).
  connect(header(), &QHeaderView::sortIndicatorChanged, this, [this] { scrollToTop(); });
}

int CReportView::TopRow() const {
  const QModelIndex top = indexAt(QPoint(0, 0));
  return top.isValid() ? top.row() : -1;
}

bool CReportView::AtTop() const { return verticalScrollBar()->value() == verticalScrollBar()->minimum(); }

void CReportView::ShowRowAtTop(int row) {
  if (!model() || row < 0 || row >= model()->rowCount() || row == TopRow()) return;
  scrollTo(model()->index(row, 0), QAbstractItemView::PositionAtTop);
}

void CReportView::SetCurrentRowInPlace(int row) {
  if (!model() || !selectionModel() || row < 0 || row >= model()->rowCount()) return;
  // The view follows a new current row only while it scrolls by itself.
  const bool scrolls = hasAutoScroll();
  setAutoScroll(false);
  selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::NoUpdate);
  setAutoScroll(scrolls);
}

void CReportView::setModel(QAbstractItemModel* items) {
  if (items == model()) return;
  for (const QMetaObject::Connection& connection : modelConnections_) disconnect(connection);
  modelConnections_.clear();
  QTreeView::setModel(items);
  if (!items) return;
  modelConnections_ = {
      connect(items, &QAbstractItemModel::modelReset, this, &CReportView::ShowModelsSortColumn),
      connect(items, &QAbstractItemModel::layoutChanged, this, &CReportView::ShowModelsSortColumn),
      connect(items, &QAbstractItemModel::headerDataChanged, this, &CReportView::ShowModelsSortColumn),
  };
  ShowModelsSortColumn();
}

void CReportView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
  // The tree view finds what to redraw row by row over the whole span it is told of, which for a
  // span of many rows (a big list's texts filled in, every row checked) takes longer than the
  // change itself: a wide span is narrowed to the rows on screen, and one wholly off screen needs
  // no redraw (a report edits no cell in place, so it has no editor to bring up to date).
  constexpr int kWideSpan = 64;
  if (!isVisible() || !model() || !topLeft.isValid() || !bottomRight.isValid() || topLeft.parent().isValid() ||
      bottomRight.row() - topLeft.row() <= kWideSpan) {
    QTreeView::dataChanged(topLeft, bottomRight, roles);
    return;
  }
  const QModelIndex firstShown = indexAt(QPoint(0, 0));
  if (!firstShown.isValid()) {
    QTreeView::dataChanged(topLeft, bottomRight, roles);
    return;
  }
  const QModelIndex lastShown = indexAt(QPoint(0, viewport()->height() - 1));
  const int first = std::max(topLeft.row(), firstShown.row());
  const int last = std::min(bottomRight.row(), lastShown.isValid() ? lastShown.row() : model()->rowCount() - 1);
  if (first > last) return;
  QTreeView::dataChanged(model()->index(first, topLeft.column()), model()->index(last, bottomRight.column()), roles);
}

void CReportView::ShowModelsSortColumn() {
  const QAbstractItemModel* items = model();
  if (!items) return;
  int section = -1;
  Qt::SortOrder order = header()->sortIndicatorOrder();
  for (int column = 0; column < items->columnCount(); ++column) {
    const QVariant sorted = items->headerData(column, Qt::Horizontal, kReportSortedRole);
    if (sorted.isValid()) {
      section = column;
      order = Qt::SortOrder(sorted.toInt());
      break;
    }
  }
  if (header()->sortIndicatorSection() == section && header()->sortIndicatorOrder() == order) return;
  // The view sorts when the arrow moves; here the model is sorted already.
  const QSignalBlocker quiet(header());
  header()->setSortIndicator(section, order);
  header()->viewport()->update();
}

void CReportView::SetEmptyText(const QString& text) {
  emptyText_ = text;
  viewport()->update();
}

void CReportView::SetColumnWidths(const std::vector<int>& widths) {
  for (size_t i = 0; i < widths.size() && int(i) < header()->count(); ++i) setColumnWidth(int(i), widths[i]);
}

void CReportView::WidenColumnsToTexts(int rows, int maxWidth) {
  QAbstractItemModel* items = model();
  if (!items) return;
  const QFontMetrics metrics(font());
  const QFontMetrics headerMetrics(header()->font());
  // The cell's margins, and room for the header's sort mark, a picture or a check box.
  constexpr int kCellMargin = 12;
  constexpr int kHeaderExtra = 24;
  const int mark = iconSize().isValid() ? iconSize().width() + 4 : 20;
  const int shownRows = std::min(rows, items->rowCount());
  for (int column = 0; column < header()->count(); ++column) {
    int wanted = headerMetrics.horizontalAdvance(items->headerData(column, Qt::Horizontal).toString()) + kHeaderExtra;
    for (int row = 0; row < shownRows; ++row) {
      const QModelIndex cell = items->index(row, column);
      int width = metrics.horizontalAdvance(cell.data(Qt::DisplayRole).toString()) + kCellMargin;
      if (!cell.data(Qt::DecorationRole).isNull()) width += mark;
      if (cell.data(Qt::CheckStateRole).isValid()) width += mark;
      wanted = std::max(wanted, width);
    }
    wanted = std::min(wanted, maxWidth);
    if (wanted > columnWidth(column)) setColumnWidth(column, wanted);
  }
}

void CReportView::paintEvent(QPaintEvent* event) {
  QTreeView::paintEvent(event);
  if (!model() || model()->rowCount() > 0 || emptyText_.isEmpty()) return;
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::PlaceholderText));
  painter.drawText(viewport()->rect().adjusted(4, 12, -4, 0), Qt::AlignHCenter | Qt::AlignTop, emptyText_);
}
