/*
 * Sets up a flat tree view with uniform rows and whole-row focus, and draws its empty text over
 * it.
 */
#include "velqor/ui/batch/report_view.h"

#include <QPainter>

CReportView::CReportView(QString emptyText, QWidget* parent) : QTreeView(parent), emptyText_(std::move(emptyText)) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
}

void CReportView::paintEvent(QPaintEvent* event) {
  QTreeView::paintEvent(event);
  // A missing model counts as empty; the text is drawn over what the base class painted.
  if (model() && model()->rowCount() > 0) return;
  QPainter painter(viewport());
  painter.drawText(viewport()->rect(), Qt::AlignCenter, emptyText_);
}
