// Helpers shared by the node modules: a pre-order walk that needs no
// recursion, so trees of any depth are safe.
#pragma once

#include <utility>
#include <vector>

#include "gedlib/node.h"

// Calls visit(node, level) for node at level levl and, in pre-order, for
// its subtree (when kids) and its following siblings (when sibs; each with
// its subtree when kids). Lines below the first level always take their
// siblings. The walk stops as soon as visit returns false; the result is
// false then, true otherwise. The stack holds one pending sibling per
// level, so its size grows with the depth of the tree, not its size.
template <class Visit>
bool walk_nodes(NODE node, int levl, bool kids, bool sibs, Visit&& visit) {
  if (!node) return true;
  struct Step {
    NODE node;
    int level;
    bool top;
  };
  std::vector<Step> stack;
  stack.push_back({node, levl, true});
  while (!stack.empty()) {
    Step s = stack.back();
    stack.pop_back();
    if (!visit(s.node, s.level)) return false;
    if (s.node->n_sibling && (sibs || !s.top)) stack.push_back({s.node->n_sibling, s.level, s.top});
    if (kids && s.node->n_child) stack.push_back({s.node->n_child, s.level + 1, false});
  }
  return true;
}

// Translates the text in through tt into out, which holds max characters
// including the terminating zero; with a null table the text is copied,
// cut to fit.
void translate_line(TRANTABLE tt, const char* in, char* out, int max);
