// Kill tests: a child process stores records through a file layer that
// stops it on its N-th change to the disk; for every N across log appends,
// merges of the log (at its budget, on demand and at close) with block,
// index and master splits, a bulk flush, and the merge of a log left
// behind at open, the database is reopened after a forced reset of the
// open status and must be sound and hold every record whose store had
// returned.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "btree_fixture.h"
#include "stop_layer.h"
#include "templates.h"

namespace {

using Records = std::map<std::string, std::string>;
// What a child stores: calls done(key, record, false) before a store and
// done(key, record, true) after it returned. The store in flight when the
// child stops may or may not have happened.
using Done = std::function<void(const std::string&, const std::string&, bool)>;
using Action = std::function<void(BTREE, const Done&)>;

std::uint64_t digest(std::string_view s) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// The records of the first n keys of a template.
Records template_records(int n) {
  Records out;
  for (int i = 0; i < n; i++) out[seq_key(i)] = record_for(seq_key(i), kSmall);
  return out;
}

// Runs action against a copy of the database tmpl for every N until it
// runs to its end; each stopped state must hold the records of before and
// the last version reported stored of every record. With batch, a batch
// of that many records none of which was reported is there whole or not
// at all.
void kill_at_every_write(const std::string& tmpl, const Records& before, const Action& action,
                         std::size_t batch = 0) {
  long n = 1;
  for (;; n++) {
    ScratchDir work;
    std::string db = work / "db";
    fs::copy(tmpl, db, fs::copy_options::recursive);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      StopLayer layer(n);
      set_file_layer(&layer);
      BTREE bt = openbtree(db, false, true);
      if (!bt) _exit(3);
      action(bt, [&](const std::string& key, const std::string& rec, bool stored) {
        std::string line = strprintf("%c%s\t%zu\t%llu\n", stored ? '+' : '?', key.c_str(),
                                     rec.size(), static_cast<unsigned long long>(digest(rec)));
        if (write(fds[1], line.data(), line.size()) < 0) _exit(4);
      });
      closebtree(bt);
      _exit(0);
    }
    close(fds[1]);
    std::string reported;
    char buf[4096];
    for (ssize_t r; (r = read(fds[0], buf, sizeof buf)) > 0;) reported.append(buf, static_cast<std::size_t>(r));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "n=" << n;
    int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 0 || code == StopLayer::kStopped) << "n=" << n << " exit " << code;

    using Version = std::pair<std::size_t, std::uint64_t>;  // size, digest
    std::map<std::string, Version> want;
    for (auto& [k, v] : before) want[k] = {v.size(), digest(v)};
    // The stores begun and not reported: one store, or a grouped write.
    std::map<std::string, Version> in_flight;
    std::size_t nreported = 0;
    for (std::size_t p = 0; p < reported.size();) {
      std::size_t t1 = reported.find('\t', p), t2 = reported.find('\t', t1 + 1);
      std::size_t nl = reported.find('\n', t2);
      std::string key = reported.substr(p + 1, t1 - p - 1);
      Version v{std::stoul(reported.substr(t1 + 1, t2 - t1 - 1)),
                std::stoull(reported.substr(t2 + 1, nl - t2 - 1))};
      if (reported[p] == '+') {
        want[key] = v;
        in_flight.clear();
        nreported++;
      } else {
        in_flight[key] = v;
      }
      p = nl + 1;
    }

    ASSERT_EQ(resetbtree(db), ResetResult::ok);
    BTREE bt = openbtree(db, false, true);
    ASSERT_NE(bt, nullptr) << "n=" << n << " bterrno " << bterrno;
    EXPECT_FALSE(path_exists(db + "/" + LOGFILE)) << "n=" << n;
    std::string why;
    EXPECT_TRUE(checkbtree(bt, &why)) << "n=" << n << ": " << why;
    Records got = all_records(bt);
    auto version_of = [&](const std::string& key) -> std::optional<Version> {
      auto it = got.find(key);
      if (it == got.end()) return std::nullopt;
      return Version{it->second.size(), digest(it->second)};
    };
    // What was in flight is there whole (every record in its new version)
    // or not at all.
    std::size_t landed = 0;
    for (auto& [key, v] : in_flight) landed += version_of(key) == v;
    EXPECT_TRUE(landed == 0 || landed == in_flight.size())
        << "n=" << n << ": " << landed << " of " << in_flight.size() << " stores in flight";
    for (auto& [key, sd] : want) {
      std::optional<Version> have = version_of(key);
      ASSERT_TRUE(have) << "n=" << n << " " << key << " is lost";
      if (landed && in_flight.count(key)) continue;
      ASSERT_EQ(*have, sd) << "n=" << n << " " << key;
    }
    if (!landed) {
      for (auto& [key, v] : in_flight) {
        if (!want.count(key)) {
          EXPECT_FALSE(version_of(key)) << "n=" << n << " " << key;
        }
      }
    }
    if (batch && nreported == 0) {
      std::size_t extra = got.size() - before.size();
      EXPECT_TRUE(extra == 0 || extra == batch) << "n=" << n << ": " << extra << " of a batch";
    }
    closebtree(bt);
    if (code == 0) break;
  }
  EXPECT_GT(n, 5);  // the action did change the disk several times
}

void add_next(BTREE bt, int from, int count, const Done& done, int len = 40) {
  for (int i = from; i < from + count; i++) {
    std::string rec = record_for(seq_key(i), len, 1);
    done(seq_key(i), rec, false);
    addrecord(bt, str2rkey(seq_key(i)), rec);
    done(seq_key(i), rec, true);
  }
}

void add(BTREE bt, const std::string& key, const std::string& rec, const Done& done) {
  done(key, rec, false);
  addrecord(bt, str2rkey(key), rec);
  done(key, rec, true);
}

}  // namespace

TEST(Crash, BlockSplitAtTheMergeOnClose) {
  Templates& t = templates();
  kill_at_every_write(t.path("block"), template_records(t.block_full), [&](BTREE bt, auto done) {
    add_next(bt, t.block_full, 2, done);
  });
}

TEST(Crash, MasterSplit) {
  Templates& t = templates();
  kill_at_every_write(t.path("master"), template_records(t.master_full), [&](BTREE bt, auto done) {
    add_next(bt, t.master_full, 2, done);
    EXPECT_EQ(bmaster(bt)->i_nkeys, 1);  // merged here
  });
}

TEST(Crash, IndexSplitBelowTheMaster) {
  Templates& t = templates();
  kill_at_every_write(t.path("index"), template_records(t.index_full), [&](BTREE bt, auto done) {
    add_next(bt, t.index_full, 2, done);
    EXPECT_EQ(bmaster(bt)->i_nkeys, 2);
  });
}

TEST(Crash, ReplacingARecord) {
  Templates& t = templates();
  kill_at_every_write(t.path("block"), template_records(t.block_full), [&](BTREE bt, auto done) {
    add(bt, seq_key(5), record_for(seq_key(5), 300, 2), done);
  });
}

TEST(Crash, LogMergedAtItsBudget) {
  // Records replaced, put between the old ones and after them, with the
  // log merged whenever it passes 1500 bytes: several merges split blocks.
  Templates& t = templates();
  kill_at_every_write(t.path("block"), template_records(t.block_full), [&](BTREE bt, auto done) {
    bt->b_logbudget = 1500;
    for (int i = 0; i < 70; i++) {
      std::string key = i % 4 == 0   ? seq_key(i * 3)
                        : i % 4 == 1 ? strprintf("R%06dx", i * 2)
                                     : seq_key(t.block_full + i);
      add(bt, key, record_for(key, 30 + i % 7, i), done);
    }
    add(bt, seq_key(0), "last version", done);
  });
}

TEST(Crash, LongRecordWhileAnOlderVersionIsInTheLog) {
  // A record too long for the log goes straight into its block: the log's
  // older version of it is merged first, so none is lost and none comes
  // back over the newer one.
  Templates& t = templates();
  kill_at_every_write(t.path("block"), template_records(t.block_full), [&](BTREE bt, auto done) {
    add(bt, seq_key(7), "short", done);
    add(bt, seq_key(8), "other", done);
    add(bt, seq_key(7), record_for(seq_key(7), LOGMAXRECORD + 1, 5), done);
    add(bt, seq_key(9), "after", done);
  });
}

namespace {

// A bulk load of n records with the bulk budget (0 for the default).
void bulk_load(std::size_t budget, int n) {
  Templates& t = templates();
  kill_at_every_write(t.path("block"), template_records(t.block_full), [&](BTREE bt, auto done) {
    beginbulk(bt, budget ? budget : BULKBUDGET);
    std::vector<std::pair<std::string, std::string>> batch;
    for (int i = 0; i < n; i++) {
      // Keys between and after the old ones: old blocks change and new ones come.
      std::string key = i % 3 ? seq_key(t.block_full + i) : strprintf("R%06dx", i / 3);
      batch.emplace_back(key, record_for(key, 20, 3));
      addrecord(bt, str2rkey(batch.back().first), batch.back().second);
    }
    endbulk(bt);
    for (auto& [k, v] : batch) done(k, v, true);
  }, static_cast<std::size_t>(n));
}

}  // namespace

TEST(Crash, BulkFlush) { bulk_load(0, 900); }

// Past a small budget the records go into new files along the way, all
// committed at the end: the batch is still whole or absent.
TEST(Crash, BulkWrittenInPartsIsOneCommit) { bulk_load(4 << 10, 150); }

TEST(Crash, MergingALogLeftBehindAtOpen) {
  // A writer killed with 300 records in its log (enough to split the full
  // block twice), the open status then reset: the open that merges the log
  // is itself killed at every step.
  Templates& t = templates();
  ScratchDir dir;
  std::string db = dir / "db";
  fs::copy(t.path("block"), db, fs::copy_options::recursive);
  Records before = template_records(t.block_full);
  for (int i = 0; i < 300; i++) {
    std::string key = i % 2 ? seq_key(t.block_full + i) : strprintf("R%06dx", i);
    before[key] = record_for(key, 25, 4);
  }
  pid_t pid = fork();
  if (pid == 0) {
    BTREE bt = openbtree(db, false, true);
    if (!bt) _exit(3);
    for (auto& [k, v] : before)
      if (k.back() == 'x' || k > seq_key(t.block_full - 1)) addrecord(bt, str2rkey(k), v);
    _exit(0);  // killed: no merge, no close
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_GT(read_file(db + "/" + LOGFILE).size(), 300u * 25);
  ASSERT_EQ(resetbtree(db), ResetResult::ok);
  kill_at_every_write(db, before, [](BTREE, auto) {});
}

// A batch is reported in flight record by record before commitbatch and
// stored after it.
void commit(BTREE bt, const std::vector<std::pair<std::string, std::string>>& recs,
            const Done& done) {
  WriteBatch batch;
  for (auto& [k, v] : recs) {
    done(k, v, false);
    batch.put(str2rkey(k), v);
  }
  commitbatch(bt, batch);
  for (auto& [k, v] : recs) done(k, v, true);
}

TEST(Crash, GroupedWrites) {
  Templates& t = templates();
  // Two batches in the log: new keys between and after the old ones and a
  // replaced record.
  kill_at_every_write(t.path("block"), template_records(t.block_full), [&](BTREE bt, auto done) {
    for (int round = 0; round < 2; round++) {
      std::vector<std::pair<std::string, std::string>> recs;
      for (int i = 0; i < 5; i++) {
        std::string key = i == 0 ? seq_key(3 + round) : strprintf("R%06dx", i + 10 * round);
        recs.emplace_back(key, record_for(key, 40 + i, round + 7));
      }
      commit(bt, recs, done);
    }
  });
  // A record too long for the log: merged with what the log holds in one
  // commit, the single record stored before the batch kept.
  kill_at_every_write(t.path("block"), template_records(t.block_full), [&](BTREE bt, auto done) {
    add(bt, seq_key(2), "logged first", done);
    commit(bt,
           {{seq_key(4), record_for(seq_key(4), LOGMAXRECORD + 1, 9)},
            {"R000000x", "small"},
            {seq_key(t.block_full + 1), "after the old ones"}},
           done);
  });
}
