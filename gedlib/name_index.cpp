/*
 * Files, removes and looks up names under a key made of first initial and surname Soundex code. A
 * search first tries its text as a person key, and otherwise loads the record for its name key and
 * keeps the filed names that match. Loading, filing and removal all work on one static record,
 * which current_name_record also hands out by reference.
 */
#include "gedlib/name_index.h"

#include "gedlib/name.h"
#include "gedlib/name_pieces.h"
#include "gedlib/node.h"
#include "support/strings.h"

namespace {

// The one index record held in memory.
NameRecord& loaded() {
  static NameRecord rec;
  return rec;
}

// The person key that name spells ("I12" for "I12", "i12" or " 12"), or
// "" when it spells none.
std::string key_in(std::string_view name) {
  std::size_t p = 0;
  while (p < name.size() && iswhite(static_cast<unsigned char>(name[p]))) ++p;
  if (p < name.size() && (name[p] == 'I' || name[p] == 'i')) ++p;
  std::size_t digits = p;
  while (p < name.size() && isdigit_ascii(static_cast<unsigned char>(name[p]))) ++p;
  // Nothing may follow the digits: "12 " and "I12a" spell no key.
  if (p == digits || p != name.size()) return "";
  std::string key = "I";
  key.append(name.substr(digits));
  // No record key is longer than 8 characters.
  return key.size() <= 8 ? key : "";
}

}  // namespace

bool getnamerec(std::string_view name) { return loaded().load(name2rkey(name)); }

const NameRecord& current_name_record() { return loaded(); }

// True even for an empty name, which is not filed.
bool add_name(std::string_view name, std::string_view key) {
  if (!name.empty()) loaded().file(name2rkey(name), key, name);
  return true;
}

bool remove_name(std::string_view name, std::string_view key) {
  return !name.empty() && loaded().unfile(name2rkey(name), key, name);
}

// Gives at most one name; without one, *pkeys is left as it was.
std::vector<std::string> id_by_key(std::string_view name, std::vector<std::string>* pkeys) {
  std::vector<std::string> names;
  std::string key = key_in(name);
  if (key.empty()) return names;
  std::string text = retrieve_record(key);
  if (text.empty()) return names;
  NODE root = string_to_node(std::move(text));
  if (!root) return names;
  NODE line = find_tag(root->n_child, "NAME");
  if (line && !line->n_val.empty()) {
    names.push_back(line->n_val);
    if (pkeys) *pkeys = {key};
  }
  free_nodes(root);
  return names;
}

std::vector<std::string> get_names(std::string_view name, std::vector<std::string>* pkeys) {
  std::vector<std::string> keys;
  std::vector<std::string> names = id_by_key(name, &keys);
  if (names.empty() && getnamerec(name) && name.size() <= MAXLINELEN) {
    const NameRecord& rec = loaded();
    const std::vector<std::string> wanted = squeeze(name);
    names.reserve(static_cast<std::size_t>(rec.count()));
    keys.reserve(static_cast<std::size_t>(rec.count()));
    for (int i = 0; i < rec.count(); ++i) {
      std::string_view filed = rec.text(i);
      // One record mixes surnames: "John /Smith/" and "Jane /Smyth/" share JNS530, so the pieces
      // decide.
      if (filed.size() > MAXLINELEN || !squeezed_match(wanted, filed)) continue;
      names.emplace_back(filed);
      keys.push_back(rkey2str(rec.key(i)));
    }
  }
  // Replaced even when nothing matched; keys[i] belongs to names[i].
  if (pkeys) *pkeys = std::move(keys);
  return names;
}
