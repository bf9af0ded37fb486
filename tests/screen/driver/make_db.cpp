// Builds a fixture database for screen tests from a small GEDCOM file,
// through the library: kl_make_db DIRECTORY FILE. Every record gets a new
// key from the key allocator, in file order, and links between records
// are rewritten to the new keys; persons are filed in the name index
// under each NAME line and in the reference index under each REFN line.
// The file must be well formed (this is no import: nothing is checked).
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "btree/btree.h"
#include "gedlib/name_index.h"
#include "gedlib/node.h"
#include "gedlib/refn_index.h"
#include "gedlib/xref.h"

namespace {

std::string new_key(std::string_view tag) {
  if (tag == "INDI") return getixref();
  if (tag == "FAM") return getfxref();
  if (tag == "SOUR") return getsxref();
  if (tag == "EVEN") return getexref();
  return getxxref();
}

int fail(const char* what) {
  std::fprintf(stderr, "kl_make_db: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: kl_make_db DIRECTORY FILE");
  BTR = openbtree(argv[1], true, true);
  if (!BTR) return fail("cannot create the database");
  initxref();
  if (!openxref()) return fail("cannot open the key allocator");
  const char* msg = nullptr;
  bool eof = false;
  NODE all = file_to_node(argv[2], nullptr, &msg, &eof);
  if (!all && !eof) return fail(msg ? msg : "cannot read the file");

  std::vector<NODE> records;
  std::map<std::string, std::string> keys;  // "@X1@" in the file -> the new "@I3@"
  for (NODE r = all; r; r = r->n_sibling) {
    if (r->n_tag == "HEAD" || r->n_tag == "TRLR" || r->n_xref.empty()) continue;
    keys[r->n_xref] = new_key(r->n_tag);
    records.push_back(r);
  }
  for (NODE r : records) {
    r->n_xref = keys[r->n_xref];
    traverse_nodes(r->n_child, [&](NODE n) {
      auto it = keys.find(n->n_val);
      if (it != keys.end()) n->n_val = it->second;
      return true;
    });
  }
  for (NODE r : records) {
    NODE next = r->n_sibling;
    r->n_sibling = nullptr;  // one record at a time
    std::string key = rmvat(r->n_xref);
    if (r->n_tag == "INDI") {
      for (NODE n = r->n_child; n; n = n->n_sibling) {
        if (n->n_tag == "NAME" && !n->n_val.empty()) add_name(n->n_val, key);
        if (n->n_tag == "REFN" && !n->n_val.empty()) add_refn(n->n_val, key);
      }
    }
    node_to_dbase(r, "");
    r->n_sibling = next;
  }
  free_nodes(all);
  closexref();
  closebtree(BTR);
  BTR = nullptr;
  return 0;
}
