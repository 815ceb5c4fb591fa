#pragma once
// A tree of shop directories with check boxes, over CShopDirCheckTree: a click on a check box is
// handed to the rules, and every box then shows the rules' state. Items carry the directory's
// index in the rules' tree, never a node of the core's table.
#include <QTreeWidget>

#include "velqor/ui/pickers/shop_dir_check_tree.h"

class CShopDirTreeWidget final : public QTreeWidget {
  Q_OBJECT

 public:
  explicit CShopDirTreeWidget(QWidget* parent = nullptr);

  // Shows the rules' tree as it is now (all expanded).
  void Show(const CShopDirCheckTree& tree);
  CShopDirCheckTree& Tree() { return tree_; }
  const CShopDirCheckTree& Tree() const { return tree_; }
  // The item of a directory's index.
  QTreeWidgetItem* ItemOf(int index) const { return items_.at(index); }
  // Read-only: the boxes do not change.
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

 private:
  void OnItemChanged(QTreeWidgetItem* item);
  void ShowChecks();

  CShopDirCheckTree tree_;
  std::vector<QTreeWidgetItem*> items_;
  bool showing_ = false;
  bool readOnly_ = false;
};
