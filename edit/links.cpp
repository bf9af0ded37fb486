/*
 * Keeps the link lines of persons and families. Lines are added by splitting a record into its
 * groups, extending one group and joining them again, which leaves the record in canonical order;
 * lines are removed in place. These helpers change only the tree they are given: the caller must
 * change the other side of the link and hand the records to a RecordChange. The exception is
 * mend_person_side, which asks, changes and commits by itself.
 */
#include "edit/links.h"

#include <algorithm>

#include "btree/btree.h"
#include "gedlib/nav.h"
#include "gedlib/record_change.h"
#include "gedlib/record_split.h"
#include "gedlib/translat.h"
#include "gedlib/xref.h"
#include "support/fatal.h"
#include "support/messages.h"
#include "support/user_port.h"

namespace {

// Appends line to the chain *pchain.
void append_to(NODE* pchain, NODE line) {
  // Walking the links rather than the nodes lets an empty chain be filled without a special case.
  NODE* at = pchain;
  while (*at) at = &(*at)->n_sibling;
  *at = line;
}

bool has_tag(NODE line, std::initializer_list<std::string_view> tags) {
  return std::find(tags.begin(), tags.end(), line->n_tag) != tags.end();
}

// The live record of key in cache, found through lookup.
NODE live_record(CACHE cache, std::string_view key, std::string_view tag,
                 NODE (*lookup)(std::string_view)) {
  // The key's letter must match the first letter of the tag, as I3 does for INDI and F1 for FAM; a
  // key without anything after the letter is refused as well.
  if (key.size() < 2 || key.size() > MAXKEYLEN || key[0] != tag[0]) return nullptr;
  if (CACHEEL cel = cached_element(cache, key); cel && cel->c_node) return lookup(key);
  // For a record not in the cache, the stored text is parsed and its tag tested first, so that
  // lookup is not called for a missing, deleted or different record. The trial tree is freed in
  // either case.
  NODE root = string_to_node(retrieve_record(key));
  const bool live = root && root->n_tag == tag;
  free_nodes(root);
  return live ? lookup(key) : nullptr;
}

}  // namespace

int link_count(NODE root, std::string_view tag, std::string_view xref) {
  int n = 0;
  for (NODE line = root ? root->n_child : nullptr; line; line = line->n_sibling)
    n += line->n_tag == tag && line->n_val == xref;
  return n;
}

void append_link(NODE root, std::string_view tag, std::string_view xref) {
  NODE line = create_node("", tag, xref, root);
  // Any root other than INDI is treated as a family. A tag that does not belong to the kind of
  // record is a fatal stop.
  if (root->n_tag == "INDI") {
    NODE name, refn, sex, body, famc, fams;
    split_indi(root, &name, &refn, &sex, &body, &famc, &fams);
    if (tag == "FAMC") append_to(&famc, line);
    else if (tag == "FAMS") append_to(&fams, line);
    else FATAL();
    join_indi(root, name, refn, sex, body, famc, fams);
    return;
  }
  NODE refn, husb, wife, chil, rest;
  split_fam(root, &refn, &husb, &wife, &chil, &rest);
  if (tag == "HUSB") append_to(&husb, line);
  else if (tag == "WIFE") append_to(&wife, line);
  else if (tag == "CHIL") append_to(&chil, line);
  else FATAL();
  join_fam(root, refn, husb, wife, chil, rest);
}

void insert_child(NODE fam, std::string_view xref, int pos) {
  NODE refn, husb, wife, chil, rest;
  split_fam(fam, &refn, &husb, &wife, &chil, &rest);
  NODE* at = &chil;
  // With children A and B, pos 1 stops at the link from A to B and the new line goes between them.
  // A pos beyond the last child stops at the end of the chain.
  for (int i = 0; i < pos && *at; ++i) at = &(*at)->n_sibling;
  NODE line = create_node("", "CHIL", xref, fam);
  line->n_sibling = *at;
  *at = line;
  join_fam(fam, refn, husb, wife, chil, rest);
}

std::vector<std::string> distinct_link_keys(std::initializer_list<NODE> roots,
                                            std::initializer_list<std::string_view> tags) {
  std::vector<std::string> keys;
  for (NODE root : roots)
    for (std::string_view tag : tags)
      for (std::string& k : link_keys(root, tag))
        if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(std::move(k));
  return keys;
}

int num_fam_xrefs(NODE fam) {
  int n = 0;
  for (NODE line = fam ? fam->n_child : nullptr; line; line = line->n_sibling)
    n += has_tag(line, {"HUSB", "WIFE", "CHIL"});
  return n;
}

int unlink_lines(NODE root, std::initializer_list<std::string_view> tags, std::string_view xref) {
  int n = 0;
  // The loop holds the link that leads to the line, so the first line is taken out like any other.
  // After a removal the link already leads to the next line and must not be advanced.
  for (NODE* at = &root->n_child; *at;) {
    NODE line = *at;
    if (!has_tag(line, tags) || line->n_val != xref) {
      at = &line->n_sibling;
      continue;
    }
    *at = line->n_sibling;
    // The line is cut from its siblings first, so that freeing it cannot take the rest of the
    // record along.
    line->n_sibling = nullptr;
    free_nodes(line);
    ++n;
  }
  return n;
}

// Take one line naming F1 and one naming F2, with from F1 and to F2. For n = 1 the F2 line fills
// the count and the F1 line is taken out. For n = 2 the F1 line is renamed and both stay. For n =
// 3 the F1 line is renamed and one more line is appended.
int relink(NODE root, std::initializer_list<std::string_view> tags, std::string_view from,
           std::string_view to, int n, std::string_view add_tag, bool* changed) {
  int naming_to = 0;
  for (NODE line = root->n_child; line; line = line->n_sibling)
    naming_to += has_tag(line, tags) && line->n_val == to;
  // Lines naming to come first; lines naming from fill what is left.
  int to_left = std::min(naming_to, n), from_left = n - to_left;
  for (NODE* at = &root->n_child; *at;) {
    NODE line = *at;
    const bool is_to = has_tag(line, tags) && line->n_val == to;
    // Leaving out lines already counted as is_to keeps a line from counting twice when from and to
    // are equal.
    const bool is_from = !is_to && has_tag(line, tags) && line->n_val == from;
    if (is_to && to_left > 0) {
      --to_left;
    } else if (is_from && from_left > 0) {
      --from_left;
      line->n_val = std::string(to);
      *changed = true;
    } else if (is_to || is_from) {
      *at = line->n_sibling;
      line->n_sibling = nullptr;
      free_nodes(line);
      *changed = true;
      continue;
    }
    at = &line->n_sibling;
  }
  // What is left of from_left after the walk is the number of lines still lacking.
  for (int i = 0; i < from_left; ++i) append_link(root, add_tag, to);
  if (from_left > 0) *changed = true;
  return from_left;
}

void store_family(RecordChange& change, NODE fam) {
  // The lines are counted as they stand now, so the caller must take out or add its lines before
  // this call.
  if (num_fam_xrefs(fam) > 0) change.store(fam);
  else change.remove(fam);
}

NODE live_indi(std::string_view key) { return live_record(indicache, key, "INDI", key_to_indi); }
NODE live_fam(std::string_view key) { return live_record(famcache, key, "FAM", key_to_fam); }

std::string indi_label(NODE indi) { return name_of(indi) + " (" + rmvat(indi->n_xref) + ")"; }

void add_to_list(std::string& list, std::string_view key) {
  if (!list.empty()) list += ", ";
  list += key;
}
Link existing_link(NODE person, NODE fam, bool as_child) {
  const std::string_view xref = person->n_xref;
  const bool listed = as_child ? link_count(fam, "CHIL", xref) > 0
                               : link_count(fam, "HUSB", xref) + link_count(fam, "WIFE", xref) > 0;
  const bool names = link_count(person, as_child ? "FAMC" : "FAMS", fam->n_xref) > 0;
  // For example, a CHIL line without the matching FAMC line gives family_side, and the reverse
  // gives person_side.
  return listed ? (names ? Link::both : Link::family_side) : names ? Link::person_side : Link::none;
}

NODE mend_person_side(NODE person, NODE fam, bool as_child, const char* question) {
  if (!ask_yes_or_no(question)) return nullptr;
  RecordChange change;
  // Only the person goes into the change, since the family already has its line.
  change.store(person);
  append_link(person, as_child ? "FAMC" : "FAMS", fam->n_xref);
  change.commit();
  mprintf(lnkmnd, name_of(person).c_str());
  return fam;
}

std::string name_of(NODE indi) { return indi_to_name(indi, tran_tables[MINDS].get(), 35); }

Held hold(NODE root) {
  Held held{root, CacheLock::of_tree(root)};
  // A null root gives an empty hold without a lock; any other tree must have been locked.
  if (root && !held.lock.locked()) FATAL();
  return held;
}
