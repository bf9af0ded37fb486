// The export: header, records in the record store's key order, internal
// and deleted records left out, trailer; the counter rows; where the file
// goes and what a failure leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gedcom/export.h"
#include "gedcom/out_file.h"
#include "gedcom_fixture.h"
#include "gedlib/name_index.h"
#include "gedlib/refn_index.h"
#include "gedlib/translat.h"
#include "support/fatal.h"
#include "support/messages.h"

namespace {

using Strings = std::vector<std::string>;

// Each test exports a scratch database through the scripted port. What is checked is the file
// written, the counter rows, the messages and, where a run must change nothing, the directory
// itself.
class Export : public GedcomTest {
 protected:
  // The base set-up goes first: it enters the scratch directory and opens the database there.
  // Clearing klarchives keeps a search path set by another test from deciding where a typed name
  // leads.
  void SetUp() override {
    GedcomTest::SetUp();
    btreepath = "db";
    klarchives.clear();
  }
  // Exports to name (as typed); the file without its date and time lines.
  std::string export_as(const std::string& name, bool ok = true) {
    port.answers = {name};
    // EXPECT and not ASSERT, since gtest's ASSERT macros cannot be used in a function that returns
    // a value. After a refused export the read still runs, and gives an empty string where no file
    // was made.
    EXPECT_EQ(archive_in_file(), ok);
    return without_clock(read_file(name));
  }
  // Takes out the first DATE and the first TIME line, newline included, so that outputs can be
  // compared whole. Only a match before the first "0 @" is cut, which leaves the dates of records
  // alone; with no records that search gives npos, and any match counts as before it.
  static std::string without_clock(std::string text) {
    for (const char* tag : {"1 DATE ", "1 TIME "}) {
      std::size_t p = text.find(tag);
      if (p != std::string::npos && p < text.find("0 @")) text.erase(p, text.find('\n', p) + 1 - p);
    }
    return text;
  }
  void store(const std::string& key, const std::string& text) {
    ASSERT_TRUE(store_record(key, text));
  }
};

// The header as without_clock leaves it: the DATE and TIME lines stood between DEST and GEDC.
const char* header =
    "0 HEAD\n1 SOUR KINLOOM 3.0.2\n1 DEST ANY\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n"
    "1 CHAR UTF-8\n";

TEST_F(Export, AnEmptyDatabase) {
  std::string out = export_as(path("out.ged"));
  EXPECT_EQ(out, std::string(header) + "0 TRLR\n");
  EXPECT_EQ(port.out, "Saving database in `db' in file `" + path("out.ged") + "'.");
  EXPECT_EQ(port.row(2), "      0 Persons");
  EXPECT_EQ(port.row(6), "      0 Others");
  EXPECT_EQ(port.messages, Strings{"Database `db' has been saved in `" + path("out.ged") + "'."});
}

// Shorter keys sort before longer ones, and letters decide only between keys of one length. That
// is why I10 comes last, after X2, and not beside I1.
TEST_F(Export, RecordsInKeyOrderWithoutInternalOrDeletedOnes) {
  store("I10", "0 @I10@ INDI\n1 NAME Ten\n");
  store("I2", "0 @I2@ INDI\n1 NAME Two\n");
  store("F1", "0 @F1@ FAM\n1 HUSB @I1@\n");
  store("I1", "0 @I1@ INDI\n1 NAME One\n");
  store("X2", "0 @X2@ NOTE n\n");
  store("S1", "0 @S1@ SOUR\n");
  store("E3", "0 @E3@ EVEN\n");
  // Two forms of a deleted record, a lone DELE line and empty text. Neither is written or counted:
  // the rows below show 3 persons and 1 family.
  store("I5", "DELE\n");
  store("F12", "");
  store("VUOPT", "INDIREC=0 INDI\n");
  store("MINED", "a\tb\n");
  // These add index records to the same database, which the export has to pass over like VUOPT and
  // MINED.
  add_name("One /Smith/", "I1");
  add_refn("ref-1", "I1");
  std::string out = export_as(path("out.ged"));
  EXPECT_EQ(out, std::string(header) +
                     "0 @E3@ EVEN\n0 @F1@ FAM\n1 HUSB @I1@\n0 @I1@ INDI\n1 NAME One\n"
                     "0 @I2@ INDI\n1 NAME Two\n0 @S1@ SOUR\n0 @X2@ NOTE n\n0 @I10@ INDI\n"
                     "1 NAME Ten\n0 TRLR\n");
  EXPECT_EQ(port.rows_text(2, 6),
            "      3 Persons\n      1 Families\n      1 Events\n      1 Sources\n      1 Others\n");
}

TEST_F(Export, ManyBlocksInKeyOrder) {
  Strings keys;
  for (int i = 1; i <= 3000; ++i) keys.push_back("I" + std::to_string(i));
  std::string expected = header;
  std::vector<std::string> sorted = keys;
  // Sorted by record key, not as plain strings: string order would put I10 before I2, while the
  // store has I2 first.
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return str2rkey(a) < str2rkey(b);
  });
  for (const std::string& k : keys) store(k, "0 @" + k + "@ INDI\n1 NAME P " + k + "\n");
  for (const std::string& k : sorted) expected += "0 @" + k + "@ INDI\n1 NAME P " + k + "\n";
  EXPECT_EQ(export_as(path("out.ged")), expected + "0 TRLR\n");
  EXPECT_EQ(port.row(2), "   3000 Persons");
}

// A struct tm counts months from 0 and years from 1900, so month 0 and year 126 give JAN 2026. Day
// and hour are written without padding, minutes with two digits.
TEST_F(Export, HeaderLines) {
  std::tm when{};
  when.tm_mday = 5;
  when.tm_mon = 0;
  when.tm_year = 126;
  when.tm_hour = 9;
  when.tm_min = 7;
  // The character set is declared: a file without a CHAR line is ANSEL to
  // readers that follow the standard.
  EXPECT_EQ(archive_header(when),
            "0 HEAD\n1 SOUR KINLOOM 3.0.2\n1 DEST ANY\n1 DATE 5 JAN 2026\n1 TIME 9:07\n"
            "1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n");
  when.tm_mday = 31;
  when.tm_mon = 11;
  when.tm_hour = 23;
  when.tm_min = 59;
  // The lines before DATE take 7 + 21 + 11 = 39 characters, and the DATE and TIME lines here 19 +
  // 13 = 32.
  EXPECT_EQ(archive_header(when).substr(39, 32), "1 DATE 31 DEC 2026\n1 TIME 23:59\n");
}

TEST_F(Export, AReadOnlySessionMayExport) {
  store("I1", "0 @I1@ INDI\n1 NAME One\n");
  // The record has to be stored before this point, as the database is opened again without write
  // access.
  close_db();
  open_db(false, false);
  readonly = 1;
  std::string out = export_as(path("out.ged"));
  readonly = 0;
  EXPECT_EQ(out, std::string(header) + "0 @I1@ INDI\n1 NAME One\n0 TRLR\n");
}

TEST_F(Export, NoFileOrOneThatCannotBeMade) {
  port.answers = {""};
  EXPECT_FALSE(archive_in_file());
  EXPECT_EQ(port.messages, Strings{dbnsav});
  port.messages.clear();
  EXPECT_EQ(export_as(path("no/such/dir/out.ged"), false), "");
  // The reason first, then that nothing was saved.
  EXPECT_EQ(port.messages, (Strings{"Could not open file " + path("no/such/dir/out.ged") +
                                    " (No such file or directory). " + dbnsav}));
}

TEST_F(Export, AnOldFileIsReplacedWholeAndKeepsItsMode) {
  store("I1", "0 @I1@ INDI\n1 NAME One\n");
  write_file(path("out.ged"), "old\n");
  ASSERT_EQ(chmod(path("out.ged").c_str(), 0640), 0);
  ASSERT_EQ(symlink(path("out.ged").c_str(), path("link.ged").c_str()), 0);
  std::string out = export_as(path("link.ged"));
  EXPECT_EQ(out, std::string(header) + "0 @I1@ INDI\n1 NAME One\n0 TRLR\n");
  struct stat st;
  // lstat looks at the link itself and stat at the file it names, so the two calls check
  // separately that the link survived and that the file kept its mode.
  ASSERT_EQ(lstat(path("link.ged").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));  // the link still names the file
  ASSERT_EQ(stat(path("out.ged").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // Nothing is left beside it.
  int files = 0;
  // New files take the target's name as the start of their own, so counting names that begin with
  // "out.ged" would also find one left behind.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    files += e.path().filename().string().rfind("out.ged", 0) == 0;
  EXPECT_EQ(files, 1);
}

// Set by a clean-up function that captures nothing and so needs a variable outside the test.
bool session_cleaned = false;

TEST_F(Export, AStopWhileWritingLeavesOnlyTheOldFile) {
  // A fatal stop or a caught signal runs the final clean-up: the new file
  // goes before the session's own clean-up runs.
  CleanupFn before = set_final_cleanup([] { session_cleaned = true; });
  write_file(path("out.ged"), "old\n");
  {
    // The inner block ends the life of out without the file having been put in place; the checks
    // after the block depend on that.
    ReplacingFile out;
    ASSERT_TRUE(out.open(path("out.ged")));
    std::fputs("0 HEAD\n", out.fp());
    run_final_cleanup();
    EXPECT_TRUE(session_cleaned);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      names.push_back(e.path().filename().string());
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.rfind("out.ged", 0) == 0; }),
              1);
  }
  EXPECT_EQ(read_file(path("out.ged")), "old\n");
  // A file given up gives back the clean-up it found.
  session_cleaned = false;
  // The flag was lowered just before, so a true value now can only come from this second run,
  // which shows that the session's clean-up is registered again.
  run_final_cleanup();
  EXPECT_TRUE(session_cleaned);
  set_final_cleanup(before);
}

TEST_F(Export, NoFileOfADatabaseIsWrittenOver) {
  store("I1", "0 @I1@ INDI\n1 NAME One\n");
  ASSERT_TRUE(flushbulk(BTR));
  // Another database beside this one.
  closebtree(openbtree(path("other"), true, true));
  ASSERT_EQ(symlink((dbdir() + "/key").c_str(), path("key-link.ged").c_str()), 0);
  ASSERT_EQ(symlink(dbdir().c_str(), path("db-link").c_str()), 0);
  // Names of existing files and of new ones, directly, through a link to a file, through a link to
  // a directory, and in a database that is not open. The message names the real database directory
  // even when a link was typed.
  const std::string names[] = {dbdir() + "/key",     dbdir() + "/aa/aa",   dbdir() + "/new.ged",
                               dbdir() + "/ab/x.ged", path("key-link.ged"), path("db-link/xrefs"),
                               path("other/key"),     path("other/ab/aa")};
  std::map<std::string, std::string> before;
  // The iterator does not descend into db-link, as it follows no directory links by default. Since
  // the maps are keyed by path, a file created by a refused export would show up as well as a
  // changed one.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
    if (e.is_regular_file()) before[e.path()] = read_file(e.path());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    port.messages.clear();
    port.answers = {name};
    EXPECT_FALSE(archive_in_file());
    const std::string db = name.find("other") != std::string::npos ? path("other") : dbdir();
    EXPECT_EQ(port.messages,
              (Strings{strprintf(indbdr, name.c_str(), db.c_str()), dbnsav}));
  }
  std::map<std::string, std::string> after;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
    if (e.is_regular_file()) after[e.path()] = read_file(e.path());
  EXPECT_EQ(after, before);
}

TEST_F(Export, NewFilesLeftByDeadProcessesAreRemovedOthersKept) {
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  // The child leaves by _exit, so it runs none of the test program's exit handlers. Waiting for it
  // ensures that its process number no longer belongs to a running process.
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  // The names carry target, process number, host and a suffix. Only gone has this target, this
  // host and an ended process; a number from another host says nothing about processes here.
  const std::string mine = path("out.ged.kltmp." + std::to_string(getpid()) + "." + host + ".aaaaaa");
  const std::string gone = path("out.ged.kltmp." + std::to_string(dead) + "." + host + ".bbbbbb");
  const std::string elsewhere = path("out.ged.kltmp." + std::to_string(dead) + ".otherhost.cccccc");
  const std::string other = path("other.ged.kltmp." + std::to_string(dead) + "." + host + ".dddddd");
  for (const std::string& f : {mine, gone, elsewhere, other}) write_file(f, "half\n");
  EXPECT_EQ(dead_temps(path("out.ged")), Strings{gone});
  export_as(path("out.ged"));
  EXPECT_FALSE(std::filesystem::exists(gone));
  for (const std::string& f : {mine, elsewhere, other}) EXPECT_TRUE(std::filesystem::exists(f)) << f;
}

TEST_F(Export, ADeviceIsWrittenInPlace) {
  store("I1", "0 @I1@ INDI\n1 NAME One\n");
  // Asked directly and not with export_as, because nothing written to /dev/null can be read back.
  port.answers = {"/dev/null"};
  EXPECT_TRUE(archive_in_file());
}

// Replacing a file by renaming needs write permission on the directory only, so mode 0444 would
// not stop it by itself; the export has to respect the file's own mode.
TEST_F(Export, AFileItsOwnerMayNotWriteIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  write_file(path("out.ged"), "old\n");
  ASSERT_EQ(chmod(path("out.ged").c_str(), 0444), 0);
  export_as(path("out.ged"), false);
  EXPECT_EQ(read_file(path("out.ged")), "old\n");
}

TEST_F(Export, TheArchivePathFindsAnExistingFile) {
  ASSERT_EQ(mkdir(path("a").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(path("b").c_str(), 0700), 0);
  write_file(path("b/arch.ged"), "old\n");
  // The file exists only in the second directory. It must be replaced there, and no new one made
  // in the first.
  klarchives = path("a") + ":" + path("b");
  port.answers = {"arch.ged"};
  EXPECT_TRUE(archive_in_file());
  EXPECT_EQ(without_clock(read_file(path("b/arch.ged"))), std::string(header) + "0 TRLR\n");
  EXPECT_NE(access(path("a/arch.ged").c_str(), F_OK), 0);
  // A name found nowhere is used as given (here, in the current directory).
  port.answers = {"new.ged"};
  EXPECT_TRUE(archive_in_file());
  EXPECT_EQ(access(path("new.ged").c_str(), F_OK), 0);
}

TEST_F(Export, TheInternalToGedcomTableApplies) {
  store("I1", "0 @I1@ INDI\n1 NAME Jo /Smith/\n1 NOTE Smith\n");
  bool err = false;
  tran_tables[MINGD] = init_map_from_str("Smith\tSmyth-Smythe\n", MINGD, &err);
  ASSERT_FALSE(err);
  std::string out = export_as(path("out.ged"));
  // The table is global, so it is dropped before the comparison and cannot reach later tests.
  tran_tables[MINGD].reset();
  EXPECT_EQ(out, std::string(header) +
                     "0 @I1@ INDI\n1 NAME Jo /Smyth-Smythe/\n1 NOTE Smyth-Smythe\n0 TRLR\n");
}

}  // namespace
