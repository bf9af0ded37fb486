/*
 * Keeps the named lists in a vector whose entries own their sequences; an empty name marks a slot
 * for reuse. Lookups give copies, while changes to a person are applied in place to the stored
 * sequences and to current_seq.
 */
#include "gedlib/browse_lists.h"

#include <algorithm>

std::vector<blel> browse_lists;
INDISEQ current_seq = nullptr;

namespace {

// current_seq and then every named list, in order.
template <class F>
void each_browsed_seq(F&& f) {
  if (current_seq) f(current_seq);
  for (blel& el : browse_lists)
    if (el.bl_seq) f(el.bl_seq.get());
}

}  // namespace

void init_browse_lists() { browse_lists.clear(); }

void add_browse_list(std::string name, IndiseqPtr seq) {
  if (name.empty()) return;
  for (blel& el : browse_lists) {
    if (el.bl_name == name) {
      el.bl_seq = std::move(seq);
      return;
    }
  }
  // Reached only when no entry has the name, so names stay unique: with a free slot before "kin",
  // adding "kin" again replaces the later entry and leaves the slot free.
  auto slot = std::find_if(browse_lists.begin(), browse_lists.end(),
                           [](const blel& el) { return el.bl_name.empty(); });
  if (slot == browse_lists.end()) slot = browse_lists.insert(browse_lists.end(), blel{});
  slot->bl_name = std::move(name);
  slot->bl_seq = std::move(seq);
}

void remove_browse_list(std::string_view name, IndiseqPtr seq) {
  seq.reset();
  if (name.empty()) return;
  for (blel& el : browse_lists) {
    if (el.bl_name != name) continue;
    el.bl_name.clear();
    el.bl_seq.reset();
  }
}

IndiseqPtr find_named_seq(std::string_view name) {
  if (name.empty()) return nullptr;
  for (blel& el : browse_lists)
    if (el.bl_name == name) return copy_indiseq(el.bl_seq.get());
  return nullptr;
}

void remove_from_browse_lists(std::string_view key) {
  each_browsed_seq([&](INDISEQ seq) {
    // A sequence may hold the person more than once, so deletion repeats until nothing is removed.
    while (delete_indiseq(seq, key, "", 0)) {
    }
  });
}

void rename_from_browse_lists(std::string_view key) {
  each_browsed_seq([&](INDISEQ seq) { rename_indiseq(seq, key); });
}
