// The shapes of index and master splits, and walking the tree.
#include "templates.h"

namespace {

// A copy of a template, open for writing.
class FromTemplate : public ::testing::Test {
 protected:
  // Each test calls this first. Templates serve several tests, so the stores must go to a copy.
  void open(const char* name) {
    fs::copy(templates().path(name), work_ / "db", fs::copy_options::recursive);
    bt = openbtree(work_ / "db", false, true);
    ASSERT_NE(bt, nullptr);
  }
  void TearDown() override {
    if (bt) closebtree(bt);
  }
  // The node as the file holds it, once what is pending is merged.
  index_s on_disk(FKEY fkey) {
    // A store may still be waiting in the log, and the node's file would then show the state
    // before it.
    merge_pending(bt);
    std::string bytes = read_file(work_ / ("db/" + fkey2path(fkey)));
    index_s node;
    std::string why;
    EXPECT_EQ(bytes.size(), 4096u);
    EXPECT_TRUE(decode_node(reinterpret_cast<const unsigned char*>(bytes.data()), &node, &why));
    return node;
  }
  void expect_sound() {
    std::string why;
    EXPECT_TRUE(checkbtree(bt, &why)) << why;
  }
  ScratchDir work_;
  BTREE bt = nullptr;
};

}  // namespace

TEST_F(FromTemplate, TheThreeHundredThirtyNinthSeparatorMakesANewMaster) {
  open("master");
  int n = templates().master_full;
  // The next file key to be given out, read before the store so that the names of the new files
  // can be worked out from it.
  FKEY next = bt->b_kfile.k_fkey;
  ASSERT_EQ(bt->b_kfile.k_mkey, 0);
  ASSERT_TRUE(addrecord(bt, str2rkey(seq_key(n)), "new"));
  merge_pending(bt);
  // New files in creation order: the right block, the new index, the new master.
  std::int64_t o = fkey_ordinal(next);
  // The inverse of fkey_ordinal. Shell sh covers the ordinals from sh * sh up to the next square:
  // first directory sh with files 0 to sh, then directories 0 to sh - 1 with file sh. Ordinal 5
  // has sh 2 and r 1, so directory 2, file 1; ordinal 3 has sh 1 and r 2, so directory 0, file 1.
  auto fkey_at = [](std::int64_t ord) {
    int sh = 0;
    while (std::int64_t{sh + 1} * (sh + 1) <= ord) sh++;
    int r = static_cast<int>(ord - std::int64_t{sh} * sh);
    return r <= sh ? (sh << 16) | r : ((r - sh - 1) << 16) | sh;
  };
  FKEY rblock = fkey_at(o), nindex = fkey_at(o + 1), nmaster = fkey_at(o + 2);
  EXPECT_EQ(next, rblock);
  EXPECT_EQ(bt->b_kfile.k_fkey, fkey_at(o + 3));
  index_s master = on_disk(nmaster);
  EXPECT_EQ(bt->b_kfile.k_mkey, nmaster);
  EXPECT_EQ(read_file(work_ / "db/key").substr(0, 4), std::string(reinterpret_cast<char*>(&nmaster), 4));
  EXPECT_EQ(master.i_nkeys, 1);
  EXPECT_EQ(master.i_fkeys[0], 0);
  EXPECT_EQ(master.i_fkeys[1], nindex);
  index_s old = on_disk(0), right = on_disk(nindex);
  // The 339 separators divide into 169 on each side and one that moves up to the new master.
  EXPECT_EQ(old.i_nkeys, 169);
  EXPECT_EQ(right.i_nkeys, 169);
  EXPECT_EQ(right.i_rkeys[0], master.i_rkeys[1]);  // entry 0 holds the promoted key
  EXPECT_EQ(right.i_fkeys[169], rblock);
  EXPECT_TRUE(old.i_rkeys[169] < master.i_rkeys[1]);
  EXPECT_EQ(old.i_parent, 0);  // set by the next store passing through it
  EXPECT_EQ(getrecord(bt, str2rkey(seq_key(n))), "new");
  EXPECT_EQ(getrecord(bt, str2rkey(seq_key(0))), record_for(seq_key(0), kSmall));
  ASSERT_TRUE(addrecord(bt, str2rkey(seq_key(n + 1)), "next"));
  EXPECT_EQ(on_disk(nindex).i_parent, nmaster);
  expect_sound();
}

TEST_F(FromTemplate, AnIndexBelowTheMasterSplitsInHalves) {
  open("index");
  int n = templates().index_full;
  // The master has one separator here, so child 1 is its last index, where a key above all others
  // goes.
  FKEY full = bmaster(bt)->i_fkeys[1];
  ASSERT_TRUE(addrecord(bt, str2rkey(seq_key(n)), "new"));
  INDEX m = bmaster(bt);
  ASSERT_EQ(m->i_nkeys, 2);
  // The left half stays under the old file key; only the right half gets a new one, as child 2.
  EXPECT_EQ(m->i_fkeys[1], full);
  EXPECT_EQ(on_disk(full).i_nkeys, 169);
  EXPECT_EQ(on_disk(m->i_fkeys[2]).i_nkeys, 169);
  EXPECT_EQ(on_disk(m->i_self).i_nkeys, 2);
  expect_sound();
  std::map<std::string, std::string> all = all_records(bt);
  EXPECT_EQ(all.size(), static_cast<std::size_t>(n + 1));
  EXPECT_EQ(all[seq_key(n)], "new");
}

TEST_F(FromTemplate, TraverseVisitsBlocksInKeyOrderAndStops) {
  open("master");
  int blocks = 0, indexes = 0;
  RKEY last{};
  bool ordered = true;
  // A callback that returns true lets the walk go on. This one only counts, as its result is true
  // each time.
  EXPECT_TRUE(traverse(bt, bmaster(bt), [&](BTREE, INDEX) { return ++indexes > 0; },
                       [&](BTREE, INDEX b) {
                         // The first block has none before it to compare with, and empty blocks
                         // are passed over, so last is the highest key of the nearest earlier
                         // block that has any.
                         if (blocks++ && b->i_nkeys && !(last < b->i_rkeys[0])) ordered = false;
                         if (b->i_nkeys) last = b->i_rkeys[b->i_nkeys - 1];
                         return true;
                       }));
  EXPECT_TRUE(ordered);
  EXPECT_EQ(indexes, 1);
  // A full master has one more child than it has separators, and the one index visited is the
  // master itself.
  EXPECT_EQ(blocks, MAXINDEXKEYS + 1);
  EXPECT_TRUE(traverse(bt, bmaster(bt), nullptr, nullptr));
  int seen = 0;
  // The callback returns false on the second block, which ends the walk there and makes traverse
  // return false.
  EXPECT_FALSE(traverse(bt, bmaster(bt), nullptr, [&](BTREE, INDEX) { return ++seen < 2; }));
  EXPECT_EQ(seen, 2);
  EXPECT_FALSE(traverse(bt, nullptr, nullptr, nullptr));
}
