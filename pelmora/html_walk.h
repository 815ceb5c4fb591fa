#pragma once
// The one walk over a parsed page that every tree search uses: document order, a depth limit, and
// no descent below a node that is not a tag. It follows the tree's links instead of recursing, so
// a page nested deeper than the stack allows cannot end the process.
#include "pelmora/html_parse.h"

namespace pelmora {

// What the walk does after visiting a node.
enum class Walk {
  kDescend,       // go on into the node's children (when it is a tag and the depth allows)
  kSkipChildren,  // go on with what follows the node
  kStop,          // end the walk
};

// Visits `start`, then the nodes below it in document order, at most `depth` levels below start.
template <typename Visitor>
void WalkTree(HtmlNode start, int depth, Visitor&& visit) {
  if (!start) return;
  HtmlNode node = start;
  int level = 0;
  for (;;) {
    const Walk next = visit(node);
    if (next == Walk::kStop) return;
    if (next == Walk::kDescend && node->data.isTag() && level < depth && node->first_child) {
      node = node->first_child;
      ++level;
      continue;
    }
    // Never step to a sibling of start: start's siblings are outside the walk (and the root's
    // "sibling" is the library's end marker).
    while (node != start && !node->next_sibling) {
      node = node->parent;
      --level;
    }
    if (node == start) return;
    node = node->next_sibling;
  }
}

}  // namespace pelmora
