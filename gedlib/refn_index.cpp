#include "gedlib/refn_index.h"

#include <cstring>

#include "gedlib/cache.h"
#include "support/strings.h"

namespace {

NameRecord& loaded() {
  static NameRecord rec;
  return rec;
}

// The record of a key found in the index, by its type letter; null when
// the key is not a record key of that type, or its record is missing or
// deleted.
NODE record_of(const std::string& key, int letr) {
  return key.size() >= 2 && key[0] == letr ? key_to_record(key, letr) : nullptr;
}

}  // namespace

bool deleted_record(std::string_view key) { return retrieve_record(key) == "DELE\n"; }

RKEY refn2rkey(std::string_view refn) {
  RKEY key;
  std::memcpy(key.r_rkey, "     R", 6);
  key.r_rkey[6] = refn.size() > 0 ? refn[0] : '\0';
  key.r_rkey[7] = refn.size() > 1 ? refn[1] : '\0';
  return key;
}

bool getrefnrec(std::string_view refn) { return loaded().load(refn2rkey(refn)); }

const NameRecord& current_refn_record() { return loaded(); }

bool add_refn(std::string_view refn, std::string_view key) {
  if (!refn.empty()) loaded().file(refn2rkey(refn), key, refn);
  return true;
}

bool remove_refn(std::string_view refn, std::string_view key) {
  return !refn.empty() && loaded().unfile(refn2rkey(refn), key, refn);
}

std::vector<std::string> get_refns(std::string_view refn, int letr) {
  std::vector<std::string> keys;
  if (refn.empty() || !getrefnrec(refn)) return keys;
  const NameRecord& rec = loaded();
  for (int i = 0; i < rec.count(); ++i) {
    if (rec.text(i) != refn) continue;
    std::string key = rkey2str(rec.key(i));
    if (letr && (key.empty() || key[0] != letr)) continue;
    keys.push_back(std::move(key));
  }
  return keys;
}

NODE refn_to_record(std::string_view refn, int letr) {
  if (refn.empty() || !letr) return nullptr;
  // A reference may still name a record that was deleted since; the first
  // live record wins.
  for (const std::string& key : get_refns(refn, letr))
    if (NODE rec = record_of(key, letr)) return rec;
  return nullptr;
}

bool symbolic_link(std::string_view val) {
  return val.size() > 2 && val.front() == '<' && val.back() == '>';
}

int record_letter(std::string_view tag) {
  if (tag == "FATH" || tag == "MOTH" || tag == "HUSB" || tag == "WIFE" || tag == "CHIL") return 'I';
  if (tag == "FAMC" || tag == "FAMS") return 'F';
  if (tag == "SOUR") return 'S';
  return 0;
}

NODE resolve_links(NODE node) {
  tlineno = 0;
  traverse_nodes(node, [](NODE n) {
    if (symbolic_link(n->n_val)) {
      std::string_view val = n->n_val;
      // The reference is taken whole, whatever its length.
      if (NODE rec = refn_to_record(val.substr(1, val.size() - 2), record_letter(n->n_tag)))
        n->n_val = rec->n_xref;
    }
    return true;
  });
  return node;
}
