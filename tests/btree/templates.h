// Databases of ascending keys R0000000, R0000001, ... (records of kSmall
// bytes) stored one by one, each merged into the tree at once, and copied
// when they reach the shapes just before a block split, a master split and
// an index split below the master. Built once per test program.
#pragma once

#include <filesystem>
#include <map>

#include "btree_fixture.h"

namespace fs = std::filesystem;

inline constexpr int kSmall = 6;  // record length of the bulk of the templates

// Databases with ascending keys R0000000, ... stored one by one, copied
// when they reach given shapes.
struct Templates {
  ScratchDir dir;
  int block_full = 0;    // one full block
  int master_full = 0;   // master of 338 keys over a full last block
  int index_full = 0;    // three levels, the last index of 338 keys over a full last block
  std::string path(const char* name) const { return dir / name; }

  // Copies of a scratch database need no syncs: building the templates
  // merges every record on its own, and each merge would sync.
  struct NoSyncLayer : PosixFileLayer {
    int fsync(int) override { return 0; }
    void start_writeback(int) override {}
  };

  Templates() {
    NoSyncLayer nosync;
    set_file_layer(&nosync);
    BTREE bt = openbtree(dir / "build", true, true);
    bt->b_logbudget = 0;
    for (int i = 0;; i++) {
      addrecord(bt, str2rkey(seq_key(i)), record_for(seq_key(i), kSmall));
      RKEY next = str2rkey(seq_key(i + 1));
      int in_last = descend(bt, next, false, nullptr)->i_nkeys;
      if (in_last != MAXBLOCKRECS) continue;
      INDEX m = bmaster(bt);
      if (!block_full) {
        block_full = i + 1;
        snapshot(bt, "block");
      } else if (!master_full && m->i_nkeys == MAXINDEXKEYS) {
        master_full = i + 1;
        snapshot(bt, "master");
      } else if (master_full && m->i_nkeys == 1 &&
                 getindex(bt, m->i_fkeys[1])->i_nkeys == MAXINDEXKEYS) {
        index_full = i + 1;
        snapshot(bt, "index");
        break;
      }
    }
    closebtree(bt);
    set_file_layer(nullptr);
  }
  void snapshot(BTREE bt, const char* name) {
    EXPECT_TRUE(syncbtree(bt));
    fs::copy(bt->b_basedir, dir / name, fs::copy_options::recursive);
    // As a clean close leaves it: no log (it holds nothing here), no spares.
    ASSERT_FALSE(has_pending(bt));
    fs::remove(dir / (std::string(name) + "/" + LOGFILE));
    remove_stale_temps(dir / name);
    EXPECT_EQ(resetbtree(dir / name), ResetResult::ok);
  }
};

inline Templates& templates() {
  static Templates* t = new Templates;
  return *t;
}


// Every record of the tree, read block by block.
inline std::map<std::string, std::string> all_records(BTREE bt) {
  std::map<std::string, std::string> out;
  EXPECT_TRUE(traverse(bt, bmaster(bt), nullptr, [&](BTREE b, INDEX block) {
    BlockRecords recs;
    EXPECT_TRUE(readblock(b, block->i_self, &recs));
    for (int i = 0; i < recs.size(); i++) out[rkey2str(recs.key(i))] = std::string(recs.record(i));
    return true;
  }));
  return out;
}
