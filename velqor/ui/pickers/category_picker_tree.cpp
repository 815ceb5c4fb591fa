/*
 * Builds the picker's node list from the marketplace category tree and answers the picker's
 * questions about it: which node is preselected, where the next search hit is, and when OK is
 * allowed. Nodes are indices into Nodes() in fill order.
 */
#include "velqor/ui/pickers/category_picker_tree.h"

#include <algorithm>

#include "platform/ini_file.h"
#include "velqor/store/tb_tables.h"

void CCategoryPickerTree::Build(const tag_TbCategory* root) {
  Clear();
  if (!root) return;
  // Iterative, so that a deep tree from a damaged file cannot exhaust the stack: each entry is a
  // category and the index of the item it goes under.
  std::vector<std::pair<const tag_TbCategory*, int>> stack{{root, -1}};
  while (!stack.empty()) {
    const auto [category, parent] = stack.back();
    stack.pop_back();
    // Example: a root of id 0 with children A, B (status 1) and C. The root adds no node, so self
    // stays -1 and A and C become top nodes; B and its subtree are skipped. Children go on the
    // stack in reverse, so A is popped before C.
    const int self = category->id != 0 ? Append(category->id, category->name, parent) : parent;
    for (auto child = category->children.rbegin(); child != category->children.rend(); ++child)
      if ((*child)->status == 0) stack.push_back({child->get(), self});
  }
}

std::vector<tstring> CCategoryPickerTree::PreselectedNames(tstring_view names) {
  std::vector<tstring> parts;
  size_t start = 0;
  while (start <= names.size()) {
    size_t end = names.find(u' ', start);
    if (end == tstring_view::npos) end = names.size();
    // Example: "ab c  def" gives "ab" and "def". The part "c" is too short, and the empty part
    // between the two blanks is dropped; an empty text gives no parts.
    if (end - start > 1) parts.emplace_back(names.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

int CCategoryPickerTree::FindPreselected(int32_t id, const std::vector<tstring>& names) const {
  for (int index = 0; index < Size(); ++index) {
    const Node& node = Nodes()[index];
    // A nonzero id decides alone; the names are not looked at then.
    if (id != 0) {
      if (node.id == id) return index;
    } else if (std::any_of(names.begin(), names.end(),
                           [&](const tstring& name) { return platform::EqualsNoCaseAscii(node.name, name); })) {
      return index;
    }
  }
  return -1;
}

int CCategoryPickerTree::SearchBelow(const std::vector<int>& nodes, tstring_view text) const {
  std::vector<int> stack(nodes.rbegin(), nodes.rend());
  while (!stack.empty()) {
    const int index = stack.back();
    stack.pop_back();
    const Node& node = Nodes()[index];
    // Inner nodes are never tested themselves, only their leaves.
    if (node.children.empty()) {
      if (node.name.find(text) != tstring::npos) return index;
      continue;
    }
    stack.insert(stack.end(), node.children.rbegin(), node.children.rend());
  }
  return -1;
}

int CCategoryPickerTree::Search(int start, tstring_view text) const {
  if (text.empty()) return -1;
  if (start < 0) return SearchBelow(TopNodes(), text);
  if (const int below = SearchBelow(ChildrenOf(start), text); below >= 0) return below;
  const std::vector<int>& siblings = ChildrenOf(Nodes()[start].parent);
  const auto after = std::find(siblings.begin(), siblings.end(), start) + 1;
  return SearchBelow(std::vector<int>(after, siblings.end()), text);
}

bool CategoryOkEnabled(bool anyNode, bool selectedIsLeaf) { return anyNode || selectedIsLeaf; }
