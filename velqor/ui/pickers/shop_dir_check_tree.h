#pragma once
// The rules of a tree of shop directories with check boxes, without its widget: the
// shop-directory picker and the collect dialog's tree of another shop's categories show one.
// Ticking a directory ticks everything below it and brings its ancestors in line; the ticked ids
// are read back with only the deepest ticked directories listed.
#include <cstdint>
#include <vector>

#include "shared/tstring.h"
#include "velqor/ui/pickers/picker_tree.h"

struct tag_TbShopDir;

class CShopDirCheckTree : public CPickerTree {
 public:
  void Clear();
  // Appends the directory and everything below it at the top of the tree: a node of id 0 (a
  // table's root) is not shown but its children are; children go in ascending order of their
  // sort key, equal keys in list order. The caller holds the table's lock.
  void InsertShopDirTree(const tag_TbShopDir& node);

  bool Checked(int index) const { return checked_[index]; }
  // Ticks, for each comma-separated number above 0, the first directory (depth first) of that id.
  void Preselect(tstring_view ids);
  // A click on the directory's check box: it and everything below it take the opposite of its
  // state, then its ancestors are brought in line.
  void Click(int index);
  // Gives every directory below `index` the state.
  void SetChildChecks(int index, bool state);
  // Walks up from the directory's parent: a parent whose other children all have the state takes
  // it too and the walk goes on; where a sibling differs, ticking stops, while clearing clears the
  // parent and goes on.
  void UpdateParentChecks(int index, bool state);
  // Appends "<id>," for each ticked directory below `index` (-1: the whole tree) none of whose
  // descendants is ticked, in tree order; true when something was appended.
  bool AppendCheckedShopDirIds(int index, tstring& text) const;
  // "," followed by AppendCheckedShopDirIds of the whole tree (",12,34,"); empty when nothing is
  // ticked.
  tstring CheckedIds() const;

 private:
  std::vector<bool> checked_;  // by node index
};
