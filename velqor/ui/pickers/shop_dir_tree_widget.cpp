/*
 * Holds its own copy of the check rules and redraws every box from them. Item changes made while
 * showing_ is set are ignored, and a seller's click goes to the rules before all the boxes are
 * reset.
 */
#include "velqor/ui/pickers/shop_dir_tree_widget.h"


CShopDirTreeWidget::CShopDirTreeWidget(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setUniformRowHeights(true);
  connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { OnItemChanged(item); });
}

void CShopDirTreeWidget::Show(const CShopDirCheckTree& tree) {
  tree_ = tree;
  showing_ = true;
  items_ = ShowPickerTree(*this, tree_);
  // Items become checkable only here; showing_ makes OnItemChanged skip any itemChanged these
  // calls emit.
  for (QTreeWidgetItem* item : items_) item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  showing_ = false;
  ShowChecks();
  expandAll();
}

void CShopDirTreeWidget::ShowChecks() {
  showing_ = true;
  for (int index = 0; index < static_cast<int>(items_.size()); ++index)
    items_[index]->setCheckState(0, tree_.Checked(index) ? Qt::Checked : Qt::Unchecked);
  showing_ = false;
}

void CShopDirTreeWidget::OnItemChanged(QTreeWidgetItem* item) {
  if (showing_) return;
  const int index = PickerTreeIndex(item);
  const bool shown = item->checkState(0) == Qt::Checked;
  // The box changed by the click; the rules flip the directory from its state before it.
  if (!readOnly_ && shown != tree_.Checked(index)) tree_.Click(index);
  ShowChecks();
}
