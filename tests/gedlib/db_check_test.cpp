// The consistency check: a sound database has no problems, and each kind
// of fault a damaged or one-sided database can hold is found and named.
#include "gedlib/db_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/library_db.h"
#include "common/scripted_port.h"
#include "gedlib/name.h"
#include "gedlib/name_index.h"
#include "gedlib/refn_index.h"
#include "gedlib/xref.h"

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

// Writes the key file "xrefs" from its words: the five counts (I F E S
// X), then each kind's next number and the numbers taken back.
void put_xrefs(const std::string& db, const std::vector<std::int32_t>& words) {
  write_file(db + "/xrefs",
             std::string(reinterpret_cast<const char*>(words.data()), words.size() * 4));
}

TEST_F(DbCheck, ProblemsSayWhatKindOfFaultTheyAre) {
  put("I2", "0 @I2@ INDI\n1 NAME Eva /Elm/\n1 SEX F\n1 SOUR @S9@\n");
  put("I3", "0 @I3@ INDI\n2 NAME Cain /Ash/\n");
  std::map<DbFault, int> faults;
  for (const DbProblem& p : check_database()) ++faults[p.fault];
  // I3 cannot be read, so F1's CHIL line leads nowhere, as does I2's
  // SOUR; neither names F1 back; Eva is not filed and neither Eve nor Cain
  // is backed.
  EXPECT_EQ(faults, (std::map<DbFault, int>{{DbFault::record, 1},
                                            {DbFault::pointer, 2},
                                            {DbFault::link, 2},
                                            {DbFault::index, 3}}));
}

TEST_F(DbCheck, TheKeysTheXrefsFileWouldIssue) {
  // Sound: I1-I3, F1 and S1 in use; I4 was issued for a record never
  // stored (a change stopped short), and F2 taken back.
  put_xrefs(db.path(), {1, 2, 1, 1, 1, 5, 3, 2, 1, 2, 1});
  EXPECT_EQ(database_problems(), "");
  struct Case {
    const char* what;
    std::vector<std::int32_t> words;
    const char* want;
  } cases[] = {
      {"keys issued again", {1, 1, 1, 1, 1, 3, 1, 1, 1, 1},
       "F1: the xrefs file would issue this key again (it issues F1 next).\n"
       "I3: the xrefs file would issue this key again (it issues I3 next).\n"
       "S1: the xrefs file would issue this key again (it issues S1 next).\n"},
      {"a live key free for reuse", {3, 1, 1, 1, 1, 4, 2, 4, 2, 1, 2, 1},
       "I2: the xrefs file holds this key as free for reuse.\n"
       "xrefs: the free key number I4 was never issued.\n"},
      {"a key free twice", {4, 1, 1, 1, 1, 5, 0, 4, 4, 2, 1, 2, 1},
       "xrefs: the free key number I0 was never issued.\n"
       "xrefs: the free key I4 is listed more than once.\n"},
      {"a file cut short", {1, 1, 1, 1, 1, 4, 2, 1, 2},
       "xrefs: the file of record keys cannot be read.\n"},
      {"a count below one", {0, 1, 1, 1, 1, 4, 2, 1, 2, 1},
       "xrefs: the file of record keys cannot be read.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_xrefs(db.path(), c.words);
    EXPECT_EQ(database_problems(), c.want);
    for (const DbProblem& p : check_database()) EXPECT_EQ(p.fault, DbFault::keys);
  }
  put_xrefs(db.path(), {1, 2, 1, 1, 1, 5, 3, 2, 1, 2, 1});
}

TEST_F(DbCheck, ADamagedRecordStoreIsTheOneProblem) {
  // The largest file of the store, the block holding the records, loses
  // its last byte.
  std::filesystem::path block;
  for (const auto& e : std::filesystem::recursive_directory_iterator(db.path()))
    if (e.is_regular_file() && e.path().parent_path() != db.path() &&
        (block.empty() || e.file_size() > std::filesystem::file_size(block)))
      block = e.path();
  ASSERT_FALSE(block.empty());
  std::filesystem::resize_file(block, std::filesystem::file_size(block) - 1);
  const std::string found = database_problems();
  EXPECT_EQ(found.rfind("The record store is damaged: ", 0), 0u) << found;
  EXPECT_EQ(std::count(found.begin(), found.end(), '\n'), 1) << found;
  EXPECT_EQ(check_database()[0].fault, DbFault::store);
}

TEST_F(DbCheck, RecordsAreReadAsTheProgramReadsThem) {
  // Lines of every form: the check finds a record unreadable exactly when
  // the program cannot read it, and finds its pointers however written.
  const char* texts[] = {
      "0 @S1@ SOUR\n1 REFN s-1\n1 TITL Book\n",
      "0 @S1@ SOUR\n1 REFN s-1\n1  TITL two blanks\n",
      "0 @S1@ SOUR\n1 REFN s-1\n1\tTITL a tab\n",
      "0 @S1@ SOUR\n1 REFN s-1\n1 TITL trailing  \r\n",
      "  0 @S1@ SOUR\n1 REFN s-1\n",
      "0 @S1@ SOUR\n1 REFN s-1\n\n1 TITL after an empty line\n",
      "0 @S1@ SOUR\n1 REFN s-1\n001 TITL\n002 DATE x\n",
      "0 @S1@ SOUR\n1 REFN s-1\n1 @\n",
      "0 @S1@ SOUR\n1 REFN s-1\n1 @@ X\n",
      "0 @S1@ SOUR\n1 REFN s-1\n1 @N1@NOTE\n",
      "0 @S1@ SOUR\n1 REFN s-1\n1\n",
      "0 @S1@ SOUR\n1 REFN s-1\n2 TITL too deep\n",
      "0 @S1@ SOUR\n1 REFN s-1\n1 TITL",
      "0 @S1@ SOUR\n1 REFN s-1\n0 @S2@ NOTE a second record\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    put("S1", text);
    NODE tree = string_to_node(std::string(text));
    const bool readable = tree != nullptr;
    free_nodes(tree);
    const std::string found = database_problems();
    EXPECT_EQ(found.find("S1: the record cannot be read.") == std::string::npos, readable) << found;
  }
  // Pointers written in any form count.
  put("S1", "0 @S1@ SOUR\n1 REFN s-1\n1  NOTE   @S9@\n");
  EXPECT_EQ(database_problems(), "S1: NOTE @S9@ leads to no record.\n");
  put("S1", "0 @S1@ SOUR\n1 REFN s-1\n1 NOTE @S0009@\n1 NOTE @S123456789@\n");
  EXPECT_EQ(database_problems(),
            "S1: NOTE @S0009@ leads to no record.\nS1: NOTE @S123456789@ leads to no record.\n");
}

}  // namespace
