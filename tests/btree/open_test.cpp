// Keys, file keys, database creation and the byte layout of its files,
// and the open status kept in the key file.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <memory>

#include "btree_fixture.h"

namespace {

KEYFILE keyfile_of(const std::string& dir) {
  std::string k = read_file(dir + "/key");
  EXPECT_EQ(k.size(), 12u);
  if (k.size() != 12) return {};
  return decode_keyfile(reinterpret_cast<const unsigned char*>(k.data()));
}

}  // namespace

TEST(Keys, RecordKeysAreRightJustified) {
  EXPECT_EQ(std::string(str2rkey("I1").r_rkey, 8), "      I1");
  EXPECT_EQ(std::string(str2rkey("ABCDEFGHIJ").r_rkey, 8), "ABCDEFGH");
  EXPECT_EQ(rkey2str(str2rkey("I1")), "I1");
  EXPECT_EQ(rkey2str(str2rkey("ABCDEFGHIJ")), "ABCDEFGH");
  // A shorter key sorts before every longer one.
  EXPECT_LT(str2rkey("X9"), str2rkey("E10"));
  EXPECT_LT(str2rkey("I9"), str2rkey("I10"));
}

TEST(KeysDeathTest, EmptyKeyIsFatal) {
  EXPECT_DEATH(
      {
        set_user_port(&stderr_port);
        str2rkey("");
      },
      "FATAL: keys.cpp: line");
}

TEST(Keys, FileKeysAndPaths) {
  EXPECT_EQ(fkey2path(0), "aa/aa");
  EXPECT_EQ(fkey2path(65537), "ab/ab");
  EXPECT_EQ(fkey2path((1 << 16) | 2), "ab/ac");
  EXPECT_EQ(path2fkey("ac/aa"), 131072);
  EXPECT_EQ(fkey2path((675 << 16) | 675), "zz/zz");
  for (FKEY f : {0, 65536, 65537, 1, 131072, (25 << 16) | 26, (675 << 16) | 3})
    EXPECT_EQ(path2fkey(fkey2path(f)), f);
}

TEST(Keys, NewFilesAreNumberedShellByShell) {
  ScratchDir dir;
  BTREE bt = openbtree(dir / "db", true, true);
  ASSERT_NE(bt, nullptr);
  std::vector<std::string> order;
  for (int i = 0; i < 14; i++) {
    FKEY f = bt->b_kfile.k_fkey;
    order.push_back(fkey2path(f));
    EXPECT_EQ(fkey_ordinal(f), i + 2);
    nextfkey(bt);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"ab/ab", "aa/ab", "ac/aa", "ac/ab", "ac/ac", "aa/ac",
                                              "ab/ac", "ad/aa", "ad/ab", "ad/ac", "ad/ad", "aa/ad",
                                              "ab/ad", "ac/ad"}));
  // Each new directory is made when its first file number comes up.
  EXPECT_EQ(fkey2path(bt->b_kfile.k_fkey), "ae/aa");
  EXPECT_TRUE(path_exists(dir / "db/ae"));
  EXPECT_FALSE(path_exists(dir / "db/af"));
  EXPECT_EQ(fkey_ordinal(0), 0);
  EXPECT_EQ(fkey_ordinal(65536), 1);
  closebtree(bt);
}

TEST(Open, CreationWritesOverNoEarlierDatabase) {
  // A database whose key file is gone keeps its records: creating one
  // there is refused. A creation cut short before its key file is done
  // again.
  ScratchDir dir;
  std::string db = dir / "db";
  BTREE bt = openbtree(db, true, true);
  ASSERT_NE(bt, nullptr);
  ASSERT_TRUE(addrecord(bt, str2rkey("I1"), "0 @I1@ INDI\n"));
  ASSERT_TRUE(closebtree(bt));
  const std::string block = read_file(db + "/ab/aa");
  ASSERT_EQ(std::remove((db + "/key").c_str()), 0);
  EXPECT_EQ(openbtree(db, true, true), nullptr);
  EXPECT_EQ(bterrno, 2);
  EXPECT_EQ(read_file(db + "/ab/aa"), block);
  EXPECT_FALSE(path_exists(db + "/key"));

  // What a creation cut short leaves: the files whole, one of them empty
  // or only partly written.
  std::string fresh = dir / "fresh";
  ASSERT_TRUE(closebtree(openbtree(fresh, true, true)));
  const std::string master = read_file(fresh + "/aa/aa");
  for (const std::string& left : {master, std::string(), master.substr(0, 100),
                                  master.substr(0, 2000) + std::string(2096, '\0')}) {
    SCOPED_TRACE(left.size());
    ASSERT_EQ(std::remove((fresh + "/key").c_str()), 0);
    write_file(fresh + "/aa/aa", left);
    bt = openbtree(fresh, true, true);
    ASSERT_NE(bt, nullptr) << bterrno;
    ASSERT_TRUE(closebtree(bt));
    EXPECT_EQ(read_file(fresh + "/aa/aa"), master);
  }
}

TEST(Open, CreatesMissingDirectoriesAndTheFirstFiles) {
  ScratchDir dir;
  std::string db = dir / "a/b/c";
  BTREE bt = openbtree(db, true, true);
  ASSERT_NE(bt, nullptr) << bterrno;
  EXPECT_TRUE(bwrite(bt));
  EXPECT_EQ(bostat(bt), -1);
  EXPECT_EQ(keyfile_of(db).k_ostat, -1);  // marked at once
  ASSERT_TRUE(closebtree(bt));

  KEYFILE kf = keyfile_of(db);
  EXPECT_EQ(kf.k_mkey, 0);
  EXPECT_EQ(kf.k_fkey, 65537);
  EXPECT_EQ(kf.k_ostat, 0);

  std::string master = read_file(db + "/aa/aa");
  ASSERT_EQ(master.size(), 4096u);
  EXPECT_EQ(int32_at(master, 0), 0);          // i_self
  EXPECT_EQ(int16_at(master, 4), 1);          // i_type
  EXPECT_EQ(int32_at(master, 8), 0);          // i_parent
  EXPECT_EQ(int16_at(master, 12), 0);         // i_nkeys
  EXPECT_EQ(int32_at(master, 2736), 65536);   // i_fkeys[0]
  std::string block = read_file(db + "/ab/aa");
  ASSERT_EQ(block.size(), 4096u);
  EXPECT_EQ(int32_at(block, 0), 65536);
  EXPECT_EQ(int16_at(block, 4), 2);
  EXPECT_EQ(int16_at(block, 12), 0);
  // Nothing else but the files of a new database.
  std::vector<std::string> names;
  ASSERT_TRUE(file_layer().list(db, &names));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"aa", "ab", "key"}));
}

TEST(Open, BlockHeaderLayout) {
  ScratchDir dir;
  BTREE bt = openbtree(dir / "db", true, true);
  ASSERT_TRUE(addrecord(bt, str2rkey("I2"), "bb"));
  ASSERT_TRUE(addrecord(bt, str2rkey("I1"), "a"));
  ASSERT_TRUE(addrecord(bt, str2rkey("I3"), "ccc"));
  closebtree(bt);
  std::string b = read_file(dir / "db/ab/aa");
  ASSERT_EQ(b.size(), 4096u + 6);
  EXPECT_EQ(int16_at(b, 12), 3);
  EXPECT_EQ(b.substr(14, 24), "      I1      I2      I3");
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(int32_at(b, 2056 + 4 * i), (std::vector<int>{0, 1, 3})[i]);  // i_offs
    EXPECT_EQ(int32_at(b, 3076 + 4 * i), i + 1);                          // i_lens
  }
  EXPECT_EQ(b.substr(4096), "abbccc");
}

TEST(Open, Errors) {
  ScratchDir dir;
  EXPECT_EQ(openbtree(dir / "none", false, true), nullptr);
  EXPECT_EQ(bterrno, 1);
  ASSERT_EQ(::mkdir((dir / "empty").c_str(), 0777), 0);
  EXPECT_EQ(openbtree(dir / "empty", false, true), nullptr);
  EXPECT_EQ(bterrno, 2);
  // A name may be 150 characters long, not more.
  std::string base = dir.path() + "/";
  std::string ok = base + std::string(150 - base.size(), 'd');
  BTREE bt = openbtree(ok, true, true);
  ASSERT_NE(bt, nullptr) << bterrno;
  closebtree(bt);
  EXPECT_EQ(openbtree(ok + "e", true, true), nullptr);
  EXPECT_EQ(bterrno, 5);
  EXPECT_EQ(openbtree(std::string(5000, 'x'), true, true), nullptr);
  EXPECT_EQ(bterrno, 5);
  // A directory whose name looks like an option is made like any other.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  bt = openbtree("-rf", true, true);
  ASSERT_NE(bt, nullptr) << bterrno;
  closebtree(bt);
  EXPECT_TRUE(path_exists(dir / "-rf/key"));
}

TEST(Open, ATruncatedKeyFileIsAKeyFileError) {
  ScratchDir dir;
  closebtree(openbtree(dir / "db", true, true));
  write_file(dir / "db/key", std::string(7, '\0'));
  EXPECT_EQ(openbtree(dir / "db", true, true), nullptr);
  EXPECT_EQ(bterrno, 2);
  EXPECT_EQ(read_file(dir / "db/aa/aa").size(), 4096u);  // nothing was created again
}

TEST(Open, OneWriterOrManyReaders) {
  ScratchDir dir;
  std::string db = dir / "db";
  BTREE w = openbtree(db, true, true);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(openbtree(db, false, false), nullptr);
  EXPECT_EQ(bterrno, 6);
  EXPECT_EQ(openbtree(db, false, true), nullptr);
  EXPECT_EQ(bterrno, 6);
  closebtree(w);
  EXPECT_EQ(keyfile_of(db).k_ostat, 0);

  BTREE r1 = openbtree(db, false, false);
  ASSERT_NE(r1, nullptr);
  EXPECT_FALSE(bwrite(r1));
  BTREE r2 = openbtree(db, false, true);  // asks to write, gets a read session
  ASSERT_NE(r2, nullptr);
  EXPECT_FALSE(bwrite(r2));
  EXPECT_EQ(bostat(r2), 2);
  EXPECT_EQ(keyfile_of(db).k_ostat, 2);
  closebtree(r1);
  EXPECT_EQ(keyfile_of(db).k_ostat, 1);
  closebtree(r2);
  EXPECT_EQ(keyfile_of(db).k_ostat, 0);
}

// A session in a child process: it opens the database (for writing when
// write is set), stores `stores` records, says so on a pipe and then waits
// until it is killed or told to close. The parent reads the child's word
// before going on, so the session is known to be open.
class ChildSession {
 public:
  ChildSession(const std::string& db, bool write, int stores = 0) {
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      BTREE bt = openbtree(db, false, write);
      char ok = bt ? (bwrite(bt) ? 'w' : 'r') : 'x';
      for (int i = 0; bt && i < stores; i++)
        if (!addrecord(bt, str2rkey(seq_key(i)), record_for(seq_key(i), 300))) ok = 'x';
      if (::write(up[1], &ok, 1) != 1) _exit(3);
      char c;
      if (::read(down[0], &c, 1) == 1 && bt) closebtree(bt);
      _exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    to_child_ = down[1];
    if (::read(up[0], &state_, 1) != 1) state_ = '?';
    ::close(up[0]);
  }
  ~ChildSession() {
    if (pid_ > 0) kill();
    if (to_child_ >= 0) ::close(to_child_);
  }
  // 'w' a writer, 'r' a reader, 'x' the open failed.
  char state() const { return state_; }
  void kill() {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  void close() {
    char c = 'c';
    if (::write(to_child_, &c, 1) != 1) return;
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int to_child_ = -1;
  char state_ = '?';
};

void set_ostat(const std::string& db, int ostat) {
  std::string k = read_file(db + "/key");
  ASSERT_EQ(k.size(), 12u);
  std::memcpy(k.data() + 8, &ostat, 4);
  write_file(db + "/key", k);
}

// Whatever status a killed session left, the next open, reader or writer,
// finds no living session behind it, sets it back and goes on; a writer's
// log is merged, so that every record it had stored is there.
TEST(Open, StatusOfAKilledSessionIsRepaired) {
  struct Case {
    const char* name;
    bool killed_writes;  // the killed session was the writer
    int killed_readers;  // or this many readers
    bool reopen_writes;
  };
  const Case cases[] = {
      {"writer, then a writer", true, 0, true},
      {"writer, then a reader", true, 0, false},
      {"two readers, then a writer", false, 2, true},
      {"a reader, then a reader", false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::string db = dir / "db";
    closebtree(openbtree(db, true, true));
    {
      std::vector<std::unique_ptr<ChildSession>> killed;
      if (c.killed_writes) killed.push_back(std::make_unique<ChildSession>(db, true, 40));
      for (int i = 0; i < c.killed_readers; i++)
        killed.push_back(std::make_unique<ChildSession>(db, false));
      for (auto& k : killed) ASSERT_NE(k->state(), 'x');
      EXPECT_EQ(keyfile_of(db).k_ostat, c.killed_writes ? -1 : c.killed_readers);
      for (auto& k : killed) k->kill();
    }
    BTREE bt = openbtree(db, false, c.reopen_writes);
    ASSERT_NE(bt, nullptr) << "bterrno " << bterrno;
    EXPECT_TRUE(brepaired(bt));
    EXPECT_EQ(bwrite(bt), c.reopen_writes);
    EXPECT_EQ(keyfile_of(db).k_ostat, c.reopen_writes ? -1 : 1);
    std::string why;
    EXPECT_TRUE(checkbtree(bt, &why)) << why;
    if (c.killed_writes) {
      for (int i = 0; i < 40; i++)
        EXPECT_EQ(getrecord(bt, str2rkey(seq_key(i))), record_for(seq_key(i), 300)) << i;
    }
    EXPECT_TRUE(closebtree(bt));
    EXPECT_EQ(keyfile_of(db).k_ostat, 0);
    // Nothing is left to repair.
    bt = openbtree(db, false, true);
    ASSERT_NE(bt, nullptr);
    EXPECT_FALSE(brepaired(bt));
    closebtree(bt);
  }
}

// A status that a living session holds is kept: a living writer refuses
// every other session (even after -f), and living readers let only
// readers in, whatever the count on disk says.
TEST(Open, LivingSessionsKeepTheirStatus) {
  ScratchDir dir;
  std::string db = dir / "db";
  closebtree(openbtree(db, true, true));
  {
    ChildSession writer(db, true);
    ASSERT_EQ(writer.state(), 'w');
    for (bool write : {false, true}) {
      EXPECT_EQ(openbtree(db, false, write), nullptr);
      EXPECT_EQ(bterrno, 6);
    }
    EXPECT_EQ(resetbtree(db), ResetResult::ok);
    EXPECT_EQ(keyfile_of(db).k_ostat, -1);
    // A status set back by hand does not let a second session in either.
    set_ostat(db, 0);
    EXPECT_EQ(openbtree(db, false, false), nullptr);
    EXPECT_EQ(bterrno, 6);
    writer.close();
  }
  {
    ChildSession reader(db, false);
    ASSERT_EQ(reader.state(), 'r');
    set_ostat(db, 0);  // as a reset or a lost count would leave it
    BTREE bt = openbtree(db, false, true);
    ASSERT_NE(bt, nullptr);
    EXPECT_FALSE(bwrite(bt));
    EXPECT_FALSE(brepaired(bt));
    EXPECT_EQ(keyfile_of(db).k_ostat, 1);
    closebtree(bt);
    reader.close();
  }
  BTREE bt = openbtree(db, false, true);
  ASSERT_NE(bt, nullptr);
  EXPECT_TRUE(bwrite(bt));
  closebtree(bt);
}

// The forced reset still sets back a mark that no session holds.
TEST(Open, ForcedResetClearsAStuckMark) {
  ScratchDir dir;
  std::string db = dir / "db";
  closebtree(openbtree(db, true, true));
  set_ostat(db, -1);
  EXPECT_EQ(resetbtree(db), ResetResult::ok);
  EXPECT_EQ(keyfile_of(db).k_ostat, 0);
  EXPECT_EQ(resetbtree(dir / "none"), ResetResult::unreadable);
}

// Sessions killed at random moments while storing: every later open
// repairs without -f and the tree is sound with every record whole.
TEST(Open, WritersKilledAtRandomMomentsLeaveNoStuckDatabase) {
  ScratchDir dir;
  std::string db = dir / "db";
  closebtree(openbtree(db, true, true));
  const unsigned seed = static_cast<unsigned>(time(nullptr));
  std::printf("seed %u\n", seed);
  srand(seed);
  for (int run = 0; run < 8; run++) {
    pid_t pid = fork();
    if (pid == 0) {
      BTREE bt = openbtree(db, false, true);
      if (!bt) _exit(1);
      for (int i = 0;; i++) {
        std::string key = seq_key((run * 7919 + i) % 3000);
        if (!addrecord(bt, str2rkey(key), record_for(key, 200 + i % 900, run))) _exit(2);
        if (i % 50 == 0 && !syncbtree(bt)) _exit(3);
      }
    }
    usleep(static_cast<useconds_t>(1000 + rand() % 150000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "run " << run << " status " << status;
    BTREE bt = openbtree(db, false, run % 2 == 0);
    ASSERT_NE(bt, nullptr) << "run " << run << " bterrno " << bterrno;
    std::string why;
    EXPECT_TRUE(checkbtree(bt, &why)) << "run " << run << ": " << why;
    EXPECT_TRUE(closebtree(bt));
    EXPECT_EQ(keyfile_of(db).k_ostat, 0) << "run " << run;
  }
}

TEST(Open, OverlappingReaderProcessesKeepTheCount) {
  ScratchDir dir;
  std::string db = dir / "db";
  closebtree(openbtree(db, true, true));
  constexpr int kProcs = 6, kRounds = 40;
  std::vector<pid_t> pids;
  for (int p = 0; p < kProcs; p++) {
    pid_t pid = fork();
    if (pid == 0) {
      for (int i = 0; i < kRounds; i++) {
        BTREE bt = openbtree(db, false, false);
        if (!bt) _exit(1);
        // A writer never gets in while anyone reads.
        BTREE w = openbtree(db, false, true);
        if (!w || bwrite(w)) _exit(2);
        closebtree(w);
        closebtree(bt);
      }
      _exit(0);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(keyfile_of(db).k_ostat, 0);
}

TEST(Open, TheCacheDropsTheOldestOfTwentyOne) {
  ScratchDir dir;
  BTREE bt = openbtree(dir / "db", true, true);
  for (int i = 0; i < 254 * 22; i++)
    ASSERT_TRUE(addrecord(bt, str2rkey(seq_key(i)), "x"));
  closebtree(bt);
  bt = openbtree(dir / "db", false, false);
  std::vector<FKEY> blocks;
  EXPECT_TRUE(traverse(bt, bmaster(bt), nullptr, [&](BTREE, INDEX b) {
    blocks.push_back(b->i_self);
    return true;
  }));
  ASSERT_GE(blocks.size(), 21u);
  for (int i = 0; i < 20; i++) ASSERT_NE(getindex(bt, blocks[i]), nullptr);
  EXPECT_EQ(incache(bt, blocks[0]), 19);
  EXPECT_EQ(incache(bt, blocks[19]), 0);
  getindex(bt, blocks[20]);
  EXPECT_EQ(incache(bt, blocks[0]), -1);
  EXPECT_EQ(incache(bt, blocks[1]), 19);
  EXPECT_EQ(incache(bt, blocks[20]), 0);
  closebtree(bt);
}
