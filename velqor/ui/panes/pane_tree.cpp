#include "velqor/ui/panes/pane_tree.h"

#include <QHeaderView>
#include <QMouseEvent>

CPaneTree::CPaneTree(int height, QWidget* parent) : QTreeWidget(parent), height_(height) {
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setUniformRowHeights(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Long texts (a goods class is its category's whole path) scroll sideways instead of being cut.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  // The panes build their own menus on a right click; no parent shows one either.
  setContextMenuPolicy(Qt::PreventContextMenu);
}

QSize CPaneTree::sizeHint() const { return {QTreeWidget::sizeHint().width(), height_}; }

void CPaneTree::mousePressEvent(QMouseEvent* event) {
  // A right press leaves the selection alone: the pane decides whether a right click selects.
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  QTreeWidget::mousePressEvent(event);
}

void CPaneTree::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) QTreeWidget::mouseReleaseEvent(event);
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton) Q_EMIT leftClicked(itemAt(at));
  else if (event->button() == Qt::RightButton) Q_EMIT rightClicked(itemAt(at), viewport()->mapToGlobal(at));
}
