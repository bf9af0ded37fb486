// Removing, deleting, swapping and merging as a person does them: from the
// delete sub-menu and from the browse screens' keys, with their questions,
// confirmations and messages, the screens after the change, a merge
// through the editor, the database check afterwards, and the refusals of
// a read-only session.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/smiths.h"
#include "screen/browse_session.h"

namespace {

constexpr const char* yes_or_no = "enter y (yes) or n (no):";
constexpr const char* is_this = "Is this the person?  Select if so.";

class DeleteMerge : public BrowseSession {
 protected:
  // Answers a yes-or-no question with y and waits for text on the message
  // line.
  ::testing::AssertionResult confirm(std::string_view question, std::string_view text) {
    if (!term->wait_for(question) || !term->wait_for(yes_or_no))
      return ::testing::AssertionFailure() << "no " << question << ":\n" << term->screen();
    return keys("y", text);
  }
  bool shows(std::string_view text) const { return term->screen().find(text) != std::string::npos; }
};

TEST_F(DeleteMerge, TheDeleteMenuRemovesChildrenSpousesAndPersons) {
  start(smiths_ged);
  // A child from his family: one family, so no chooser.
  ASSERT_TRUE(keys_then("dc", "Please choose the child to remove from the family."));
  ASSERT_TRUE(answer("Bob/Smith", ""));
  ASSERT_TRUE(confirm("Do you really want to remove this child from his/her family?",
                      "The child was removed from his/her family."));
  // A spouse from hers.
  ASSERT_TRUE(keys_then("ds", "Please choose the spouse/parent to remove from the family."));
  ASSERT_TRUE(answer("Eve/Brown", ""));
  ASSERT_TRUE(confirm("Do you really want to remove this spouse from his/her family?",
                      "The spouse was removed from his/her family."));
  // A person from the database, confirmed twice.
  ASSERT_TRUE(keys_then("di", "Who do you want to remove from the database?"));
  ASSERT_TRUE(answer("Dan/Doe", ""));
  ASSERT_TRUE(keys_then("", is_this));
  ASSERT_TRUE(keys_then("i", "Are you sure you want to remove the person from the database?"));
  ASSERT_TRUE(keys("y", main_title));
  // Someone who is a child nowhere.
  ASSERT_TRUE(keys_then("dc", "Please choose the child to remove from the family."));
  ASSERT_TRUE(answer("Eve/Brown", "This person is not a child in any family."));

  ASSERT_TRUE(browse_to("John/Smith", person_title));
  // Eve's family keeps John and Carl.
  EXPECT_EQ(contents(6, 9), (Rows{"  spouse: Mary JONES, m. 1920, Salem. (I2)",
                                  "    child: Ann SMITH, b. 1921. (I3)",
                                  "    child: Carl SMITH, bap. 1931. (I6)", ""}));
  ASSERT_TRUE(keys("q", main_title));
  ASSERT_TRUE(browse_to("Dan/Doe", main_title));
  EXPECT_EQ(message_line(), "There is no one in the database with that name or key.");
}

TEST_F(DeleteMerge, ThePersonScreenRemovesAndSwaps) {
  start(smiths_ged);
  ASSERT_TRUE(browse_to("John/Smith", person_title));
  // x: his two families change places.
  ASSERT_TRUE(keys_then("x", "Identify the first family/spouse to swap."));
  ASSERT_TRUE(keys_then("i", "Identify the second family/spouse to swap."));
  ASSERT_TRUE(keys("ji", "The two families were swapped."));
  EXPECT_EQ(content(6), "  spouse: Eve BROWN, cb. 1931. (I5)");
  EXPECT_EQ(content(8), "  spouse: Mary JONES, m. 1920, Salem. (I2)");
  // r: out of the family with Eve, chosen among his two.
  ASSERT_TRUE(keys_then("r", "From which family is the spouse/parent to be removed?"));
  ASSERT_TRUE(keys_then("i", "Do you really want to remove this spouse from his/her family?"));
  ASSERT_TRUE(keys("y", "The spouse was removed from his/her family."));
  EXPECT_EQ(contents(6, 8), (Rows{"  spouse: Mary JONES, m. 1920, Salem. (I2)",
                                  "    child: Ann SMITH, b. 1921. (I3)",
                                  "    child: Bob SMITH (I4)"}));
  // d: out of his parents' family; the question may be declined.
  ASSERT_TRUE(keys_then("d", "Do you really want to remove this child from his/her family?"));
  ASSERT_TRUE(keys("n", person_title));
  EXPECT_EQ(content(4), "  father: William SMITH (I7)");
  ASSERT_TRUE(keys_then("d", "Do you really want to remove this child from his/her family?"));
  ASSERT_TRUE(keys("y", "The child was removed from his/her family."));
  EXPECT_FALSE(shows("father: William"));
  EXPECT_FALSE(shows("mother: Sarah"));
  // x with one family left.
  ASSERT_TRUE(keys("x", "This person is a spouse/parent in less than two families."));
}

TEST_F(DeleteMerge, TheFamilyScreenRemovesAndSwaps) {
  start(smiths_ged);
  ASSERT_TRUE(browse_to("Mary/Jones", person_title));
  ASSERT_TRUE(keys("g", family_title));
  // x: Ann and Bob change places.
  ASSERT_TRUE(keys_then("x", "Identify the first child to swap."));
  ASSERT_TRUE(keys_then("i", "Identify the second child to swap."));
  ASSERT_TRUE(keys("ji", "The two children were swapped."));
  EXPECT_EQ(contents(8, 9),
            (Rows{"   child: Bob SMITH (I4)", "   child: Ann SMITH, b. 1921. (I3)"}));
  // d: Ann out of the family; the screen stays.
  ASSERT_TRUE(keys_then("d", "Please choose the child to remove from the family."));
  ASSERT_TRUE(keys_then("ji", "Do you really want to remove this child from his/her family?"));
  ASSERT_TRUE(keys("y", "The child was removed from his/her family."));
  EXPECT_EQ(content(8), "   child: Bob SMITH (I4)");
  EXPECT_FALSE(shows("Ann SMITH"));
  // r: Mary, the second of the two spouses.
  ASSERT_TRUE(keys_then("r", "Please choose the spouse/parent to remove from the family."));
  ASSERT_TRUE(keys_then("ji", "Do you really want to remove this spouse from his/her family?"));
  ASSERT_TRUE(keys("y", "The spouse was removed from his/her family."));
  EXPECT_FALSE(shows("Mary JONES"));
  EXPECT_TRUE(shows("father: John SMITH (I1) (F1)"));
  ASSERT_TRUE(keys("q", main_title));

  // The last link of a family stays.
  ASSERT_TRUE(browse_to("Dan/Doe", person_title));
  ASSERT_TRUE(keys("u", family_title));
  ASSERT_TRUE(keys_then("d", "Please choose the child to remove from the family."));
  ASSERT_TRUE(keys("i", "Cannot remove last person from family."));
  ASSERT_TRUE(keys("x", "This family has less than two children; can't swap."));
}

// John and his family with Mary, entered twice from two cousins' files.
constexpr std::string_view twice_ged =
    "0 HEAD\n1 CHAR UTF-8\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n"
    "0 @F2@ FAM\n1 HUSB @I4@\n1 WIFE @I2@\n1 MARR\n2 DATE 1919\n1 CHIL @I5@\n"
    "0 @I1@ INDI\n1 NAME John /Smith/\n1 SEX M\n1 BIRT\n2 DATE 1890\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Mary /Jones/\n1 SEX F\n1 FAMS @F1@\n1 FAMS @F2@\n"
    "0 @I3@ INDI\n1 NAME Ann /Smith/\n1 SEX F\n1 BIRT\n2 DATE 1921\n1 FAMC @F1@\n"
    "0 @I4@ INDI\n1 NAME John /Smith/\n1 REFN cousin-1\n1 SEX M\n1 FAMS @F2@\n"
    "0 @I5@ INDI\n1 NAME Bob /Smith/\n1 SEX M\n1 BIRT\n2 DATE 1920\n1 FAMC @F2@\n"
    "0 TRLR\n";

TEST_F(DeleteMerge, PersonsAndFamiliesMergedThroughTheEditor) {
  const std::string edits = dir / "edits";
  std::filesystem::create_directories(edits);
  editor = "sh " KL_SOURCE_DIR "/tests/screen/fake_editor.sh " + edits;
  start(twice_ged);

  // The tandem screen: the second John (bottom) into the first (top).
  ASSERT_TRUE(keys_then("b", "Please identify person or persons to browse to."));
  ASSERT_TRUE(answer("John/Smith", list_title));
  ASSERT_TRUE(keys("mjt", tandem_title));
  ASSERT_TRUE(keys_then("j", "Do you really want to merge these two persons?"));
  EXPECT_EQ(read_file(edits + "/seen.1"),
            "0 @I1@ INDI\n1 NAME John /Smith/\n1 REFN cousin-1\n1 SEX M\n1 BIRT\n  2 DATE 1890\n"
            "1 FAMS @F1@\n1 FAMS @F2@\n");
  ASSERT_TRUE(keys("y", person_title));
  EXPECT_EQ(content(1), "person: John SMITH (cousin-1)");
  EXPECT_EQ(contents(6, 9), (Rows{"  spouse: Mary JONES, cb. 1921. (I2)",
                                  "    child: Ann SMITH, b. 1921. (I3)",
                                  "  spouse: Mary JONES, m. 1919. (I2)",
                                  "    child: Bob SMITH, b. 1920. (I5)"}));

  // The two-family screen: F2 (bottom) into F1 (top), children in birth
  // order.
  ASSERT_TRUE(keys_then("g", "Please choose the family to browse to."));
  ASSERT_TRUE(keys("i", family_title));
  ASSERT_TRUE(second_family("", "Bob/Smith"));
  ASSERT_TRUE(keys_then("j", "Do you really want to merge these two families?"));
  EXPECT_EQ(read_file(edits + "/seen.2"),
            "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n  2 DATE 1919\n1 CHIL @I5@\n"
            "1 CHIL @I3@\n");
  ASSERT_TRUE(keys("y", family_title));
  EXPECT_EQ(contents(7, 9), (Rows{"married: 1919.", "   child: Bob SMITH, b. 1920. (I5)",
                                  "   child: Ann SMITH, b. 1921. (I3)"}));
  ASSERT_TRUE(keys("q", main_title));
  term->type("q");
  ASSERT_EQ(term->wait_exit(), 0);

  // The database is sound, and says so.
  const std::string out = dir / "check.out";
  const std::string cmd = std::string(KL_BINARY_DIR) + "/app/kinloom-batch '" + (dir / "db") +
                          "' check > '" + out + "'";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(out);
  EXPECT_NE(read_file(out).find("is sound"), std::string::npos) << read_file(out);
}

TEST_F(DeleteMerge, AReadOnlySessionRefusesEveryChange) {
  start(smiths_ged, {"-r"});
  constexpr const char* change = "The database is read only; you may not change records.";
  constexpr const char* merge = "The database is read only; you may not merge records.";
  for (const char* k : {"dc", "ds", "di"}) ASSERT_TRUE(keys(k, change)) << k;
  ASSERT_TRUE(browse_to("John/Smith", person_title));
  const Rows john = contents(1, 11);
  for (const char* k : {"r", "d", "x"}) ASSERT_TRUE(keys(k, change)) << k;
  ASSERT_TRUE(keys_then("t", "Identify second person to browse to."));
  ASSERT_TRUE(answer("Mary/Jones", tandem_title));
  ASSERT_TRUE(keys("j", merge));
  ASSERT_TRUE(keys("t", person_title));
  EXPECT_EQ(contents(1, 11), john);
  ASSERT_TRUE(keys_then("g", "Please choose the family to browse to."));
  ASSERT_TRUE(keys("i", family_title));
  for (const char* k : {"r", "d", "x"}) ASSERT_TRUE(keys(k, change)) << k;
  ASSERT_TRUE(second_family("Eve/Brown"));
  ASSERT_TRUE(keys("j", merge));
}

}  // namespace
