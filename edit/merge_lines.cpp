/*
 * Builds merged line lists from two records by copying both sides and dropping from the first what
 * the second already holds. Whole trees are compared through iso_tree, link lines by value alone,
 * and children are also interleaved by year. The helpers that relink nodes do so in place, so they
 * are handed fresh copies.
 */
#include "edit/merge_lines.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "edit/links.h"
#include "gedlib/nav.h"

namespace {

// The lines of a chain, in order.
std::vector<NODE> lines_of(NODE chain) {
  std::vector<NODE> out;
  for (NODE n = chain; n; n = n->n_sibling) out.push_back(n);
  return out;
}

// Links the lines into one chain (null for none).
NODE chain_of(const std::vector<NODE>& lines) {
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) lines[i]->n_sibling = lines[i + 1];
  if (lines.empty()) return nullptr;
  // The last line may still point at a neighbour from the chain it came from, so the end is set
  // explicitly.
  lines.back()->n_sibling = nullptr;
  return lines.front();
}

// Appends chain b to chain a.
NODE append_chain(NODE a, NODE b) {
  if (!a) return b;
  NODE last = a;
  while (last->n_sibling) last = last->n_sibling;
  last->n_sibling = b;
  return a;
}

bool has_value(NODE list, const std::string& value) {
  for (NODE n = list; n; n = n->n_sibling)
    if (n->n_val == value) return true;
  return false;
}

// The birth year of the child a CHIL line names; 0 when unknown.
int child_year(NODE line) {
  NODE child = live_indi(link_key(line));
  if (!child) return 0;
  std::optional<std::string> date = event_to_date(find_tag(child->n_child, "BIRT"), nullptr, true);
  if (!date) date = event_to_date(find_tag(child->n_child, "CHR"), nullptr, true);
  // atoi gives 0 for a text that does not start with a number, so such a child counts as undated
  // in sort_children.
  return date ? std::atoi(date->c_str()) : 0;
}

}  // namespace

bool iso_tree(NODE a, NODE b) {
  if (!a || !b) return !a && !b;
  if (a->n_tag != b->n_tag || a->n_val != b->n_val) return false;
  if (node_list_length(a->n_child) != node_list_length(b->n_child)) return false;
  for (NODE x = a->n_child; x; x = x->n_sibling) {
    bool found = false;
    for (NODE y = b->n_child; y && !found; y = y->n_sibling) found = iso_tree(x, y);
    if (!found) return false;
  }
  return true;
}

NODE unique_nodes(NODE list1, NODE list2) {
  std::vector<NODE> one = lines_of(copy_nodes(list1, true, true));
  for (NODE y = list2; y; y = y->n_sibling)
    for (auto it = one.begin(); it != one.end(); ++it)
      if (iso_tree(*it, y)) {
        (*it)->n_sibling = nullptr;
        free_nodes(*it);
        one.erase(it);
        break;
      }
  // chain_of rewrites every n_sibling, since a line before a removed one still points at freed
  // memory. With list1 A, A, B and list2 A, one A is taken out and the result is A, A, B.
  return append_chain(copy_nodes(list2, true, true), chain_of(one));
}

NODE remove_dupes(NODE list1, NODE list2) {
  std::vector<NODE> kept;
  for (NODE n = list1; n; n = n->n_sibling)
    if (!has_value(list2, n->n_val)) kept.push_back(copy_nodes(n, true, false));
  return chain_of(kept);
}

NODE unique_links(NODE list1, NODE list2) {
  return append_chain(copy_nodes(list2, true, true), remove_dupes(list1, list2));
}

NODE sort_children(NODE chil1, NODE chil2) {
  std::vector<NODE> a = lines_of(remove_dupes(chil1, chil2));
  std::vector<NODE> b = lines_of(copy_nodes(chil2, true, true));
  std::vector<int> ya, yb;
  for (NODE n : a) ya.push_back(child_year(n));
  for (NODE n : b) yb.push_back(child_year(n));
  std::vector<NODE> out;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // Years 1850, 1860 in a and 1850, 1855 in b come out as b 1850, a 1850, b 1855, a 1860.
    if (ya[i] < yb[j]) out.push_back(a[i++]);
    else out.push_back(b[j++]);
  }
  while (i < a.size()) out.push_back(a[i++]);
  while (j < b.size()) out.push_back(b[j++]);
  return chain_of(out);
}
