// Helpers of the import and export tests: a scratch database with its key
// allocator, the test's current directory (where "err.log" is written),
// and a user port that keeps the standard-output window's rows as a
// person would see them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>

#include "btree/btree.h"
#include "btree/layout.h"
#include "common/scratch_dir.h"
#include "common/scripted_port.h"
#include "gedcom/import.h"
#include "gedlib/xref.h"
#include "support/session.h"
#include "support/strings.h"

// The scripted port, with the window's rows: wfield writes in place at its
// row and column, and text written with stdout_printf is kept apart in
// out (as the scripted port keeps it).
class WindowPort : public ScriptedPort {
 public:
  std::map<int, std::string> rows;
  void wfield(int row, int col, std::string_view str) override {
    std::size_t nl = str.find('\n');
    if (nl != std::string_view::npos) str = str.substr(0, nl);
    std::string& line = rows[row];
    std::size_t c = static_cast<std::size_t>(col);
    if (line.size() < c + str.size()) line.resize(c + str.size(), ' ');
    line.replace(c, str.size(), str);
  }
  void clearw() override { rows.clear(); }
  std::string row(int r) const {
    auto it = rows.find(r);
    return it == rows.end() ? std::string() : it->second;
  }
};

// Every record of the database, by key, read from the block files.
inline std::map<std::string, std::string> all_records(BTREE bt) {
  std::map<std::string, std::string> out;
  traverse(bt, bmaster(bt), nullptr, [&](BTREE b, INDEX block) {
    BlockRecords recs;
    EXPECT_TRUE(readblock(b, block->i_self, &recs));
    for (int i = 0; i < recs.size(); ++i) out[rkey2str(recs.key(i))] = std::string(recs.record(i));
    return true;
  });
  return out;
}

// A fresh database (with its xrefs file) open for writing as BTR, in a
// scratch directory that is the current directory while the test runs.
class GedcomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    old_cwd_ = buf;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    readonly = 0;
    open_db(true);
  }
  void TearDown() override {
    close_db();
    EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
  }

  void open_db(bool create, bool write = true) {
    BTR = openbtree(dbdir(), create, write);
    ASSERT_NE(BTR, nullptr) << "bterrno " << bterrno;
    if (create) initxref();
    ASSERT_TRUE(openxref());
  }
  void close_db() {
    closexref();
    if (BTR) {
      EXPECT_TRUE(closebtree(BTR));
    }
    BTR = nullptr;
  }

  std::string dbdir() const { return dir / "db"; }
  std::string path(const std::string& name) const { return dir / name; }

  // Writes text to a file and imports it; the result of the import.
  bool import_text(const std::string& text, const std::string& name = "in.ged") {
    write_file(path(name), text);
    FilePtr fp(std::fopen(path(name).c_str(), "r"));
    EXPECT_TRUE(fp);
    return fp && import_gedcom(fp.get(), name);
  }
  std::string record(const std::string& key) { return retrieve_record(key); }
  std::string errlog() const { return read_file(dir / "err.log"); }
  bool has_errlog() const { return access((dir / "err.log").c_str(), F_OK) == 0; }

  ScratchDir dir;
  WindowPort port;

 private:
  std::string old_cwd_;
};
