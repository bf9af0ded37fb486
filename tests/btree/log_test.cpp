// The write-ahead log: logged records are seen at once and reach the
// blocks when merged; a log left by a killed writer is merged by the next
// open, reader or writer, with a torn or damaged tail and the entries of
// an earlier generation ignored; a clean close leaves no log.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "btree_fixture.h"
#include "templates.h"

namespace {

// Runs f on the database in a child that then ends without closing it (a
// killed writer), and resets the open status as option -f does.
void as_killed_writer(const std::string& db, const std::function<void(BTREE)>& f) {
  pid_t pid = fork();
  if (pid == 0) {
    BTREE bt = openbtree(db, true, true);
    if (!bt) _exit(3);
    f(bt);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_EQ(resetbtree(db), ResetResult::ok);
}

std::string logpath(const std::string& db) { return db + "/" + LOGFILE; }

// Only the files of the format: the key file and two-letter directories.
bool only_format_files(const std::string& db, std::string* odd) {
  std::vector<std::string> names;
  if (!file_layer().list(db, &names)) return false;
  for (const std::string& n : names)
    if (n != "key" && !(n.size() == 2 && path_exists(db + "/" + n + "/"))) {
      *odd = n;
      return false;
    }
  return true;
}

}  // namespace

TEST_F(BtreeTest, LoggedRecordsAreSeenBeforeTheyReachTheBlocks) {
  std::string empty_block = read_file(dbdir() + "/ab/aa");
  add("I1", "one");
  add("I2", "two");
  add("I1", "uno");
  add("I3", "");
  EXPECT_EQ(read_file(dbdir() + "/ab/aa"), empty_block);
  EXPECT_EQ(get("I1"), "uno");
  EXPECT_EQ(get("I2"), "two");
  EXPECT_TRUE(isrecord(bt, str2rkey("I3")));
  EXPECT_EQ(get("I3"), "");
  EXPECT_FALSE(isrecord(bt, str2rkey("I4")));
  // Reading a block file directly merges the log first.
  BlockRecords recs;
  ASSERT_TRUE(readblock(bt, 65536, &recs));
  ASSERT_EQ(recs.size(), 3);
  EXPECT_EQ(recs.record(0), "uno");
  EXPECT_EQ(recs.record(2), "");
  expect_sound();
}

TEST_F(BtreeTest, ACleanCloseLeavesOnlyTheFilesOfTheFormat) {
  for (int i = 0; i < 600; i++) add(seq_key(i), record_for(seq_key(i), 50));
  EXPECT_TRUE(path_exists(logpath(dbdir())));
  close();
  std::string odd;
  EXPECT_TRUE(only_format_files(dbdir(), &odd)) << odd;
  reopen();
  EXPECT_EQ(all_records(bt).size(), 600u);
  EXPECT_EQ(get(seq_key(599)), record_for(seq_key(599), 50));
}

TEST_F(BtreeTest, TheLogIsMergedWhenItPassesItsBudget) {
  bt->b_logbudget = 4096;
  for (int i = 0; i < 2000; i++) {
    add(seq_key(i % 700), record_for(seq_key(i), 100));
    ASSERT_LE(read_file(logpath(dbdir())).size(), 4096u + LOGHEADERSIZE + LOGENTRYHEADER + 100);
  }
  EXPECT_LT(bt->b_pending.records.size(), 40u);
  for (int i = 1300; i < 2000; i++) ASSERT_EQ(get(seq_key(i % 700)), record_for(seq_key(i), 100));
  expect_sound();
}

TEST_F(BtreeTest, ARecordTooLongForTheLogGoesStraightIntoItsBlock) {
  std::string big = record_for("I1", static_cast<int>(LOGMAXRECORD) + 1);
  add("I1", big);
  EXPECT_FALSE(path_exists(logpath(dbdir())));
  EXPECT_EQ(read_file(dbdir() + "/ab/aa").size(), 4096 + big.size());
  EXPECT_EQ(get("I1"), big);
}

namespace {
// Notes the files (by inode) that are fsynced.
struct SyncWatch : PosixFileLayer {
  std::set<ino_t> synced;
  int fsync(int fd) override {
    struct stat st;
    if (::fstat(fd, &st) == 0) synced.insert(st.st_ino);
    return PosixFileLayer::fsync(fd);
  }
};
ino_t inode_of(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}
}  // namespace

TEST_F(BtreeTest, SyncPutsTheLogOnDiskAndStoresDoNot) {
  SyncWatch watch;
  set_file_layer(&watch);
  for (int i = 0; i < 50; i++) add(seq_key(i), "r");
  EXPECT_TRUE(watch.synced.empty());
  EXPECT_TRUE(syncbtree(bt));
  EXPECT_TRUE(watch.synced.count(inode_of(logpath(dbdir()))));
  EXPECT_TRUE(watch.synced.count(inode_of(dbdir())));  // where the log was made
  set_file_layer(nullptr);
}

class LeftLog : public ::testing::Test {
 protected:
  std::string db() const { return dir_ / "db"; }
  ScratchDir dir_;
};

TEST_F(LeftLog, AReaderMergesItAndStaysAReader) {
  BTREE bt = openbtree(db(), true, true);
  ASSERT_TRUE(addrecord(bt, str2rkey("I0"), "kept"));
  closebtree(bt);
  as_killed_writer(db(), [](BTREE b) {
    for (int i = 0; i < 300; i++) addrecord(b, str2rkey(seq_key(i)), record_for(seq_key(i), 30));
    addrecord(b, str2rkey("I0"), "changed");
  });
  ASSERT_TRUE(path_exists(logpath(db())));
  BTREE r = openbtree(db(), false, false);
  ASSERT_NE(r, nullptr) << bterrno;
  EXPECT_FALSE(bwrite(r));
  EXPECT_FALSE(path_exists(logpath(db())));
  EXPECT_EQ(getrecord(r, str2rkey("I0")), "changed");
  EXPECT_EQ(getrecord(r, str2rkey(seq_key(299))), record_for(seq_key(299), 30));
  std::string why;
  EXPECT_TRUE(checkbtree(r, &why)) << why;
  closebtree(r);
  std::string odd;
  EXPECT_TRUE(only_format_files(db(), &odd)) << odd;
}

TEST_F(LeftLog, ATornOrDamagedTailIsIgnored) {
  // Three entries of 20 + 100 bytes after the 16-byte header, left by a
  // killed writer; each case changes the log, then an open merges it.
  {
    BTREE bt = openbtree(db(), true, true);
    ASSERT_TRUE(addrecord(bt, str2rkey("I0"), "before"));
    closebtree(bt);
  }
  as_killed_writer(db(), [](BTREE b) {
    for (const char* k : {"I1", "I2", "I3"}) addrecord(b, str2rkey(k), record_for(k, 100));
  });
  const std::string log = read_file(logpath(db()));
  ASSERT_EQ(log.size(), 16u + 3 * 120);
  auto flipped = [&](std::size_t at) {
    std::string s = log;
    s[at] = static_cast<char>(s[at] ^ 0x10);
    return s;
  };
  std::string long_length = log;
  std::uint32_t huge = 1u << 30;
  long_length.replace(16 + 240, 4, reinterpret_cast<const char*>(&huge), 4);
  struct Case {
    const char* what;
    std::string log;
    int kept;  // entries merged
  } cases[] = {
      {"whole", log, 3},
      {"last entry cut by one byte", log.substr(0, log.size() - 1), 2},
      {"last entry cut to its first byte", log.substr(0, 16 + 240 + 1), 2},
      {"last entry cut inside its header", log.substr(0, 16 + 240 + 19), 2},
      {"a byte of the last record changed", flipped(log.size() - 1), 2},
      {"the last key changed", flipped(16 + 240 + 5), 2},
      {"the last check changed", flipped(16 + 240 + 13), 2},
      {"the last length out of range", long_length, 2},
      {"a middle entry changed", flipped(16 + 120 + 50), 1},
      {"the header cut", log.substr(0, 10), 0},
      {"the header's generation changed", flipped(9), 0},
  };
  for (const Case& c : cases) {
    ScratchDir work;
    std::string db = work / "db";
    fs::copy(this->db(), db, fs::copy_options::recursive);
    write_file(logpath(db), c.log);
    BTREE bt = openbtree(db, false, true);
    ASSERT_NE(bt, nullptr) << c.what;
    EXPECT_FALSE(path_exists(logpath(db))) << c.what;
    EXPECT_EQ(getrecord(bt, str2rkey("I0")), "before") << c.what;
    int i = 1;
    for (const char* k : {"I1", "I2", "I3"}) {
      if (i++ <= c.kept)
        EXPECT_EQ(getrecord(bt, str2rkey(k)), record_for(k, 100)) << c.what << " " << k;
      else
        EXPECT_FALSE(isrecord(bt, str2rkey(k))) << c.what << " " << k;
    }
    std::string why;
    EXPECT_TRUE(checkbtree(bt, &why)) << c.what << ": " << why;
    closebtree(bt);
  }
}

TEST_F(LeftLog, EntriesOfAnEarlierGenerationAreNotMergedAgain) {
  // Once merged, the log is emptied by a new generation written over it;
  // entries beyond the new ones, left from before, must not come back
  // over what was stored since.
  std::string big = record_for("I2", static_cast<int>(LOGMAXRECORD) + 10);
  as_killed_writer(db(), [&](BTREE b) {
    addrecord(b, str2rkey("I1"), "first");
    addrecord(b, str2rkey("I2"), "second");
    addrecord(b, str2rkey("I3"), "third");
    bmaster(b);                              // merged
    addrecord(b, str2rkey("I2"), big);       // into its block, not the log
    addrecord(b, str2rkey("I1"), "fifth");   // over the old first entry, same size
  });
  BTREE bt = openbtree(db(), false, true);
  ASSERT_NE(bt, nullptr);
  EXPECT_EQ(getrecord(bt, str2rkey("I1")), "fifth");
  EXPECT_EQ(getrecord(bt, str2rkey("I2")), big);
  EXPECT_EQ(getrecord(bt, str2rkey("I3")), "third");
  closebtree(bt);
}

TEST_F(LeftLog, AGroupIsMergedWholeOrNotAtAll) {
  // A killed writer's log: one entry, a group of three (one of them over
  // the first entry's record), one entry. Cut anywhere inside the group or
  // damaged in any of its entries, none of the group comes back, nor what
  // follows it; whole, all of it.
  {
    BTREE bt = openbtree(db(), true, true);
    ASSERT_TRUE(addrecord(bt, str2rkey("I9"), "before"));
    closebtree(bt);
  }
  as_killed_writer(db(), [](BTREE b) {
    addrecord(b, str2rkey("I0"), "single");
    WriteBatch batch;
    for (const char* k : {"I1", "I2", "I0"}) batch.put(str2rkey(k), record_for(k, 60));
    commitbatch(b, batch);
    addrecord(b, str2rkey("I4"), "after");
  });
  const std::string log = read_file(logpath(db()));
  const std::size_t group = 16 + 20 + 6;                        // where the group begins
  const std::size_t after = group + 20 + LOGGROUPRECORD + 3 * 80;  // where it ends
  ASSERT_EQ(log.size(), after + 20 + 5);
  struct Case {
    std::string what;
    std::string log;
    bool whole;  // the group and the last entry come back
  };
  std::vector<Case> cases{{"whole", log, true}};
  for (std::size_t cut = group + 1; cut < after; cut += 7)
    cases.push_back({"cut at " + std::to_string(cut), log.substr(0, cut), false});
  for (std::size_t at : {group + 3, group + 25, group + 32 + 10, group + 32 + 85, after - 1}) {
    std::string s = log;
    s[at] = static_cast<char>(s[at] ^ 0x20);
    cases.push_back({"byte " + std::to_string(at) + " changed", s, false});
  }
  for (const Case& c : cases) {
    ScratchDir work;
    std::string db = work / "db";
    fs::copy(this->db(), db, fs::copy_options::recursive);
    write_file(logpath(db), c.log);
    BTREE bt = openbtree(db, false, true);
    ASSERT_NE(bt, nullptr) << c.what;
    EXPECT_EQ(getrecord(bt, str2rkey("I9")), "before") << c.what;
    EXPECT_EQ(getrecord(bt, str2rkey("I0")), c.whole ? record_for("I0", 60) : "single") << c.what;
    for (const char* k : {"I1", "I2"})
      EXPECT_EQ(getrecord(bt, str2rkey(k)), c.whole ? record_for(k, 60) : "") << c.what << " " << k;
    EXPECT_EQ(isrecord(bt, str2rkey("I4")), c.whole) << c.what;
    std::string why;
    EXPECT_TRUE(checkbtree(bt, &why)) << c.what << ": " << why;
    closebtree(bt);
  }
}
