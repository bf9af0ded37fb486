// Swapping two children of a family and two families of a person: the
// lines exchange places with their sub-lines, the refusals, a change of
// mind, and all or nothing when the process is killed.
#include "edit/swap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit_fixture.h"
#include "support/messages.h"

namespace {

using Strings = std::vector<std::string>;

class Swap : public EditFixture {
 protected:
  // Ann's CHIL line in F1 has a sub-line, which goes with it.
  void SetUp() override {
    load(kFamilies);
    NODE f1 = fam("F1");
    NODE ann = find_node(f1, "CHIL", "@I3@", nullptr);
    ann->n_child = create_node("", "NOTE", "eldest", ann);
    RecordChange change;
    change.store(f1);
    change.commit();
    ASSERT_TRUE(db.save());
  }
};

TEST_F(Swap, TwoChildrenExchangePlaces) {
  struct Case {
    Strings answers;
    const char* children;  // F1's CHIL lines after
  } cases[] = {
      // The first and the third: the second stays.
      {{"0", "2"}, "1 CHIL @I5@\n1 CHIL @I4@\n1 CHIL @I3@\n2 NOTE eldest\n"},
      {{"1", "0"}, "1 CHIL @I4@\n1 CHIL @I3@\n2 NOTE eldest\n1 CHIL @I5@\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(db.restore());
    port.prompts.clear();
    port.answers = {c.answers.begin(), c.answers.end()};
    EXPECT_EQ(swap_children(fam("F1")), fam("F1"));
    EXPECT_EQ(port.prompts, (Strings{id1csw, id2csw}));
    EXPECT_EQ(port.messages.back(), okcswp);
    const std::string after = std::string("0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n") + c.children;
    EXPECT_EQ(retrieve_record("F1"), after);
    EXPECT_EQ(node_to_string(fam("F1")), after);
    EXPECT_EQ(database_problems(), "");
  }
}

TEST_F(Swap, TwoFamiliesExchangePlaces) {
  port.answers = {"0", "1"};
  EXPECT_EQ(swap_families(indi("I1")), indi("I1"));
  EXPECT_EQ(port.prompts, (Strings{id1fsw, id2fsw}));
  EXPECT_EQ(port.messages, Strings{okfswp});
  EXPECT_EQ(retrieve_record("I1"),
            "0 @I1@ INDI\n1 NAME John /Smith/\n1 REFN js-1\n1 SEX M\n1 FAMC @F3@\n1 FAMS @F2@\n"
            "1 FAMS @F1@\n");
  EXPECT_EQ(database_problems(), "");
}

TEST_F(Swap, NothingToSwapOrNothingChosen) {
  const std::string f1 = retrieve_record("F1"), john = retrieve_record("I1");
  EXPECT_EQ(swap_children(fam("F2")), nullptr);   // one child
  EXPECT_EQ(swap_families(indi("I3")), nullptr);  // no family of her own
  EXPECT_EQ(swap_families(indi("I2")), nullptr);  // one family
  EXPECT_EQ(port.messages, (Strings{less2c, ntprnt, less2f}));
  EXPECT_TRUE(port.prompts.empty());
  // The same twice, or a chooser quit: nothing, and nothing said.
  port.answers = {"1", "1", "q", "0", "q", "1", "1"};
  EXPECT_EQ(swap_children(fam("F1")), nullptr);
  EXPECT_EQ(swap_children(fam("F1")), nullptr);
  EXPECT_EQ(swap_children(fam("F1")), nullptr);
  EXPECT_EQ(swap_families(indi("I1")), nullptr);
  EXPECT_TRUE(port.answers.empty());
  EXPECT_EQ(port.messages.size(), 3u);
  EXPECT_EQ(retrieve_record("F1"), f1);
  EXPECT_EQ(retrieve_record("I1"), john);
}

TEST_F(Swap, AllOrNothingWhenKilledAtAnyWrite) {
  stop_at_every_write_of([] {
    ScriptedPort quiet;
    quiet.answers = {"0", "1"};
    if (!swap_families(key_to_indi("I1"))) _exit(5);
  });
}

}  // namespace
