/*
 * Checks the hash table and the list that stand in for several container kinds at once. The table
 * tests force two keys into one bucket, then check replacement, removal and the order of
 * traversal. The list tests mix calls that add and take at either end with 1-based access by
 * index.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/list.h"
#include "support/table.h"

TEST(Table, SameBucketKeysKeptApart) {
  Table<int> t;
  // The hash adds up the characters, 97 + 98 = 195 either way round, so swapped letters collide.
  ASSERT_EQ(Table<int>::hash("ab"), Table<int>::hash("ba"));
  t.insert("ab", 1);
  t.insert("ba", 2);
  EXPECT_EQ(t.valueof("ab"), 1);
  EXPECT_EQ(t.valueof("ba"), 2);
  t.insert("ab", 3);
  EXPECT_EQ(t.size(), 2);
  EXPECT_EQ(t.valueof("ab"), 3);
  EXPECT_TRUE(t.erase("ab"));
  EXPECT_FALSE(t.contains("ab"));
  EXPECT_TRUE(t.contains("ba"));
}

TEST(Table, StoredZeroToldFromMissing) {
  Table<int> t;
  t.insert("k", 0);
  ASSERT_NE(t.find("k"), nullptr);
  EXPECT_EQ(*t.find("k"), 0);
  EXPECT_EQ(t.find("other"), nullptr);
}

TEST(Table, TraversalOrderByBucketThenNewestFirst) {
  Table<int> t;
  t.insert("b", 1);   // bucket 98
  t.insert("a", 2);   // bucket 97
  t.insert("ab", 3);  // bucket 195
  t.insert("ba", 4);  // bucket 195, inserted later
  std::vector<std::string> seen;
  t.traverse([&](const std::string& k, int&) { seen.push_back(k); });
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "ba", "ab"}));
  // The callback may erase the entry it is given.
  t.traverse([&](const std::string& k, int&) { t.erase(k); });
  EXPECT_TRUE(t.empty());
}

TEST(List, StackQueueAndArrayOrder) {
  List<std::string> l;
  l.enqueue("A");
  l.enqueue("B");
  l.enqueue("C");
  EXPECT_EQ(l.get(1), "A");
  EXPECT_EQ(l.dequeue(), "A");
  EXPECT_EQ(l.pop(), "C");
  EXPECT_EQ(l.length(), 1);

  List<std::string> b;
  b.back("A");
  b.back("B");
  // back() adds at the front: the element added last is number 1.
  EXPECT_EQ(b.get(1), "B");
  EXPECT_EQ(b.get(2), "A");

  List<std::string> s;
  s.enqueue("e1");
  s.enqueue("e2");
  s.set(4, "X");
  ASSERT_EQ(s.length(), 4);
  EXPECT_EQ(s.get(3), "");
  EXPECT_EQ(s.get(4), "X");

  List<int> g;
  g.enqueue(7);
  // Reading past the end also grows the list: one element becomes three, the new ones zero.
  EXPECT_EQ(g.get(3), 0);
  EXPECT_EQ(g.length(), 3);
  EXPECT_EQ(g.get(0), 0);  // below 1: the last element walked, no growth
  EXPECT_EQ(g.length(), 3);
  EXPECT_EQ(List<int>().pop(), 0);
}
