// Identifying persons, lists and families from one answer, the choosers
// over sequences, and the choice of one relative, with the user's answers
// scripted.
#include "gedlib/ask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gedlib/browse_lists.h"
#include "gedlib/choose.h"
#include "gedlib/name_index.h"
#include "gedlib/refn_index.h"
#include "support/messages.h"
#include "tests/gedlib/nav_db.h"

namespace {

using Strings = std::vector<std::string>;

class Ask : public NavDb {
 protected:
  void SetUp() override {
    NavDb::SetUp();
    init_browse_lists();
    put_smiths();
    put("0 @I7@ INDI|1 NAME Dora /Field/|1 SEX F|1 REFN dora-1");
    for (auto [name, key] : {std::pair{"John /Smith/", "I1"}, {"Mary /Jones/", "I2"},
                             {"Ann /Smith/", "I3"}, {"Bob /Smith/", "I4"},
                             {"Eve /Brown/", "I5"}, {"Carl /Smith/", "I6"},
                             {"Dora /Field/", "I7"}})
      add_name(name, key);
    add_refn("dora-1", "I7");
  }
  void TearDown() override {
    init_browse_lists();
    NavDb::TearDown();
  }
  static std::string key_of(NODE node) { return node ? rmvat(node->n_xref) : "(none)"; }
  static IndiseqPtr seq_of(const Keys& ks) {
    IndiseqPtr seq = create_indiseq();
    for (const auto& k : ks) append_indiseq(seq.get(), k, "", 0, true);
    return seq;
  }
};
using AskDeathTest = Ask;

TEST_F(Ask, EmptyAnswerIsNothingWithoutAWordOrAnotherTry) {
  for (const char* answer : {"", "   "}) {
    port.answers = {answer};
    int rc = -1;
    EXPECT_EQ(ask_for_indiseq("Who?", &rc), nullptr);
    EXPECT_EQ(rc, ASK_NONE);
    port.answers = {answer};
    EXPECT_EQ(ask_for_indi("Who?", true, true), nullptr);
  }
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(port.prompts, Strings(4, "Who?"));
}

TEST_F(Ask, AnswerTriedAsListThenKeyOrNameThenReference) {
  add_browse_list("Smith", seq_of({"I3", "I4"}));
  struct Case {
    const char* answer;
    Keys keys;
  };
  const Case cases[] = {
      {"Smith", {"I3", "I4"}},         // the list, though persons are named Smith
      {"  Smith  ", {"I3", "I4"}},     // blanks around the answer do not count
      {"I2", {"I2"}},                  // a key
      {"5", {"I5"}},                   // a key without its letter
      {"Ann/Smith", {"I3"}},           // a name
      {"*/Smith/", {"I3", "I4", "I6", "I1"}},  // a surname, sorted by name
      {"dora-1", {"I7"}},              // a reference
  };
  for (const Case& c : cases) {
    port.answers = {c.answer};
    int rc = -1;
    IndiseqPtr seq = ask_for_indiseq("Who?", &rc);
    EXPECT_EQ(rc, ASK_FOUND) << c.answer;
    EXPECT_EQ(keys(seq.get()), c.keys) << c.answer;
  }
  // The list given is a copy: changing it leaves the named list alone.
  port.answers = {"Smith"};
  int rc = -1;
  IndiseqPtr copy = ask_for_indiseq("Who?", &rc);
  delete_indiseq(copy.get(), "", "", 0);
  EXPECT_EQ(keys(find_named_seq("Smith").get()), (Keys{"I3", "I4"}));
}

TEST_F(Ask, NoOneFound) {
  port.answers = {"Zed/Nobody/"};
  int rc = -1;
  EXPECT_EQ(ask_for_indiseq("Who?", &rc), nullptr);
  EXPECT_EQ(rc, ASK_NOTFOUND);
  EXPECT_EQ(port.messages, Strings{unknam});

  // Offered another try when reask is set.
  port.messages.clear();
  port.answers = {"Zed/Nobody/", "y", "I2"};
  EXPECT_EQ(key_of(ask_for_indi("Who?", true, false)), "I2");
  EXPECT_EQ(port.messages, Strings{unknam});
  EXPECT_EQ(port.prompts.back(), "Who?");
  port.answers = {"Zed/Nobody/", "n"};
  EXPECT_EQ(ask_for_indi("Who?", true, false), nullptr);
  EXPECT_EQ(port.prompts.back(), entnam);
  // Not offered without reask.
  port.prompts.clear();
  port.answers = {"Zed/Nobody/"};
  EXPECT_EQ(ask_for_indi("Who?", false, false), nullptr);
  EXPECT_EQ(port.prompts, Strings{"Who?"});
}

// An answer without slashes that finds no one is tried once more as a
// newcomer means it; the Part's matching keeps the first word.
TEST_F(Ask, NewcomersNamesAreTriedOnceMore) {
  add_browse_list("Field", seq_of({"I5"}));
  struct Case {
    const char* answer;
    Keys keys;           // empty: no one
    const char* tried;   // the second form said in the message, or null for unknam
  };
  const Case cases[] = {
      {"Smith", {"I3", "I4", "I6", "I1"}, nullptr},  // everyone of the surname
      {"smith", {"I3", "I4", "I6", "I1"}, nullptr},
      {"john smith", {"I1"}, nullptr},              // the last word as the surname
      {"Carl  Smith", {"I6"}, nullptr},
      {"Field", {"I5"}, nullptr},                   // a list's name comes first
      {"dora-1", {"I7"}, nullptr},                  // and a reference
      {"Wantuch", {}, "*/Wantuch/"},
      {"adalbertus wantuch", {}, "adalbertus /wantuch/"},
      {"Zed/Nobody/", {}, nullptr},                 // a name with slashes is not tried again
      {"*Smith", {}, nullptr},
      {"1234", {}, nullptr},                        // no surname to try
      {"john 12", {}, nullptr},
  };
  for (const Case& c : cases) {
    port.messages.clear();
    port.answers = {c.answer};
    int rc = -1;
    IndiseqPtr seq = ask_for_indiseq("Who?", &rc);
    EXPECT_EQ(keys(seq.get()), c.keys) << c.answer;
    EXPECT_EQ(rc, c.keys.empty() ? ASK_NOTFOUND : ASK_FOUND) << c.answer;
    if (c.keys.empty()) {
      std::string said = c.tried ? strprintf(unkalt, c.tried) : unknam;
      EXPECT_EQ(port.messages, Strings{said}) << c.answer;
    } else {
      EXPECT_TRUE(port.messages.empty()) << c.answer;
    }
  }
}

// ? at the prompt shows the help on naming persons and asks again.
TEST_F(Ask, QuestionMarkShowsHowToNameAPerson) {
  port.answers = {"?", "?", "I2"};
  int rc = -1;
  IndiseqPtr seq = ask_for_indiseq("Who?", &rc);
  EXPECT_EQ(keys(seq.get()), Keys{"I2"});
  EXPECT_EQ(port.prompts, Strings(3, "Who?"));
  EXPECT_NE(port.out.find(namhlp), std::string::npos) << port.out;
}

TEST_F(Ask, OneMatchTakenAtOnceUnlessConfirmationIsAsked) {
  port.answers = {"Ann/Smith"};
  EXPECT_EQ(key_of(ask_for_indi("Who?", false, false)), "I3");
  EXPECT_TRUE(port.lists.empty());

  port.answers = {"Ann/Smith", "0"};
  EXPECT_EQ(key_of(ask_for_indi("Who?", false, true)), "I3");
  ASSERT_EQ(port.lists.size(), 1u);
  EXPECT_EQ(port.prompts.back(), ifone);
  EXPECT_EQ(port.lists[0].size(), 1u);
  EXPECT_EQ(port.lists[0][0].substr(0, 10), "Ann SMITH ");

  // Refused: nobody, and another try is offered with reask.
  port.answers = {"Ann/Smith", "q", "n"};
  int rc = -1;
  port.answers = {"Ann/Smith", "q"};
  EXPECT_EQ(ask_for_indi_once("Who?", true, &rc), nullptr);
  EXPECT_EQ(rc, ASK_NOTFOUND);
  port.answers = {"Ann/Smith", "q", "y", "Bob/Smith", "0"};
  EXPECT_EQ(key_of(ask_for_indi("Who?", true, true)), "I4");
}

TEST_F(Ask, SeveralMatchesAreChosenFrom) {
  port.answers = {"*/Smith/", "2"};
  EXPECT_EQ(key_of(ask_for_indi("Who?", false, false)), "I6");
  EXPECT_EQ(port.prompts.back(), notone);
  ASSERT_EQ(port.lists.size(), 1u);
  ASSERT_EQ(port.lists[0].size(), 4u);
  EXPECT_EQ(port.lists[0][2].substr(0, 11), "Carl SMITH ");
  port.answers = {"*/Smith/", "q"};
  EXPECT_EQ(ask_for_indi("Who?", false, false), nullptr);
  port.answers = {"*/Smith/", "0"};
  EXPECT_EQ(ask_for_indi_key("Who?", false, false), "I3");
  port.answers = {"Zed/Nobody/"};
  EXPECT_EQ(ask_for_indi_key("Who?", false, false), "");
}

TEST_F(Ask, ListsArePrunedAndAccepted) {
  port.answers = {"*/Smith/", "d 0", "d 2", "i"};
  int rc = -1;
  IndiseqPtr seq = ask_for_indi_list_once("Whom?", &rc);
  EXPECT_EQ(rc, ASK_FOUND);
  EXPECT_EQ(keys(seq.get()), (Keys{"I4", "I6"}));
  EXPECT_EQ(port.prompts.back(), notone);
  EXPECT_EQ((*seq)[0].s_prn.substr(0, 10), "Bob SMITH ");

  port.answers = {"*/Smith/", "d 1", "q"};
  EXPECT_EQ(ask_for_indi_list_once("Whom?", &rc), nullptr);
  EXPECT_EQ(rc, ASK_NOTFOUND);
  port.answers = {"Ann/Smith", "d 0"};
  EXPECT_EQ(ask_for_indi_list_once("Whom?", &rc), nullptr);
  EXPECT_EQ(rc, ASK_NOTFOUND);
  port.answers = {""};
  EXPECT_EQ(ask_for_indi_list_once("Whom?", &rc), nullptr);
  EXPECT_EQ(rc, ASK_NONE);

  port.answers = {"Zed/Nobody/", "y", "Ann/Smith", "i"};
  EXPECT_EQ(keys(ask_for_indi_list("Whom?", true).get()), (Keys{"I3"}));
  port.answers = {"*/Smith/", "q", "n"};
  EXPECT_EQ(ask_for_indi_list("Whom?", true), nullptr);
  EXPECT_EQ(port.prompts.back(), entnam);
}

TEST_F(Ask, FamilyThroughASpouseOrAChild) {
  // A spouse in two families chooses between them.
  port.answers = {"John/Smith", "0", "1"};
  EXPECT_EQ(key_of(ask_for_fam("Spouse?", "Child?")), "F2");
  EXPECT_EQ(port.prompts, (Strings{"Spouse?", ifone, idfbrs}));
  ASSERT_EQ(port.lists.size(), 2u);
  EXPECT_EQ(port.lists[1].size(), 2u);
  // A spouse in one family: that family.
  port.answers = {"Eve/Brown", "0"};
  EXPECT_EQ(key_of(ask_for_fam("Spouse?", "Child?")), "F2");
  // Not a spouse anywhere.
  port.answers = {"Ann/Smith", "0"};
  EXPECT_EQ(ask_for_fam("Spouse?", "Child?"), nullptr);
  EXPECT_EQ(port.messages.back(), ntprnt);
  // No spouse given: a child's family of birth.
  port.prompts.clear();
  port.answers = {"", "Carl/Smith", "0"};
  EXPECT_EQ(key_of(ask_for_fam("Spouse?", "Child?")), "F2");
  EXPECT_EQ(port.prompts, (Strings{"Spouse?", "Child?", ifone}));
  port.answers = {"", "Dora/Field", "0"};
  EXPECT_EQ(ask_for_fam("Spouse?", "Child?"), nullptr);
  EXPECT_EQ(port.messages.back(), ntchld);
  port.answers = {"", ""};
  EXPECT_EQ(ask_for_fam("Spouse?", "Child?"), nullptr);
}

TEST_F(Ask, ChoosersOverSequences) {
  IndiseqPtr empty = create_indiseq();
  EXPECT_EQ(choose_one_from_indiseq("Pick", empty.get()), -1);
  EXPECT_EQ(choose_list_from_indiseq("Prune", empty.get()), nullptr);
  EXPECT_TRUE(port.prompts.empty());

  IndiseqPtr seq = seq_of({"I1", "I2", "I3"});
  format_indiseq(seq.get(), false, false);
  port.answers = {"1"};
  EXPECT_EQ(choose_one_from_indiseq("Pick", seq.get()), 1);
  ASSERT_EQ(port.lists.size(), 1u);
  EXPECT_EQ(port.lists[0][1], (*seq)[1].s_prn);
  port.answers = {"q"};
  EXPECT_EQ(choose_one_from_indiseq("Pick", seq.get()), -1);

  // Quitting leaves the sequence; deleting takes elements out of it.
  port.answers = {"q"};
  EXPECT_EQ(choose_list_from_indiseq("Prune", seq.get()), nullptr);
  EXPECT_EQ(keys(seq.get()), (Keys{"I1", "I2", "I3"}));
  port.answers = {"d 1", "i"};
  EXPECT_EQ(choose_list_from_indiseq("Prune", seq.get()), seq.get());
  EXPECT_EQ(keys(seq.get()), (Keys{"I1", "I3"}));
  port.answers = {"d 0", "d 0"};
  EXPECT_EQ(choose_list_from_indiseq("Prune", seq.get()), nullptr);
  EXPECT_EQ(seq->is_size(), 0);
}

TEST_F(AskDeathTest, NullSequenceIsAFatalStop) {
  StderrPort stderr_port;
  set_user_port(&stderr_port);
  EXPECT_DEATH(choose_one_from_indiseq("Pick", nullptr), "FATAL: choose.cpp");
  EXPECT_DEATH(choose_list_from_indiseq("Prune", nullptr), "FATAL: choose.cpp");
  set_user_port(&port);
}

TEST_F(Ask, ChoosingARelative) {
  NODE john = key_to_indi("I1");
  NODE ann = key_to_indi("I3");
  // Nothing to choose from: the message, even when a family is given too.
  EXPECT_EQ(choose_child(ann, key_to_fam("F1"), "no kids", "which kid", false), nullptr);
  EXPECT_EQ(choose_child(nullptr, nullptr, "no kids", "which kid", false), nullptr);
  EXPECT_EQ(choose_spouse(ann, "no spouse", "which spouse"), nullptr);
  EXPECT_EQ(choose_spouse(nullptr, "no spouse", "which spouse"), nullptr);
  EXPECT_EQ(choose_family(ann, "no family", "which family", true), nullptr);
  EXPECT_EQ(choose_father(john, nullptr, "no father", "which father", false), nullptr);
  EXPECT_EQ(choose_mother(john, nullptr, "no mother", "which mother", false), nullptr);
  EXPECT_EQ(port.messages, (Strings{"no kids", "no kids", "no spouse", "no spouse", "no family",
                                    "no father", "no mother"}));
  EXPECT_TRUE(port.lists.empty());

  // One candidate: taken at once, or confirmed under msgn with ask1.
  EXPECT_EQ(key_of(choose_father(ann, nullptr, "none", "which father", false)), "I1");
  EXPECT_EQ(key_of(choose_mother(nullptr, key_to_fam("F2"), "none", "which mother", false)), "I5");
  EXPECT_EQ(key_of(choose_spouse(key_to_indi("I5"), "none", "which spouse")), "I1");
  EXPECT_TRUE(port.lists.empty());
  port.answers = {"0"};
  EXPECT_EQ(key_of(choose_child(nullptr, key_to_fam("F2"), "none", "which kid", true)), "I6");
  EXPECT_EQ(port.prompts.back(), "which kid");
  port.answers = {"q"};
  EXPECT_EQ(choose_mother(ann, nullptr, "none", "which mother", true), nullptr);

  // Several: chosen under msgn; families described by the spouse.
  port.answers = {"2"};
  EXPECT_EQ(key_of(choose_child(john, key_to_fam("F2"), "none", "which kid", false)), "I6");
  port.answers = {"1"};
  EXPECT_EQ(key_of(choose_spouse(john, "none", "which spouse")), "I5");
  EXPECT_EQ(port.lists.back()[0].substr(0, 10), "Mary JONES");
  EXPECT_NE(port.lists.back()[0].find("1920"), std::string::npos) << port.lists.back()[0];
  port.answers = {"0"};
  EXPECT_EQ(key_of(choose_family(john, "none", "which family", true)), "F1");
  EXPECT_EQ(port.prompts.back(), "which family");
  EXPECT_EQ(port.lists.back()[1].substr(0, 10), "Eve BROWN ");
  EXPECT_EQ(key_of(choose_family(ann, "none", "which family", false)), "F1");
}

}  // namespace
