// Damaged databases end in the fatal stop, with the writer mark cleared by
// the final clean-up; they never crash. Failing writes are fatal too.
#include "support/fatal.h"
#include "support/messages.h"
#include "stop_layer.h"
#include "templates.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

BTREE open_tree = nullptr;
void close_tree() {
  if (open_tree) closebtree(open_tree);
  open_tree = nullptr;
}

std::int32_t ostat_of(const std::string& db) {
  return int32_at(read_file(db + "/key"), 8);
}

// A database of three blocks under the master ("ab/aa", "ab/ab", "aa/ab").
class Damaged : public ::testing::Test {
 protected:
  void SetUp() override {
    BTREE bt = openbtree(db(), true, true);
    bt->b_logbudget = 0;  // each record merged at once: blocks of 127, 127, 146
    for (int i = 0; i < 400; i++) addrecord(bt, str2rkey(seq_key(i)), record_for(seq_key(i), 30));
    ASSERT_EQ(bmaster(bt)->i_nkeys, 2);
    closebtree(bt);
  }
  std::string db() const { return dir_ / "db"; }
  std::string at(const std::string& rel) const { return db() + "/" + rel; }
  // In a death-test child: opens (for writing unless told) with the
  // clean-up installed, then runs op.
  void run(const std::function<void(BTREE)>& op, bool write = true) {
    set_user_port(&stderr_port);
    set_final_cleanup(close_tree);
    open_tree = openbtree(db(), false, write);
    if (!open_tree) _exit(9);
    op(open_tree);
    close_tree();
    _exit(0);
  }
  ScratchDir dir_;
};

}  // namespace

using DamagedDeathTest = Damaged;

TEST_F(DamagedDeathTest, TruncatedBlockHeader) {
  write_file(at("ab/ab"), read_file(at("ab/ab")).substr(0, 100));
  EXPECT_DEATH(run([](BTREE bt) { getrecord(bt, str2rkey(seq_key(200))); }),
               "FATAL: index_cache.cpp: line [0-9]+\n");
  EXPECT_EQ(ostat_of(db()), 0);
}

TEST_F(DamagedDeathTest, TruncatedBlockRecords) {
  std::string b = read_file(at("ab/aa"));
  write_file(at("ab/aa"), b.substr(0, b.size() - 1));
  EXPECT_DEATH(run([](BTREE bt) { addrecord(bt, str2rkey(seq_key(3)), "x"); }), "FATAL: ");
  EXPECT_EQ(ostat_of(db()), 0);
}

TEST_F(DamagedDeathTest, BlockFileThatIsNotABlock) {
  write_file(at("aa/ab"), std::string(5000, 'Z'));
  EXPECT_DEATH(run([](BTREE bt) { isrecord(bt, str2rkey(seq_key(399))); }), "FATAL: ");
  EXPECT_EQ(ostat_of(db()), 0);
}

TEST_F(DamagedDeathTest, BlockWhoseRecordsOverlap) {
  std::string b = read_file(at("ab/aa"));
  std::int32_t bad = 7;
  b.replace(2056 + 4 * 5, 4, reinterpret_cast<char*>(&bad), 4);
  write_file(at("ab/aa"), b);
  EXPECT_DEATH(run([](BTREE bt) { getrecord(bt, str2rkey(seq_key(1))); }), "FATAL: ");
  EXPECT_EQ(ostat_of(db()), 0);
}

TEST_F(DamagedDeathTest, IndexThatPointsAtItself) {
  // A block turned into an index whose only child is itself.
  std::string b(4096, '\0');
  std::int32_t self = 65537;
  std::int16_t type = 1;
  b.replace(0, 4, reinterpret_cast<char*>(&self), 4);
  b.replace(4, 2, reinterpret_cast<char*>(&type), 2);
  b.replace(2736, 4, reinterpret_cast<char*>(&self), 4);
  write_file(at("ab/ab"), b);
  EXPECT_DEATH(run([](BTREE bt) { getrecord(bt, str2rkey(seq_key(200))); }), "FATAL: ");
  EXPECT_EQ(ostat_of(db()), 0);
}

TEST_F(DamagedDeathTest, AWalkStopsAtAChildThatLeadsBackUp) {
  // The master's last child made the master itself: a walk that followed
  // it would never end. Stopped in a reader, the count is given back.
  std::string m = read_file(at("aa/aa"));
  std::int32_t master = 0;
  m.replace(2736 + 2 * 4, 4, reinterpret_cast<char*>(&master), 4);
  write_file(at("aa/aa"), m);
  EXPECT_DEATH(run([](BTREE bt) { (void)traverse(bt, bmaster(bt), nullptr, nullptr); }, false),
               "FATAL: traverse.cpp: line [0-9]+\nDatabase file .*/db/aa/aa is damaged: its child "
               "aa/aa is reached twice in the tree\\.\nRun `kinloom-batch .*/db check'");
  EXPECT_EQ(ostat_of(db()), 0);
}

TEST_F(DamagedDeathTest, AWalkStopsAtAnIndexThatIsItsOwnChild) {
  // The last block turned into an index whose child is itself: a walk
  // that followed it would overflow the stack.
  std::string b(4096, '\0');
  std::int32_t self;
  std::string m = read_file(at("aa/aa"));
  std::memcpy(&self, m.data() + 2736 + 2 * 4, 4);
  std::int16_t type = 1;
  b.replace(0, 4, reinterpret_cast<char*>(&self), 4);
  b.replace(4, 2, reinterpret_cast<char*>(&type), 2);
  b.replace(2736, 4, reinterpret_cast<char*>(&self), 4);
  write_file(at(fkey2path(self)), b);
  EXPECT_DEATH(run([](BTREE bt) { (void)traverse(bt, bmaster(bt), nullptr, nullptr); }, false),
               "FATAL: traverse.cpp: line [0-9]+\nDatabase file .* is damaged: its child .* is "
               "reached twice in the tree\\.");
  EXPECT_EQ(ostat_of(db()), 0);
}

TEST_F(Damaged, ANewFileNeverTakesThePlaceOfOneInUse) {
  // The key file's next file key set back to the first block's.
  std::string k = read_file(at("key"));
  std::int32_t first = 65536;
  k.replace(4, 4, reinterpret_cast<char*>(&first), 4);
  write_file(at("key"), k);
  struct Port : StderrPort {
    std::vector<std::string> messages;
    void show_message(std::string_view t) override { messages.emplace_back(t); }
  } port;
  set_user_port(&port);
  BTREE bt = openbtree(db(), false, true);
  ASSERT_NE(bt, nullptr);
  for (int i = 400; i < 700; i++) addrecord(bt, str2rkey(seq_key(i)), record_for(seq_key(i), 30));
  std::string why;
  EXPECT_TRUE(checkbtree(bt, &why)) << why;
  for (int i = 0; i < 700; i++)
    ASSERT_EQ(getrecord(bt, str2rkey(seq_key(i))), record_for(seq_key(i), 30)) << i;
  closebtree(bt);
  set_user_port(nullptr);
  ASSERT_FALSE(port.messages.empty());
  EXPECT_EQ(port.messages[0], strprintf(keystp, (db() + "/ab/aa").c_str()));
}

TEST_F(DamagedDeathTest, TruncatedMasterLeavesTheKeyFileAlone) {
  write_file(at("aa/aa"), read_file(at("aa/aa")).substr(0, 4000));
  EXPECT_DEATH(run([](BTREE) {}), "FATAL: ");
  EXPECT_EQ(ostat_of(db()), 0);
}

TEST_F(DamagedDeathTest, TruncatedIndexBelowTheMaster) {
  fs::remove_all(db());
  fs::copy(templates().path("index"), db(), fs::copy_options::recursive);
  BTREE bt = openbtree(db(), false, false);
  FKEY child = bmaster(bt)->i_fkeys[0];
  closebtree(bt);
  write_file(at(fkey2path(child)), std::string(10, 'x'));
  EXPECT_DEATH(run([](BTREE b) { getrecord(b, str2rkey(seq_key(0))); }), "FATAL: ");
  EXPECT_EQ(ostat_of(db()), 0);
}

TEST(FailingWrite, IsFatalAtEveryStepOfASplitAndLosesNothing) {
  // The N-th change to the disk fails, for every N across the log append
  // and the merge of a block split and a master split: the store stops
  // fatally, the clean-up closes it, what was stored before is whole, and
  // so is the new record once its store returned.
  for (const char* name : {"block", "master"}) {
    int nbefore = std::string(name) == "block" ? templates().block_full : templates().master_full;
    for (long n = 1;; n++) {
      ScratchDir work;
      std::string db = work / "db";
      fs::copy(templates().path(name), db, fs::copy_options::recursive);
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      pid_t pid = fork();
      if (pid == 0) {
        close(fds[0]);
        set_user_port(&stderr_port);
        set_final_cleanup(close_tree);
        open_tree = openbtree(db, false, true);
        if (!open_tree) _exit(9);
        StopLayer fail(n, StopLayer::Mode::fail);
        set_file_layer(&fail);
        addrecord(open_tree, str2rkey(seq_key(nbefore)), "new");
        if (write(fds[1], "s", 1) != 1) _exit(8);
        merge_pending(open_tree);
        set_file_layer(nullptr);
        close_tree();
        _exit(0);
      }
      close(fds[1]);
      char c;
      bool stored = read(fds[0], &c, 1) == 1;
      close(fds[0]);
      int status = 0;
      waitpid(pid, &status, 0);
      bool done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      ASSERT_TRUE(done || (WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT))
          << name << " n=" << n << " status " << status;
      EXPECT_EQ(ostat_of(db), 0) << name << " n=" << n;
      BTREE bt = openbtree(db, false, true);
      ASSERT_NE(bt, nullptr) << name << " n=" << n;
      std::string why;
      EXPECT_TRUE(checkbtree(bt, &why)) << name << " n=" << n << ": " << why;
      std::map<std::string, std::string> got = all_records(bt);
      for (int i = 0; i < nbefore; i++)
        ASSERT_EQ(got[seq_key(i)], record_for(seq_key(i), kSmall)) << name << " n=" << n;
      if (stored) {
        EXPECT_EQ(got[seq_key(nbefore)], "new") << name << " n=" << n;
      }
      closebtree(bt);
      if (done) break;
    }
  }
}

TEST(DamageDeathTest, ReadOnlySessionCannotStore) {
  ScratchDir dir;
  closebtree(openbtree(dir / "db", true, true));
  BTREE r = openbtree(dir / "db", false, false);
  ASSERT_NE(r, nullptr);
  EXPECT_DEATH(
      {
        set_user_port(&stderr_port);
        addrecord(r, str2rkey("I1"), "x");
      },
      "FATAL: records.cpp");
  closebtree(r);
}
