#include "edit/swap.h"

#include <string>
#include <utility>

#include "edit/links.h"
#include "gedlib/choose.h"
#include "gedlib/record_change.h"
#include "support/messages.h"
#include "support/user_port.h"

namespace {

// Two lines exchange their values and sub-lines.
void exchange(NODE a, NODE b) {
  std::swap(a->n_val, b->n_val);
  std::swap(a->n_child, b->n_child);
  for (NODE n = a->n_child; n; n = n->n_sibling) n->n_parent = a;
  for (NODE n = b->n_child; n; n = n->n_sibling) n->n_parent = b;
}

// The key of a record chosen, "" for none.
std::string chosen(NODE root) { return root ? root->n_xref : std::string(); }

// Exchanges root's first lines with tag naming the two keys chosen and
// stores root; false when nothing was chosen twice or a line is missing.
bool swap_lines(NODE root, const char* tag, const std::string& one, const std::string& two) {
  if (one.empty() || two.empty() || one == two) return false;
  NODE a = find_node(root, tag, one.c_str(), nullptr);
  NODE b = find_node(root, tag, two.c_str(), nullptr);
  if (!a || !b) return false;
  exchange(a, b);
  RecordChange change;
  change.store(root);
  change.commit();
  return true;
}

}  // namespace

NODE swap_children(NODE fam) {
  if (!fam) return nullptr;
  Held f = hold(fam);
  // The children: from the first CHIL line to the family's last line.
  if (node_list_length(find_tag(fam->n_child, "CHIL")) < 2) {
    message(less2c);
    return nullptr;
  }
  const std::string one = chosen(choose_child(nullptr, fam, less2c, id1csw, false));
  if (one.empty()) return nullptr;
  const std::string two = chosen(choose_child(nullptr, fam, less2c, id2csw, false));
  if (!swap_lines(fam, "CHIL", one, two)) return nullptr;
  message(okcswp);
  return fam;
}

NODE swap_families(NODE indi) {
  if (!indi) return nullptr;
  Held p = hold(indi);
  NODE first = find_tag(indi->n_child, "FAMS");
  if (!first) {
    message(ntprnt);
    return nullptr;
  }
  if (node_list_length(first) < 2) {
    message(less2f);
    return nullptr;
  }
  const std::string one = chosen(choose_family(indi, ntprnt, id1fsw, true));
  if (one.empty()) return nullptr;
  const std::string two = chosen(choose_family(indi, ntprnt, id2fsw, true));
  if (!swap_lines(indi, "FAMS", one, two)) return nullptr;
  message(okfswp);
  return indi;
}
