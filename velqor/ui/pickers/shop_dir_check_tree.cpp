#include "velqor/ui/pickers/shop_dir_check_tree.h"

#include <algorithm>

#include "platform/format.h"
#include "velqor/foundation/numbers.h"
#include "velqor/store/tb_tables.h"

void CShopDirCheckTree::Clear() {
  nodes_.clear();
  top_.clear();
}

void CShopDirCheckTree::InsertShopDirTree(const tag_TbShopDir& node) {
  // Depth first without recursion, so that a deep tree from a damaged file cannot exhaust the
  // stack; the nodes are kept in that order. Each entry: a directory and the node it goes under.
  std::vector<std::pair<const tag_TbShopDir*, int>> stack{{&node, -1}};
  while (!stack.empty()) {
    const auto [directory, under] = stack.back();
    stack.pop_back();
    int self = under;
    if (directory->id != 0) {
      self = static_cast<int>(nodes_.size());
      nodes_.push_back({directory->id, directory->name, under, {}, false});
      (under < 0 ? top_ : nodes_[under].children).push_back(self);
    }
    std::vector<const tag_TbShopDir*> children;
    for (const std::unique_ptr<tag_TbShopDir>& child : directory->children) children.push_back(child.get());
    std::stable_sort(children.begin(), children.end(),
                     [](const tag_TbShopDir* a, const tag_TbShopDir* b) { return a->sort < b->sort; });
    for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back({*child, self});
  }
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
    const auto found = std::find_if(nodes_.begin(), nodes_.end(), [id](const Node& node) { return node.id == id; });
    if (found != nodes_.end()) found->checked = true;
  }
}

void CShopDirCheckTree::Click(int index) {
  const bool state = !nodes_[index].checked;
  nodes_[index].checked = state;
  SetChildChecks(index, state);
  if (nodes_[index].parent >= 0) UpdateParentChecks(index, state);
}

void CShopDirCheckTree::SetChildChecks(int index, bool state) {
  std::vector<int> stack(nodes_[index].children);
  while (!stack.empty()) {
    const int child = stack.back();
    stack.pop_back();
    nodes_[child].checked = state;
    stack.insert(stack.end(), nodes_[child].children.begin(), nodes_[child].children.end());
  }
}

void CShopDirCheckTree::UpdateParentChecks(int index, bool state) {
  for (int child = index, parent = nodes_[index].parent; parent >= 0; child = parent, parent = nodes_[parent].parent) {
    const std::vector<int>& siblings = nodes_[parent].children;
    const bool allAlike = std::all_of(siblings.begin(), siblings.end(),
                                      [&](int sibling) { return sibling == child || nodes_[sibling].checked == state; });
    if (!allAlike && state) return;
    nodes_[parent].checked = state;
  }
}

bool CShopDirCheckTree::AppendCheckedShopDirIds(int index, tstring& text) const {
  // The nodes are in depth-first order, so a subtree is the run of nodes from its top up to the
  // next node that is not below it, and a backward pass sees every child before its parent.
  const int first = index < 0 ? 0 : index;
  int end = index < 0 ? static_cast<int>(nodes_.size()) : index + 1;
  while (index >= 0 && end < static_cast<int>(nodes_.size()) && IsBelow(end, index)) ++end;
  std::vector<bool> tickedBelow(nodes_.size(), false);
  for (int node = end - 1; node > first; --node) {
    const int parent = nodes_[node].parent;
    if (parent >= first) tickedBelow[parent] = tickedBelow[parent] || tickedBelow[node] || nodes_[node].checked;
  }
  bool appended = false;
  for (int node = first; node < end; ++node) {
    if (!nodes_[node].checked || tickedBelow[node]) continue;
    text += platform::Format(u"%d,", nodes_[node].id);
    appended = true;
  }
  return appended;
}

bool CShopDirCheckTree::IsBelow(int node, int ancestor) const {
  for (int parent = nodes_[node].parent; parent >= 0; parent = nodes_[parent].parent)
    if (parent == ancestor) return true;
  return false;
}

tstring CShopDirCheckTree::CheckedIds() const {
  tstring text = u",";
  AppendCheckedShopDirIds(-1, text);
  return text == u"," ? tstring() : text;
}
