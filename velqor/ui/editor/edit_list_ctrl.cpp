/*
 * A tree view shown as a flat list over its own member model. The view opens cell editors on a
 * left click, and turning editing off also closes any open editor. Its row-click signal is emitted
 * after the base class has handled the mouse release.
 */
#include "velqor/ui/editor/edit_list_ctrl.h"

#include <QHeaderView>
#include <QMouseEvent>

CEditListCtrl::CEditListCtrl(QWidget* parent) : QTreeView(parent) {
  setModel(&model_);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setItemsExpandable(false);
  setSortingEnabled(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells open on a click (below) or with the edit key, never by themselves.
  setEditTriggers(QAbstractItemView::EditKeyPressed);
  header()->setSectionsMovable(false);
  header()->setStretchLastSection(false);
}

// Detaches the model first, because `model_` is destroyed before the base view's destructor runs.
CEditListCtrl::~CEditListCtrl() { setModel(nullptr); }

void CEditListCtrl::SetColumns(std::vector<CEditListModel::Column> columns) {
  model_.SetColumns(std::move(columns));
  // Widths are applied after the reset, when the header has the new sections.
  for (size_t i = 0; i < model_.Columns().size(); ++i)
    header()->resizeSection(static_cast<int>(i), model_.Columns()[i].width);
}

void CEditListCtrl::SetEditingEnabled(bool enabled) {
  model_.SetEditingEnabled(enabled);
  // An open edit box closes without writing: nothing is editable any more.
  if (!enabled) setCurrentIndex(currentIndex().siblingAtColumn(0));
}

void CEditListCtrl::mouseReleaseEvent(QMouseEvent* event) {
  // The base class runs first, so a check box has already ticked when the signal goes out.
  QTreeView::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  clickedRow_ = index.isValid() ? index.row() : -1;
  // Editability comes from the model's flags, so nothing opens while editing is off or the column
  // is not editable.
  if (index.isValid() && (model_.flags(index) & Qt::ItemIsEditable)) edit(index);
  Q_EMIT RowClicked(clickedRow_, index.isValid() ? index.column() : -1);
}
