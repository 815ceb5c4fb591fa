#pragma once
// The rules of the category picker, without its widget: the marketplace's category tree as the
// picker shows it, the preselection, leaf-only choice and the search.
//
// The picker's tree items carry an index into this tree; an index leads to the category's id,
// never to a node of the core's table.
#include <cstdint>
#include <vector>

#include "shared/tstring.h"

struct tag_TbCategory;

class CCategoryPickerTree {
 public:
  struct Node {
    int32_t id = 0;
    tstring name;
    int parent = -1;  // -1: at the top
    std::vector<int> children;
  };

  // The tree below `root` in the order the picker fills it (depth first, children in list
  // order). A node of id 0 (the root) is not shown, its children are; a child whose status is not
  // 0 is left out with its subtree. Null gives an empty tree.
  void Build(const tag_TbCategory* root);

  const std::vector<Node>& Nodes() const { return nodes_; }
  // Indexes of the top nodes, in order.
  const std::vector<int>& TopNodes() const { return top_; }
  bool IsLeaf(int index) const { return nodes_[index].children.empty(); }

  // The names text's parts between single blanks, parts of fewer than two characters dropped.
  static std::vector<tstring> PreselectedNames(tstring_view names);
  // The first node in fill order that is preselected: with an id other than 0 the node of that
  // id; else the first whose name equals one of the names (letter case not counting). -1: none.
  int FindPreselected(int32_t id, const std::vector<tstring>& names) const;
  // The next leaf whose name contains `text` (letter case counting), searched from `start` (-1:
  // the top): first the subtree below it, then its following siblings with their subtrees. The
  // start itself is not tested. -1 when none matches or the text is empty.
  int Search(int start, tstring_view text) const;

 private:
  // The first matching leaf of the subtree below `index`, depth first; -1: none.
  int SearchBelow(const std::vector<int>& children, tstring_view text) const;

  std::vector<Node> nodes_;
  std::vector<int> top_;
};

// Whether OK may be pressed: always when any category may be chosen, else only on a leaf.
bool CategoryOkEnabled(bool anyNode, bool selectedIsLeaf);
