/*
 * Checks the index that leads from a name to the keys of the persons who bear it. Names with the
 * same initial and the same Soundex code of the surname share one record, so a search loads that
 * record and then keeps the entries whose letters match. A text that looks like a person key is
 * first tried as a key, and the person's own record supplies the name. getnamerec loads a record
 * into one shared place that current_name_record reads, so the two must be called in that order,
 * with no other name call between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gedlib/name.h"
#include "gedlib/name_index.h"
#include "name_test_util.h"
#include "scratch_db.h"

namespace {

using Strings = std::vector<std::string>;

// Returns the raw bytes of the record under which the name is filed, for comparing the exact
// layout.
std::string stored(std::string_view name) { return getrecord(BTR, name2rkey(name)); }

struct Found {
  Strings names;
  Strings keys;
};

Found search(std::string_view name) {
  Found f;
  f.names = get_names(name, &f.keys);
  return f;
}

class NameIndex : public ::testing::Test {
 protected:
  // The test library builds a new fixture for each test, so each one starts with its own database.
  ScratchDb db;
};

TEST_F(NameIndex, RecordLayout) {
  add_name("John /Smith/", "I1");
  add_name("Jon /Smyth/", "I23");
  // The count comes first, then the keys padded to eight characters, then the offsets of the
  // names, then the names, each ended by a zero. The second name starts at 13, after the 12
  // characters of "John /Smith/" and its zero. The length 25 is given because the text holds zeros
  // and would otherwise end at the first one.
  std::string expect = int_bytes(2) + "      I1" + "     I23" + int_bytes(0) + int_bytes(13) +
                       std::string("John /Smith/\0Jon /Smyth/\0", 25);
  EXPECT_EQ(stored("John /Smith/"), expect);
  EXPECT_TRUE(isrecord(BTR, str2rkey("  NJS530")));
}

TEST_F(NameIndex, PairsAreFiledOnce) {
  add_name("John /Smith/", "I1");
  add_name("John /Smith/", "I1");
  add_name("John /Smith/", "I2");
  add_name("John  /Smith/", "I1");  // another text is another name
  ASSERT_TRUE(getnamerec("John /Smith/"));
  const NameRecord& rec = current_name_record();
  ASSERT_EQ(rec.count(), 3);
  EXPECT_EQ(rkey2str(rec.key(0)), "I1");
  EXPECT_EQ(rkey2str(rec.key(1)), "I2");
  EXPECT_EQ(rec.text(2), "John  /Smith/");
}

TEST_F(NameIndex, RemovingMovesLaterEntriesUp) {
  add_name("Ann /Smith/", "I1");
  add_name("Al /Smith/", "I2");
  add_name("Amy /Smith/", "I3");
  EXPECT_TRUE(remove_name("Al /Smith/", "I2"));
  // The third entry takes the place of the removed one, and its offset is worked out anew: 11
  // characters of "Ann /Smith/" and a zero make 12.
  std::string expect = int_bytes(2) + "      I1" + "      I3" + int_bytes(0) + int_bytes(12) +
                       std::string("Ann /Smith/\0Amy /Smith/\0", 24);
  EXPECT_EQ(stored("Ann /Smith/"), expect);
  EXPECT_FALSE(remove_name("Al /Smith/", "I2"));
  EXPECT_FALSE(remove_name("Ann /Smith/", "I3"));  // name and key must both match
}

TEST_F(NameIndex, RemovingTheLastEntryKeepsAnEmptyRecord) {
  add_name("John /Smith/", "I1");
  EXPECT_TRUE(remove_name("John /Smith/", "I1"));
  // What stays is a count of zero. The record itself is not deleted, so getnamerec still reports
  // it as found.
  EXPECT_EQ(stored("John /Smith/"), int_bytes(0));
  EXPECT_TRUE(getnamerec("John /Smith/"));
  EXPECT_EQ(current_name_record().count(), 0);
  EXPECT_TRUE(search("John /Smith/").names.empty());
}

TEST_F(NameIndex, MissingRecordIsEmpty) {
  EXPECT_FALSE(getnamerec("John /Smith/"));
  // A failed load leaves the current record empty and does not keep the entries of an earlier one.
  EXPECT_EQ(current_name_record().count(), 0);
  EXPECT_FALSE(remove_name("John /Smith/", "I1"));
  EXPECT_FALSE(isrecord(BTR, name2rkey("John /Smith/")));  // removing stores nothing
  Found f = search("John /Smith/");
  EXPECT_TRUE(f.names.empty());
  EXPECT_TRUE(f.keys.empty());
}

TEST_F(NameIndex, SearchKeepsMatchingEntriesInFilingOrder) {
  add_name("John /Smith/", "I1");
  add_name("Mary /Smith/", "I2");
  add_name("James Robert /Smith/", "I3");
  add_name("/Smith/", "I4");
  add_name("John /Smyth/", "I5");
  add_name("Jane /Smith/", "I6");

  Found f = search("J /Smith/");
  // Smyth is in the same record but has no "i", so it is passed over. Mary is filed under another
  // initial and is never read.
  EXPECT_EQ(f.names, (Strings{"John /Smith/", "James Robert /Smith/", "Jane /Smith/"}));
  EXPECT_EQ(f.keys, (Strings{"I1", "I3", "I6"}));

  f = search("J /Smth/");
  EXPECT_EQ(f.keys, (Strings{"I1", "I3", "I5", "I6"}));
  EXPECT_EQ(search("Mary /Smith/").keys, Strings{"I2"});
  // Without a given name the initial is '$', which leads to a different record from the one for J.
  EXPECT_EQ(search("/Smith/").keys, Strings{"I4"});
  EXPECT_TRUE(search("Jo /Brown/").keys.empty());
}

TEST_F(NameIndex, AKeyFindsItsPerson) {
  // Stores the person without filing any name, so the matches below can come only from the key.
  put_record("I12", "0 @I12@ INDI\n1 NAME Ann /Brown/\n1 NAME Annie /Brown/\n");
  for (const char* text : {"I12", "i12", "12", " \tI12"}) {
    Found f = search(text);
    EXPECT_EQ(f.names, Strings{"Ann /Brown/"}) << text;
    EXPECT_EQ(f.keys, Strings{"I12"}) << text;
  }
  // Not keys: searched as names (and not found).
  for (const char* text : {"@I12@", "I12 ", "I 12", "I", "F12", "I12a"}) {
    Strings keys;
    EXPECT_TRUE(id_by_key(text, &keys).empty()) << text;
    EXPECT_TRUE(search(text).names.empty()) << text;
  }
}

TEST_F(NameIndex, ADigitSearchFallsBackToTheNoNameRecord) {
  add_name("12", "I7");
  add_name("/1st/", "I8");
  add_name("$ /x/", "I9");  // another key: "  N$X000"
  // No person I12: the name key of "12" is "  N$Z999", where every entry
  // matches a search name without letters.
  EXPECT_EQ(search("12").keys, (Strings{"I7", "I8"}));
  put_record("I12", "0 @I12@ INDI\n1 NAME Twelve\n");
  EXPECT_EQ(search("12").keys, Strings{"I12"});
}

TEST_F(NameIndex, KeyLookupNeedsAUsablePerson) {
  put_record("I1", "DELE\n");
  put_record("I2", "0 @I2@ INDI\n1 SEX M\n");
  put_record("I3", "0 @I3@ INDI\n1 NAME\n1 NAME Later /Name/\n");
  // Shows that a failed lookup leaves the caller's list alone.
  Strings keys{"untouched"};
  for (const char* key : {"I1", "I2", "I3", "I4", "I123456789"})
    EXPECT_TRUE(id_by_key(key, &keys).empty()) << key;
  EXPECT_EQ(keys, Strings{"untouched"});
}

TEST_F(NameIndex, EmptyNamesAreNotFiled) {
  // An empty name counts as success although nothing is stored.
  EXPECT_TRUE(add_name("", "I1"));
  EXPECT_FALSE(isrecord(BTR, name2rkey("")));
  EXPECT_FALSE(remove_name("", "I1"));
}

TEST_F(NameIndex, NamesOfAnyLength) {
  std::string huge = "John /Smith/ " + std::string(5000, 'x');
  add_name(huge, "I1");
  add_name("John /Smith/", "I2");
  // Both names share the key of "John /Smith/", and the long one was filed first, so it is entry
  // 0.
  ASSERT_TRUE(getnamerec(huge));
  EXPECT_EQ(current_name_record().text(0), huge);
  // Names longer than 512 characters are filed but never match a search.
  EXPECT_EQ(search("J /Smith/").keys, Strings{"I2"});
  EXPECT_TRUE(search(huge).keys.empty());
  EXPECT_TRUE(remove_name(huge, "I1"));
}

// A common name's record can hold thousands of entries; all are read.
TEST_F(NameIndex, LargeRecords) {
  NameRecord rec;
  for (int i = 1; i <= 5000; ++i)
    rec.add(str2rkey("I" + std::to_string(i)), i % 2 ? "John /Smith/" : "Jane /Smith/");
  // Stores the finished record in one go. Filing through add_name would mean 5000 separate
  // updates.
  addrecord(BTR, name2rkey("J /Smith/"), rec.encode());
  Found f = search("Jo /Smith/");
  // "Jo" matches John, the odd numbers, but not Jane, which has no "o". That is half of 5000.
  ASSERT_EQ(f.keys.size(), 2500u);
  EXPECT_EQ(f.keys.front(), "I1");
  EXPECT_EQ(f.keys.back(), "I4999");
  add_name("Joe /Smith/", "I5001");
  EXPECT_EQ(search("J /Smith/").keys.size(), 5001u);
}

}  // namespace
