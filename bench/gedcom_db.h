// A database for the library benchmarks, built from a synthetic GEDCOM
// file: the file is read record by record with the node-tree reader,
// normalised as an import does it, and its persons, families and other
// records stored under their own keys with the store's bulk loader, every
// name and first reference filed in the indexes.
//
// The file of N persons is taken from $KL_BENCH_DATA/gNk.ged when that
// exists (N a multiple of 1000), else written by the project's generator
// into the scratch directory.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "btree/btree.h"
#include "gedlib/cache.h"
#include "gedlib/name_index.h"
#include "gedlib/nav.h"
#include "gedlib/node.h"
#include "gedlib/refn_index.h"
#include "support/strings.h"

#ifndef KL_SOURCE_DIR
#define KL_SOURCE_DIR "."
#endif

// The synthetic GEDCOM file of persons persons: $KL_BENCH_DATA/gNk.ged when
// that exists, else written by the project's generator into dir; "" (with
// a message on stderr) when it cannot be written.
inline std::string synthetic_gedcom(const std::string& dir, int persons) {
  if (const char* data = std::getenv("KL_BENCH_DATA")) {
    std::string f = strprintf("%s/g%dk.ged", data, persons / 1000);
    if (persons % 1000 == 0 && std::filesystem::exists(f)) return f;
  }
  std::string f = dir + strprintf("/g%d.ged", persons);
  std::string cmd = strprintf("python3 '%s/tests/shared/tools/gedgen.py' %d > '%s'",
                              KL_SOURCE_DIR, persons, f.c_str());
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "cannot generate %s\n", f.c_str());
    return "";
  }
  return f;
}

struct BenchPerson {
  std::string key;
  std::string name;     // the first NAME value
  std::string famc;     // the family of birth, "" for none
  int generation = 0;   // 0 without a family of birth, else one more than its parents'
};

class GedcomDb {
 public:
  // A scratch directory of its own; the database is not open yet.
  GedcomDb() {
    char tmpl[] = "/tmp/kl_bench_gedlib_XXXXXX";
    if (mkdtemp(tmpl)) dir_ = tmpl;
  }
  ~GedcomDb() {
    close();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  GedcomDb(const GedcomDb&) = delete;
  GedcomDb& operator=(const GedcomDb&) = delete;

  // Builds the database of the file of persons persons in its own
  // directory and leaves it open as BTR with fresh caches. False, with a
  // message on stderr, when anything fails.
  bool build(int persons) {
    if (dir_.empty()) return false;
    const std::string ged = gedcom_file(persons);
    if (ged.empty()) return false;
    db_ = dir_ + strprintf("/db%d", persons);
    BTR = openbtree(db_, true, true);
    if (!BTR) {
      std::fprintf(stderr, "cannot create %s\n", db_.c_str());
      return false;
    }
    std::FILE* fp = std::fopen(ged.c_str(), "r");
    if (!fp) return false;
    beginbulk(BTR);
    const char* msg = nullptr;
    bool eof = false;
    std::vector<std::pair<std::string, std::vector<std::string>>> families;  // parents
    for (NODE root = first_fp_to_node(fp, false, nullptr, &msg, &eof); root;
         root = next_fp_to_node(fp, false, nullptr, &msg, &eof)) {
      int type = 0;
      if (NODE rec = node_to_node(root, &type)) store(rec, type, families);
      free_nodes(root);
    }
    std::fclose(fp);
    if (!eof) {
      std::fprintf(stderr, "%s: %s\n", ged.c_str(), msg ? msg : "read error");
      return false;
    }
    if (!endbulk(BTR)) return false;
    set_generations(families);
    init_caches();
    return true;
  }

  void close() {
    if (!BTR) return;
    close_caches();
    closebtree(BTR);
    BTR = nullptr;
  }

  const std::vector<BenchPerson>& persons() const { return persons_; }
  int families() const { return nfams_; }

 private:
  std::string gedcom_file(int persons) { return synthetic_gedcom(dir_, persons); }

  void store(NODE rec, int type,
             std::vector<std::pair<std::string, std::vector<std::string>>>& families) {
    const std::string key = rmvat(rec->n_xref);
    store_record(key, node_to_string(rec));
    if (type == REC_INDI) {
      for (NODE line = rec->n_child; line; line = line->n_sibling)
        if (line->n_tag == "NAME") add_name(line->n_val, key);
      NODE name = find_tag(rec->n_child, "NAME");
      persons_.push_back({key, name->n_val, first_link_key(rec, "FAMC")});
    } else if (type == REC_FAM) {
      ++nfams_;
      std::vector<std::string> parents = link_keys(rec, "HUSB");
      for (auto& w : link_keys(rec, "WIFE")) parents.push_back(std::move(w));
      families.emplace_back(key, std::move(parents));
    }
    NODE refn = find_tag(rec->n_child, "REFN");
    if (refn && !refn->n_val.empty()) add_refn(refn->n_val, key);
  }

  // Generations, taking the families in file order (parents' families
  // come before their children's, as the generator writes them).
  void set_generations(
      const std::vector<std::pair<std::string, std::vector<std::string>>>& families) {
    std::unordered_map<std::string, const BenchPerson*> by_key;
    for (const auto& p : persons_) by_key[p.key] = &p;
    std::unordered_map<std::string, int> of_family;
    auto generation = [&](const BenchPerson* p) {
      if (!p || p->famc.empty()) return 0;
      auto it = of_family.find(p->famc);
      return it == of_family.end() ? 0 : it->second;
    };
    for (const auto& [fkey, parents] : families) {
      int g = 0;
      for (const auto& k : parents) g = std::max(g, generation(by_key[k]));
      of_family[fkey] = g + 1;
    }
    for (auto& p : persons_) p.generation = generation(&p);
  }

  std::string dir_, db_;
  std::vector<BenchPerson> persons_;
  int nfams_ = 0;
};
