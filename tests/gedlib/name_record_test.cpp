/*
 * Checks how a name record turns into bytes and back, and how it is loaded and stored. Damaged
 * bytes must give a usable record, never a failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "gedlib/name_record.h"
#include "name_test_util.h"
#include "scratch_db.h"

namespace {

TEST(NameRecordDecode, DamagedRecordsAreReadAsFarAsTheyAreSound) {
  struct Case {
    const char* what;
    std::string raw;
    int count;
    const char* first;
  };
  const std::string key = "      I1";
  // A count of 1000 is cut to 1, since there is room for only one key with its offset. A bad
  // offset keeps the entry but gives it an empty text.
  const Case cases[] = {
      {"too short", std::string("\1\0", 2), 0, nullptr},
      {"negative count", int_bytes(-3) + key, 0, nullptr},
      {"count beyond the record", int_bytes(1000) + key + int_bytes(0) + "ab", 1, "ab"},
      {"offset outside", int_bytes(1) + key + int_bytes(99) + std::string("ab\0", 3), 1, ""},
      {"negative offset", int_bytes(1) + key + int_bytes(-1) + std::string("ab\0", 3), 1, ""},
      {"no final zero", int_bytes(1) + key + int_bytes(0) + "abc", 1, "abc"},
  };
  for (const Case& c : cases) {
    NameRecord rec;
    rec.decode(c.raw);
    ASSERT_EQ(rec.count(), c.count) << c.what;
    // A null here marks a case without entries, where text(0) must not be asked for.
    if (c.first) {
      EXPECT_EQ(rec.text(0), c.first) << c.what;
    }
  }
}

TEST(NameRecordDecode, EncodeRoundTrip) {
  NameRecord rec;
  rec.add(str2rkey("I1"), "A /B/");
  // An empty text still takes up its own entry and must not shift the ones after it.
  rec.add(str2rkey("I22"), "");
  rec.add(str2rkey("I3"), "C");
  std::string image = rec.encode();
  NameRecord back;
  back.decode(image);
  ASSERT_EQ(back.count(), 3);
  EXPECT_EQ(back.text(0), "A /B/");
  EXPECT_EQ(back.text(1), "");
  EXPECT_EQ(back.text(2), "C");
  EXPECT_EQ(rkey2str(back.key(1)), "I22");
  EXPECT_EQ(back.encode(), image);
}

TEST(NameRecordStore, LoadsWhatWasStored) {
  ScratchDb db;
  RKEY key = str2rkey("  NJS530");
  NameRecord rec;
  EXPECT_FALSE(rec.load(key));
  EXPECT_EQ(rec.count(), 0);
  EXPECT_TRUE(rec.add(str2rkey("I1"), "John /Smith/"));
  EXPECT_FALSE(rec.add(str2rkey("I1"), "John /Smith/"));
  // store takes no key: it writes under the one given to load, even though that load found
  // nothing.
  rec.store();
  NameRecord again;
  ASSERT_TRUE(again.load(key));
  ASSERT_EQ(again.count(), 1);
  EXPECT_EQ(again.text(0), "John /Smith/");
  EXPECT_TRUE(again.remove(str2rkey("I1"), "John /Smith/"));
  again.store();
  EXPECT_EQ(getrecord(BTR, key), int_bytes(0));
  EXPECT_TRUE(again.load(key));  // an empty record still exists
}

}  // namespace
