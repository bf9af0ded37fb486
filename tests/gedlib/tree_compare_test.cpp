// Comparing record trees.
#include "gedlib/tree_compare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A root key such as @I1@ does not count, but tags, values, order and depth do. Each case is tried
// in both directions, so a tree that merely begins like the other is caught whichever comes first.
TEST(TreeCompare, EqualTreeComparesTagsValuesAndChildrenNotKeys) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"0 @I1@ INDI\n1 NAME A\n2 SURN B\n", "0 @I9@ INDI\n1 NAME A\n2 SURN B\n", true},
      {"0 INDI\n1 NAME A\n", "0 INDI\n1 NAME B\n", false},
      {"0 INDI\n1 NAME A\n", "0 INDI\n1 NAME\n", false},           // a value and none
      {"0 INDI\n1 NAME A\n", "0 INDI\n1 NAME A\n1 SEX M\n", false},  // one line more
      {"0 INDI\n1 NAME A\n2 SURN B\n", "0 INDI\n1 NAME A\n", false},
      {"0 INDI\n1 NAME A\n1 SEX M\n", "0 INDI\n1 SEX M\n1 NAME A\n", false},  // order counts
      {"0 INDI\n1 BIRT\n2 DATE 1\n", "0 INDI\n1 BIRT\n2 PLAC 1\n", false},
      {"0 SOUR\n0 SOUR\n", "0 SOUR\n", false},  // the chains of records too
  };
  for (const Case& c : cases) {
    NODE a = string_to_node(std::string(c.a)), b = string_to_node(std::string(c.b));
    EXPECT_EQ(equal_tree(a, b), c.equal) << c.a << "--\n" << c.b;
    EXPECT_EQ(equal_tree(b, a), c.equal) << c.a << "--\n" << c.b;
    // The comparison leaves both trees with the caller, who has to free them.
    free_nodes(a);
    free_nodes(b);
  }
  // Two null trees are equal, while null and a real tree are not.
  EXPECT_TRUE(equal_tree(nullptr, nullptr));
  NODE one = string_to_node(std::string("0 INDI\n1 NAME A\n"));
  EXPECT_FALSE(equal_tree(one, nullptr));
  // equal_node looks at one line only.
  NODE other = string_to_node(std::string("0 INDI\n1 NAME B\n"));
  // The roots match because both are INDI without a value; their NAME lines differ in the value, A
  // against B.
  EXPECT_TRUE(equal_node(one, other));
  EXPECT_FALSE(equal_node(one->n_child, other->n_child));
  free_nodes(one);
  free_nodes(other);
}

}  // namespace
