// The order of writes, syncs and renames across creation, stores merged at
// once and through the log, block, index and master splits, long records,
// a bulk flush and the merge of a log left behind: what a power cut needs
// (tests/btree/order_layer.h says what is checked).
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "btree_fixture.h"
#include "order_layer.h"
#include "templates.h"

namespace {

// Runs action on a copy of the database tmpl (a new one when tmpl is
// empty) through an OrderLayer, closes it, and gives the breaches found.
std::vector<std::string> faults_of(const std::string& tmpl, const std::function<void(BTREE)>& action) {
  ScratchDir work;
  std::string db = work / "db";
  if (!tmpl.empty()) fs::copy(tmpl, db, fs::copy_options::recursive);
  OrderLayer layer;
  set_file_layer(&layer);
  BTREE bt = openbtree(db, tmpl.empty(), true);
  EXPECT_NE(bt, nullptr);
  if (bt) {
    layer.watch_key(db + "/key");
    action(bt);
    std::string why;
    EXPECT_TRUE(checkbtree(bt, &why)) << why;
    closebtree(bt);
  }
  set_file_layer(nullptr);
  return layer.faults;
}

using Faults = std::vector<std::string>;

TEST(SyncOrder, CreatingADatabase) {
  EXPECT_EQ(faults_of("", [](BTREE) {}), Faults{});
}

TEST(SyncOrder, StoresMergedAtOnceWithoutSyncs) {
  // Every store merged at once: block after block swapped with its spare,
  // the spares written again, blocks split; no sync until the close.
  Templates& t = templates();
  EXPECT_EQ(faults_of(t.path("block"),
                      [&](BTREE bt) {
                        bt->b_logbudget = 0;
                        for (int i = 0; i < 120; i++) {
                          std::string key = i % 3 ? seq_key(t.block_full + i) : seq_key(i);
                          addrecord(bt, str2rkey(key), record_for(key, 20 + i % 9, i));
                          if (i == 60) {
                            EXPECT_TRUE(syncbtree(bt));
                          }
                        }
                      }),
            Faults{});
}

TEST(SyncOrder, LogMergesLongRecordsAndSplitsOfTheIndexes) {
  Templates& t = templates();
  for (const char* shape : {"master", "index"}) {
    SCOPED_TRACE(shape);
    int full = std::string(shape) == "master" ? t.master_full : t.index_full;
    EXPECT_EQ(faults_of(t.path(shape),
                        [&](BTREE bt) {
                          bt->b_logbudget = 3000;
                          for (int i = 0; i < 300; i++)
                            addrecord(bt, str2rkey(seq_key(full + i)), record_for(seq_key(full + i), 40));
                          for (int i = 0; i < 3; i++)
                            addrecord(bt, str2rkey(seq_key(i * 7)),
                                      record_for(seq_key(i * 7), LOGMAXRECORD + 1, i));
                        }),
              Faults{});
  }
}

TEST(SyncOrder, BulkFlush) {
  Templates& t = templates();
  EXPECT_EQ(faults_of(t.path("block"),
                      [&](BTREE bt) {
                        beginbulk(bt);
                        for (int i = 0; i < 900; i++) {
                          std::string key = i % 3 ? seq_key(t.block_full + i) : strprintf("R%06dx", i);
                          addrecord(bt, str2rkey(key), record_for(key, 20, 3));
                        }
                        endbulk(bt);
                      }),
            Faults{});
}

TEST(SyncOrder, MergingALogLeftBehind) {
  // A writer that stopped with its log full of records: the next open
  // merges it.
  Templates& t = templates();
  ScratchDir dir;
  std::string db = dir / "db";
  fs::copy(t.path("block"), db, fs::copy_options::recursive);
  pid_t pid = fork();
  if (pid == 0) {
    BTREE bt = openbtree(db, false, true);
    if (!bt) _exit(3);
    for (int i = 0; i < 300; i++) addrecord(bt, str2rkey(seq_key(t.block_full + i)), "left");
    _exit(0);  // no merge, no close
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(resetbtree(db), ResetResult::ok);
  EXPECT_EQ(faults_of(db, [](BTREE) {}), Faults{});
}

// An OrderLayer on which fsync of a directory fails while fail is set.
struct FailingDirSync : OrderLayer {
  bool fail = false;
  int fsync(int fd) override {
    struct stat st;
    if (fail && PosixFileLayer::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      errno = EIO;
      return -1;
    }
    return OrderLayer::fsync(fd);
  }
};

TEST(SyncOrder, ASyncThatFailsKeepsWhatItCouldNotPutOnDisk) {
  // A failed sync is tried again by the next, spares whose swaps it could
  // not put on disk are not written over, and a close that cannot sync
  // keeps the log for the next open.
  ScratchDir work;
  std::string db = work / "db";
  FailingDirSync layer;
  set_file_layer(&layer);
  BTREE bt = openbtree(db, true, true);
  ASSERT_NE(bt, nullptr);
  layer.watch_key(db + "/key");
  const std::string big = record_for("L", LOGMAXRECORD + 1, 1);
  ASSERT_TRUE(addrecord(bt, str2rkey("L1"), big));  // swapped: a spare given back
  layer.fail = true;
  EXPECT_FALSE(syncbtree(bt));
  EXPECT_FALSE(syncbtree(bt));  // tried again, not forgotten
  ASSERT_TRUE(addrecord(bt, str2rkey("L2"), big));
  ASSERT_TRUE(addrecord(bt, str2rkey("L1"), big + "x"));
  ASSERT_TRUE(addrecord(bt, str2rkey("S1"), "small"));  // in the log
  EXPECT_FALSE(closebtree(bt));
  EXPECT_TRUE(path_exists(db + "/" + LOGFILE));
  set_file_layer(nullptr);
  EXPECT_EQ(layer.faults, Faults{});
  bt = openbtree(db, false, true);
  ASSERT_NE(bt, nullptr) << bterrno;
  EXPECT_EQ(getrecord(bt, str2rkey("S1")), "small");
  EXPECT_EQ(getrecord(bt, str2rkey("L1")), big + "x");
  std::string why;
  EXPECT_TRUE(checkbtree(bt, &why)) << why;
  closebtree(bt);
}

}  // namespace
