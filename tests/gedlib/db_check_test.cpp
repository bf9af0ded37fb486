// The consistency check: a sound database has no problems, and each kind
// of fault a damaged or one-sided database can hold is found and named.
#include "gedlib/db_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/library_db.h"
#include "common/scripted_port.h"
#include "gedlib/name.h"
#include "gedlib/name_index.h"
#include "gedlib/refn_index.h"

namespace {

// Two parents, a child, a source: every link two-sided.
constexpr const char* kFamily =
    "0 @I1@ INDI\n1 NAME Adam /Ash/\n1 NAME Ad /Ash/\n1 REFN a-1\n1 SEX M\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Eve /Elm/\n1 SEX F\n1 SOUR @S1@\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Cain /Ash/\n1 SEX M\n1 FAMC @F1@\n"
    "0 @F1@ FAM\n1 REFN fam-1\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 SOUR @S1@\n1 CHIL @I3@\n"
    "0 @S1@ SOUR\n1 REFN s-1\n1 TITL Book\n";

// Appends an entry to the name index record of name's key as it is,
// without looking for it there first.
void append_entry(const char* name, const char* key, const char* text) {
  NameRecord rec;
  rec.load(name2rkey(name));
  rec.append(str2rkey(key), text);
  rec.store();
}

class DbCheck : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.ok());
    load_records(kFamily);
  }
  // Replaces a record's text behind the indexes' back.
  static void put(const char* key, const char* text) { ASSERT_TRUE(store_record(key, text)); }

  ScriptedPort port;
  LibraryDb db;
};

TEST_F(DbCheck, ASoundDatabaseHasNoProblems) {
  EXPECT_EQ(database_problems(), "");
}

TEST_F(DbCheck, EachFaultIsFoundAndNamed) {
  struct Case {
    const char* what;
    const char* key;   // the record changed (null: none)
    const char* text;  // its new text
    void (*more)();    // a change of the indexes (or null)
    const char* want;  // the problems found
  } cases[] = {
      {"a child whose record does not name the family", "I3",
       "0 @I3@ INDI\n1 NAME Cain /Ash/\n1 SEX M\n", nullptr,
       "I3: 0 FAMC line(s) for F1, but F1 has 1 CHIL line(s) for I3.\n"},
      {"a family of birth that does not name the child", "F1",
       "0 @F1@ FAM\n1 REFN fam-1\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 SOUR @S1@\n", nullptr,
       "I3: 1 FAMC line(s) for F1, but F1 has 0 CHIL line(s) for I3.\n"},
      {"a spouse named twice by the family", "F1",
       "0 @F1@ FAM\n1 REFN fam-1\n1 HUSB @I1@\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n", nullptr,
       "I1: 1 FAMS line(s) for F1, but F1 has 2 HUSB or WIFE line(s) for I1.\n"},
      {"a pointer to no record", "I2",
       "0 @I2@ INDI\n1 NAME Eve /Elm/\n1 SEX F\n1 SOUR @S9@\n1 FAMS @F1@\n", nullptr,
       "I2: SOUR @S9@ leads to no record.\n"},
      {"a pointer to a deleted record", "S1", "DELE\n", nullptr,
       "F1: SOUR @S1@ leads to a deleted record.\n"
       "I2: SOUR @S1@ leads to a deleted record.\n"
       "Reference index Rs-: \"s-1\" for S1 is not the reference of that record.\n"},
      {"a pointer to a record of another kind", "I2",
       "0 @I2@ INDI\n1 NAME Eve /Elm/\n1 SEX F\n1 SOUR @I1@\n1 FAMS @F1@\n", nullptr,
       "I2: SOUR @I1@ leads to a record of another kind.\n"},
      {"a record of the wrong kind for its key", "S1", "0 @S1@ NOTE\n1 REFN s-1\n", nullptr,
       "S1: a NOTE record under this key.\n"},
      {"a record that names another key", "S1", "0 @S2@ SOUR\n1 REFN s-1\n", nullptr,
       "S1: the record names itself @S2@.\n"},
      {"a record that cannot be read", "S1", "0 SOUR\n3 TITL far too deep\n", nullptr,
       "F1: SOUR @S1@ leads to a deleted record.\n"
       "I2: SOUR @S1@ leads to a deleted record.\n"
       "Reference index Rs-: \"s-1\" for S1 is not the reference of that record.\n"
       "S1: the record cannot be read.\n"},
      {"a renamed person whose index was not told", "I3",
       "0 @I3@ INDI\n1 NAME Abel /Ash/\n1 SEX M\n1 FAMC @F1@\n", nullptr,
       "I3: the name \"Abel /Ash/\" is not in the name index.\n"
       "Name index NCA200: \"Cain /Ash/\" for I3 is not a name of that person.\n"},
      {"a family reference moved behind the index's back", "F1",
       "0 @F1@ FAM\n1 REFN fam-2\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n", nullptr,
       "F1: the reference \"fam-2\" is not in the reference index.\n"
       "Reference index Rfa: \"fam-1\" for F1 is not the reference of that record.\n"},
      {"a name filed twice", nullptr, nullptr,
       [] { append_entry("Eve /Elm/", "I2", "Eve /Elm/"); },
       "Name index NEE450: \"Eve /Elm/\" for I2 is filed more than once.\n"},
      {"a name filed under another key", nullptr, nullptr,
       [] { append_entry("Cain /Ash/", "I2", "Eve /Elm/"); },
       "Name index NCA200: \"Eve /Elm/\" for I2 belongs under another index key.\n"},
      {"a reference of a second REFN line filed", nullptr, nullptr, [] { add_refn("a-2", "I1"); },
       "Reference index Ra-: \"a-2\" for I1 is not the reference of that record.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir copy;
    db.close();
    std::filesystem::copy(db.path(), copy / "db", std::filesystem::copy_options::recursive);
    ASSERT_TRUE(db.reopen());
    if (c.key) put(c.key, c.text);
    if (c.more) c.more();
    EXPECT_EQ(database_problems(), c.want);
    // Back to the sound database for the next case.
    db.close();
    std::filesystem::remove_all(db.path());
    std::filesystem::copy(copy / "db", db.path(), std::filesystem::copy_options::recursive);
    ASSERT_TRUE(db.reopen());
  }
}

}  // namespace
