// Crash tests of the operations that change records: an operation is run
// in a child process whose file layer stops it (as a kill would) after
// its n-th change to the disk, for every n from 1 to the number of changes
// the whole operation makes (its session's close included); after each
// run the database is opened again, after the forced reset of the open
// status (option -f), and must
//
// - have no problem that check_database finds (gedlib/db_check.h),
// - hold exactly the records it held before the operation, or exactly
//   those it holds after the operation ran to its end (index records and
//   all), and
// - issue, as the next key of every kind, a key that no record holds.
//
// Header-only; for tests linked with the library (kl_gedlib or above).
// Call it with no session open: it opens and closes BTR itself.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "btree/btree.h"
#include "btree/layout.h"
#include "btree/stop_layer.h"
#include "common/library_db.h"
#include "common/scratch_dir.h"
#include "gedlib/xref.h"
#include "support/fatal.h"

namespace crash {

using Records = std::map<std::string, std::string>;

// Every record of the session's database, by key, from the block files.
inline Records all_records() {
  Records out;
  EXPECT_TRUE(traverse(BTR, bmaster(BTR), nullptr, [&](BTREE bt, INDEX block) {
    BlockRecords recs;
    EXPECT_TRUE(readblock(bt, block->i_self, &recs));
    for (int i = 0; i < recs.size(); ++i)
      out[std::string(recs.key(i).r_rkey, 8)] = std::string(recs.record(i));
    return true;
  }));
  return out;
}

// A session on db in this process: the key allocator, caches, browse
// lists and value tables as a session has them.
inline bool open_session(const std::string& db) {
  BTR = openbtree(db, false, true);
  if (!BTR || !openxref()) return false;
  readonly = 0;
  placabbvs = std::make_unique<StringTable>();
  useropts = std::make_unique<StringTable>();
  init_caches();
  init_browse_lists();
  return true;
}
inline void close_session() {
  close_caches();
  closexref();
  if (BTR) closebtree(BTR);
  BTR = nullptr;
}

// Runs op on a copy of tmpl (placed at db) in a child stopped at its n-th
// change to the disk (never, for n 0); the number of changes it made when
// it ran to its end, or -1 when it was stopped.
inline long run_child(const std::string& tmpl, const std::string& db, long n,
                      const std::function<void()>& op) {
  std::filesystem::copy(tmpl, db, std::filesystem::copy_options::recursive);
  const std::string count_file = db + ".changes";
  pid_t pid = fork();
  if (pid == 0) {
    StopLayer layer(n ? n : -1);
    set_file_layer(&layer);
    set_final_cleanup(close_session);
    if (!open_session(db)) _exit(3);
    op();
    close_session();
    write_file(count_file, std::to_string(layer.changes()));
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "n=" << n << " status " << status;
  if (!WIFEXITED(status)) return -1;
  const int code = WEXITSTATUS(status);
  EXPECT_TRUE(code == 0 || code == StopLayer::kStopped) << "n=" << n << " exit " << code;
  return code == 0 ? std::atol(read_file(count_file).c_str()) : -1;
}

// The database db as a later session finds it, checked; its records.
inline Records reopened(const std::string& db, long n) {
  EXPECT_EQ(resetbtree(db), ResetResult::ok) << "n=" << n;
  if (!open_session(db)) {
    ADD_FAILURE() << "n=" << n << ": the database does not open, bterrno " << bterrno;
    return {};
  }
  EXPECT_EQ(database_problems(), "") << "n=" << n;
  Records recs = all_records();
  for (std::string key : {getixref(), getfxref(), getsxref(), getexref(), getxxref()}) {
    auto it = recs.find(std::string(str2rkey(rmvat(key)).r_rkey, 8));
    EXPECT_TRUE(it == recs.end() || it->second == "DELE\n")
        << "n=" << n << ": " << key << " is issued again";
  }
  close_session();
  return recs;
}

// The keys (as text) whose records differ between a and b.
inline std::string differences(const Records& a, const Records& b) {
  std::string out;
  auto note = [&](const std::string& k) { out += " " + rkey2str(*reinterpret_cast<const RKEY*>(k.data())); };
  for (const auto& [k, v] : a)
    if (!b.count(k) || b.at(k) != v) note(k);
  for (const auto& [k, v] : b)
    if (!a.count(k)) note(k);
  return out;
}

}  // namespace crash

// Runs the steps of an operation (in a child, as a session on a copy of
// the database tmpl), first each prefix of them to its end, then all of
// them stopped at each of their changes to the disk, and checks each
// outcome as said above: the database must be as before, or as after one
// of the prefixes (so a test of several operations in a row requires each
// to be whole). Each step sets up what it needs itself (its user port and
// answers, the edit file).
inline void stop_at_every_write(const std::string& tmpl,
                                const std::vector<std::function<void()>>& steps) {
  using namespace crash;
  std::vector<Records> states;
  {
    ScratchDir work;
    std::filesystem::copy(tmpl, work / "db", std::filesystem::copy_options::recursive);
    states.push_back(reopened(work / "db", 0));
  }
  long total = 0;
  for (std::size_t k = 1; k <= steps.size(); ++k) {
    ScratchDir work;
    total = run_child(tmpl, work / "db", 0, [&] {
      for (std::size_t i = 0; i < k; ++i) steps[i]();
    });
    states.push_back(reopened(work / "db", 0));
    ASSERT_NE(states[k - 1], states[k]) << "step " << k << " changed nothing";
  }
  ASSERT_GT(total, 0) << "the operation did not run to its end";
  for (long n = 1; n <= total; ++n) {
    ScratchDir work;
    run_child(tmpl, work / "db", n, [&] {
      for (const auto& step : steps) step();
    });
    const Records got = reopened(work / "db", n);
    bool known = false;
    for (const Records& state : states) known = known || got == state;
    std::string diffs;
    for (std::size_t k = 0; k < states.size() && !known; ++k)
      diffs += "\n  state " + std::to_string(k) + " differs in" + differences(states[k], got);
    EXPECT_TRUE(known) << "n=" << n << " of " << total << ": a state of no step:" << diffs;
  }
}
inline void stop_at_every_write(const std::string& tmpl, const std::function<void()>& op) {
  stop_at_every_write(tmpl, std::vector<std::function<void()>>{op});
}
