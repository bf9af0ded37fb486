#include "gedlib/gen_gedcom.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "gedlib/cache.h"
#include "gedlib/nav.h"
#include "gedlib/node.h"
#include "gedlib/node_walk.h"

namespace {

using KeyTable = std::unordered_set<std::string_view>;

// A line with its subtree, in the record text's form.
void write_line(NODE line, std::string& text) {
  walk_nodes(line, 1, true, false, [&](NODE n, int level) {
    swrite_node(level, n, text);
    return true;
  });
}

bool in_set(const KeyTable& persons, std::string_view key) { return persons.count(key) != 0; }

// What the links of one person need to know of a family: whether its
// first HUSB, its first WIFE or any child other than the person is in the
// set. Read once per family.
struct FamilyLinks {
  bool husb = false, wife = false;
  std::vector<std::string> children;  // those in the set
};

FamilyLinks family_links(const std::string& key, const KeyTable& persons) {
  NODE fam = key_to_fam(key);
  FamilyLinks f;
  f.husb = in_set(persons, first_link_key(fam, "HUSB"));
  f.wife = in_set(persons, first_link_key(fam, "WIFE"));
  for (NODE line = find_tag(fam->n_child, "CHIL"); line; line = line->n_sibling)
    if (line->n_tag == "CHIL") {
      std::string k = link_key(line);
      if (in_set(persons, k)) f.children.push_back(std::move(k));
    }
  return f;
}

bool another_child(const FamilyLinks& f, std::string_view self) {
  for (const std::string& k : f.children)
    if (k != self) return true;
  return false;
}

}  // namespace

INDISEQ gen_gedcom(INDISEQ seq, const std::function<void(std::string_view)>& out) {
  if (!seq) return seq;
  KeyTable persons;
  persons.reserve(static_cast<std::size_t>(seq->is_size()));
  for (const auto& el : seq->is_data) persons.insert(el->s_key);
  std::vector<std::string> queue;
  std::unordered_set<std::string> queued;
  auto link = [&](std::string& text, const char* tag, const std::string& fkey) {
    text += "1 ";
    text += tag;
    text += " @";
    text += fkey;
    text += "@\n";
    if (queued.insert(fkey).second) queue.push_back(fkey);
  };

  std::string text;
  KeyTable written;
  for (const auto& el : seq->is_data) {
    // A person the set holds twice is written once: a file must not
    // define a record twice.
    if (!written.insert(el->s_key).second) continue;
    NODE indi = key_to_indi(el->s_key);
    text.clear();
    text += "0 ";
    text += indi->n_xref;
    text += " INDI\n";
    NODE line = indi->n_child;
    for (; line && line->n_tag != "FAMC" && line->n_tag != "FAMS"; line = line->n_sibling)
      write_line(line, text);
    // The person's tree may go from the cache as its families are read.
    const std::string famc = first_link_key(indi, "FAMC");
    const std::vector<std::string> fams = link_keys(indi, "FAMS");
    const bool male = val_to_sex(find_tag(indi->n_child, "SEX")) == 1;
    if (!famc.empty()) {
      FamilyLinks f = family_links(famc, persons);
      if (f.husb || f.wife || another_child(f, el->s_key)) link(text, "FAMC", famc);
    }
    for (const std::string& fkey : fams) {
      FamilyLinks f = family_links(fkey, persons);
      if ((male ? f.wife : f.husb) || !f.children.empty()) link(text, "FAMS", fkey);
    }
    out(text);
  }

  for (const std::string& fkey : queue) {
    NODE fam = key_to_fam(fkey);
    text.clear();
    text += "0 ";
    text += fam->n_xref;
    text += " FAM\n";
    for (NODE line = fam->n_child; line; line = line->n_sibling) {
      if ((line->n_tag == "HUSB" || line->n_tag == "WIFE" || line->n_tag == "CHIL") &&
          !in_set(persons, link_key(line)))
        continue;
      write_line(line, text);
    }
    out(text);
  }
  return seq;
}
