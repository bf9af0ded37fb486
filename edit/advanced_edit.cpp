/*
 * Builds a throwaway copy of a person in which lines that refer to other records are replaced by
 * copies of those records, then opens it in the editor. The references are collected before the
 * first replacement, so those inside the inserted records are not followed. Since only copies are
 * altered, the cached trees stay as they are.
 */
#include "edit/advanced_edit.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "edit/edit_cycle.h"
#include "gedlib/cache.h"
#include "support/user_port.h"

void advanced_person_edit(NODE root0) {
  if (!root0) return;
  NodePtr expd(copy_nodes(root0, true, false));
  // The lines of the copy that refer to other records, each record once.
  std::vector<NODE> subs;
  // Runs parallel to subs: keys[i] is the key that the line subs[i] refers to.
  std::vector<std::string> keys;
  traverse_nodes(expd.get(), [&](NODE n) {
    std::string key = value_to_xref(n->n_val);
    if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end()) {
      keys.push_back(std::move(key));
      subs.push_back(n);
    }
    return true;
  });
  // Lines below an expanded line are replaced with it.
  std::set<NODE> gone;
  for (std::size_t i = 0; i < subs.size(); ++i) {
    NODE line = subs[i];
    if (gone.count(line)) continue;
    NODE rec = key_to_record(keys[i], keys[i][0]);
    if (!rec) continue;
    NODE copy = copy_nodes(rec, true, false);
    traverse_nodes(line->n_child, [&](NODE n) {
      // The set keeps addresses only to compare them; the nodes themselves are freed a few lines
      // further on.
      gone.insert(n);
      return true;
    });
    line->n_xref = copy->n_xref;
    line->n_tag = copy->n_tag;
    free_nodes(line->n_child);
    line->n_child = copy->n_child;
    for (NODE c = line->n_child; c; c = c->n_sibling) c->n_parent = line;
    // The children now belong to line, so they are detached before the emptied root of the copy is
    // freed.
    copy->n_child = nullptr;
    free_nodes(copy);
  }
  if (!write_edit_file([&](std::FILE* fp) {
        write_nodes(0, fp, nullptr, expd.get(), true, true, true);
      }))
    return;
  (void)do_edit();
}
