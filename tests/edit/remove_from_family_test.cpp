// Taking a child or a spouse out of a family: both sides of the link, the
// family deleted with its last link, the refusals, links held on one side
// only, spouses of unknown and of the same sex, and all or nothing when
// the process is killed.
#include "edit/remove_from_family.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit_fixture.h"
#include "gedlib/xref.h"
#include "support/messages.h"

namespace {

using Strings = std::vector<std::string>;

class RemoveFromFamily : public EditFixture {
 protected:
  void SetUp() override { load(kFamilies); }
};

TEST_F(RemoveFromFamily, BothSidesOfTheLinkGo) {
  struct Case {
    const char* what;
    bool spouse;
    const char* indi;
    Strings answers;
    Strings prompts;
    const char* indi_after;
    const char* fam;
    const char* fam_after;
  } cases[] = {
      {"a child of one family", false, "I4", {"y"}, {cfcrmv},
       "0 @I4@ INDI\n1 NAME Bob /Smith/\n1 SEX M\n1 BIRT\n2 DATE 1920\n", "F1",
       "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I5@\n"},
      {"a husband of two families", true, "I1", {"1", "y"}, {idsrmf, cfsrmv},
       "0 @I1@ INDI\n1 NAME John /Smith/\n1 REFN js-1\n1 SEX M\n1 FAMC @F3@\n1 FAMS @F1@\n",
       "F2", "0 @F2@ FAM\n1 WIFE @I6@\n1 CHIL @I7@\n"},
      {"a wife of unknown sex", true, "I8", {"y"}, {cfsrmv}, "0 @I8@ INDI\n1 NAME Pat /Lee/\n",
       "F4", "0 @F4@ FAM\n1 HUSB @I9@\n"},
      {"a man named as the wife", true, "I11", {"y"}, {cfsrmv},
       "0 @I11@ INDI\n1 NAME Jim /Gray/\n1 SEX M\n", "F5", "0 @F5@ FAM\n1 HUSB @I10@\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(db.restore());
    port.prompts.clear();
    port.answers = {c.answers.begin(), c.answers.end()};
    NODE person = indi(c.indi);
    NODE done = c.spouse ? remove_spouse(person, nullptr, false)
                         : remove_child(person, nullptr, false);
    EXPECT_EQ(done, indi(c.indi));
    EXPECT_EQ(port.prompts, c.prompts);
    EXPECT_EQ(port.messages.back(), c.spouse ? oksrmv : okcrmv);
    EXPECT_EQ(retrieve_record(c.indi), c.indi_after);
    EXPECT_EQ(retrieve_record(c.fam), c.fam_after);
    EXPECT_EQ(node_to_string(fam(c.fam)), c.fam_after);  // the cache too
    EXPECT_EQ(database_problems(), "");
  }
}

TEST_F(RemoveFromFamily, TheLastLinkOfAFamilyTakesTheFamilyWithIt) {
  // From the family screen (nolast) the only child of F3 stays.
  EXPECT_EQ(remove_child(indi("I1"), fam("F3"), true), nullptr);
  EXPECT_EQ(port.messages, Strings{normls});
  EXPECT_TRUE(port.prompts.empty());
  // From the person screen it goes, and so does F3, whose key is reused.
  port.answers = {"y"};
  EXPECT_EQ(remove_child(indi("I1"), nullptr, false), indi("I1"));
  EXPECT_EQ(port.prompts, Strings{cfcrmv});  // one family: no chooser
  EXPECT_EQ(port.messages.back(), okcrmv);
  EXPECT_TRUE(deleted("F3"));
  EXPECT_EQ(link_count(indi("I1"), "FAMC", "@F3@"), 0);
  EXPECT_EQ(database_problems(), "");
  EXPECT_EQ(getfxref(), "@F3@");
}

TEST_F(RemoveFromFamily, RefusalsAndAChangeOfMindChangeNothing) {
  const std::string f1 = retrieve_record("F1"), bob = retrieve_record("I4");
  // Not a child, not a spouse.
  EXPECT_EQ(remove_child(indi("I2"), nullptr, false), nullptr);
  EXPECT_EQ(remove_spouse(indi("I3"), nullptr, false), nullptr);
  EXPECT_EQ(port.messages, (Strings{ntchld, ntprnt}));
  // Not in the family given.
  port.answers = {"y", "y"};
  EXPECT_EQ(remove_child(indi("I4"), fam("F2"), false), nullptr);
  EXPECT_EQ(remove_spouse(indi("I2"), fam("F2"), false), nullptr);
  EXPECT_EQ(port.messages, (Strings{ntchld, ntprnt, ntcinf, ntsinf}));
  // Declined, and the chooser of families quit.
  port.answers = {"n", "q"};
  EXPECT_EQ(remove_child(indi("I4"), nullptr, false), nullptr);
  EXPECT_EQ(remove_spouse(indi("I1"), nullptr, false), nullptr);
  EXPECT_EQ(port.prompts.back(), idsrmf);
  // No one named.
  port.answers = {""};
  EXPECT_EQ(remove_child(nullptr, nullptr, false), nullptr);
  EXPECT_EQ(port.prompts.back(), idcrmv);
  EXPECT_TRUE(port.answers.empty());
  EXPECT_EQ(retrieve_record("F1"), f1);
  EXPECT_EQ(retrieve_record("I4"), bob);
}

TEST_F(RemoveFromFamily, ALinkHeldOnOneSideIsRemovedWhereItIs) {
  // Records of another program: Zoe names F1, which does not list her; F2
  // lists Ike, who does not name it; Una names F6, which links nobody.
  load_records(
      "0 @I12@ INDI\n1 NAME Zoe /Moss/\n1 SEX F\n1 FAMC @F1@\n"
      "0 @I13@ INDI\n1 NAME Ike /Moss/\n1 SEX M\n"
      "0 @I14@ INDI\n1 NAME Una /Moss/\n1 SEX F\n1 FAMC @F6@\n"
      "0 @F6@ FAM\n1 MARR\n");
  add_one_sided("F2", "CHIL", "@I13@");
  ASSERT_NE(database_problems(), "");
  const std::string f1 = retrieve_record("F1");

  port.answers = {"y", "y", "y"};
  EXPECT_EQ(remove_child(indi("I12"), nullptr, false), indi("I12"));
  EXPECT_EQ(port.messages.back(),
            "Zoe MOSS (I12) and family F1 were linked on one side only; the link was removed.");
  EXPECT_EQ(retrieve_record("I12"), "0 @I12@ INDI\n1 NAME Zoe /Moss/\n1 SEX F\n");
  EXPECT_EQ(retrieve_record("F1"), f1);
  // From the family screen, which passes the family.
  EXPECT_EQ(remove_child(indi("I13"), fam("F2"), true), indi("I13"));
  EXPECT_EQ(port.messages.back(),
            "Ike MOSS (I13) and family F2 were linked on one side only; the link was removed.");
  EXPECT_EQ(retrieve_record("F2"), "0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I6@\n1 CHIL @I7@\n");
  EXPECT_EQ(remove_child(indi("I14"), nullptr, false), indi("I14"));
  EXPECT_TRUE(deleted("F6"));
  EXPECT_EQ(database_problems(), "");
}

TEST_F(RemoveFromFamily, AllOrNothingWhenKilledAtAnyWrite) {
  stop_at_every_write_of([] {
    ScriptedPort quiet;
    quiet.answers = {"y"};
    if (!remove_child(key_to_indi("I4"), nullptr, false)) _exit(5);
  });
}

}  // namespace
