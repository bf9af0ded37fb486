// Databases made from GEDCOM text for the tests and benchmarks of the
// interface: every record of a file is stored under its own key, so the
// screens show the keys the file has. A record whose cross-reference is not
// a Kinloom key of its kind (I12 for a person, F3 for a family, S, E and X
// for sources, events and other records) gets the next free key of its
// kind, and the references to it are rewritten. Persons and families are
// normalised and put in canonical order as an import does; names go into
// the name index and first REFN values into the reference index.
//
// This is a loader for trusted fixtures, not the import: it checks only
// what would make the database unusable (references to records that are
// not there, records the normalisation drops) and refuses the file then.
//
// Header-only: include it from any test or benchmark linked with the
// genealogical library (kl_gedlib or above).
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "btree/btree.h"
#include "gedlib/name_index.h"
#include "gedlib/nav.h"
#include "gedlib/node.h"
#include "gedlib/record_split.h"
#include "gedlib/refn_index.h"
#include "gedlib/xref.h"

namespace fixture {

struct LoadOptions {
  bool names = true;  // file every NAME in the name index
  bool refns = true;  // file each record's first REFN in the reference index
  bool xrefs = true;  // a key allocator that issues keys after the file's
  bool bulk = false;  // store through the record store's bulk loader
};

namespace detail {

inline char letter_of(std::string_view tag) {
  if (tag == "INDI") return 'I';
  if (tag == "FAM") return 'F';
  if (tag == "SOUR") return 'S';
  if (tag == "EVEN") return 'E';
  return 'X';
}

constexpr std::string_view letters = "IFSEX";

inline int letter_index(char c) { return static_cast<int>(letters.find(c)); }

// The number of "@I12@" when it is a well-formed key of letter l, else 0.
inline int key_number_of(std::string_view xref, char l) {
  if (xref.size() < 4 || xref.front() != '@' || xref.back() != '@' || xref[1] != l) return 0;
  std::string_view digits = xref.substr(2, xref.size() - 3);
  if (digits.size() > 7 || digits[0] == '0') return 0;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

inline bool is_link_tag(std::string_view tag) {
  return tag == "FAMC" || tag == "FAMS" || tag == "HUSB" || tag == "WIFE" || tag == "CHIL";
}

inline bool fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

}  // namespace detail

// Loads the GEDCOM file at path into the session's open database BTR.
inline bool load_gedcom(const std::string& path, const LoadOptions& opt = {},
                        std::string* why = nullptr) {
  using namespace detail;
  std::FILE* fp = std::fopen(path.c_str(), "r");
  if (!fp) return fail(why, "cannot open " + path);
  std::vector<NodePtr> records;
  const char* msg = nullptr;
  bool eof = false;
  for (NODE n = first_fp_to_node(fp, false, nullptr, &msg, &eof); n;
       n = next_fp_to_node(fp, false, nullptr, &msg, &eof))
    records.emplace_back(n);
  std::fclose(fp);
  if (!eof) return fail(why, std::string("bad line: ") + (msg ? msg : "?"));

  // Keys: well-formed ones are kept, the others numbered after them.
  std::map<std::string, std::string, std::less<>> keys;  // "@xref@" -> "I12"
  std::array<int, 5> top{};
  std::vector<NODE> roots;
  for (const NodePtr& r : records) {
    if (r->n_tag == "HEAD" || r->n_tag == "TRLR") continue;
    roots.push_back(r.get());
    const char l = letter_of(r->n_tag);
    if (int n = key_number_of(r->n_xref, l); n && !keys.count(r->n_xref)) {
      keys[r->n_xref] = r->n_xref.substr(1, r->n_xref.size() - 2);
      top[static_cast<std::size_t>(letter_index(l))] =
          std::max(top[static_cast<std::size_t>(letter_index(l))], n);
    }
  }
  std::vector<std::string> key_of_root;
  for (NODE r : roots) {
    auto it = keys.find(r->n_xref);
    if (it == keys.end() || r->n_xref.empty()) {
      const char l = letter_of(r->n_tag);
      std::string key = l + std::to_string(++top[static_cast<std::size_t>(letter_index(l))]);
      if (!r->n_xref.empty()) keys[r->n_xref] = key;
      key_of_root.push_back(key);
    } else {
      key_of_root.push_back(it->second);
    }
  }

  // References rewritten to the keys; a link to nothing refuses the file.
  std::string bad;
  for (NODE r : roots) {
    traverse_nodes(r->n_child, [&](NODE n) {
      const std::string& v = n->n_val;
      if (v.size() < 3 || v.front() != '@' || v.back() != '@') return true;
      if (auto it = keys.find(v); it != keys.end()) n->n_val = "@" + it->second + "@";
      else if (is_link_tag(n->n_tag)) bad = v;
      return true;
    });
    if (!bad.empty()) return fail(why, "reference to a missing record " + bad);
  }

  if (opt.bulk) beginbulk(BTR);
  for (std::size_t i = 0; i < roots.size(); ++i) {
    NODE r = roots[i];
    const std::string& key = key_of_root[i];
    r->n_xref = "@" + key + "@";
    int type = 0;
    if ((r->n_tag == "INDI" || r->n_tag == "FAM") && !node_to_node(r, &type))
      return fail(why, "record " + key + " would be dropped by an import");
    if (r->n_tag == "INDI") {
      NODE name, refn, sex, body, famc, fams;
      split_indi(r, &name, &refn, &sex, &body, &famc, &fams);
      join_indi(r, name, refn, sex, body, famc, fams);
    } else if (r->n_tag == "FAM") {
      NODE refn, husb, wife, chil, rest;
      split_fam(r, &refn, &husb, &wife, &chil, &rest);
      join_fam(r, refn, husb, wife, chil, rest);
    }
    if (!store_record(key, node_to_string(r))) return fail(why, "cannot store " + key);
    if (opt.names && r->n_tag == "INDI")
      for (NODE n = r->n_child; n; n = n->n_sibling)
        if (n->n_tag == "NAME" && !n->n_val.empty()) add_name(n->n_val, key);
    if (opt.refns)
      if (NODE refn = find_tag(r->n_child, "REFN"); refn && !refn->n_val.empty())
        add_refn(refn->n_val, key);
  }
  if (opt.bulk && !endbulk(BTR)) return fail(why, "bulk store failed");

  if (opt.xrefs) {
    initxref();
    if (!openxref()) return fail(why, "cannot open xrefs");
    std::string (*issue[5])() = {getixref, getfxref, getsxref, getexref, getxxref};
    for (std::size_t l = 0; l < 5; ++l)
      for (int n = 0; n < top[l]; ++n) issue[l]();
    closexref();
  }
  return true;
}

// GEDCOM text (lines separated by '\n') written to path and loaded.
inline bool load_gedcom_text(const std::string& path, std::string_view text,
                             const LoadOptions& opt = {}, std::string* why = nullptr) {
  std::FILE* fp = std::fopen(path.c_str(), "w");
  if (!fp) return detail::fail(why, "cannot write " + path);
  std::fwrite(text.data(), 1, text.size(), fp);
  std::fclose(fp);
  return load_gedcom(path, opt, why);
}

// Creates the database directory dir, loads the file into it and closes
// it again; BTR is null afterwards.
inline bool make_gedcom_db(const std::string& dir, const std::string& path,
                           const LoadOptions& opt = {}, std::string* why = nullptr) {
  BTR = openbtree(dir, true, true);
  if (!BTR) return detail::fail(why, "cannot create " + dir);
  const bool ok = load_gedcom(path, opt, why);
  closebtree(BTR);
  BTR = nullptr;
  return ok;
}

}  // namespace fixture
