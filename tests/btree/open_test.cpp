// Keys, file keys, database creation and the byte layout of its files,
// and the open status kept in the key file.
#include <sys/wait.h>
#include <unistd.h>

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

TEST(Open, ForcedResetClearsAStuckMark) {
  ScratchDir dir;
  std::string db = dir / "db";
  BTREE w = openbtree(db, true, true);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(resetbtree(db), ResetResult::ok);
  EXPECT_EQ(keyfile_of(db).k_ostat, 0);
  // The stale session's close leaves a status it no longer holds alone.
  BTREE r = openbtree(db, false, false);
  ASSERT_NE(r, nullptr);
  closebtree(w);
  EXPECT_EQ(keyfile_of(db).k_ostat, 1);
  closebtree(r);
  EXPECT_EQ(resetbtree(dir / "none"), ResetResult::unreadable);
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
