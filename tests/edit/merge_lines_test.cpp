// Combining the lines of two records for a merge: trees alike in any
// order, the kept record's lines first, link lines kept once, and the
// children of two families in birth order.
#include "edit/merge_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "edit_fixture.h"

namespace {

// The lines of text as a chain ("" for none).
NodePtr lines(const char* text) {
  return NodePtr(*text ? string_to_node(std::string(text)) : nullptr);
}
// The text of a chain of level-1 lines (which it frees).
std::string text_of(NODE chain) {
  NodePtr owned(chain);
  std::string out;
  if (owned) swrite_nodes(1, owned.get(), out);
  return out;
}

TEST(MergeLines, TreesAlikeInAnyOrder) {
  struct Case {
    const char* a;
    const char* b;
    bool alike;
  } cases[] = {
      {"1 NAME A /B/\n", "1 NAME A /B/\n", true},
      {"1 NAME A /B/\n", "1 TITL A /B/\n", false},
      {"1 BIRT\n", "1 BIRT Y\n", false},
      {"1 BIRT\n2 DATE 1900\n2 PLAC Salem\n", "1 BIRT\n2 PLAC Salem\n2 DATE 1900\n", true},
      {"1 BIRT\n2 DATE 1900\n", "1 BIRT\n2 DATE 1900\n2 PLAC Salem\n", false},
      {"1 BIRT\n2 DATE 1900\n3 TIME 10\n", "1 BIRT\n2 DATE 1900\n3 TIME 11\n", false},
      // One sub-line of b may serve several of a.
      {"1 X\n2 Y\n2 Y\n", "1 X\n2 Y\n2 Z\n", true},
  };
  for (const Case& c : cases) {
    NodePtr a = lines(c.a), b = lines(c.b);
    EXPECT_EQ(iso_tree(a.get(), b.get()), c.alike) << c.a << "~" << c.b;
  }
  NodePtr one = lines("1 X\n");
  EXPECT_TRUE(iso_tree(nullptr, nullptr));
  EXPECT_FALSE(iso_tree(one.get(), nullptr));
}

TEST(MergeLines, TheKeptLinesComeFirstAndTheOthersOnlyWhereNew) {
  NodePtr old_names = lines("1 NAME A /B/\n1 NAME C /D/\n1 NAME A /B/\n");
  NodePtr kept_names = lines("1 NAME A /B/\n1 NAME E /F/\n");
  // Each kept line stands for one old line alike to it.
  EXPECT_EQ(text_of(unique_nodes(old_names.get(), kept_names.get())),
            "1 NAME A /B/\n1 NAME E /F/\n1 NAME C /D/\n1 NAME A /B/\n");
  NodePtr old_birth = lines("1 BIRT\n2 PLAC Salem\n2 DATE 1900\n");
  NodePtr kept_birth = lines("1 BIRT\n2 DATE 1900\n2 PLAC Salem\n");
  EXPECT_EQ(text_of(unique_nodes(old_birth.get(), kept_birth.get())),
            "1 BIRT\n2 DATE 1900\n2 PLAC Salem\n");
  EXPECT_EQ(text_of(unique_nodes(old_birth.get(), nullptr)), "1 BIRT\n2 PLAC Salem\n2 DATE 1900\n");
  EXPECT_EQ(text_of(unique_nodes(nullptr, nullptr)), "");

  // Links: once for each record named, as the kept record holds them.
  NodePtr old_famc = lines("1 FAMC @F1@\n2 PEDI birth\n1 FAMC @F2@\n");
  NodePtr kept_famc = lines("1 FAMC @F3@\n1 FAMC @F1@\n");
  EXPECT_EQ(text_of(unique_links(old_famc.get(), kept_famc.get())),
            "1 FAMC @F3@\n1 FAMC @F1@\n1 FAMC @F2@\n");
  EXPECT_EQ(text_of(remove_dupes(old_famc.get(), kept_famc.get())), "1 FAMC @F2@\n");
}

class SortChildren : public EditFixture {
 protected:
  // Births: Ann (I3) 1922, Bob (I4) 1920, Cal (I5) none, Hal (I12) 1918,
  // Ida (I13) christened 1921, Jon (I14) 1925, Kay (I15) 1920.
  void SetUp() override {
    load(kFamilies,
         "0 @I12@ INDI\n1 NAME Hal /Smith/\n1 BIRT\n2 DATE 3 MAR 1918\n"
         "0 @I13@ INDI\n1 NAME Ida /Smith/\n1 CHR\n2 DATE 1921\n"
         "0 @I14@ INDI\n1 NAME Jon /Smith/\n1 BIRT\n2 DATE ABT 1925\n"
         "0 @I15@ INDI\n1 NAME Kay /Smith/\n1 BIRT\n2 DATE 1920\n");
  }
  static std::string sorted(const char* old_children, const char* kept_children) {
    NodePtr a = lines(old_children), b = lines(kept_children);
    return text_of(sort_children(a.get(), b.get()));
  }
};

TEST_F(SortChildren, BothFamiliesInBirthOrder) {
  struct Case {
    const char* old_children;
    const char* kept_children;
    const char* merged;
  } cases[] = {
      {"1 CHIL @I12@\n1 CHIL @I13@\n1 CHIL @I14@\n", "1 CHIL @I4@\n1 CHIL @I3@\n",
       "1 CHIL @I12@\n1 CHIL @I4@\n1 CHIL @I13@\n1 CHIL @I3@\n1 CHIL @I14@\n"},
      // An undated child is taken as soon as it heads its list.
      {"1 CHIL @I5@\n1 CHIL @I12@\n", "1 CHIL @I4@\n", "1 CHIL @I5@\n1 CHIL @I12@\n1 CHIL @I4@\n"},
      {"1 CHIL @I12@\n", "1 CHIL @I5@\n1 CHIL @I4@\n", "1 CHIL @I5@\n1 CHIL @I12@\n1 CHIL @I4@\n"},
      // At equal years the kept family's child comes first.
      {"1 CHIL @I15@\n", "1 CHIL @I4@\n", "1 CHIL @I4@\n1 CHIL @I15@\n"},
      // A child of both families once, with the kept family's line.
      {"1 CHIL @I3@\n2 NOTE old\n1 CHIL @I12@\n", "1 CHIL @I3@\n",
       "1 CHIL @I12@\n1 CHIL @I3@\n"},
      {"", "1 CHIL @I3@\n", "1 CHIL @I3@\n"},
      {"1 CHIL @I3@\n", "", "1 CHIL @I3@\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sorted(c.old_children, c.kept_children), c.merged)
        << c.old_children << "+" << c.kept_children;
}

}  // namespace
