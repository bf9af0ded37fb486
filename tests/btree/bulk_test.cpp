// Bulk loading gives the same records as storing one by one, in a sound
// tree, and pending records are seen before they are flushed.
#include <random>

#include "templates.h"

namespace {

std::map<std::string, std::string> random_batch(unsigned seed, int n, int keyspace) {
  std::mt19937 rng(seed);
  std::map<std::string, std::string> out;
  for (int i = 0; i < n; i++) {
    std::string key = "I" + std::to_string(rng() % static_cast<unsigned>(keyspace));
    out[key] = record_for(key, static_cast<int>(rng() % 400), static_cast<int>(seed));
  }
  return out;
}

}  // namespace

TEST_F(BtreeTest, BulkMatchesOneByOne) {
  auto first = random_batch(1, 3000, 100000);
  auto second = random_batch(2, 30000, 60000);  // replaces some of the first
  // One by one in another database.
  ScratchDir other;
  BTREE ref = openbtree(other / "db", true, true);
  for (auto* batch : {&first, &second})
    for (auto& [k, v] : *batch) ASSERT_TRUE(addrecord(ref, str2rkey(k), v));

  for (auto& [k, v] : first) add(k, v);
  beginbulk(bt, 1 << 20);  // a small budget: several flushes
  EXPECT_TRUE(inbulk(bt));
  for (auto& [k, v] : second) add(k, v);
  ASSERT_TRUE(endbulk(bt));
  EXPECT_FALSE(inbulk(bt));
  expect_sound();
  std::string why;
  EXPECT_TRUE(checkbtree(ref, &why)) << why;
  EXPECT_EQ(all_records(bt), all_records(ref));
  closebtree(ref);
  reopen();
  for (auto& [k, v] : second) ASSERT_EQ(get(k), v);
}

TEST_F(BtreeTest, BulkRecordsAreSeenBeforeTheFlush) {
  add("I1", "old");
  beginbulk(bt);
  add("I1", "new");
  add("I2", "");
  add("I3", "three");
  EXPECT_EQ(get("I1"), "new");
  EXPECT_TRUE(isrecord(bt, str2rkey("I2")));
  EXPECT_EQ(get("I2"), "");
  EXPECT_EQ(get("I3"), "three");
  EXPECT_FALSE(isrecord(bt, str2rkey("I4")));
  ASSERT_TRUE(flushbulk(bt));
  EXPECT_TRUE(inbulk(bt));
  EXPECT_EQ(get("I1"), "new");
  EXPECT_TRUE(isrecord(bt, str2rkey("I2")));
  expect_sound();
  // Closing flushes what is pending.
  add("I5", "five");
  reopen();
  EXPECT_EQ(get("I5"), "five");
  EXPECT_EQ(get("I3"), "three");
}

TEST_F(BtreeTest, OneHugeFlushBuildsEveryLevel) {
  beginbulk(bt);
  for (int i = 0; i < 120000; i++) add(seq_key(i), "r");
  ASSERT_TRUE(endbulk(bt));
  expect_sound();
  EXPECT_EQ(all_records(bt).size(), 120000u);
  EXPECT_EQ(get(seq_key(777)), "r");
  // The tree goes on growing one record at a time.
  for (int i = 0; i < 300; i++) add(seq_key(i), "again");
  add("Z", "z");
  EXPECT_EQ(get("Z"), "z");
  expect_sound();
}

TEST_F(BtreeTest, DroppingBulkRecordsKeepsWhatWasLoggedBefore) {
  add("I1", "logged");
  add("I2", "logged too");
  beginbulk(bt);
  add("I2", "bulk");
  add("I3", "bulk");
  EXPECT_EQ(get("I2"), "bulk");
  dropbulk(bt);
  EXPECT_FALSE(inbulk(bt));
  EXPECT_EQ(get("I1"), "logged");
  EXPECT_EQ(get("I2"), "logged too");
  EXPECT_FALSE(isrecord(bt, str2rkey("I3")));
  reopen();
  EXPECT_EQ(get("I1"), "logged");
  EXPECT_EQ(get("I2"), "logged too");
  EXPECT_FALSE(isrecord(bt, str2rkey("I3")));
  expect_sound();
}

namespace {

// The temporary files in the database directory.
std::vector<std::string> temp_files(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string n = e.path().filename();
    if (n.rfind("tmp", 0) == 0 || n.rfind("journal", 0) == 0) out.push_back(n);
  }
  return out;
}

}  // namespace

TEST_F(BtreeTest, BulkRecordsPastTheBudgetAreWrittenAsideUntilTheFlush) {
  // Records between and after the old ones, some stored twice, with a
  // budget of a few records: they go into new files while loading, are
  // seen there, and reach the tree only at the flush, all at once.
  for (int i = 0; i < 600; i += 2) add(seq_key(i), "old");
  beginbulk(bt, 4096);
  const std::string master_before = read_file(dbdir() + "/aa/aa");
  std::map<std::string, std::string> want;
  for (int round = 0; round < 2; round++)
    for (int i = round; i < 3000; i += 3) {
      want[seq_key(i)] = record_for(seq_key(i), 20 + i % 50, round);
      add(seq_key(i), want[seq_key(i)]);
    }
  // Stored twice in a row: the second replaces the first before either is
  // written anywhere.
  for (int i = 0; i < 90; i += 9) {
    add(seq_key(i), "first");
    want[seq_key(i)] = record_for(seq_key(i), 5, 7);
    add(seq_key(i), want[seq_key(i)]);
  }
  // And what is still in memory is written aside when asked.
  spillbulk(bt);
  EXPECT_FALSE(temp_files(dbdir()).empty());
  // The tree on disk is untouched so far.
  EXPECT_EQ(read_file(dbdir() + "/aa/aa"), master_before);
  for (int i = 0; i < 3000; i += 7) {
    auto w = want.find(seq_key(i));
    std::string expect = w != want.end() ? w->second : i < 600 && i % 2 == 0 ? "old" : "";
    EXPECT_EQ(get(seq_key(i)), expect) << i;
    EXPECT_EQ(isrecord(bt, str2rkey(seq_key(i))), !expect.empty()) << i;
  }
  ASSERT_TRUE(endbulk(bt));
  EXPECT_TRUE(temp_files(dbdir()).empty());
  expect_sound();
  reopen();
  for (auto& [k, v] : want) ASSERT_EQ(get(k), v);
  EXPECT_EQ(get(seq_key(596)), "old");  // 596 % 3 == 2: not stored again
}

TEST_F(BtreeTest, DroppingBulkRecordsWrittenAsideRemovesTheirFiles) {
  for (int i = 0; i < 300; i++) add(seq_key(i), "old");
  beginbulk(bt, 4096);
  for (int i = 0; i < 2000; i++) add(seq_key(i), record_for(seq_key(i), 40));
  EXPECT_FALSE(temp_files(dbdir()).empty());
  dropbulk(bt);
  EXPECT_TRUE(temp_files(dbdir()).empty());
  EXPECT_EQ(get(seq_key(7)), "old");
  EXPECT_FALSE(isrecord(bt, str2rkey(seq_key(300))));
  expect_sound();
  // The store goes on as before.
  add(seq_key(1999), "new");
  reopen();
  EXPECT_EQ(get(seq_key(299)), "old");
  EXPECT_EQ(get(seq_key(1999)), "new");
  EXPECT_FALSE(isrecord(bt, str2rkey(seq_key(1000))));
}

TEST_F(BtreeTest, LargeBulkRecordsAreCutIntoBlocksByTheirBytes) {
  // 300 records of 20 KB between small ones: no block is given more than
  // about a megabyte of them, and one larger than that has its own.
  beginbulk(bt);
  std::map<std::string, std::string> want;
  for (int i = 0; i < 600; i++) {
    int len = i % 2 ? 20000 : i == 300 ? 3000000 : 10;
    want[seq_key(i)] = record_for(seq_key(i), len, 1);
    add(seq_key(i), want[seq_key(i)]);
  }
  ASSERT_TRUE(endbulk(bt));
  expect_sound();
  std::size_t blocks = 0, largest = 0;
  ASSERT_TRUE(traverse(bt, bmaster(bt), nullptr, [&](BTREE b, INDEX block) {
    BlockRecords recs;
    EXPECT_TRUE(readblock(b, block->i_self, &recs));
    ++blocks;
    if (recs.data.size() > (std::size_t{1} << 20)) {
      EXPECT_EQ(recs.size(), 1);  // only the one record larger than that
      EXPECT_EQ(recs.record(0), want[seq_key(300)]);
    } else {
      largest = std::max(largest, recs.data.size());
    }
    return true;
  }));
  EXPECT_LE(largest, std::size_t{1} << 20);
  EXPECT_GE(blocks, 6u);
  EXPECT_EQ(all_records(bt), want);
}

TEST_F(BtreeTest, BulkRecordsOfEverySizeAreKeptAsStored) {
  // Small records and records of several hundred kilobytes, in turns and
  // stored twice, through writes aside that reuse the memory of the small
  // ones and give back that of the large: each is read back as stored,
  // before the flush and after.
  beginbulk(bt, std::size_t{1} << 20);
  std::map<std::string, std::string> want;
  for (int round = 0; round < 2; round++)
    for (int i = 0; i < 24; i++) {
      const bool large = (i / 4 + round) % 2 == 1;
      std::string key = seq_key(i);
      want[key] = record_for(key, 30 + i, round);
      if (large) want[key] += std::string(270000, static_cast<char>('a' + i));
      add(key, want[key]);
      if (i % 5 == 0) {
        EXPECT_EQ(get(key), want[key]) << i;
      }
    }
  for (auto& [k, v] : want) ASSERT_EQ(get(k), v) << k;
  ASSERT_TRUE(endbulk(bt));
  expect_sound();
  reopen();
  EXPECT_EQ(all_records(bt), want);
}

TEST_F(BtreeTest, BulkRecordsAreFoundWhateverTheFormOfTheirKey) {
  // Keys of a letter and a number, and keys of every other form, next to
  // keys that differ from them by a little, before and after a write
  // aside (which forgets what the memory held).
  const std::vector<std::string> stored = {"I1",  "I64", "I65", "F12", "Z9", "S9999999",
                                           "I012", "i5", "IF1", "NA123", "VUOPT", "X"};
  const std::vector<std::string> absent = {"I2",  "I63", "I66", "I0",  "F1",  "F13", "F120",
                                           "I12", "i4",  "IF2", "NA12", "VUOP", "Y",  "S9999998"};
  beginbulk(bt, 4096);
  for (int round = 0; round < 2; ++round) {
    for (const std::string& k : stored) add(k, k + " record " + std::to_string(round));
    for (const std::string& k : stored) EXPECT_EQ(get(k), k + " record " + std::to_string(round)) << k;
    for (const std::string& k : absent) EXPECT_FALSE(isrecord(bt, str2rkey(k))) << k;
    // Enough to be written aside.
    for (int i = 0; i < 200; ++i) add(seq_key(i), record_for(seq_key(i), 40, round));
    for (const std::string& k : stored) EXPECT_EQ(get(k), k + " record " + std::to_string(round)) << k;
    for (const std::string& k : absent) EXPECT_FALSE(isrecord(bt, str2rkey(k))) << k;
  }
  ASSERT_TRUE(endbulk(bt));
  for (const std::string& k : stored) EXPECT_EQ(get(k), k + " record 1") << k;
  for (const std::string& k : absent) EXPECT_FALSE(isrecord(bt, str2rkey(k))) << k;
}

TEST_F(BtreeTest, LookupsInABulkChangeFollowItsBlocksAsTheySplit) {
  // The key allocator's way: each new key looked up just before it is
  // stored, while what was stored before is written aside in small parts
  // that split the blocks those lookups came to.
  beginbulk(bt, 2048);
  std::map<std::string, std::string> want;
  for (int i = 1; i <= 800; ++i) {
    const std::string key = "I" + std::to_string(i);
    ASSERT_FALSE(isrecord(bt, str2rkey(key))) << key;
    want[key] = record_for(key, 20 + i % 30);
    add(key, want[key]);
    // Keys just stored, and one further back.
    for (int back : {i - 1, i - 3, 1 + (i * 37 + 11) % i}) {
      if (back < 1) continue;
      const std::string k = "I" + std::to_string(back);
      ASSERT_EQ(get(k), want[k]) << k << " after " << key;
    }
  }
  ASSERT_TRUE(endbulk(bt));
  expect_sound();
  EXPECT_EQ(all_records(bt), want);
}
