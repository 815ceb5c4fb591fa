#include "velqor/ui/pickers/shop_dir_check_tree.h"

#include <algorithm>

#include "platform/format.h"
#include "velqor/foundation/numbers.h"
#include "velqor/store/tb_tables.h"

void CShopDirCheckTree::Clear() {
  CPickerTree::Clear();
  checked_.clear();
}

void CShopDirCheckTree::InsertShopDirTree(const tag_TbShopDir& node) {
  // Depth first without recursion, so that a deep tree from a damaged file cannot exhaust the
  // stack; the nodes are kept in that order. Each entry: a directory and the node it goes under.
  std::vector<std::pair<const tag_TbShopDir*, int>> stack{{&node, -1}};
  while (!stack.empty()) {
    const auto [directory, under] = stack.back();
    stack.pop_back();
    const int self = directory->id != 0 ? Append(directory->id, directory->name, under) : under;
    std::vector<const tag_TbShopDir*> children;
    for (const std::unique_ptr<tag_TbShopDir>& child : directory->children) children.push_back(child.get());
    std::stable_sort(children.begin(), children.end(),
                     [](const tag_TbShopDir* a, const tag_TbShopDir* b) { return a->sort < b->sort; });
    for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back({*child, self});
  }
  checked_.resize(Nodes().size(), false);
}

void CShopDirCheckTree::Preselect(tstring_view ids) {
  size_t start = 0;
  while (start <= ids.size()) {
    size_t end = ids.find(u',', start);
    if (end == tstring_view::npos) end = ids.size();
    const int32_t id = TextToInt(ids.substr(start, end - start));
    start = end + 1;
    if (id <= 0) continue;
    // Nodes are kept in depth-first order.
    const auto found = std::find_if(Nodes().begin(), Nodes().end(), [id](const Node& node) { return node.id == id; });
    if (found != Nodes().end()) checked_[found - Nodes().begin()] = true;
  }
}

void CShopDirCheckTree::Click(int index) {
  const bool state = !checked_[index];
  checked_[index] = state;
  SetChildChecks(index, state);
  if (Nodes()[index].parent >= 0) UpdateParentChecks(index, state);
}

void CShopDirCheckTree::SetChildChecks(int index, bool state) {
  // The subtree is the run of nodes after it that lie below it.
  for (int node = index + 1; node < Size() && IsBelow(node, index); ++node) checked_[node] = state;
}

void CShopDirCheckTree::UpdateParentChecks(int index, bool state) {
  for (int child = index, parent = Nodes()[index].parent; parent >= 0; child = parent, parent = Nodes()[parent].parent) {
    const std::vector<int>& siblings = ChildrenOf(parent);
    const bool allAlike = std::all_of(siblings.begin(), siblings.end(),
                                      [&](int sibling) { return sibling == child || checked_[sibling] == state; });
    if (!allAlike && state) return;
    checked_[parent] = state;
  }
}

bool CShopDirCheckTree::AppendCheckedShopDirIds(int index, tstring& text) const {
  // The nodes are in depth-first order, so a subtree is the run of nodes from its top up to the
  // next node that is not below it, and a backward pass sees every child before its parent.
  const int first = index < 0 ? 0 : index;
  int end = index < 0 ? Size() : index + 1;
  while (index >= 0 && end < Size() && IsBelow(end, index)) ++end;
  std::vector<bool> tickedBelow(Nodes().size(), false);
  for (int node = end - 1; node > first; --node) {
    const int parent = Nodes()[node].parent;
    if (parent >= first) tickedBelow[parent] = tickedBelow[parent] || tickedBelow[node] || checked_[node];
  }
  bool appended = false;
  for (int node = first; node < end; ++node) {
    if (!checked_[node] || tickedBelow[node]) continue;
    text += platform::Format(u"%d,", Nodes()[node].id);
    appended = true;
  }
  return appended;
}

tstring CShopDirCheckTree::CheckedIds() const {
  tstring text = u",";
  AppendCheckedShopDirIds(-1, text);
  return text == u"," ? tstring() : text;
}
