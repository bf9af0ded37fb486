// The list screen as a person sees it: moving and scrolling through lists
// of 13 and of 20 persons, marks, deleting, the tandem from a mark, new
// and added persons, and naming a list and using it again at any person
// prompt.
#include <gtest/gtest.h>

#include <string>

#include "screen/browse_session.h"
#include "support/strings.h"

namespace {

// Twenty persons JackA ... JackT /Lister/ (I1 ... I20) and thirteen KayA
// ... KayM /Lister/ (I21 ... I33); JackA and KayA are married (F1). (A
// search matches the letters of the names only.)
std::string listers() {
  std::string ged = "0 HEAD\n1 CHAR UTF-8\n";
  for (int i = 1; i <= 20; ++i) {
    ged += strprintf("0 @I%d@ INDI\n1 NAME Jack%c /Lister/\n1 SEX M\n", i, 'A' + i - 1);
    if (i == 1) ged += "1 FAMS @F1@\n";
  }
  for (int i = 1; i <= 13; ++i) {
    ged += strprintf("0 @I%d@ INDI\n1 NAME Kay%c /Lister/\n1 SEX F\n", 20 + i, 'A' + i - 1);
    if (i == 1) ged += "1 FAMS @F1@\n";
  }
  ged += "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I21@\n0 TRLR\n";
  return ged;
}

class BrowseList : public BrowseSession {
 protected:
  void SetUp() override { start(listers()); }

  // The list area of row r (columns 1 to 51), trailing blanks removed.
  std::string list_row(int r) const {
    std::string s = term->text_at(r, 1, 51);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  // The thirteen rows of the list area.
  Rows list_rows() const {
    Rows out;
    for (int r = 8; r <= 20; ++r) out.push_back(list_row(r));
    return out;
  }
  static std::string jack(int i, const char* marks = "   ") {
    return marks + strprintf("Jack%c LISTER (I%d)", 'A' + i - 1, i);
  }
  static std::string kay(int i, const char* marks = "   ") {
    return marks + strprintf("Kay%c LISTER (I%d)", 'A' + i - 1, 20 + i);
  }
  // Types keys on the list screen and waits until row r of the list area
  // is text.
  ::testing::AssertionResult list_keys(std::string_view k, int r, const std::string& text) {
    term->type(k);
    if (term->wait_for_row(r, text) && term->wait_quiet() && list_row(r) == text)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "after " << k << " row " << r << " is not " << text
                                         << ":\n" << term->screen();
  }
  void expect_list_message(std::string_view key, std::string_view msg) {
    const Rows before = list_rows();
    term->type(key);
    ASSERT_TRUE(term->wait_for_row(22, msg)) << term->screen();
    EXPECT_EQ(list_rows(), before);
    term->type("w");
    ASSERT_TRUE(term->wait_for_row(22, list_title)) << term->screen();
  }
};

TEST_F(BrowseList, TwentyPersonsScrollAfterThirteen) {
  ASSERT_TRUE(browse_to("j/lister", list_title));
  Rows want;
  want.push_back(jack(1, "  >"));
  for (int i = 2; i <= 13; ++i) want.push_back(jack(i));
  EXPECT_EQ(list_rows(), want);
  // The current person is shown above the list.
  EXPECT_EQ(contents(1, 6)[0], "person: JackA LISTER (I1)");
  EXPECT_EQ(contents(1, 6)[5], "  spouse: KayA LISTER (I21)");
  EXPECT_EQ(term->cursor_row(), 8);
  EXPECT_EQ(term->cursor_col(), 75);
  expect_list_message("k", "You are at the top of the list.");

  // Twelve moves: the 13th person is current on the last row.
  ASSERT_TRUE(list_keys("jjjjjjjjjjjj", 20, jack(13, "  >")));
  EXPECT_EQ(list_row(8), jack(1));
  EXPECT_EQ(content(1), "person: JackM LISTER (I13)");
  // The thirteenth scrolls the view by one.
  ASSERT_TRUE(list_keys("j", 20, jack(14, "  >")));
  EXPECT_EQ(list_row(8), jack(2));
  EXPECT_EQ(list_row(19), jack(13));
  ASSERT_TRUE(list_keys("jjjjjj", 20, jack(20, "  >")));
  EXPECT_EQ(list_row(8), jack(8));
  expect_list_message("j", "You are at the bottom of the list.");
  // Up again: the view stays until the current person leaves its top.
  ASSERT_TRUE(list_keys("kkkkkkkkkkkk", 8, jack(8, "  >")));
  ASSERT_TRUE(list_keys("k", 8, jack(7, "  >")));
  EXPECT_EQ(list_row(20), jack(19));
  ASSERT_TRUE(list_keys("i", 1, "person: JackG LISTER (I7)"));
  ASSERT_TRUE(term->wait_for_row(22, person_title));
}

TEST_F(BrowseList, ThirteenPersonsFitInTheView) {
  ASSERT_TRUE(browse_to("k/lister", list_title));
  ASSERT_TRUE(list_keys("jjjjjjjjjjjj", 20, kay(13, "  >")));
  EXPECT_EQ(list_row(8), kay(1));
  expect_list_message("j", "You are at the bottom of the list.");
  EXPECT_EQ(list_row(8), kay(1));
}

TEST_F(BrowseList, MarksDeletionAndTandem) {
  ASSERT_TRUE(browse_to("j/lister", list_title));
  expect_list_message("t", "Please mark a person first.");
  ASSERT_TRUE(list_keys("m", 8, jack(1, " x>")));
  expect_list_message("t", "Please mark a person first.");  // the mark is the current person
  ASSERT_TRUE(list_keys("m", 8, jack(1, "  >")));           // m again: no mark
  ASSERT_TRUE(list_keys("jjm", 10, jack(3, " x>")));
  ASSERT_TRUE(list_keys("j", 11, jack(4, "  >")));
  // Deleting a person below the mark leaves it; above it moves it up.
  ASSERT_TRUE(list_keys("d", 11, jack(5, "  >")));
  EXPECT_EQ(list_row(10), jack(3, " x "));
  ASSERT_TRUE(list_keys("kkk", 8, jack(1, "  >")));
  ASSERT_TRUE(list_keys("d", 8, jack(2, "  >")));
  EXPECT_EQ(list_row(9), jack(3, " x "));
  // Swap the mark and the current person.
  ASSERT_TRUE(list_keys("x", 9, jack(3, "  >")));
  EXPECT_EQ(list_row(8), jack(2, " x "));
  ASSERT_TRUE(list_keys("x", 8, jack(2, "  >")));
  // Deleting the marked person clears the mark.
  ASSERT_TRUE(list_keys("jd", 9, jack(5, "  >")));
  for (int r = 8; r <= 20; ++r) EXPECT_EQ(list_row(r).find(" x"), std::string::npos) << r;
  // The tandem: the marked person on top, the current one below.
  ASSERT_TRUE(list_keys("mjj", 11, jack(7, "  >")));
  ASSERT_TRUE(keys("t", tandem_title));
  EXPECT_EQ(content(1), "person: JackE LISTER (I5)");
  EXPECT_EQ(content(8), "person: JackG LISTER (I7)");
}

TEST_F(BrowseList, DeletingTheLastPersonLeavesTheList) {
  ASSERT_TRUE(browse_to("k/lister", list_title));
  ASSERT_TRUE(list_keys("jjjjjjjjjjjj", 20, kay(13, "  >")));
  // The last of the list: the one before becomes current.
  ASSERT_TRUE(list_keys("d", 19, kay(12, "  >")));
  EXPECT_EQ(list_row(20), "");
  ASSERT_TRUE(keys_then("b", "Please identify person or persons to browse to."));
  ASSERT_TRUE(answer("", list_title));  // nothing: the list stays
  EXPECT_EQ(list_row(19), kay(12, "  >"));
  ASSERT_TRUE(keys_then("b", "Please identify person or persons to browse to."));
  ASSERT_TRUE(answer("jacke/lister", person_title));  // one person
  ASSERT_TRUE(keys_then("b", "Please identify person or persons to browse to."));
  ASSERT_TRUE(answer("kaya/lister", person_title));
  ASSERT_TRUE(keys("s", person_title));
  EXPECT_EQ(content(1), "person: JackA LISTER (I1)");
  // Every Lister: a list again.
  ASSERT_TRUE(keys_then("b", "Please identify person or persons to browse to."));
  ASSERT_TRUE(answer("*/Lister/", list_title));
  EXPECT_EQ(list_row(8), jack(1, "  >"));
  ASSERT_TRUE(keys("q", main_title));
  // Deleting the only person of a list ends browsing.
  ASSERT_TRUE(browse_to("k/lister", list_title));
  ASSERT_TRUE(list_keys("dddddddddddd", 8, kay(13, "  >")));
  EXPECT_EQ(list_row(9), "");
  ASSERT_TRUE(keys("d", main_title));
}

TEST_F(BrowseList, AddingPersons) {
  ASSERT_TRUE(browse_to("k/lister", list_title));
  ASSERT_TRUE(keys_then("a", "What persons or list do you want to add to the current list?"));
  ASSERT_TRUE(answer("", list_title));
  EXPECT_EQ(message_line(), "No persons were added to the current list.");
  ASSERT_TRUE(keys_then("jja", "What persons or list do you want to add to the current list?"));
  ASSERT_TRUE(answer("jackb/lister", list_title));
  EXPECT_EQ(message_line(), "New persons were added to the current list.");
  // Sorted by name, from the top again.
  EXPECT_EQ(list_row(8), jack(2, "  >"));
  EXPECT_EQ(list_row(9), kay(1));
  EXPECT_EQ(list_row(20), kay(12));
  ASSERT_TRUE(list_keys("jjjjjjjjjjjjj", 20, kay(13, "  >")));
  expect_list_message("j", "You are at the bottom of the list.");
}

TEST_F(BrowseList, NamedListsLastTheWholeSession) {
  ASSERT_TRUE(browse_to("k/lister", list_title));
  ASSERT_TRUE(keys_then("n", "What should the name of this list be?"));
  ASSERT_TRUE(answer("", list_title));
  EXPECT_EQ(message_line(), "The current list is not named.");
  ASSERT_TRUE(list_keys("jd", 9, kay(3, "  >")));  // the list without KayB
  ASSERT_TRUE(keys_then("n", "What should the name of this list be?"));
  ASSERT_TRUE(answer("wives", list_title));
  EXPECT_EQ(message_line(), "The current list is now named wives.");
  // Changes after naming do not touch the named list.
  ASSERT_TRUE(list_keys("d", 9, kay(4, "  >")));
  ASSERT_TRUE(keys("q", main_title));

  // The name at the main menu's prompt: the list as it was named.
  ASSERT_TRUE(browse_to("wives", list_title));
  EXPECT_EQ(list_row(8), kay(1, "  >"));
  EXPECT_EQ(list_row(9), kay(3));
  EXPECT_EQ(list_row(20), "");
  EXPECT_EQ(list_row(19), kay(13));
  ASSERT_TRUE(keys("i", person_title));
  // ... and at any other person prompt: z chooses from the list.
  ASSERT_TRUE(keys_then("z", "Please identify next person to browse to."));
  ASSERT_TRUE(answer("wives", ""));
  ASSERT_TRUE(term->wait_for("Please choose from among these persons.")) << term->screen();
  ASSERT_TRUE(keys_then("ji", "person: KayC LISTER (I23)"));

  // A name already in use names the new list.
  ASSERT_TRUE(keys_then("b", "Please identify person or persons to browse to."));
  ASSERT_TRUE(answer("j/lister", list_title));
  ASSERT_TRUE(keys_then("n", "What should the name of this list be?"));
  ASSERT_TRUE(answer("wives", list_title));
  ASSERT_TRUE(keys("q", main_title));
  ASSERT_TRUE(browse_to("wives", list_title));
  EXPECT_EQ(list_row(8), jack(1, "  >"));
  EXPECT_EQ(list_row(20), jack(13));
}

}  // namespace
