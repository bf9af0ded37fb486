/*
 * Checks that a person or family record can be taken apart into groups of lines and put together
 * again. split_indi and split_fam unlink the children of the root into one sibling chain per group
 * and leave the root without children. join_indi and join_fam link the chains back in a fixed
 * order, so a round trip can reorder the lines. Between the two steps the root no longer reaches
 * the groups, and a group that is not joined again must be freed separately.
 */
#include <gtest/gtest.h>

#include <string>

#include "gedlib/record_split.h"
#include "name_test_util.h"

namespace {

// The tags and values of a group, as "TAG value" separated by "|".
std::string group(NODE chain) {
  // The walk follows siblings alone, so sub-lines such as the DATE under BIRT do not show in the
  // text.
  std::string out;
  for (NODE n = chain; n; n = n->n_sibling) {
    if (!out.empty()) out += '|';
    out += n->n_tag;
    if (!n->n_val.empty()) out += " " + n->n_val;
  }
  return out;
}

// SEX and REFN appear twice and the NAME and FAMS lines are scattered, to tell groups that gather
// every line from those that take just the first.
constexpr const char* person =
    "0 @I1@ INDI\n"
    "1 SEX M\n"
    "1 FAMS @F1@\n"
    "1 NAME A /B/\n"
    "1 BIRT\n"
    "2 DATE 1900\n"
    "1 REFN r1\n"
    "1 FAMC @F2@\n"
    "1 SEX F\n"
    "1 NAME C /D/\n"
    "1 REFN r2\n"
    "1 FAMS @F3@\n";

TEST(SplitIndi, Groups) {
  NodePtr indi = tree(person);
  NODE name, refn, sex, body, famc, fams;
  split_indi(indi.get(), &name, &refn, &sex, &body, &famc, &fams);
  EXPECT_EQ(indi->n_child, nullptr);
  EXPECT_EQ(group(name), "NAME A /B/|NAME C /D/");
  EXPECT_EQ(group(refn), "REFN r1");
  EXPECT_EQ(group(sex), "SEX M");
  // Later REFN and SEX lines stay in the body, in record order.
  EXPECT_EQ(group(body), "BIRT|SEX F|REFN r2");
  EXPECT_EQ(group(famc), "FAMC @F2@");
  EXPECT_EQ(group(fams), "FAMS @F1@|FAMS @F3@");
  EXPECT_EQ(body->n_child->n_val, "1900");  // sub-lines go with their line
  EXPECT_EQ(name->n_parent, indi.get());    // parents are left as they were

  join_indi(indi.get(), name, refn, sex, body, famc, fams);
  // The joined order is fixed, not the original one: SEX, once the first line, now follows REFN.
  // The second SEX and REFN belong to the body and stay behind BIRT.
  EXPECT_EQ(child_tags(indi.get()), "NAME NAME REFN SEX BIRT SEX REFN FAMC FAMS FAMS");
  EXPECT_EQ(node_to_string(indi.get()),
            "0 @I1@ INDI\n1 NAME A /B/\n1 NAME C /D/\n1 REFN r1\n1 SEX M\n1 BIRT\n2 DATE 1900\n"
            "1 SEX F\n1 REFN r2\n1 FAMC @F2@\n1 FAMS @F1@\n1 FAMS @F3@\n");
}

TEST(SplitIndi, EmptyGroupsAreNull) {
  NodePtr indi = tree("0 @I1@ INDI\n1 NAME A\n");
  NODE name, refn, sex, body, famc, fams;
  // The pointers are not initialized here, so the split must set each of them, to null where the
  // record has no such line. The join then takes them as they are.
  split_indi(indi.get(), &name, &refn, &sex, &body, &famc, &fams);
  EXPECT_EQ(group(name), "NAME A");
  EXPECT_EQ(refn, nullptr);
  EXPECT_EQ(sex, nullptr);
  EXPECT_EQ(body, nullptr);
  EXPECT_EQ(famc, nullptr);
  EXPECT_EQ(fams, nullptr);
  join_indi(indi.get(), name, refn, sex, body, famc, fams);
  EXPECT_EQ(child_tags(indi.get()), "NAME");
}

TEST(JoinIndi, SetsTheParentOfLinesFromAnotherTree) {
  NodePtr indi = tree("0 @I1@ INDI\n1 NAME A\n");
  NodePtr other = tree("0 @I9@ INDI\n1 FAMC @F1@\n1 FAMC @F2@\n");
  NODE famc = other->n_child;
  // The chain is cut from its old root before it is joined, or two trees would hold the same
  // nodes.
  other->n_child = nullptr;
  NODE name, refn, sex, body, f, s;
  split_indi(indi.get(), &name, &refn, &sex, &body, &f, &s);
  join_indi(indi.get(), name, nullptr, nullptr, nullptr, famc, nullptr);
  EXPECT_EQ(child_tags(indi.get()), "NAME FAMC FAMC");
  // A split leaves parent pointers alone, so for the FAMC lines that came from the other tree the
  // join has to set them.
  for (NODE n = indi->n_child; n; n = n->n_sibling) EXPECT_EQ(n->n_parent, indi.get());
}

TEST(SplitFam, Groups) {
  NodePtr fam = tree(
      "0 @F1@ FAM\n1 CHIL @I3@\n1 MARR\n1 REFN x\n1 HUSB @I1@\n1 CHIL @I4@\n"
      "1 WIFE @I2@\n1 REFN y\n");
  NODE refn, husb, wife, chil, rest;
  split_fam(fam.get(), &refn, &husb, &wife, &chil, &rest);
  EXPECT_EQ(fam->n_child, nullptr);
  EXPECT_EQ(group(refn), "REFN x");
  EXPECT_EQ(group(husb), "HUSB @I1@");
  EXPECT_EQ(group(wife), "WIFE @I2@");
  EXPECT_EQ(group(chil), "CHIL @I3@|CHIL @I4@");
  EXPECT_EQ(group(rest), "MARR|REFN y");
  join_fam(fam.get(), refn, husb, wife, chil, rest);
  // The remaining lines come before the children, although chil stands before rest in the argument
  // list.
  EXPECT_EQ(child_tags(fam.get()), "REFN HUSB WIFE MARR REFN CHIL CHIL");
}

TEST(SplitFam, ChildrenComeLast) {
  NodePtr fam = tree("0 @F1@ FAM\n1 CHIL @I3@\n1 MARR\n1 HUSB @I1@\n");
  NODE refn, husb, wife, chil, rest;
  split_fam(fam.get(), &refn, &husb, &wife, &chil, &rest);
  join_fam(fam.get(), refn, husb, wife, chil, rest);
  EXPECT_EQ(child_tags(fam.get()), "HUSB MARR CHIL");
  // Any group may be missing; the first one present becomes the first line.
  split_fam(fam.get(), &refn, &husb, &wife, &chil, &rest);
  join_fam(fam.get(), nullptr, nullptr, nullptr, chil, nullptr);
  EXPECT_EQ(child_tags(fam.get()), "CHIL");
  // These two groups were left out of the last join, so they are no longer part of the tree and
  // have to be freed here.
  free_nodes(husb);
  free_nodes(rest);
}

TEST(SplitDeathTest, MisuseIsFatal) {
  NodePtr fam = tree("0 @F1@ FAM\n1 HUSB @I1@\n");
  NodePtr indi = tree("0 @I1@ INDI\n1 SEX M\n");
  NODE a, b, c, d, e, f;
  // Each function accepts its own kind of record: a family given to the person functions ends the
  // program.
  EXPECT_DEATH(split_indi(fam.get(), &a, &b, &c, &d, &e, &f), "");
  EXPECT_DEATH(join_indi(fam.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
               "");
  // A person is joined only with a name group that starts with a NAME line.
  EXPECT_DEATH(join_indi(indi.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
               "");
  // The group passed as names starts with the SEX line, which is refused just as a missing name
  // group is.
  EXPECT_DEATH(join_indi(indi.get(), indi->n_child, nullptr, nullptr, nullptr, nullptr, nullptr),
               "");
}

}  // namespace
