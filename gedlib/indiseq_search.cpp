// Sequences of the persons found by a name or a reference.
#include <string>
#include <unordered_set>
#include <vector>

#include "btree/btree.h"
#include "gedlib/indiseq.h"
#include "gedlib/name.h"
#include "gedlib/name_index.h"
#include "gedlib/refn_index.h"

namespace {

// True when key names a person record that is stored and not deleted.
bool live_person(const std::string& key) {
  const std::string text = retrieve_record(key);
  return !text.empty() && text != "DELE\n";
}

}  // namespace

IndiseqPtr name_to_indiseq(std::string_view name) {
  if (name.empty()) return nullptr;
  IndiseqPtr seq;
  std::vector<std::string> keys;
  if (name[0] == '*') {
    // Every first initial, then none: a person is listed once for each of
    // its names that match.
    const std::string surname = "/" + getsurname(name) + "/";
    for (char initial : std::string_view("abcdefghijklmnopqrstuvwxyz$")) {
      std::vector<std::string> names = get_names(initial + surname, &keys);
      if (names.empty()) continue;
      if (!seq) seq = create_indiseq();
      for (std::size_t i = 0; i < names.size(); ++i)
        append_indiseq(seq.get(), std::move(keys[i]), names[i], {}, true);
    }
  } else {
    if (get_names(name, &keys).empty()) return nullptr;
    // Each person once, under its current name: the duplicate test of
    // append_indiseq, through a set so that long results stay linear.
    seq = create_indiseq();
    std::unordered_set<std::string> seen;
    for (std::string& key : keys)
      if (seen.insert(key).second) append_indiseq(seq.get(), std::move(key), "", {}, true);
  }
  namesort_indiseq(seq.get());
  return seq;
}

IndiseqPtr refn_to_indiseq(std::string_view ukey) {
  if (ukey.empty()) return nullptr;
  IndiseqPtr seq;
  // The index keeps the references of persons deleted since; those are
  // passed over.
  for (std::string& key : get_refns(ukey, 'I')) {
    if (!live_person(key)) continue;
    if (!seq) seq = create_indiseq();
    append_indiseq(seq.get(), std::move(key), "", {}, false);
  }
  namesort_indiseq(seq.get());
  return seq;
}
