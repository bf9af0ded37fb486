/*
 * Stores records through the tree's own calls and reads them back, from empty ones to one of three
 * megabytes, and looks into the raw block and master files to see what a split leaves there. The
 * tests on BtreeTest work on the fixture's open tree bt, and reopen it where a record must also
 * survive a close. The last two open a database of their own in a ScratchDir, because they change
 * its files while it is closed or read it in a child process under a lowered descriptor limit.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "btree_fixture.h"

TEST_F(BtreeTest, StoresFetchesAndReplaces) {
  add("I1", "0 INDI\n");
  add("F2", "0 FAM\n");
  EXPECT_EQ(get("I1"), "0 INDI\n");
  EXPECT_EQ(get("F2"), "0 FAM\n");
  EXPECT_EQ(get("I3"), "");
  add("I1", "0 INDI\n1 NAME x\n");
  EXPECT_EQ(get("I1"), "0 INDI\n1 NAME x\n");
  EXPECT_FALSE(isrecord(bt, str2rkey("I3")));
  reopen();
  EXPECT_EQ(get("I1"), "0 INDI\n1 NAME x\n");
  EXPECT_EQ(get("F2"), "0 FAM\n");
  expect_sound();
}

TEST_F(BtreeTest, EmptyRecordIsPresentButReadsAsAbsent) {
  add("X1", "");
  // An empty record and a missing one both read as an empty string, so isrecord is what tells them
  // apart.
  EXPECT_TRUE(isrecord(bt, str2rkey("X1")));
  EXPECT_EQ(get("X1"), "");
  add("X2", "abc");
  EXPECT_EQ(get("X2"), "abc");
  expect_sound();
}

TEST_F(BtreeTest, LongRecordsAndNulBytesComeBackWhole) {
  std::string big = record_for("I5", 5000);
  // The length is given because a string built from the bare literal would end at the first NUL.
  std::string nul("a\0b\0\0c", 6);
  add("I5", big);
  add("I6", nul);
  EXPECT_EQ(get("I5"), big);
  EXPECT_EQ(get("I6"), nul);
  std::string huge = record_for("I7", 3 << 20);
  add("I7", huge);
  EXPECT_EQ(get("I7"), huge);
  EXPECT_EQ(get("I5"), big);
  expect_sound();
}

TEST_F(BtreeTest, RandomOrderMatchesAMap) {
  // The fixed seed makes a failure repeat. With 3000 stores over at most 2000 keys, at least 1000
  // of them replace an earlier record, and the map keeps the last one.
  std::mt19937 rng(7);
  std::map<std::string, std::string> want;
  for (int i = 0; i < 3000; i++) {
    std::string key = "I" + std::to_string(rng() % 2000);
    std::string rec = record_for(key, static_cast<int>(rng() % 300), i);
    add(key, rec);
    want[key] = rec;
  }
  expect_sound();
  reopen();
  for (auto& [k, v] : want) ASSERT_EQ(get(k), v) << k;
  expect_sound();
}

namespace {
int block_count(const std::string& bytes) { return int16_at(bytes, layout::nkeys); }
}  // namespace

TEST_F(BtreeTest, TheTwoHundredFiftyFifthKeySplitsTheBlock) {
  for (int i = 0; i < 254; i++) add(seq_key(i), record_for(seq_key(i), 10));
  EXPECT_EQ(block_count(file("ab/aa")), 254);
  // The master counts separators, not blocks: with a single block below it the count is 0.
  EXPECT_EQ(int16_at(file("aa/aa"), layout::nkeys), 0);
  // Storing again under a key of the full block replaces it without a split.
  add(seq_key(3), "again");
  EXPECT_EQ(block_count(file("ab/aa")), 254);
  EXPECT_FALSE(path_exists(dbdir() + "/ab/ab"));

  // The 255 keys divide into 0 to 126 on the left and 127 to 254 on the right, so key 127 becomes
  // the separator.
  add(seq_key(254), "last");
  std::string left = file("ab/aa"), right = file("ab/ab"), master = file("aa/aa");
  EXPECT_EQ(block_count(left), 127);
  EXPECT_EQ(block_count(right), 128);
  // 65537 is (1 << 16) | 1: the high half picks the directory and the low half the file, both
  // counted from aa, which gives ab/ab.
  EXPECT_EQ(int32_at(right, layout::self), 65537);
  EXPECT_EQ(int16_at(master, layout::nkeys), 1);
  EXPECT_EQ(std::string(master.data() + layout::rkeys + 8, 8), std::string(str2rkey(seq_key(127)).r_rkey, 8));
  EXPECT_EQ(int32_at(master, layout::index_fkeys), 65536);
  EXPECT_EQ(int32_at(master, layout::index_fkeys + 4), 65537);
  EXPECT_EQ(get(seq_key(3)), "again");
  EXPECT_EQ(get(seq_key(254)), "last");
  EXPECT_EQ(get(seq_key(200)), record_for(seq_key(200), 10));
  expect_sound();
}

TEST_F(BtreeTest, FilesInAndOut) {
  write_file(dir_ / "in", std::string("0 SOUR\n\0x", 9));
  EXPECT_TRUE(addfile(bt, str2rkey("S1"), dir_ / "in"));
  EXPECT_TRUE(getfile(bt, str2rkey("S1"), dir_ / "out"));
  EXPECT_EQ(read_file(dir_ / "out"), std::string("0 SOUR\n\0x", 9));
  write_file(dir_ / "empty", "");
  EXPECT_TRUE(addfile(bt, str2rkey("S2"), dir_ / "empty"));
  EXPECT_TRUE(isrecord(bt, str2rkey("S2")));
  EXPECT_FALSE(getfile(bt, str2rkey("S2"), dir_ / "out2"));  // an empty record is no file
  EXPECT_FALSE(addfile(bt, str2rkey("S3"), dir_ / "missing"));
  EXPECT_FALSE(getfile(bt, str2rkey("S1"), dir_ / "no/such/dir/out"));
}

TEST_F(BtreeTest, TheSessionDatabase) {
  BTR = bt;
  EXPECT_TRUE(store_record("VUOPT", "A=1\n"));
  EXPECT_EQ(retrieve_record("VUOPT"), "A=1\n");
  EXPECT_EQ(retrieve_record("VPLAC"), "");
  write_file(dir_ / "f", "text");
  EXPECT_TRUE(store_file("X1", dir_ / "f"));
  EXPECT_TRUE(retrieve_file("X1", dir_ / "g"));
  EXPECT_EQ(read_file(dir_ / "g"), "text");
  // Set back to null so that no later test in this process goes on with this test's tree.
  BTR = nullptr;
}

TEST(Journal, AReaderFinishesACommitLeftBehind) {
  // A commit cut short after its journal was written: a right block not
  // yet in place and a master not yet changed.
  ScratchDir dir;
  std::string db = dir / "db";
  BTREE bt = openbtree(db, true, true);
  for (int i = 0; i < 254; i++) addrecord(bt, str2rkey(seq_key(i)), "r");
  closebtree(bt);
  write_file(db + "/journal", "kinloom journal 1\nrename tmp1 ab/aa\nend 1\n");
  // The temporary file has the same bytes as the block it replaces, so the records still read back
  // once the rename is done.
  std::string block = read_file(db + "/ab/aa");
  write_file(db + "/tmp1", block);
  bt = openbtree(db, false, false);
  ASSERT_NE(bt, nullptr) << bterrno;
  EXPECT_FALSE(path_exists(db + "/journal"));
  EXPECT_FALSE(path_exists(db + "/tmp1"));
  EXPECT_EQ(getrecord(bt, str2rkey(seq_key(9))), "r");
  closebtree(bt);
}

TEST(OpenFiles, TooManyOpenFilesGivesBackKeptDescriptors) {
  ScratchDir dir;
  BTREE bt = openbtree(dir / "db", true, true);
  for (int i = 0; i < 254 * 40; i++) addrecord(bt, str2rkey(seq_key(i)), "x");
  closebtree(bt);
  // The lowered limit must bind only a child, as the hard limit is lowered too. It reports by exit
  // status: 2 for a failed setup, 3 for a wrong record.
  pid_t pid = fork();
  if (pid == 0) {
    BTREE r = openbtree(dir / "db", false, false);
    // Room for only a few more files than are open now.
    int fd = ::open("/dev/null", O_RDONLY);
    // open gives the lowest free number, so all below fd are taken. The limit allows numbers up to
    // fd + 5, which leaves five more files for at least 40 blocks.
    rlimit rl{static_cast<rlim_t>(fd + 6), static_cast<rlim_t>(fd + 6)};
    if (!r || setrlimit(RLIMIT_NOFILE, &rl) != 0) _exit(2);
    // The second round goes back to blocks whose descriptors may have been given up during the
    // first.
    for (int round = 0; round < 2; round++)
      for (int i = 0; i < 254 * 40; i += 100)
        if (getrecord(r, str2rkey(seq_key(i))) != "x") _exit(3);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
