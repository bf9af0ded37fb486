#include "gedlib/relatives.h"

#include <deque>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "gedlib/cache.h"
#include "gedlib/nav.h"

// Record trees come from the caches, where any later lookup may drop them;
// so each step takes the link keys it needs from a tree before it looks
// up the next record.

namespace {

using Keys = std::vector<std::string>;


// Appends a person found by following a link: its name from its record,
// no duplicate test.
void add(INDISEQ seq, std::string key, SeqValue val = {}) {
  append_indiseq(seq, std::move(key), "", std::move(val), true);
}

IndiseqPtr or_null(IndiseqPtr seq) { return seq->is_size() ? std::move(seq) : nullptr; }

// A sequence of the persons, in order; null when there are none.
IndiseqPtr persons(Keys keys) {
  if (keys.empty()) return nullptr;
  IndiseqPtr seq = create_indiseq();
  for (std::string& key : keys) add(seq.get(), std::move(key));
  return seq;
}

// The persons of the lines with tag in each of the person's families named
// by famtag lines.
IndiseqPtr indi_relatives(NODE indi, std::string_view famtag, std::string_view tag) {
  if (!indi) return nullptr;
  Keys keys;
  for (const std::string& fkey : link_keys(indi, famtag))
    for (std::string& key : link_keys(key_to_fam(fkey), tag)) keys.push_back(std::move(key));
  return persons(std::move(keys));
}

IndiseqPtr fam_members(NODE fam, std::string_view tag) {
  return fam ? persons(link_keys(fam, tag)) : nullptr;
}

// The keys of every person in a set, so each is added once.
class Seen {
 public:
  // True the first time key is given.
  bool first(const std::string& key) { return keys_.insert(key).second; }

 private:
  std::unordered_set<std::string> keys_;
};

// For each input person, the persons named by tag lines of its FAMS
// families (the spouse tag when tag is empty), each once, with the input's
// value.
IndiseqPtr fams_relatives(INDISEQ seq, std::string_view tag) {
  if (!seq) return nullptr;
  IndiseqPtr result = create_indiseq();
  Seen seen;
  for (int i = 0; i < seq->is_size(); ++i) {
    const sortel& el = (*seq)[i];
    NODE indi = key_to_indi(el.s_key);
    // Adding relatives looks persons up and may drop indi's tree.
    const int sex = val_to_sex(find_tag(indi->n_child, "SEX"));
    const std::string xref = indi->n_xref;
    for (const std::string& fkey : link_keys(indi, "FAMS")) {
      NODE fam = key_to_fam(fkey);
      const std::string_view want = tag.empty() ? spouse_tag(fam, sex, xref) : tag;
      Keys keys = tag.empty() ? Keys{first_link_key(fam, want)} : link_keys(fam, want);
      for (std::string& key : keys)
        if (!key.empty() && seen.first(key)) add(result.get(), std::move(key), el.s_val);
    }
  }
  return result;
}

}  // namespace

// ---------------------------------------------------------------------
// One person or family

IndiseqPtr indi_to_children(NODE indi) { return indi_relatives(indi, "FAMS", "CHIL"); }
IndiseqPtr indi_to_fathers(NODE indi) { return indi_relatives(indi, "FAMC", "HUSB"); }
IndiseqPtr indi_to_mothers(NODE indi) { return indi_relatives(indi, "FAMC", "WIFE"); }
IndiseqPtr fam_to_children(NODE fam) { return fam_members(fam, "CHIL"); }
IndiseqPtr fam_to_fathers(NODE fam) { return fam_members(fam, "HUSB"); }
IndiseqPtr fam_to_mothers(NODE fam) { return fam_members(fam, "WIFE"); }

IndiseqPtr indi_to_spouses(NODE indi) {
  if (!indi) return nullptr;
  // Adding spouses looks persons up and may drop indi's tree.
  const int sex = val_to_sex(find_tag(indi->n_child, "SEX"));
  const std::string xref = indi->n_xref;
  IndiseqPtr seq = create_indiseq();
  for (const std::string& fkey : link_keys(indi, "FAMS")) {
    NODE fam = key_to_fam(fkey);
    std::string spouse = first_link_key(fam, spouse_tag(fam, sex, xref));
    if (!spouse.empty()) add(seq.get(), std::move(spouse), key_number(fkey));
  }
  return or_null(std::move(seq));
}

IndiseqPtr indi_to_families(NODE indi, bool fams) {
  if (!indi) return nullptr;
  const int sex = val_to_sex(find_tag(indi->n_child, "SEX"));
  const std::string xref = indi->n_xref;
  IndiseqPtr seq = create_indiseq();
  for (std::string& fkey : link_keys(indi, fams ? "FAMS" : "FAMC")) {
    NODE fam = key_to_fam(fkey);
    const int other = key_number(first_link_key(fam, fams ? spouse_tag(fam, sex, xref) : "HUSB"));
    append_indiseq(seq.get(), std::move(fkey), "", other, true);
  }
  return or_null(std::move(seq));
}

// ---------------------------------------------------------------------
// Sets of persons

IndiseqPtr parent_indiseq(INDISEQ seq) {
  if (!seq) return nullptr;
  IndiseqPtr result = create_indiseq();
  Seen seen;
  for (int i = 0; i < seq->is_size(); ++i) {
    const sortel& el = (*seq)[i];
    const std::string famc = first_link_key(key_to_indi(el.s_key), "FAMC");
    if (famc.empty()) continue;
    NODE fam = key_to_fam(famc);
    for (std::string key : {first_link_key(fam, "HUSB"), first_link_key(fam, "WIFE")})
      if (!key.empty() && seen.first(key)) add(result.get(), std::move(key), el.s_val);
  }
  return result;
}

IndiseqPtr child_indiseq(INDISEQ seq) { return fams_relatives(seq, "CHIL"); }
IndiseqPtr spouse_indiseq(INDISEQ seq) { return fams_relatives(seq, ""); }

IndiseqPtr sibling_indiseq(INDISEQ seq, bool close) {
  if (!seq) return nullptr;
  Keys fams;
  Seen seen;
  for (int i = 0; i < seq->is_size(); ++i) {
    const std::string& key = (*seq)[i].s_key;
    std::string famc = first_link_key(key_to_indi(key), "FAMC");
    if (!famc.empty()) fams.push_back(std::move(famc));
    if (!close) seen.first(key);
  }
  IndiseqPtr result = create_indiseq();
  for (const std::string& fkey : fams)
    for (std::string& key : link_keys(key_to_fam(fkey), "CHIL"))
      if (seen.first(key)) add(result.get(), std::move(key));
  return result;
}

IndiseqPtr ancestor_indiseq(INDISEQ seq) {
  if (!seq) return nullptr;
  IndiseqPtr result = create_indiseq();
  Seen seen;
  std::deque<std::pair<std::string, int>> queue;
  for (int i = 0; i < seq->is_size(); ++i) queue.emplace_back((*seq)[i].s_key, 0);
  while (!queue.empty()) {
    auto [key, gen] = std::move(queue.front());
    queue.pop_front();
    const std::string famc = first_link_key(key_to_indi(key), "FAMC");
    if (famc.empty()) continue;
    NODE fam = key_to_fam(famc);
    for (std::string parent : {first_link_key(fam, "HUSB"), first_link_key(fam, "WIFE")}) {
      if (parent.empty() || !seen.first(parent)) continue;
      add(result.get(), parent, gen + 1);
      queue.emplace_back(std::move(parent), gen + 1);
    }
  }
  return result;
}

IndiseqPtr descendent_indiseq(INDISEQ seq) {
  if (!seq) return nullptr;
  IndiseqPtr result = create_indiseq();
  Seen seen, visited;
  std::deque<std::pair<std::string, int>> queue;
  for (int i = 0; i < seq->is_size(); ++i) queue.emplace_back((*seq)[i].s_key, 0);
  while (!queue.empty()) {
    auto [key, gen] = std::move(queue.front());
    queue.pop_front();
    for (const std::string& fkey : link_keys(key_to_indi(key), "FAMS")) {
      if (!visited.first(fkey)) continue;
      for (std::string& child : link_keys(key_to_fam(fkey), "CHIL")) {
        if (!seen.first(child)) continue;
        add(result.get(), child, gen + 1);
        queue.emplace_back(std::move(child), gen + 1);
      }
    }
  }
  return result;
}
