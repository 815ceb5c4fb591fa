#include "velqor/ui/pickers/shop_dir_tree_widget.h"

#include <QSignalBlocker>

CShopDirTreeWidget::CShopDirTreeWidget(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setUniformRowHeights(true);
  connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { OnItemChanged(item); });
}

void CShopDirTreeWidget::Show(const CShopDirCheckTree& tree) {
  tree_ = tree;
  showing_ = true;
  clear();
  items_.assign(tree_.Nodes().size(), nullptr);
  // Nodes come in depth-first order, so a parent's item exists before its children's.
  for (int index = 0; index < static_cast<int>(tree_.Nodes().size()); ++index) {
    const CShopDirCheckTree::Node& node = tree_.Nodes()[index];
    auto* item = node.parent < 0 ? new QTreeWidgetItem(this) : new QTreeWidgetItem(items_[node.parent]);
    item->setText(0, QString::fromStdU16String(node.name));
    item->setData(0, Qt::UserRole, index);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    items_[index] = item;
  }
  showing_ = false;
  ShowChecks();
  expandAll();
}

void CShopDirTreeWidget::ShowChecks() {
  showing_ = true;
  for (int index = 0; index < static_cast<int>(items_.size()); ++index)
    items_[index]->setCheckState(0, tree_.Nodes()[index].checked ? Qt::Checked : Qt::Unchecked);
  showing_ = false;
}

void CShopDirTreeWidget::OnItemChanged(QTreeWidgetItem* item) {
  if (showing_) return;
  const int index = item->data(0, Qt::UserRole).toInt();
  const bool shown = item->checkState(0) == Qt::Checked;
  // The box changed by the click; the rules flip the directory from its state before it.
  if (!readOnly_ && shown != tree_.Nodes()[index].checked) tree_.Click(index);
  ShowChecks();
}
