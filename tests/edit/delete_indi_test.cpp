// Deleting a person: the families it leaves (and those it empties), the
// deletion marker, the key taken back, the indexes and browse lists, the
// question and confirmation, links held on one side only, and all or
// nothing when the process is killed.
#include "edit/delete_indi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit_fixture.h"
#include "gedlib/browse_lists.h"
#include "gedlib/name_index.h"
#include "gedlib/refn_index.h"
#include "gedlib/xref.h"
#include "support/messages.h"

namespace {

using Strings = std::vector<std::string>;

class DeleteIndi : public EditFixture {
 protected:
  void SetUp() override { load(kFamilies); }
};

TEST_F(DeleteIndi, ThePersonLeavesEveryFamilyAndTheDatabase) {
  IndiseqPtr list = create_indiseq();
  for (const char* k : {"I2", "I1", "I3"}) append_indiseq(list.get(), k, "", {}, false);
  add_browse_list("mine", std::move(list));

  // John: the husband of F1 and F2, the only link of F3.
  EXPECT_TRUE(delete_indi(indi("I1"), false));
  EXPECT_TRUE(port.prompts.empty());
  EXPECT_TRUE(port.messages.empty());
  EXPECT_TRUE(deleted("I1"));
  EXPECT_EQ(retrieve_record("F1"),
            "0 @F1@ FAM\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n1 CHIL @I5@\n");
  EXPECT_EQ(retrieve_record("F2"), "0 @F2@ FAM\n1 WIFE @I6@\n1 CHIL @I7@\n");
  EXPECT_TRUE(deleted("F3"));
  // Out of the name and reference indexes and of the browse lists.
  Strings keys;
  get_names("John/Smith", &keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(get_refns("js-1", 'I').empty());
  IndiseqPtr mine = find_named_seq("mine");
  ASSERT_TRUE(mine);
  ASSERT_EQ(mine->is_size(), 2);
  EXPECT_EQ((*mine)[0].s_key, "I2");
  EXPECT_EQ((*mine)[1].s_key, "I3");
  EXPECT_EQ(database_problems(), "");
  // Both keys are offered again.
  EXPECT_EQ(getixref(), "@I1@");
  EXPECT_EQ(getfxref(), "@F3@");
}

TEST_F(DeleteIndi, AskedForAndConfirmed) {
  const std::string bob = retrieve_record("I4");
  // The one person found is confirmed in the chooser first.
  port.answers = {"Bob/Smith", "0", "n"};
  EXPECT_FALSE(delete_indi(nullptr, true));
  EXPECT_EQ(port.prompts.front(), idpdel);
  EXPECT_EQ(port.lists.back(), Strings{"Bob SMITH, b. 1920. (I4)"});
  EXPECT_EQ(port.prompts.back(), cfpdel);
  EXPECT_EQ(retrieve_record("I4"), bob);
  port.answers = {"Bob/Smith", "0", "y"};
  EXPECT_TRUE(delete_indi(nullptr, true));
  EXPECT_TRUE(deleted("I4"));
  EXPECT_EQ(retrieve_record("F1"),
            "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I5@\n");
  port.answers = {""};
  EXPECT_FALSE(delete_indi(nullptr, true));
  EXPECT_EQ(database_problems(), "");
}

TEST_F(DeleteIndi, SpousesOfUnknownOrTheSameSex) {
  EXPECT_TRUE(delete_indi(indi("I8"), false));
  EXPECT_EQ(retrieve_record("F4"), "0 @F4@ FAM\n1 HUSB @I9@\n");
  EXPECT_TRUE(delete_indi(indi("I11"), false));
  EXPECT_EQ(retrieve_record("F5"), "0 @F5@ FAM\n1 HUSB @I10@\n");
  // The last spouse takes the family with it.
  EXPECT_TRUE(delete_indi(indi("I10"), false));
  EXPECT_TRUE(deleted("F5"));
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(database_problems(), "");
}

TEST_F(DeleteIndi, LinksHeldOnOneSideOnlyAreDroppedAndNamed) {
  // Zoe names F1, which does not list her, a family that links nobody,
  // and F2, which lists her.
  load_records(
      "0 @I12@ INDI\n1 NAME Zoe /Moss/\n1 SEX F\n1 FAMC @F1@\n1 FAMC @F6@\n1 FAMC @F2@\n"
      "0 @F6@ FAM\n1 MARR\n");
  add_one_sided("F2", "CHIL", "@I12@");
  const std::string f1 = retrieve_record("F1");

  EXPECT_TRUE(delete_indi(indi("I12"), false));
  EXPECT_EQ(port.messages,
            Strings{"The person was removed; links held on one side only were dropped: F1, F6."});
  EXPECT_EQ(retrieve_record("F1"), f1);
  EXPECT_TRUE(deleted("F6"));
  EXPECT_EQ(retrieve_record("F2"), "0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I6@\n1 CHIL @I7@\n");
  EXPECT_EQ(database_problems(), "");
}

TEST_F(DeleteIndi, AllOrNothingWhenKilledAtAnyWrite) {
  stop_at_every_write_of([] {
    ScriptedPort quiet;
    if (!delete_indi(key_to_indi("I1"), false)) _exit(5);
  });
}

}  // namespace
