#pragma once
// The rules of the category picker, without its widget: the marketplace's category tree as the
// picker shows it, the preselection, leaf-only choice and the search.
#include <cstdint>
#include <vector>

#include "shared/tstring.h"
#include "velqor/ui/pickers/picker_tree.h"

struct tag_TbCategory;

class CCategoryPickerTree : public CPickerTree {
 public:
  // The tree below `root` in the order the picker fills it (depth first, children in list
  // order). A node of id 0 (the root) is not shown, its children are; a child whose status is not
  // 0 is left out with its subtree. Null gives an empty tree.
  void Build(const tag_TbCategory* root);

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
  // The first matching leaf among the nodes and their subtrees, depth first; -1: none.
  int SearchBelow(const std::vector<int>& nodes, tstring_view text) const;
};

// Whether OK may be pressed: always when any category may be chosen, else only on a leaf.
bool CategoryOkEnabled(bool anyNode, bool selectedIsLeaf);
