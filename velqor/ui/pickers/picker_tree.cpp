/*
 * Keeps a picker's nodes together with their parent and child links, and mirrors them into a
 * QTreeWidget whose items are found by node index.
 */
#include "velqor/ui/pickers/picker_tree.h"

void CPickerTree::Clear() {
  nodes_.clear();
  top_.clear();
}

// The index is the size before the push; a parent of 0 or more must already be in the tree.
int CPickerTree::Append(int32_t id, tstring name, int parent) {
  const int index = Size();
  nodes_.push_back({id, std::move(name), parent, {}});
  (parent < 0 ? top_ : nodes_[parent].children).push_back(index);
  return index;
}

// Walks the parent links up to the top, so a node is never below itself.
bool CPickerTree::IsBelow(int node, int ancestor) const {
  for (int parent = nodes_[node].parent; parent >= 0; parent = nodes_[parent].parent)
    if (parent == ancestor) return true;
  return false;
}

std::vector<QTreeWidgetItem*> ShowPickerTree(QTreeWidget& widget, const CPickerTree& tree) {
  // Painting stays off while every item is rebuilt.
  widget.setUpdatesEnabled(false);
  widget.clear();
  std::vector<QTreeWidgetItem*> items(tree.Nodes().size(), nullptr);
  // A parent comes before its children, so its item exists when theirs are made.
  for (int index = 0; index < tree.Size(); ++index) {
    const CPickerTree::Node& node = tree.Nodes()[index];
    auto* item = node.parent < 0 ? new QTreeWidgetItem(&widget) : new QTreeWidgetItem(items[node.parent]);
    item->setText(0, QString::fromStdU16String(node.name));
    item->setData(0, Qt::UserRole, index);
    items[index] = item;
  }
  widget.setUpdatesEnabled(true);
  return items;
}

// A null item gives -1.
int PickerTreeIndex(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toInt() : -1; }
