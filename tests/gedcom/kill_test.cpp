// An import stopped at any change to the disk (as a kill would stop it),
// or failing there (a fatal stop with its clean-up): the database opens
// after a forced reset, its invariants hold, the records loaded are all or
// none of each commit, their names are filed, and no key in use is ever
// issued again.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>

#include "btree/stop_layer.h"
#include "gedcom_fixture.h"
#include "gedlib/name_index.h"
#include "support/fatal.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBefore = 8;    // persons in the database before the import
constexpr int kPersons = 600;  // persons in the file

struct Outcome {
  bool ended;  // the child ran to its end
  int code;
};

void close_session() {
  closexref();
  if (BTR) closebtree(BTR);
  BTR = nullptr;
}

// Runs the import of file into a copy of tmpl in a child that stops or
// fails at its n-th change to the disk. *changes (when given) gets the
// number of changes the child made.
Outcome run_child(const std::string& tmpl, const std::string& db, const std::string& file, long n,
                  StopLayer::Mode mode, std::size_t budget, long* changes = nullptr,
                  std::size_t memory = 0) {
  fs::copy(tmpl, db, fs::copy_options::recursive);
  std::string count_file = db + ".changes";
  pid_t pid = fork();
  if (pid == 0) {
    ScriptedPort quiet;
    StopLayer layer(n, mode);
    set_file_layer(&layer);
    set_final_cleanup(close_session);
    if (chdir(fs::path(db).parent_path().c_str()) != 0) _exit(3);
    BTR = openbtree(db, false, true);
    if (!BTR || !openxref()) _exit(3);  // the open itself was stopped
    set_import_budget(budget);
    set_import_memory(memory);
    FilePtr fp(std::fopen(file.c_str(), "r"));
    bool ok = fp && import_gedcom(fp.get(), file);
    close_session();
    write_file(count_file, std::to_string(layer.changes()));
    // 5: the import went on past a failed write that it did not need.
    _exit(!ok ? 4 : layer.changes() >= n ? 5 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (changes) *changes = std::atol(read_file(count_file).c_str());
  if (WIFEXITED(status)) return {WEXITSTATUS(status) == 0, WEXITSTATUS(status)};
  return {false, -WTERMSIG(status)};
}

// Checks the database after the child; the number of persons it holds.
int check_after(const std::string& db, long n) {
  EXPECT_EQ(resetbtree(db), ResetResult::ok) << "n=" << n;
  BTR = openbtree(db, false, true);
  EXPECT_NE(BTR, nullptr) << "n=" << n << " bterrno " << bterrno;
  if (!BTR) return -1;
  std::string why;
  EXPECT_TRUE(checkbtree(BTR, &why)) << "n=" << n << ": " << why;
  // As the forced reset opens it.
  ScriptedPort quiet;
  EXPECT_TRUE(openxref(true));
  std::map<std::string, std::string> recs = all_records(BTR);
  int persons = 0;
  for (const auto& [key, text] : recs) {
    if (key[0] != 'I') continue;
    ++persons;
    // Every person stored is found by its name.
    std::size_t at = text.find("1 NAME ") + 7;
    std::string name = text.substr(at, text.find('\n', at) - at);
    std::vector<std::string> keys;
    get_names(name, &keys);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 1) << "n=" << n << " " << key;
  }
  // And no name is filed for a person not stored.
  std::vector<std::string> keys;
  get_names("Given1 /Smyth/", &keys);
  for (const std::string& k : keys) EXPECT_TRUE(recs.count(k)) << "n=" << n << " " << k;
  EXPECT_EQ(num_indis(), persons) << "n=" << n;
  // The next key issued is free.
  std::string next = rmvat(getixref());
  EXPECT_FALSE(recs.count(next)) << "n=" << n << " " << next;
  close_session();
  return persons;
}

// Imports stopping at the n-th change for every n up to the number of
// changes a whole import makes (at most about runs of them, evenly
// spread), and gives each outcome to verdict.
void stop_at_every_change(StopLayer::Mode mode, std::size_t budget, long runs,
                          const std::function<void(int persons, bool ended, long n)>& verdict,
                          std::size_t memory = 0) {
  ScratchDir work;
  std::string tmpl = work / "template";
  {
    BTR = openbtree(tmpl, true, true);
    ASSERT_NE(BTR, nullptr);
    initxref();
    ASSERT_TRUE(openxref());
    ScriptedPort quiet;
    std::string before;
    for (int i = 1; i <= kBefore; ++i)
      before += strprintf("0 @B%d@ INDI\n1 NAME Old%d /Smyth/\n", i, i);
    write_file(work / "before.ged", before);
    FilePtr fp(std::fopen((work / "before.ged").c_str(), "r"));
    ASSERT_TRUE(import_gedcom(fp.get(), "before.ged"));
    close_session();
  }
  std::string file = work / "people.ged";
  write_file(file, people_file(kPersons));
  long total = 0;
  {
    ScratchDir run;
    ASSERT_TRUE(run_child(tmpl, run / "db", file, LONG_MAX, mode, budget, &total, memory).ended);
    EXPECT_EQ(check_after(run / "db", 0), kBefore + kPersons);
  }
  ASSERT_GT(total, 10);  // the import does change the disk many times
  std::printf("an import makes %ld changes to the disk\n", total);
  const long step = std::max(1L, total / runs);
  for (long n = 1; n <= total; n += step) {
    ScratchDir run;
    std::string db = run / "db";
    Outcome o = run_child(tmpl, db, file, n, mode, budget, nullptr, memory);
    ASSERT_TRUE(o.code == StopLayer::kStopped || o.code == 3 || o.code == 5 || o.code == -SIGABRT)
        << "n=" << n << " code " << o.code;
    verdict(check_after(db, n), o.ended, n);
  }
}

// Stops the process as the journal of a commit is renamed into place:
// after the key allocator's file holds the keys of the records being
// committed, before the records are.
struct StopAtJournal : PosixFileLayer {
  int rename(const std::string& from, const std::string& to) override {
    if (to.size() >= 8 && to.compare(to.size() - 8, 8, "/journal") == 0) _exit(StopLayer::kStopped);
    return PosixFileLayer::rename(from, to);
  }
};

TEST(ImportKill, BetweenTheCommitsOfKeysAndRecordsTheCountsFollowTheRecords) {
  ScratchDir work;
  const std::string db = work / "db", file = work / "people.ged";
  write_file(file, people_file(600));
  BTR = openbtree(db, true, true);
  ASSERT_NE(BTR, nullptr);
  initxref();
  ASSERT_TRUE(openxref());
  close_session();
  pid_t pid = fork();
  if (pid == 0) {
    ScriptedPort quiet;
    if (chdir(work.path().c_str()) != 0) _exit(3);
    BTR = openbtree(db, false, true);
    if (!BTR || !openxref()) _exit(3);
    StopAtJournal layer;
    set_file_layer(&layer);
    FilePtr fp(std::fopen(file.c_str(), "r"));
    import_gedcom(fp.get(), file);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == StopLayer::kStopped) << status;
  // The keys of the 600 persons and 150 families reached the file.
  std::string xrefs = read_file(db + "/xrefs");
  std::int32_t next_person;
  ASSERT_GE(xrefs.size(), 24u);
  std::memcpy(&next_person, xrefs.data() + 20, 4);
  ASSERT_EQ(next_person, 601);
  // With the forced reset and without it, the counts are the records'.
  for (bool forced : {false, true}) {
    SCOPED_TRACE(forced);
    ScratchDir run;
    const std::string copy = run / "db";
    fs::copy(db, copy, fs::copy_options::recursive);
    EXPECT_EQ(resetbtree(copy), ResetResult::ok);
    BTR = openbtree(copy, false, true);
    ASSERT_NE(BTR, nullptr);
    ScriptedPort port;
    ASSERT_TRUE(openxref(forced));
    EXPECT_EQ(num_indis(), 0);
    EXPECT_EQ(num_fams(), 0);
    EXPECT_EQ(rmvat(getixref()), "I1");
    close_session();
  }
}

TEST(ImportKill, OneCommitIsAllOrNothing) {
  stop_at_every_change(StopLayer::Mode::stop, std::size_t{1} << 30, 1000,
                       [](int persons, bool, long n) {
                         EXPECT_TRUE(persons == kBefore || persons == kBefore + kPersons)
                             << "n=" << n << ": " << persons;
                       });
}

TEST(ImportKill, AFailedWriteIsAFatalStopThatLeavesNothingHalfDone) {
  stop_at_every_change(StopLayer::Mode::fail, std::size_t{1} << 30, 1000,
                       [](int persons, bool, long n) {
                         EXPECT_TRUE(persons == kBefore || persons == kBefore + kPersons)
                             << "n=" << n << ": " << persons;
                       });
}

TEST(ImportKill, RecordsWrittenAsideWhileLoadingAreAllOrNothing) {
  // Room for a few records only: most are written into new files as the
  // file is loaded, and still reach the database in its one commit, after
  // a kill and after a failed write (a fatal stop, whose clean-up removes
  // them) alike.
  for (StopLayer::Mode mode : {StopLayer::Mode::stop, StopLayer::Mode::fail})
    stop_at_every_change(mode, SIZE_MAX, 40,
                         [](int persons, bool, long n) {
                           EXPECT_TRUE(persons == kBefore || persons == kBefore + kPersons)
                               << "n=" << n << ": " << persons;
                         },
                         4096);
}

TEST(ImportKill, CommitsOfALargeImportEachKeepWhatTheyHold) {
  // A budget of a few records makes the import commit many times; each
  // stop leaves the persons of the commits done, their names filed.
  int last = kBefore;
  std::set<int> seen;
  stop_at_every_change(StopLayer::Mode::stop, 48 << 10, 30, [&](int persons, bool, long n) {
    EXPECT_GE(persons, last) << "n=" << n;
    last = persons;
    seen.insert(persons);
  });
  EXPECT_GE(seen.size(), 3u);  // stops between commits were met
}

}  // namespace
