// Kill tests: a child process stores records through a file layer that
// stops it on its N-th change to the disk; for every N across a block
// split, an index split, a master split and a bulk flush, the database is
// reopened after a forced reset of the open status and must be sound and
// hold every record whose store had returned.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "btree_fixture.h"
#include "stop_layer.h"
#include "templates.h"

namespace {

// What a child stores: calls done(key, record) after each store returns.
using Action = std::function<void(BTREE, const std::function<void(const std::string&, const std::string&)>&)>;

// Runs action against a copy of the template for every N until it runs to
// its end; checks each stopped state.
void kill_at_every_write(const std::string& tmpl, int nbefore, const Action& action,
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
      action(bt, [&](const std::string& key, const std::string& rec) {
        std::string line = key + '\t' + std::to_string(rec.size()) + '\n';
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

    ASSERT_EQ(resetbtree(db), ResetResult::ok);
    BTREE bt = openbtree(db, false, true);
    ASSERT_NE(bt, nullptr) << "n=" << n << " bterrno " << bterrno;
    std::string why;
    EXPECT_TRUE(checkbtree(bt, &why)) << "n=" << n << ": " << why;
    std::map<std::string, std::string> got = all_records(bt);
    for (int i = 0; i < nbefore; i++)
      ASSERT_EQ(got[seq_key(i)], record_for(seq_key(i), kSmall)) << "n=" << n << " " << seq_key(i);
    std::size_t nreported = 0;
    for (std::size_t p = 0; p < reported.size();) {
      std::size_t tab = reported.find('\t', p), nl = reported.find('\n', p);
      std::string key = reported.substr(p, tab - p);
      ASSERT_EQ(got[key].size(), std::stoul(reported.substr(tab + 1, nl - tab - 1))) << "n=" << n << " " << key;
      p = nl + 1;
      nreported++;
    }
    if (batch && nreported == 0) {
      // A batch not reported is there whole or not at all.
      std::size_t extra = got.size() - static_cast<std::size_t>(nbefore);
      EXPECT_TRUE(extra == 0 || extra == batch) << "n=" << n << ": " << extra << " of a batch";
    }
    closebtree(bt);
    if (code == 0) break;
  }
  EXPECT_GT(n, 5);  // the action did change the disk several times
}

void add_next(BTREE bt, int from, int count,
              const std::function<void(const std::string&, const std::string&)>& done) {
  for (int i = from; i < from + count; i++) {
    std::string rec = record_for(seq_key(i), 40, 1);
    addrecord(bt, str2rkey(seq_key(i)), rec);
    done(seq_key(i), rec);
  }
}

}  // namespace

TEST(Crash, BlockSplit) {
  Templates& t = templates();
  kill_at_every_write(t.path("block"), t.block_full, [&](BTREE bt, auto done) {
    add_next(bt, t.block_full, 2, done);
  });
}

TEST(Crash, MasterSplit) {
  Templates& t = templates();
  kill_at_every_write(t.path("master"), t.master_full, [&](BTREE bt, auto done) {
    add_next(bt, t.master_full, 2, done);
    EXPECT_EQ(bmaster(bt)->i_nkeys, 1);
  });
}

TEST(Crash, IndexSplitBelowTheMaster) {
  Templates& t = templates();
  kill_at_every_write(t.path("index"), t.index_full, [&](BTREE bt, auto done) {
    add_next(bt, t.index_full, 2, done);
    EXPECT_EQ(bmaster(bt)->i_nkeys, 2);
  });
}

TEST(Crash, ReplacingARecord) {
  Templates& t = templates();
  kill_at_every_write(t.path("block"), 0, [&](BTREE bt, auto done) {
    std::string rec = record_for(seq_key(5), 300, 2);
    addrecord(bt, str2rkey(seq_key(5)), rec);
    done(seq_key(5), rec);
  });
}

TEST(Crash, BulkFlush) {
  Templates& t = templates();
  kill_at_every_write(t.path("block"), t.block_full, [&](BTREE bt, auto done) {
    beginbulk(bt);
    std::vector<std::pair<std::string, std::string>> batch;
    for (int i = 0; i < 900; i++) {
      // Keys between and after the old ones: old blocks change and new ones come.
      std::string key = i % 3 ? seq_key(t.block_full + i) : strprintf("R%06dx", i / 3);
      batch.emplace_back(key, record_for(key, 20, 3));
      addrecord(bt, str2rkey(batch.back().first), batch.back().second);
    }
    endbulk(bt);
    for (auto& [k, v] : batch) done(k, v);
  }, 900);
}
