#include "gedlib/tree_compare.h"

#include <utility>
#include <vector>

bool equal_node(NODE a, NODE b) {
  if (!a || !b) return a == b;
  // Values are kept as text, "" for none (empty text is never stored).
  return a->n_tag == b->n_tag && a->n_val == b->n_val;
}

bool equal_tree(NODE a, NODE b) {
  // A stack of chains still to compare, so no tree is too deep.
  std::vector<std::pair<NODE, NODE>> todo{{a, b}};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    if (node_list_length(x) != node_list_length(y)) return false;
    for (; x; x = x->n_sibling, y = y->n_sibling) {
      if (!equal_node(x, y)) return false;
      todo.emplace_back(x->n_child, y->n_child);
    }
  }
  return true;
}
