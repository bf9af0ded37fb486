// A scratch database for the tests of the library's change service, the
// consistency check and the editing operations: created in a fresh
// directory and open as the session's database BTR, with the key
// allocator, the record caches, the browse lists and empty value tables,
// as a session has them. Header-only; for tests linked with the library
// (kl_gedlib or above).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "btree/btree.h"
#include "common/scratch_dir.h"
#include "gedlib/browse_lists.h"
#include "gedlib/cache.h"
#include "gedlib/db_check.h"
#include "gedlib/node.h"
#include "gedlib/record_change.h"
#include "gedlib/valtab.h"
#include "gedlib/xref.h"
#include "support/session.h"

class LibraryDb {
 public:
  LibraryDb() : path_(dir_ / "db") {
    // The session's edit file, as start-up makes it.
    editfile = dir_ / "edit";
    write_file(editfile, "");
    BTR = openbtree(path_, true, true);
    if (!BTR) return;
    initxref();
    start();
  }
  ~LibraryDb() { close(); }
  LibraryDb(const LibraryDb&) = delete;
  LibraryDb& operator=(const LibraryDb&) = delete;

  bool ok() const { return BTR != nullptr; }
  const std::string& path() const { return path_; }
  const ScratchDir& dir() const { return dir_; }

  // Ends the session (everything stored is kept).
  void close() {
    if (!BTR) return;
    close_caches();
    closexref();
    closebtree(BTR);
    BTR = nullptr;
  }
  // Keeps a copy of the database as it is now (closing the session for
  // the copy and opening it again); restore goes back to that copy.
  bool save() {
    close();
    std::filesystem::remove_all(saved());
    std::filesystem::copy(path_, saved(), std::filesystem::copy_options::recursive);
    return reopen();
  }
  bool restore() {
    close();
    std::filesystem::remove_all(path_);
    std::filesystem::copy(saved(), path_, std::filesystem::copy_options::recursive);
    return reopen();
  }
  // A copy of the database as it is now, closed, at path (for the crash
  // tests' template).
  bool copy_to(const std::string& path) {
    close();
    std::filesystem::copy(path_, path, std::filesystem::copy_options::recursive);
    return reopen();
  }
  // A new session on the database, for writing.
  bool reopen() {
    close();
    BTR = openbtree(path_, false, true);
    if (!BTR) return false;
    start();
    return true;
  }

 private:
  void start() {
    readonly = 0;
    placabbvs = std::make_unique<StringTable>();
    useropts = std::make_unique<StringTable>();
    init_caches();
    init_browse_lists();
    openxref();
  }
  std::string saved() const { return dir_ / "saved"; }
  ScratchDir dir_;
  std::string path_;
};

// Adds the level-0 records of text to the session's database through the
// change service, each under the next key the allocator issues for its
// kind, which must be the key it is written with (so a fixture lists the
// records of each kind in the order of their numbers).
inline void load_records(std::string_view text) {
  NODE chain = string_to_node(std::string(text));
  ASSERT_NE(chain, nullptr) << text;
  RecordChange change;
  while (NODE root = chain) {
    chain = root->n_sibling;
    root->n_sibling = nullptr;
    const std::string_view tag = root->n_tag;
    std::string key = tag == "INDI"   ? getixref()
                      : tag == "FAM"  ? getfxref()
                      : tag == "SOUR" ? getsxref()
                      : tag == "EVEN" ? getexref()
                                      : getxxref();
    EXPECT_EQ(key, root->n_xref) << "records of a kind are loaded in the order of their keys";
    change.add(root);
  }
  change.commit();
}

// The texts of the problems check_database finds, "" joined by newlines.
inline std::string database_problems() {
  std::string out;
  for (const DbProblem& p : check_database()) out += p.text + "\n";
  return out;
}
