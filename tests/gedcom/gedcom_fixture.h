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
#include "gedcom/validate.h"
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
  // Rows first to last, each followed by a newline.
  std::string rows_text(int first, int last) const {
    std::string s;
    for (int r = first; r <= last; ++r) s += row(r) + "\n";
    return s;
  }
};

// A consistent file of n persons (n a multiple of 4) under a few
// surnames: the first half are couples, each couple's family has two
// children from the second half; every tenth person has a reference.
inline std::string people_file(int n) {
  static const char* surnames[] = {"Smith", "Smyth", "Jones", "Brown", "Quill"};
  std::string t = "0 HEAD\n1 SOUR TEST\n";
  const int half = n / 2;
  for (int i = 1; i <= n; ++i) {
    t += strprintf("0 @P%d@ INDI\n1 NAME Given%d /%s/\n1 SEX %s\n1 BIRT\n2 DATE %d\n", i, i,
                   surnames[i % 5], i % 2 ? "M" : "F", 1700 + i % 200);
    if (i % 10 == 0) t += strprintf("1 REFN ref-%d\n", i);
    if (i <= half)
      t += strprintf("1 FAMS @F%d@\n", (i + 1) / 2);
    else
      t += strprintf("1 FAMC @F%d@\n", (i - half + 1) / 2);
  }
  for (int f = 1; f <= n / 4; ++f)
    t += strprintf("0 @F%d@ FAM\n1 HUSB @P%d@\n1 WIFE @P%d@\n1 CHIL @P%d@\n1 CHIL @P%d@\n", f,
                   2 * f - 1, 2 * f, half + 2 * f - 1, half + 2 * f);
  return t + "0 TRLR\n";
}

// Every record of the database, by key, read from the block files.
inline std::map<std::string, std::string> all_records(BTREE bt) {
  std::map<std::string, std::string> out;
  EXPECT_TRUE(traverse(bt, bmaster(bt), nullptr, [&](BTREE b, INDEX block) {
    BlockRecords recs;
    EXPECT_TRUE(readblock(b, block->i_self, &recs));
    for (int i = 0; i < recs.size(); ++i) out[rkey2str(recs.key(i))] = std::string(recs.record(i));
    return true;
  }));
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
    set_import_mending(true);
    open_db(true);
  }
  void TearDown() override {
    set_import_mending(true);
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

  std::string dbdir() const { return dir / db_name_; }
  // Closes the database and opens (creating it) the one named name.
  void switch_db(const std::string& name) {
    close_db();
    db_name_ = name;
    open_db(true);
  }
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
  std::string db_name_ = "db";
};
