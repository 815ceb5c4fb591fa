#include "velqor/ui/widgets/report_view.h"

#include <QHeaderView>
#include <QPainter>

CReportView::CReportView(int id, QWidget* parent) : QTreeView(parent) {
  setObjectName(QString::number(id));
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
}

void CReportView::SetEmptyText(const QString& text) {
  emptyText_ = text;
  viewport()->update();
}

void CReportView::SetColumnWidths(const std::vector<int>& widths) {
  for (size_t i = 0; i < widths.size() && int(i) < header()->count(); ++i) setColumnWidth(int(i), widths[i]);
}

void CReportView::paintEvent(QPaintEvent* event) {
  QTreeView::paintEvent(event);
  if (!model() || model()->rowCount() > 0 || emptyText_.isEmpty()) return;
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::PlaceholderText));
  painter.drawText(viewport()->rect().adjusted(4, 12, -4, 0), Qt::AlignHCenter | Qt::AlignTop, emptyText_);
}
