// Adding a child to a family: where the child goes, both sides of the new
// link, the refusal of a doubled link, the mending of a one-sided one, and
// all or nothing when the process is killed.
#include "edit/add_child.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/crash_harness.h"
#include "common/library_db.h"
#include "common/scripted_port.h"
#include "edit/links.h"
#include "support/messages.h"

namespace {

using Strings = std::vector<std::string>;

// A couple with two children, a man with a family of his own and no
// children, and his daughter; I7 is listed by F1 without naming it, and I8
// names F1 without being listed.
constexpr const char* kFamilies =
    "0 @I1@ INDI\n1 NAME John /Smith/\n1 SEX M\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Mary /Jones/\n1 SEX F\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Ann /Smith/\n1 SEX F\n1 FAMC @F1@\n"
    "0 @I4@ INDI\n1 NAME Bob /Smith/\n1 SEX M\n1 FAMC @F1@\n"
    "0 @I5@ INDI\n1 NAME Carl /Lee/\n1 SEX M\n1 FAMS @F2@\n"
    "0 @I6@ INDI\n1 NAME Dana /Lee/\n1 SEX F\n1 FAMC @F3@\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n"
    "0 @F2@ FAM\n1 HUSB @I5@\n"
    "0 @F3@ FAM\n1 CHIL @I6@\n";

class AddChild : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.ok());
    load_records(kFamilies);
    ASSERT_EQ(database_problems(), "");
    ASSERT_TRUE(db.save());
  }
  static NODE added(const char* child, const char* fam) {
    return add_child(key_to_indi(child), key_to_fam(fam));
  }
  ScriptedPort port;
  LibraryDb db;
};

TEST_F(AddChild, TheChildGoesWhereTheUserPlacesIt) {
  struct Case {
    const char* answer;
    const char* children;  // F1's CHIL lines after
  } cases[] = {
      {"0", "1 CHIL @I6@\n1 CHIL @I3@\n1 CHIL @I4@\n"},
      {"1", "1 CHIL @I3@\n1 CHIL @I6@\n1 CHIL @I4@\n"},
      {"2", "1 CHIL @I3@\n1 CHIL @I4@\n1 CHIL @I6@\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ASSERT_TRUE(db.restore());
    port.answers = {c.answer};
    EXPECT_EQ(added("I6", "F1"), key_to_fam("F1"));
    EXPECT_EQ(port.prompts.back(), idcfam);
    EXPECT_EQ(port.lists.back(), (Strings{"Ann SMITH (I3)", "Bob SMITH (I4)", mklast}));
    EXPECT_EQ(retrieve_record("F1"),
              std::string("0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n") + c.children);
    // The child's new FAMC line comes after the one it had.
    EXPECT_EQ(retrieve_record("I6"),
              "0 @I6@ INDI\n1 NAME Dana /Lee/\n1 SEX F\n1 FAMC @F3@\n1 FAMC @F1@\n");
    EXPECT_EQ(port.messages.back(), "Dana LEE was added as a child.");
    EXPECT_EQ(node_to_string(key_to_fam("F1")), retrieve_record("F1"));  // the cache too
    EXPECT_EQ(database_problems(), "");
  }
}

TEST_F(AddChild, AFamilyWithoutChildrenAsksFirstAndQuittingChangesNothing) {
  port.answers = {"n"};
  EXPECT_EQ(added("I6", "F2"), nullptr);
  EXPECT_EQ(port.prompts.back(), cfcadd);
  port.answers = {"q"};
  EXPECT_EQ(added("I6", "F1"), nullptr);
  db.close();
  ASSERT_TRUE(db.reopen());
  const std::string f2 = retrieve_record("F2");
  port.answers = {"y"};
  EXPECT_EQ(added("I6", "F2"), key_to_fam("F2"));
  EXPECT_EQ(retrieve_record("F2"), "0 @F2@ FAM\n1 HUSB @I5@\n1 CHIL @I6@\n");
  EXPECT_NE(f2, retrieve_record("F2"));
  EXPECT_EQ(database_problems(), "");
}

TEST_F(AddChild, AChildOfTheFamilyAlreadyIsRefused) {
  const std::string f1 = retrieve_record("F1"), ann = retrieve_record("I3");
  EXPECT_EQ(added("I3", "F1"), nullptr);
  EXPECT_EQ(port.messages, Strings{"Ann SMITH is already a child in this family."});
  EXPECT_TRUE(port.prompts.empty());
  EXPECT_EQ(retrieve_record("F1"), f1);
  EXPECT_EQ(retrieve_record("I3"), ann);
}

TEST_F(AddChild, ALinkHeldOnOneSideIsMendedWithTheUsersConsent) {
  // Records of another program: F1 lists I7, who does not name it; I8
  // names F1, which does not list it.
  load_records(
      "0 @I7@ INDI\n1 NAME Eli /Smith/\n"
      "0 @I8@ INDI\n1 NAME Fay /Smith/\n1 FAMC @F1@\n");
  NODE f1 = key_to_fam("F1");
  RecordChange change;
  change.store(f1);
  append_link(f1, "CHIL", "@I7@");
  change.commit();
  ASSERT_TRUE(db.save());
  const std::string before = database_problems();
  ASSERT_NE(before, "");

  // Declined: nothing changes.
  port.answers = {"n", "n"};
  EXPECT_EQ(added("I7", "F1"), nullptr);
  EXPECT_EQ(port.prompts.back(), mndcfm);
  EXPECT_EQ(added("I8", "F1"), nullptr);
  EXPECT_EQ(port.prompts.back(), mndcpr);
  EXPECT_EQ(database_problems(), before);

  // Accepted: the missing side is added, once.
  port.answers = {"y", "y", "3"};
  EXPECT_EQ(added("I7", "F1"), key_to_fam("F1"));
  EXPECT_EQ(port.messages.back(), "The link between Eli SMITH and the family was mended.");
  EXPECT_EQ(added("I8", "F1"), key_to_fam("F1"));
  EXPECT_EQ(retrieve_record("I8"), "0 @I8@ INDI\n1 NAME Fay /Smith/\n1 FAMC @F1@\n");
  EXPECT_EQ(retrieve_record("F1"),
            "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n1 CHIL @I7@\n"
            "1 CHIL @I8@\n");
  EXPECT_EQ(database_problems(), "");
}

TEST_F(AddChild, AllOrNothingWhenKilledAtAnyWrite) {
  ScratchDir work;
  ASSERT_TRUE(db.copy_to(work / "template"));
  db.close();
  stop_at_every_write(work / "template", [] {
    ScriptedPort quiet;
    quiet.answers = {"1"};
    if (!added("I6", "F1")) _exit(5);
  });
  ASSERT_TRUE(db.reopen());
}

}  // namespace
