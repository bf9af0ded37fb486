// A database for the library benchmarks, loaded from a synthetic GEDCOM
// file by the program's own import (validation pass, new keys, names and
// references filed, bulk storing). The persons are then read back through
// the record cache for what the benchmarks need to know about them.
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
#include "gedcom/import.h"
#include "gedlib/cache.h"
#include "gedlib/nav.h"
#include "gedlib/node.h"
#include "gedlib/xref.h"
#include "support/strings.h"
#include "support/user_port.h"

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
    initxref();
    if (!openxref()) return false;
    init_caches();
    // The import writes its log "err.log" in the current directory.
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    static QuietPort port;
    set_user_port(&port);
    FilePtr fp(std::fopen(ged.c_str(), "r"));
    const bool loaded = fp && import_gedcom(fp.get(), ged);
    set_user_port(nullptr);
    std::filesystem::current_path(cwd);
    if (!loaded) {
      std::fprintf(stderr, "%s was not loaded\n", ged.c_str());
      return false;
    }
    read_back();
    init_caches();
    return true;
  }

  // Opens the database built before (and closed since) as BTR again, with
  // fresh caches; false when it cannot be opened.
  bool reopen() {
    if (BTR || db_.empty()) return false;
    BTR = openbtree(db_, false, true);
    if (!BTR || !openxref()) return false;
    init_caches();
    return true;
  }

  void close() {
    if (!BTR) return;
    close_caches();
    closexref();
    closebtree(BTR);
    BTR = nullptr;
  }

  const std::vector<BenchPerson>& persons() const { return persons_; }
  // The database directory (once built).
  const std::string& path() const { return db_; }
  int families() const { return nfams_; }

 private:
  std::string gedcom_file(int persons) { return synthetic_gedcom(dir_, persons); }

  // Shows nothing.
  struct QuietPort : StdioPort {
    void show_message(std::string_view) override {}
    void stdout_text(std::string_view) override {}
    void wfield(int, int, std::string_view) override {}
  };

  // The persons and families of the new database, whose keys run from 1.
  void read_back() {
    for (int i = 1; i <= num_indis(); ++i) {
      const std::string key = strprintf("I%d", i);
      NODE indi = key_to_indi(key);
      NODE name = find_tag(indi->n_child, "NAME");
      persons_.push_back({key, name ? name->n_val : "", first_link_key(indi, "FAMC")});
    }
    nfams_ = num_fams();
    std::vector<std::pair<std::string, std::vector<std::string>>> families;
    for (int i = 1; i <= nfams_; ++i) {
      const std::string key = strprintf("F%d", i);
      NODE fam = key_to_fam(key);
      std::vector<std::string> parents = link_keys(fam, "HUSB");
      for (auto& w : link_keys(fam, "WIFE")) parents.push_back(std::move(w));
      families.emplace_back(key, std::move(parents));
    }
    set_generations(families);
  }

  // Generations, taking the families in key order (parents' families
  // come before their children's, as the generator writes them and the
  // import numbers them).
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
