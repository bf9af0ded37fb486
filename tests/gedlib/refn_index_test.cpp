/*
 * Exercises the index from a reference text to record keys, first as stored bytes and then through
 * the link resolver built on it. add_refn and remove_refn edit index records in the open database
 * BTR, and get_refns reads them back. resolve_links and refn_to_record go one step further, from a
 * reference to the record filed under it. The Resolve fixture stores its records first and files
 * their references with separate add_refn calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gedlib/cache.h"
#include "gedlib/refn_index.h"
#include "name_test_util.h"
#include "scratch_db.h"

namespace {

using Strings = std::vector<std::string>;

// The key is a plain 8-byte array that may hold zero bytes, so the length is given instead of
// being found from a terminator.
std::string key_text(const RKEY& k) { return std::string(k.r_rkey, 8); }

// The member db is built before the constructor body runs, so BTR is already open when init_caches
// is called.
class RefnIndex : public ::testing::Test {
 protected:
  RefnIndex() { init_caches(); }
  ScratchDb db;
};

// References that agree in their first two characters share a key: "smith-12" and "sm" both give
// "Rsm" after the blanks. A reference shorter than two characters is filled up with zero bytes.
TEST(RefnKey, FivespacesRAndTwoCharacters) {
  EXPECT_EQ(key_text(refn2rkey("smith-12")), "     Rsm");
  EXPECT_EQ(key_text(refn2rkey("sm")), "     Rsm");
  EXPECT_EQ(key_text(refn2rkey("a")), std::string("     Ra\0", 8));
  EXPECT_EQ(key_text(refn2rkey("")), std::string("     R\0\0", 8));
}

TEST_F(RefnIndex, RecordLayout) {
  add_refn("smith-12", "I12");
  add_refn("sm", "F3");
  // Count, keys right-justified in 8 columns, offsets, then the texts with their terminators.
  // "smith-12" and its zero byte take 9 bytes, so "sm" starts at offset 9, and its 3 bytes bring
  // the text to 12.
  std::string expect = int_bytes(2) + "     I12" + "      F3" + int_bytes(0) + int_bytes(9) +
                       std::string("smith-12\0sm\0", 12);
  EXPECT_EQ(getrecord(BTR, refn2rkey("sm")), expect);
}

// Both references lie in one index record, so a lookup has to compare the full text and not just
// find the key.
TEST_F(RefnIndex, ReferencesMatchWhole) {
  add_refn("smith-12", "I12");
  add_refn("sm", "I4");
  EXPECT_EQ(get_refns("sm", 0), Strings{"I4"});
  EXPECT_EQ(get_refns("smith-12", 0), Strings{"I12"});
  EXPECT_TRUE(get_refns("Smith-12", 0).empty());  // case counts
  EXPECT_TRUE(get_refns("smith", 0).empty());
  EXPECT_TRUE(get_refns("", 0).empty());
  EXPECT_TRUE(get_refns("zz", 0).empty());
}

TEST_F(RefnIndex, TheLetterChoosesTheRecordType) {
  add_refn("abc", "F1");
  add_refn("abc", "I2");
  add_refn("abc", "S3");
  add_refn("abc", "I10");
  EXPECT_EQ(get_refns("abc", 'I'), (Strings{"I2", "I10"}));
  EXPECT_EQ(get_refns("abc", 'F'), Strings{"F1"});
  // Letter 0 takes every record type. I10 comes after I2 and S3, which a plain text sort of the
  // keys would not give.
  EXPECT_EQ(get_refns("abc", 0), (Strings{"F1", "I2", "S3", "I10"}));
  EXPECT_TRUE(get_refns("abc", 'X').empty());
}

TEST_F(RefnIndex, FiledOnceAndRemovedToAnEmptyRecord) {
  add_refn("r1", "I1");
  add_refn("r1", "I1");
  EXPECT_EQ(get_refns("r1", 0), Strings{"I1"});
  // The result tells whether this exact pair of reference and key was there to remove; another key
  // under the same reference does not count.
  EXPECT_FALSE(remove_refn("r1", "I2"));
  EXPECT_TRUE(remove_refn("r1", "I1"));
  EXPECT_FALSE(remove_refn("r1", "I1"));
  // Removing the last entry leaves a record with a count of zero; the index record itself is not
  // deleted.
  EXPECT_EQ(getrecord(BTR, refn2rkey("r1")), int_bytes(0));
  EXPECT_TRUE(get_refns("r1", 0).empty());

  EXPECT_FALSE(remove_refn("qq", "I1"));
  EXPECT_FALSE(isrecord(BTR, refn2rkey("qq")));
  // An empty reference is accepted with true, yet nothing is filed for it.
  EXPECT_TRUE(add_refn("", "I1"));
  EXPECT_FALSE(isrecord(BTR, refn2rkey("")));
}

TEST(Links, SymbolicLinksAndRecordLetters) {
  EXPECT_TRUE(symbolic_link("<a>"));
  EXPECT_TRUE(symbolic_link("<fam smith 1>"));
  EXPECT_FALSE(symbolic_link("<>"));
  EXPECT_FALSE(symbolic_link("<a"));
  EXPECT_FALSE(symbolic_link("a>"));
  EXPECT_FALSE(symbolic_link("@I1@"));
  EXPECT_FALSE(symbolic_link(""));

  struct Case {
    const char* tag;
    int letter;
  };
  const Case cases[] = {{"FATH", 'I'}, {"MOTH", 'I'}, {"HUSB", 'I'}, {"WIFE", 'I'},
                        {"CHIL", 'I'}, {"FAMC", 'F'}, {"FAMS", 'F'}, {"SOUR", 'S'},
                        {"NOTE", 0},   {"INDI", 0},   {"husb", 0}};
  for (const Case& c : cases) EXPECT_EQ(record_letter(c.tag), c.letter) << c.tag;
}

class Resolve : public RefnIndex {
 protected:
  Resolve() {
    put_record("I12", "0 @I12@ INDI\n1 NAME John /Smith/\n1 REFN smith-12\n");
    put_record("F1", "0 @F1@ FAM\n1 REFN fam-1\n");
    put_record("S2", "0 @S2@ SOUR\n1 REFN census-of-eighteen-eighty-one\n");
    add_refn("smith-12", "I12");
    add_refn("fam-1", "F1");
    add_refn("census-of-eighteen-eighty-one", "S2");
  }
};

TEST_F(Resolve, LinksBecomeKeysWhereTheRecordIsFound) {
  NodePtr fam = tree(
      "0 @F9@ FAM\n"
      "1 HUSB <smith-12>\n"
      "1 WIFE <nobody>\n"
      "1 CHIL <fam-1>\n"
      "1 NOTE <smith-12>\n"
      "1 MARR\n"
      "2 SOUR <census-of-eighteen-eighty-one>\n"
      "0 @I30@ INDI\n"
      "1 FAMC <fam-1>\n"
      "1 FAMS <>\n");
  // A stale value, to show that resolve_links starts its own count; the two trees below have 10
  // nodes together.
  tlineno = 99;
  EXPECT_EQ(resolve_links(fam.get()), fam.get());
  EXPECT_EQ(tlineno, 10);  // every node visited, siblings of the root too
  NODE n = fam->n_child;
  // Each assignment to n below steps to the next sibling, so these checks depend on their order.
  EXPECT_EQ(n->n_val, "@I12@");
  EXPECT_EQ((n = n->n_sibling)->n_val, "<nobody>");
  EXPECT_EQ((n = n->n_sibling)->n_val, "<fam-1>");  // a family is not a person
  EXPECT_EQ((n = n->n_sibling)->n_val, "<smith-12>");  // NOTE links nothing
  EXPECT_EQ((n = n->n_sibling)->n_child->n_val, "@S2@");
  NODE indi = fam->n_sibling;
  EXPECT_EQ(indi->n_child->n_val, "@F1@");
  EXPECT_EQ(indi->n_child->n_sibling->n_val, "<>");
}

TEST_F(Resolve, RecordOfAReference) {
  NODE rec = refn_to_record("smith-12", 'I');
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->n_xref, "@I12@");
  // Letter 0 finds nothing here, although get_refns takes it as any type.
  EXPECT_EQ(refn_to_record("smith-12", 0), nullptr);
  EXPECT_EQ(refn_to_record("smith-12", 'F'), nullptr);
  EXPECT_EQ(refn_to_record("", 'I'), nullptr);
}

// A reference left behind by a deleted record does not stop the program;
// the next live record filed under it is used.
TEST_F(Resolve, DeletedRecordsAreSkipped) {
  put_record("I7", "DELE\n");
  put_record("I8", "0 @I8@ INDI\n1 NAME Eight\n");
  add_refn("twin", "I7");
  add_refn("twin", "I8");
  add_refn("ghost", "I7");
  add_refn("gone", "I9");  // no record at all
  // I7 was filed first under "twin", so the lookup has to pass over it to reach I8.
  NODE rec = refn_to_record("twin", 'I');
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->n_xref, "@I8@");
  EXPECT_EQ(refn_to_record("ghost", 'I'), nullptr);
  EXPECT_EQ(refn_to_record("gone", 'I'), nullptr);
  NodePtr fam = tree("0 @F2@ FAM\n1 HUSB <ghost>\n");
  resolve_links(fam.get());
  EXPECT_EQ(fam->n_child->n_val, "<ghost>");
}

}  // namespace
