#pragma once
// The tree a picker shows, apart from its widget: the nodes in depth-first order, each with its
// id, name, parent and children. The pickers' items carry a node's index, which leads to the id,
// never to a node of the core's tables (the core may replace those while a picker is open).
#include <QTreeWidget>
#include <cstdint>
#include <vector>

#include "shared/tstring.h"

class CPickerTree {
 public:
  struct Node {
    int32_t id = 0;
    tstring name;
    int parent = -1;  // -1: at the top
    std::vector<int> children;
  };

  void Clear();
  // Appends a node as the last child of `parent` (-1: at the top); its index. Appending in
  // depth-first order keeps the nodes in that order.
  int Append(int32_t id, tstring name, int parent);

  const std::vector<Node>& Nodes() const { return nodes_; }
  const std::vector<int>& TopNodes() const { return top_; }
  const std::vector<int>& ChildrenOf(int index) const { return index < 0 ? top_ : nodes_[index].children; }
  int Size() const { return static_cast<int>(nodes_.size()); }
  bool Empty() const { return nodes_.empty(); }
  bool IsLeaf(int index) const { return nodes_[index].children.empty(); }
  // Whether `node` lies below `ancestor`.
  bool IsBelow(int node, int ancestor) const;

 private:
  std::vector<Node> nodes_;
  std::vector<int> top_;
};

// Fills the widget with an item per node (text the name, Qt::UserRole the index), replacing what
// it held; the items by index.
std::vector<QTreeWidgetItem*> ShowPickerTree(QTreeWidget& widget, const CPickerTree& tree);
// The index an item carries.
int PickerTreeIndex(const QTreeWidgetItem* item);
