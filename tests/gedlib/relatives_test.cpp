// Sequences of relatives of one person or family and of sets of persons.
#include "gedlib/relatives.h"

#include <gtest/gtest.h>

#include <string>

#include "gedlib/nav.h"
#include "support/strings.h"
#include "tests/gedlib/nav_db.h"

namespace {

// The values make results traceable: most functions on sets pass the value of an input person on
// to the relatives found through that person, so "I5=2" means I5 was reached from the second
// input.
class Relatives : public NavDb {
 protected:
  // A sequence of persons, each valued with its position from 1.
  static IndiseqPtr set_of(const Keys& ks) {
    IndiseqPtr seq = create_indiseq();
    long v = 0;
    for (const auto& k : ks) append_indiseq(seq.get(), k, "", ++v, true);
    return seq;
  }
};
using RelativesDeathTest = Relatives;

// These functions take one record and return null when there is nothing to list. The functions on
// sets, tested further down, return an empty sequence instead, and null just for null input.
TEST_F(Relatives, OfOnePerson) {
  put_smiths();
  NODE john = key_to_indi("I1"), ann = key_to_indi("I3");
  // Children follow the order of the person's families: I3 and I4 from F1, then I6 from F2.
  EXPECT_EQ(keys(indi_to_children(john).get()), (Keys{"I3", "I4", "I6"}));
  // A spouse is valued with the number of the family that gave it: I2 through F1, I5 through F2.
  EXPECT_EQ(keyvals(indi_to_spouses(john).get()), (Keys{"I2=1", "I5=2"}));
  EXPECT_EQ(keyvals(indi_to_spouses(key_to_indi("I2")).get()), (Keys{"I1=1"}));
  EXPECT_EQ(keys(indi_to_fathers(ann).get()), (Keys{"I1"}));
  EXPECT_EQ(keys(indi_to_mothers(ann).get()), (Keys{"I2"}));
  // With true, the families are those the person is a spouse in, each valued with the number of
  // the other spouse: F1 has I2, F2 has I5.
  EXPECT_EQ(keyvals(indi_to_families(john, true).get()), (Keys{"F1=2", "F2=5"}));
  EXPECT_EQ(keyvals(indi_to_families(ann, false).get()), (Keys{"F1=1"}));
  IndiseqPtr fams = indi_to_families(john, true);
  EXPECT_EQ((*fams)[0].s_nam, "");  // family keys carry no names
  IndiseqPtr kids = indi_to_children(john);
  EXPECT_EQ((*kids)[0].s_nam, "Ann /Smith/");
  EXPECT_TRUE((*kids)[0].s_val.empty());

  // Nothing to find: null.
  EXPECT_EQ(indi_to_children(ann), nullptr);
  EXPECT_EQ(indi_to_spouses(ann), nullptr);
  EXPECT_EQ(indi_to_fathers(john), nullptr);
  EXPECT_EQ(indi_to_mothers(john), nullptr);
  EXPECT_EQ(indi_to_families(john, false), nullptr);
  EXPECT_EQ(indi_to_families(ann, true), nullptr);
  EXPECT_EQ(indi_to_children(nullptr), nullptr);
  EXPECT_EQ(indi_to_spouses(nullptr), nullptr);
  EXPECT_EQ(indi_to_families(nullptr, true), nullptr);
  EXPECT_EQ(fam_to_children(nullptr), nullptr);
}

TEST_F(Relatives, OfOneFamily) {
  put_smiths();
  // F7 has two husbands and two wives, and every such line is to be listed. I1's own record does
  // not name F7, so the result must come from the family's lines.
  put("0 @F7@ FAM|1 HUSB @I1@|1 HUSB @I4@|1 WIFE @I2@|1 WIFE @I5@|1 CHIL @I6@|1 CHIL @I6@");
  NODE f7 = key_to_fam("F7");
  EXPECT_EQ(keys(fam_to_fathers(f7).get()), (Keys{"I1", "I4"}));
  EXPECT_EQ(keys(fam_to_mothers(f7).get()), (Keys{"I2", "I5"}));
  EXPECT_EQ(keys(fam_to_children(f7).get()), (Keys{"I6", "I6"}));  // met twice, listed twice
  put("0 @F8@ FAM|1 MARR");
  // A family with lines but no relatives gives null, the same as a missing family.
  EXPECT_EQ(fam_to_children(key_to_fam("F8")), nullptr);
  EXPECT_EQ(fam_to_fathers(key_to_fam("F8")), nullptr);
}

TEST_F(Relatives, SpousesByTheSexOfThePerson) {
  put_all({
      "0 @I1@ INDI|1 NAME Man /Twice/|1 SEX M|1 FAMS @F1@|1 FAMS @F2@|1 FAMS @F3@",
      "0 @I2@ INDI|1 NAME Wife /One/|1 SEX F|1 FAMS @F1@",
      "0 @I3@ INDI|1 NAME Wife /Two/|1 SEX F|1 FAMS @F2@",
      "0 @I4@ INDI|1 NAME Who /Knows/|1 FAMS @F4@",
      "0 @I5@ INDI|1 NAME Her /Man/|1 SEX M|1 FAMS @F4@",
      "0 @F1@ FAM|1 HUSB @I1@|1 WIFE @I2@",
      "0 @F2@ FAM|1 HUSB @I1@|1 WIFE @I3@",
      "0 @F3@ FAM|1 HUSB @I1@",  // no wife: adds nothing
      "0 @F4@ FAM|1 HUSB @I5@|1 WIFE @I4@",
      "0 @I6@ INDI|1 NAME Also /Unknown/|1 FAMS @F5@",
      "0 @I7@ INDI|1 NAME His /Wife/|1 SEX F|1 FAMS @F5@",
      "0 @F5@ FAM|1 HUSB @I6@|1 WIFE @I7@",
  });
  EXPECT_EQ(keyvals(indi_to_spouses(key_to_indi("I1")).get()), (Keys{"I2=1", "I3=2"}));
  // F3 has no wife, so it gave no spouse above, but it still counts as a family here, with 0 in
  // place of a spouse number.
  EXPECT_EQ(keyvals(indi_to_families(key_to_indi("I1"), true).get()),
            (Keys{"F1=2", "F2=3", "F3=0"}));
  // Sex unknown: the spouse is the other side of the family, so a husband
  // of unknown sex has his wife as spouse, not himself.
  EXPECT_EQ(keyvals(indi_to_spouses(key_to_indi("I4")).get()), (Keys{"I5=4"}));
  EXPECT_EQ(keyvals(indi_to_spouses(key_to_indi("I6")).get()), (Keys{"I7=5"}));
  EXPECT_EQ(keyvals(indi_to_families(key_to_indi("I6"), true).get()), (Keys{"F5=7"}));
  IndiseqPtr set = set_of({"I1", "I4"});
  // The values are now positions in the input, not family numbers: I2 and I3 come from I1 at
  // position 1, I5 from I4 at position 2.
  EXPECT_EQ(keyvals(spouse_indiseq(set.get()).get()), (Keys{"I2=1", "I3=1", "I5=2"}));
}

TEST_F(Relatives, ParentsChildrenAndSpousesOfASet) {
  put_smiths();
  IndiseqPtr kids = set_of({"I3", "I6", "I4"});
  // I1 is reached from all three children but is listed once, with the value of the first. I5 is
  // the mother of I6 alone, hence the 2.
  EXPECT_EQ(keyvals(parent_indiseq(kids.get()).get()), (Keys{"I1=1", "I2=1", "I5=2"}));
  IndiseqPtr parents = set_of({"I2", "I1", "I5"});
  // I3 and I4 are met first through I2 and keep her 1; I6 is first met through I1 at position 2,
  // before I5 is looked at.
  EXPECT_EQ(keyvals(child_indiseq(parents.get()).get()), (Keys{"I3=1", "I4=1", "I6=2"}));
  // Being in the input does not keep a person out of the result: these three are one another's
  // spouses.
  EXPECT_EQ(keyvals(spouse_indiseq(parents.get()).get()), (Keys{"I1=1", "I2=2", "I5=2"}));
  IndiseqPtr none = set_of({"I1"});
  EXPECT_EQ(parent_indiseq(none.get())->is_size(), 0);  // empty, not null
  IndiseqPtr empty = create_indiseq();
  EXPECT_EQ(child_indiseq(empty.get())->is_size(), 0);
  EXPECT_EQ(parent_indiseq(nullptr), nullptr);
  EXPECT_EQ(child_indiseq(nullptr), nullptr);
  EXPECT_EQ(spouse_indiseq(nullptr), nullptr);
}

TEST_F(Relatives, ValuesOfTheInputAreShared) {
  put_smiths();
  // The type needs no content, because just the identity of the object is checked.
  struct Tag : SeqObject {};
  auto tag = std::make_shared<Tag>();
  IndiseqPtr set = create_indiseq();
  append_indiseq(set.get(), "I3", "", SeqValue(tag), true);
  IndiseqPtr parents = parent_indiseq(set.get());
  ASSERT_EQ(parents->is_size(), 2);
  // This compares pointers, so both parents must refer to the very object given for the child, not
  // to copies.
  EXPECT_EQ((*parents)[0].s_val.obj, tag);
  EXPECT_EQ((*parents)[1].s_val.obj, tag);
}

TEST_F(Relatives, Siblings) {
  put_smiths();
  // I7 names F2 as its family, but F2 has no CHIL line for it. I6 therefore stays an only child
  // below: siblings are read from the family, not from the persons.
  put("0 @I7@ INDI|1 NAME Only /Child/|1 FAMC @F2@");
  IndiseqPtr ann = set_of({"I3"});
  // With false the persons of the input are left out; with true they are listed among their
  // siblings.
  EXPECT_EQ(keys(sibling_indiseq(ann.get(), false).get()), (Keys{"I4"}));
  EXPECT_EQ(keys(sibling_indiseq(ann.get(), true).get()), (Keys{"I3", "I4"}));
  IndiseqPtr carl = set_of({"I6"});  // an only child
  EXPECT_EQ(sibling_indiseq(carl.get(), false)->is_size(), 0);
  EXPECT_EQ(keys(sibling_indiseq(carl.get(), true).get()), (Keys{"I6"}));
  IndiseqPtr both = set_of({"I4", "I6", "I3", "I1"});  // John has no family of birth
  // I3 and I4 are siblings, but both are in the input, and I6 has none, so nothing remains.
  EXPECT_EQ(sibling_indiseq(both.get(), false)->is_size(), 0);
  EXPECT_EQ(keys(sibling_indiseq(both.get(), true).get()), (Keys{"I3", "I4", "I6"}));
  // Sibling results carry no values, even though set_of gave each input person one.
  EXPECT_TRUE((*sibling_indiseq(both.get(), true))[0].s_val.empty());
  EXPECT_EQ(sibling_indiseq(nullptr, true), nullptr);
}

TEST_F(Relatives, AncestorsBreadthFirst) {
  put_all({
      "0 @I1@ INDI|1 NAME P /X/|1 FAMC @F1@",
      "0 @I2@ INDI|1 NAME Father /X/|1 SEX M|1 FAMS @F1@",
      "0 @I3@ INDI|1 NAME Mother /Y/|1 SEX F|1 FAMC @F2@|1 FAMS @F1@",
      "0 @I4@ INDI|1 NAME Gramps /Y/|1 SEX M|1 FAMS @F2@",
      "0 @I5@ INDI|1 NAME Granny /Z/|1 SEX F|1 FAMS @F2@",
      "0 @F1@ FAM|1 HUSB @I2@|1 WIFE @I3@|1 CHIL @I1@",
      "0 @F2@ FAM|1 HUSB @I4@|1 WIFE @I5@|1 CHIL @I3@",
  });
  IndiseqPtr p = set_of({"I1"});
  // The value is the generation: parents 1, grandparents 2.
  EXPECT_EQ(keyvals(ancestor_indiseq(p.get()).get()), (Keys{"I2=1", "I3=1", "I4=2", "I5=2"}));
  // An input person that is an ancestor of another input person appears.
  IndiseqPtr two = set_of({"I3", "I1"});
  // I3 comes first and brings her parents I4 and I5 at generation 1. They are also grandparents of
  // I1, but are not entered again at 2.
  EXPECT_EQ(keyvals(ancestor_indiseq(two.get()).get()), (Keys{"I4=1", "I5=1", "I2=1", "I3=1"}));
  IndiseqPtr root = set_of({"I4"});
  EXPECT_EQ(ancestor_indiseq(root.get())->is_size(), 0);
  EXPECT_EQ(ancestor_indiseq(nullptr), nullptr);
}

TEST_F(Relatives, DescendantsBreadthFirst) {
  put_smiths();
  // This replaces the record of I3 to give her a family of her own, which adds a second
  // generation. F3 has no husband, so I8 can be reached through her alone.
  put_all({"0 @I3@ INDI|1 NAME Ann /Smith/|1 SEX F|1 FAMC @F1@|1 FAMS @F3@",
           "0 @I8@ INDI|1 NAME Grand /Kid/|1 FAMC @F3@", "0 @F3@ FAM|1 WIFE @I3@|1 CHIL @I8@"});
  // Husband and wife of one family: their children once each.
  IndiseqPtr couple = set_of({"I1", "I2"});
  // I3 and I4 belong to both inputs through F1, I6 comes from I1's other family F2, and I8 follows
  // a generation later through I3.
  EXPECT_EQ(keyvals(descendent_indiseq(couple.get()).get()),
            (Keys{"I3=1", "I4=1", "I6=1", "I8=2"}));
  IndiseqPtr mary = set_of({"I2"});
  // I6 is missing because I2 has no part in F2.
  EXPECT_EQ(keyvals(descendent_indiseq(mary.get()).get()), (Keys{"I3=1", "I4=1", "I8=2"}));
  IndiseqPtr leaf = set_of({"I8"});
  EXPECT_EQ(descendent_indiseq(leaf.get())->is_size(), 0);
  EXPECT_EQ(descendent_indiseq(nullptr), nullptr);
}

TEST_F(Relatives, ManyFamiliesAndChildren) {
  // One man in 400 families, each with 3 children: more persons and
  // families than the caches hold trees.
  std::string man = "0 @I1@ INDI|1 NAME Many /Wives/|1 SEX M";
  // Each family takes four numbers, the wife first: F1 has wife I2 and children I3 to I5, F2 has
  // wife I6 and children I7 to I9.
  int next = 2;
  Keys kids;
  for (int f = 1; f <= 400; ++f) {
    man += strprintf("|1 FAMS @F%d@", f);
    const int wife = next++;
    put(strprintf("0 @I%d@ INDI|1 NAME W%d /Wife/|1 SEX F|1 FAMS @F%d@", wife, f, f));
    std::string fam = strprintf("0 @F%d@ FAM|1 HUSB @I1@|1 WIFE @I%d@", f, wife);
    for (int c = 0; c < 3; ++c) {
      const int kid = next++;
      put(strprintf("0 @I%d@ INDI|1 NAME K%d /Kid/|1 FAMC @F%d@", kid, kid, f));
      fam += strprintf("|1 CHIL @I%d@", kid);
      kids.push_back(strprintf("I%d", kid));
    }
    put(fam);
  }
  // The man is stored last because his record gains a FAMS line in each round of the loop.
  put(man);
  NODE m = key_to_indi("I1");
  EXPECT_EQ(keys(indi_to_children(m).get()), kids);
  // I1 is looked up again instead of using m, since the walk above loads more trees than the cache
  // keeps and may have pushed his out.
  EXPECT_EQ(indi_to_spouses(key_to_indi("I1"))->is_size(), 400);
  IndiseqPtr set = create_indiseq();
  append_indiseq(set.get(), "I1", "", {}, true);
  EXPECT_EQ(keys(descendent_indiseq(set.get()).get()), kids);
  EXPECT_EQ(keys(child_indiseq(set.get()).get()), kids);
  IndiseqPtr all_kids = create_indiseq();
  for (const auto& k : kids) append_indiseq(all_kids.get(), k, "", {}, true);
  // The one father and 400 mothers, each listed once although every parent has several children in
  // the input.
  EXPECT_EQ(parent_indiseq(all_kids.get())->is_size(), 401);
  EXPECT_EQ(ancestor_indiseq(all_kids.get())->is_size(), 401);
  EXPECT_EQ(sibling_indiseq(all_kids.get(), true)->is_size(), 1200);
}

TEST_F(RelativesDeathTest, MissingRecordsBehindLinksAreFatal) {
  // I1 names a family F9 and F1 a child I8, and neither record is stored.
  put_all({"0 @I1@ INDI|1 NAME A /B/|1 SEX M|1 FAMS @F1@|1 FAMS @F9@",
           "0 @F1@ FAM|1 HUSB @I1@|1 CHIL @I8@"});
  // The fatal message has to reach standard error, where EXPECT_DEATH looks for its pattern. The
  // fixture's port is put back at the end, before err goes out of scope.
  StderrPort err;
  set_user_port(&err);
  IndiseqPtr set = create_indiseq();
  append_indiseq(set.get(), "I1", "", {}, true);
  // Each EXPECT_DEATH runs its statement in a child process, so the test process survives to try
  // the next one.
  EXPECT_DEATH(descendent_indiseq(set.get()), "FATAL: cache.cpp: line [0-9]+");
  EXPECT_DEATH(indi_to_children(key_to_indi("I1")), "FATAL: cache.cpp: line [0-9]+");
  // F1 has no wife and so no spouse to load; the missing F9 is what stops this call.
  EXPECT_DEATH(indi_to_spouses(key_to_indi("I1")), "FATAL: cache.cpp: line [0-9]+");
  set_user_port(&port);
}

}  // namespace
