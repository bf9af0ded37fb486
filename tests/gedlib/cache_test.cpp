// The record caches, on a scratch database.
#include "gedlib/cache.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "btree/btree.h"
#include "common/scripted_port.h"
#include "support/strings.h"
#include "tests/gedlib/scratch_db.h"

namespace {

using Place = c_elem::Place;

// Tests the record cache, which keeps recently used records on two lists: direct elements hold a
// parsed tree, indirect ones just their key. A lookup brings its element to the front of the
// direct list; the overflow drops to the indirect list and from there out of the cache. Locks pin
// a tree on the direct list, while a CacheRef keeps an element alive after it has left both. The
// fixture opens the global caches on a scratch database, and several tests make tiny caches of
// their own so that a few keys cause overflow. CacheTable, the key lookup, is checked apart
// against a std::map.
std::string person(int i, const std::string& name = "") {
  return strprintf("0 @I%d@ INDI\n1 NAME %s /P%d/\n", i, name.empty() ? "A" : name.c_str(), i);
}

// The keys of a list, first to last, checking its links and its elements.
std::vector<std::string> keys_of(CACHEEL first, CACHEEL last, Place place, int size) {
  std::vector<std::string> keys;
  CACHEEL prev = nullptr;
  for (CACHEEL cel = first; cel; prev = cel, cel = cel->c_next) {
    EXPECT_EQ(cel->c_prev, prev);
    EXPECT_EQ(cel->c_place, place);
    EXPECT_EQ(cel->c_node != nullptr, place == Place::direct);
    keys.push_back(cel->c_key);
  }
  // For an empty list prev is still null, so last must be null as well.
  EXPECT_EQ(prev, last);
  EXPECT_EQ(static_cast<int>(keys.size()), size);
  return keys;
}
std::vector<std::string> direct(CACHE c) {
  return keys_of(c->c_firstdir, c->c_lastdir, Place::direct, c->c_sizedir);
}
std::vector<std::string> indirect(CACHE c) {
  return keys_of(c->c_firstind, c->c_lastind, Place::indirect, c->c_sizeind);
}
using Keys = std::vector<std::string>;

// Death tests match their pattern against the child's stderr, so text meant for the user, such as
// "illegal level", has to be sent there.
struct StderrPort : StdioPort {
  void stdout_text(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
  void show_message(std::string_view text) override { stdout_text(text); }
};
StderrPort stderr_port;

class Cache : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.ok());
    init_caches();
  }
  void TearDown() override {
    // The database is a member and is destroyed after TearDown, so the caches are closed while it
    // is still open.
    close_caches();
    set_user_port(nullptr);
  }
  void store_persons(int n) {
    beginbulk(BTR);
    for (int i = 1; i <= n; ++i) ASSERT_TRUE(store_record(strprintf("I%d", i), person(i)));
    ASSERT_TRUE(endbulk(BTR));
  }
  ScratchDb db;
};

using CacheDeathTest = Cache;

TEST_F(Cache, SmallCacheMovesElementsBetweenItsLists) {
  store_persons(6);
  CACHE c = create_cache(2, 2, "INDI");
  key_to_cacheel(c, "I1", "INDI");
  key_to_cacheel(c, "I2", "INDI");
  EXPECT_EQ(direct(c), (Keys{"I2", "I1"}));
  key_to_cacheel(c, "I1", "INDI");  // a hit moves to the front
  EXPECT_EQ(direct(c), (Keys{"I1", "I2"}));
  key_to_cacheel(c, "I3", "INDI");
  EXPECT_EQ(direct(c), (Keys{"I3", "I1"}));
  EXPECT_EQ(indirect(c), (Keys{"I2"}));
  // I3 and I4 now hold the trees; I1 drops to the front of the indirect list, ahead of I2.
  key_to_cacheel(c, "I4", "INDI");
  EXPECT_EQ(indirect(c), (Keys{"I1", "I2"}));
  key_to_cacheel(c, "I5", "INDI");  // both lists full: the oldest key goes
  EXPECT_EQ(direct(c), (Keys{"I5", "I4"}));
  EXPECT_EQ(indirect(c), (Keys{"I3", "I1"}));
  EXPECT_EQ(c->c_data.count("I2"), 0u);
  EXPECT_EQ(c->c_data.size(), 4u);
  CACHEEL i1 = c->c_data.at("I1");
  EXPECT_EQ(key_to_cacheel(c, "I1", "INDI"), i1);  // same element, tree read again
  EXPECT_EQ(node_to_string(i1->c_node), person(1));
  // I1 left a free place on the indirect list, so I4 drops into it and no key is lost.
  EXPECT_EQ(direct(c), (Keys{"I1", "I5"}));
  EXPECT_EQ(indirect(c), (Keys{"I4", "I3"}));
  remove_cache(c);
}

TEST_F(Cache, LockedTreesStay) {
  store_persons(5);
  CACHE c = create_cache(2, 5, "");
  CACHEEL i1 = key_to_cacheel(c, "I1", "");
  key_to_cacheel(c, "I2", "");
  lock_cache(i1);
  // I1 is the least recent tree here, but its lock makes I2 give way instead.
  key_to_cacheel(c, "I3", "");
  EXPECT_EQ(direct(c), (Keys{"I3", "I1"}));
  // Locks are counted: after two locks and one unlock I1 is still pinned, and I3 drops next.
  lock_cache(i1);
  unlock_cache(i1);
  key_to_cacheel(c, "I4", "");
  EXPECT_EQ(direct(c), (Keys{"I4", "I1"}));
  unlock_cache(i1);
  // With its last lock gone I1 is an ordinary least recent element again and drops.
  key_to_cacheel(c, "I5", "");
  EXPECT_EQ(direct(c), (Keys{"I5", "I4"}));
  remove_cache(c);
}

TEST_F(Cache, PersonCacheCapacities) {
  store_persons(3301);
  // One key more than the 300 direct places, so I1, the oldest, loses its tree.
  for (int i = 1; i <= 301; ++i) key_to_indi(strprintf("I%d", i));
  EXPECT_EQ(indicache->c_sizedir, 300);
  CACHEEL first = indicache->c_data.at("I1");
  EXPECT_EQ(first->c_place, Place::indirect);
  EXPECT_EQ(first->c_node, nullptr);
  // A changed record is read again when its element comes back.
  ASSERT_TRUE(store_record("I1", person(1, "Changed")));
  NODE again = key_to_indi("I1");
  EXPECT_EQ(again->n_child->n_val, "Changed /P1/");
  EXPECT_EQ(indicache->c_firstdir, first);
  EXPECT_EQ(indicache->c_data.at("I2")->c_place, Place::indirect);  // the least recent
  EXPECT_EQ(indicache->c_firstind->c_key, "I2");

  // These 3000 new keys join the 301 already known, one more than the 3300 places; I2 is the
  // oldest and falls out.
  for (int i = 302; i <= 3301; ++i) key_to_indi(strprintf("I%d", i));
  EXPECT_EQ(indicache->c_sizedir, 300);
  EXPECT_EQ(indicache->c_sizeind, 3000);
  EXPECT_EQ(indicache->c_data.size(), 3300u);
  EXPECT_EQ(indicache->c_data.count("I2"), 0u);  // pushed out of both lists
  CACHEEL fresh = key_to_indi_cacheel("I2");
  EXPECT_EQ(fresh->c_key, "I2");
  EXPECT_EQ(indicache->c_firstdir, fresh);
  // Called for the link and size checks inside; the returned keys are not needed.
  direct(indicache);
  indirect(indicache);
}

TEST_F(CacheDeathTest, AllTreesLocked) {
  store_persons(301);
  // Locked trees fill all 300 direct places, so the next person finds no tree that may be dropped.
  for (int i = 1; i <= 300; ++i) lock_cache(key_to_indi_cacheel(strprintf("I%d", i)));
  set_user_port(&stderr_port);
  EXPECT_DEATH(key_to_indi("I301"), "FATAL: cache.cpp: line [0-9]+");
}

TEST_F(Cache, KindsAndOtherRecords) {
  ASSERT_TRUE(store_record("F1", "0 @F1@ FAM\n1 HUSB @I1@\n"));
  ASSERT_TRUE(store_record("S1", "0 @S1@ SOUR\n1 TITL T\n"));
  ASSERT_TRUE(store_record("E1", "0 @E1@ EVEN\n"));
  ASSERT_TRUE(store_record("X1", "0 @X1@ NOTE n\n"));
  EXPECT_EQ(key_to_fam("F1")->n_child->n_val, "@I1@");
  EXPECT_EQ(key_to_sour("S1")->n_tag, "SOUR");
  EXPECT_EQ(key_to_even("E1")->n_tag, "EVEN");
  EXPECT_EQ(key_to_othr("X1")->n_val, "n");
  // The family is cached a second time, in othrcache, which is why that cache holds two elements
  // below: X1 and F1.
  EXPECT_EQ(key_to_othr("F1")->n_tag, "FAM");  // any existing record
  EXPECT_EQ(famcache->c_sizedir, 1);
  EXPECT_EQ(othrcache->c_sizedir, 2);
  NODE fam = key_to_fam("F1");
  EXPECT_EQ(fam_to_cacheel(fam), famcache->c_firstdir);
  EXPECT_EQ(fam_to_cacheel(nullptr), nullptr);
  EXPECT_EQ(indi_to_cacheel(nullptr), nullptr);
}

TEST_F(CacheDeathTest, RecordsThatCannotBeUsed) {
  ASSERT_TRUE(store_record("F1", "0 @F1@ FAM\n"));
  ASSERT_TRUE(store_record("I2", "DELE\n"));
  // The level jumps from 0 to 2, which the reader reports before the fatal error.
  ASSERT_TRUE(store_record("I3", "0 @I3@ INDI\n2 NAME x\n"));
  ASSERT_TRUE(store_record("I4", "0 @I4@ INDI\n1 @@ X\n"));
  set_user_port(&stderr_port);
  EXPECT_DEATH(key_to_indi("F1"), "FATAL: cache.cpp: line [0-9]+");    // another kind
  EXPECT_DEATH(key_to_indi("I2"), "FATAL: cache.cpp: line [0-9]+");    // deleted
  EXPECT_DEATH(key_to_indi("I9"), "FATAL: cache.cpp: line [0-9]+");    // absent
  EXPECT_DEATH(key_to_indi("I3"), "illegal level(.|\n)*FATAL: cache.cpp: line [0-9]+");
  EXPECT_DEATH(key_to_indi("I4"), "FATAL: cache.cpp: line [0-9]+");
  EXPECT_DEATH(key_to_indi(""), "FATAL: cache.cpp: line [0-9]+");
  ASSERT_TRUE(store_record("I1234567", "0 @I1234567@ INDI\n"));
  // The first eight characters of this key match the record just stored, so cutting the key short
  // would find a record instead of dying.
  EXPECT_DEATH(key_to_indi("I12345678"), "FATAL: cache.cpp: line [0-9]+");
  EXPECT_DEATH(key_to_cacheel(nullptr, "I1", ""), "FATAL: cache.cpp: line [0-9]+");
}

TEST_F(Cache, NewTreesAndRemovedOnes) {
  store_persons(2);
  NODE mine = string_to_node(person(7));
  indi_to_cache(mine);
  EXPECT_EQ(key_to_indi("I7"), mine);  // no record read: none is stored
  key_to_indi("I1");
  NODE one = key_to_indi("I1");
  remove_indi_cache("I1");
  EXPECT_EQ(indicache->c_data.count("I1"), 0u);
  EXPECT_EQ(direct(indicache), (Keys{"I7"}));
  EXPECT_EQ(one->n_child->n_val, "A /P1/");  // the tree is the caller's now
  // Removing the element does not free its tree, so the test must.
  free_nodes(one);
  // Keys that are not cached, the empty one included, are ignored.
  remove_indi_cache("I99");
  remove_indi_cache("");
  remove_fam_cache("F1");
  EXPECT_EQ(key_to_indi("I1")->n_xref, "@I1@");  // a new element
}

TEST_F(CacheDeathTest, Misuse) {
  store_persons(3);
  set_user_port(&stderr_port);
  NODE tree = string_to_node(person(1));
  // The block runs in a child process, so neither I1 nor the tree enters this process's cache.
  EXPECT_DEATH(
      {
        key_to_indi("I1");
        indi_to_cache(tree);  // already cached
      },
      "FATAL: cache.cpp: line [0-9]+");
  // With one direct place, the next key is enough to take I1's tree away.
  CACHE c = create_cache(1, 3, "INDI");
  CACHEEL i1 = key_to_cacheel(c, "I1", "INDI");
  EXPECT_DEATH(unlock_cache(i1), "FATAL: cache.cpp: line [0-9]+");
  key_to_cacheel(c, "I2", "INDI");  // I1 loses its tree
  EXPECT_DEATH(lock_cache(i1), "FATAL: cache.cpp: line [0-9]+");
  EXPECT_DEATH(lock_cache(nullptr), "FATAL: cache.cpp: line [0-9]+");
  remove_cache(c);
  // The tree was handed over just in the child, so it still belongs to the test here.
  free_nodes(tree);
}

TEST(ValueToXref, Cases) {
  // A key is one of the capitals I, F, S, E or X followed by digits alone, between two @ signs;
  // for anything else the result is empty.
  struct {
    const char* val;
    const char* key;
  } cases[] = {{"@I12@", "I12"}, {"@F1@", "F1"}, {"@X7654321@", "X7654321"},
               {"@E3@", "E3"},   {"@S0@", "S0"}, {"@I@", ""},
               {"@Q12@", ""},    {"@I1a@", ""},  {"I12", ""},
               {"@i12@", ""},    {"@I12", ""},   {"", ""},
               {"@@@@", ""},     {"@I 2@", ""}};
  for (const auto& c : cases) EXPECT_EQ(value_to_xref(c.val), c.key) << c.val;
}

// The element table against a map, through growth, removals that move
// entries back, keys entered twice and keys longer than one word.
TEST(CacheTable, AgreesWithAMap) {
  // A deque grows at its end without moving its elements, so the views stay valid; a vector would
  // leave them dangling.
  std::deque<c_elem> elems;  // the table views their keys
  std::map<std::string, CACHEEL, std::less<>> model;
  CacheTable table;
  // The fixed seed makes each run take the same steps, so a failure can be repeated.
  std::mt19937 rng(15);
  for (int step = 0; step < 20000; ++step) {
    const int n = static_cast<int>(rng() % 900);
    // Each number has one spelling, 14 giving "LONGKEY14" and 15 "I15", so the probes below, which
    // try both, also look for keys that were never entered.
    std::string key = (n % 7 == 0 ? "LONGKEY" : "I") + std::to_string(n);
    auto known = model.find(key);
    if (rng() % 3 == 0) {
      EXPECT_EQ(table.erase(key), known == model.end() ? 0u : 1u) << key;
      if (known != model.end()) model.erase(known);
    } else {
      elems.emplace_back().c_key = key;
      CACHEEL cel = &elems.back();
      // Entering a known key must fail and keep the first element; the pointer comparison below
      // would show a replacement.
      EXPECT_EQ(table.emplace(cel->c_key, cel), known == model.end()) << key;
      if (known == model.end()) model.emplace(key, cel);
    }
    ASSERT_EQ(table.size(), model.size());
    if (step % 1000 == 999) {
      for (int k = 0; k < 900; ++k) {
        for (const char* letter : {"I", "LONGKEY"}) {
          std::string probe = letter + std::to_string(k);
          auto it = model.find(probe);
          auto found = table.find(probe);
          ASSERT_EQ(found != table.end(), it != model.end()) << probe;
          if (found) {
            EXPECT_EQ(found->second, it->second) << probe;
          }
        }
      }
    }
  }
}

TEST_F(Cache, Stats) {
  ScriptedPort port;
  cache_stats();
  store_persons(3);
  ASSERT_TRUE(store_record("F1", "0 @F1@ FAM\n"));
  key_to_indi("I1");
  // A locked tree counts under both D and L, so the two persons give 2D and 1L.
  lock_cache(key_to_indi_cacheel("I2"));
  key_to_fam("F1");
  cache_stats();
  EXPECT_EQ(port.messages, (std::vector<std::string>{
                               "Cache contents -- I: 0D  0I  0L;  F: 0D  0I",
                               "Cache contents -- I: 2D  0I  1L;  F: 1D  0I"}));
}

// Held elements -----------------------------------------------------------

TEST_F(Cache, HeldElementOutlivesTheLists) {
  store_persons(8);
  CACHE c = create_cache(2, 2, "INDI");
  CacheRef ref(key_to_cacheel(c, "I1", "INDI"));
  // Seven more keys through four places push I1 off both lists; its hold keeps the element, which
  // no longer counts in either size.
  for (int i = 2; i <= 8; ++i) key_to_cacheel(c, strprintf("I%d", i), "INDI");
  CACHEEL held = ref.get();
  EXPECT_EQ(held->c_place, Place::held);
  EXPECT_EQ(ref.key(), "I1");
  EXPECT_EQ(c->c_sizedir + c->c_sizeind, 4);
  // Brought back by key: the same element, now first again.
  NODE tree = ref.node();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->n_xref, "@I1@");
  EXPECT_EQ(c->c_firstdir, held);
  EXPECT_EQ(key_to_cacheel(c, "I1", "INDI"), held);
  direct(c);
  indirect(c);
  // Copies hold it too; it goes once the last hold is gone and it has left
  // the lists.
  CacheRef copy = ref;
  ref = CacheRef();
  // Reading the tree had put I1 back on the direct list, so it has to be pushed out again to show
  // that the copy alone keeps it.
  for (int i = 2; i <= 8; ++i) key_to_cacheel(c, strprintf("I%d", i), "INDI");
  EXPECT_EQ(held->c_place, Place::held);
  EXPECT_EQ(c->c_data.count("I1"), 1u);
  // The last hold is gone while I1 is on neither list, so the element goes at once and held must
  // not be used any more.
  copy = CacheRef();
  EXPECT_EQ(c->c_data.count("I1"), 0u);
  remove_cache(c);
}

TEST_F(Cache, HeldElementTakesANewTree) {
  store_persons(8);
  CACHE c = create_cache(1, 1, "INDI");
  CacheRef ref(key_to_cacheel(c, "I1", "INDI"));
  key_to_cacheel(c, "I2", "INDI");
  // I2 moved I1 to the indirect list, and I3 now pushes it off that one too.
  key_to_cacheel(c, "I3", "INDI");
  ASSERT_EQ(ref.get()->c_place, Place::held);
  NODE tree = string_to_node(person(1, "New"));
  // The held element for I1 takes this tree and returns to the direct list; the same pointer
  // coming back from ref shows that the stored record was not read.
  node_to_cache(c, tree);
  EXPECT_EQ(ref.node(), tree);
  EXPECT_EQ(direct(c), (Keys{"I1"}));
  // ref still holds its element here and lets go of it after the cache is gone.
  remove_cache(c);
}

TEST_F(Cache, RemovedElementGivesNoTree) {
  store_persons(2);
  CacheRef ref(key_to_indi_cacheel("I1"));
  CacheRef other(key_to_indi_cacheel("I2"));
  NODE tree = key_to_indi("I1");
  remove_indi_cache("I1");
  free_nodes(tree);
  // The record is still stored, but a removed element does not read it again; a lookup by key
  // makes a new one.
  EXPECT_EQ(ref.node(), nullptr);
  EXPECT_EQ(ref.key(), "I1");
  EXPECT_NE(key_to_indi_cacheel("I1"), ref.get());  // a new element for the key
  // TearDown closes the caches once more, so closing them twice has to work.
  close_caches();  // a held element survives its cache
  EXPECT_EQ(other.node(), nullptr);
  EXPECT_EQ(CacheRef().node(), nullptr);
  EXPECT_EQ(CacheRef().key(), "");
}

TEST_F(Cache, HeldElementOnTheIndirectList) {
  store_persons(3);
  CACHE c = create_cache(1, 5, "INDI");
  CacheRef ref(key_to_cacheel(c, "I1", "INDI"));
  key_to_cacheel(c, "I2", "INDI");
  EXPECT_EQ(ref.get()->c_place, Place::indirect);
  ASSERT_TRUE(store_record("I1", person(1, "Later")));
  // I1 lost its tree to I2, so the hold reads the record again, sees the later name, and the two
  // elements change places.
  EXPECT_EQ(ref.node()->n_child->n_val, "Later /P1/");
  EXPECT_EQ(direct(c), (Keys{"I1"}));
  EXPECT_EQ(indirect(c), (Keys{"I2"}));
  remove_cache(c);
}

}  // namespace
