#pragma once
// Depth-first search of the table trees (categories, shop directories): the node itself first,
// then each child's subtree in list order. Iterative, so a deep tree read from a damaged file
// cannot exhaust the stack.
#include <cstdint>
#include <vector>

template <typename Node>
Node* FindTreeNode(Node* node, int32_t id) {
  if (!node) return nullptr;
  std::vector<Node*> stack{node};
  while (!stack.empty()) {
    Node* current = stack.back();
    stack.pop_back();
    if (current->id == id) return current;
    for (auto child = current->children.rbegin(); child != current->children.rend(); ++child)
      stack.push_back(child->get());
  }
  return nullptr;
}
