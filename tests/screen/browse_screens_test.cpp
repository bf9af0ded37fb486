// The browse screens as a person sees them, on the Smith family: each
// screen's display, each navigation key with the message it shows when
// there is nowhere to go, and the choosers it opens when there are several.
#include <gtest/gtest.h>

#include <string>

#include "common/smiths.h"
#include "screen/browse_session.h"

namespace {

// Drives a browse session key by key and compares the terminal's rows with the text expected for a
// small family. Tests go from the main menu to a first person, then press keys through helpers
// that are given the title, prompt or row to expect next. State carries over inside a test: a key
// acts on the person or family the one before it left current, so steps cannot be reordered or
// dropped. Nothing carries over between tests, because each starts its own session in SetUp. Two
// smaller fixtures run the same way with the -k option and with a person born into two families.
class BrowseScreen : public BrowseSession {
 protected:
  void SetUp() override { start(smiths_ged); }

  // The person line of the person screen.
  std::string person() const { return content(1); }

  // A key that shows msg and leaves the screen (title) as it was.
  void expect_message(std::string_view key, std::string_view msg, std::string_view title) {
    // Puts the key into any failure message. One test calls this helper many times, and a failure
    // would otherwise point at the same line here for all of them.
    SCOPED_TRACE(std::string(key));
    // Rows 1 to 20 hold the display without the message row 22, so they must come out equal if the
    // key moved nowhere.
    const Rows before = contents(1, 20);
    term->type(key);
    // A failed ASSERT ends this helper only; the calling test goes on with its next key.
    ASSERT_TRUE(term->wait_for_row(22, msg)) << term->screen();
    EXPECT_EQ(message_line(), msg);
    EXPECT_EQ(contents(1, 20), before);
    // The next key takes the message away again.
    term->type("w");
    // Waiting for the title matters for the next step: if the message were still on row 22, a
    // following wait on that row could be met by the old text.
    ASSERT_TRUE(term->wait_for_row(22, title)) << term->screen();
  }
};

TEST_F(BrowseScreen, PersonScreenShowsTheFamily) {
  ASSERT_TRUE(browse_to("John/Smith", person_title));
  Rows john = smiths_john_rows;
  // Comparing Rows compares their number too, so the blank eleventh row has to be part of the
  // expected value.
  john.push_back("");
  EXPECT_EQ(contents(1, 11), john);
  // Columns count from 0. The frame is 80 wide: a border in column 0, 78 characters of content,
  // and this border in column 79.
  EXPECT_EQ(term->text_at(1, 79, 1), "|");
  EXPECT_EQ(term->row(12), "+" + std::string(78, '-') + "+");
  // The cursor rests on the row below the closing rule, here 12 and 13. The family screen has 14
  // and 15, the pedigree 16 and 17.
  EXPECT_EQ(term->cursor_row(), 13);
  EXPECT_EQ(term->cursor_col(), 30);
  ASSERT_TRUE(keys("q", main_title));
}

// Walks from John up to his parents, down to his children and across to his wives. John has two
// spouses and three children, so s and c open choosers for him, while William, Sarah and Eve have
// one of each and are left at once.
TEST_F(BrowseScreen, PersonScreenNavigation) {
  ASSERT_TRUE(browse_to("John/Smith", person_title));
  ASSERT_TRUE(keys_then("f", "person: William SMITH (I7)"));
  // William is the oldest generation in the data, so all three ways up end in a message, and as
  // the only child he has no siblings either way.
  expect_message("f", "This person's father is not in the database.", person_title);
  expect_message("m", "This person's mother is not in the database.", person_title);
  expect_message("u", "This person's parents are not in the database.", person_title);
  expect_message("o", "This person has no older sibling in the database.", person_title);
  expect_message("y", "This person has no younger sibling in the database.", person_title);
  // One spouse and one child are taken without a chooser.
  ASSERT_TRUE(keys_then("s", "person: Sarah LEE (SL-1)"));
  ASSERT_TRUE(keys_then("c", "person: John SMITH (I1)"));
  ASSERT_TRUE(keys_then("m", "person: Sarah LEE (SL-1)"));
  ASSERT_TRUE(keys_then("c", "person: John SMITH (I1)"));

  // Several children: the chooser, in the order of the families.
  ASSERT_TRUE(keys_then("c", "Please choose the child to browse to."));
  // Carl is last although he belongs to the same father: Ann and Bob come from F1, Carl from F2.
  EXPECT_TRUE(term->wait_for("Carl SMITH, bap. 1931. (I6)"));
  // j moves one entry down and i takes it: from Ann, the first, to Bob.
  ASSERT_TRUE(keys_then("ji", "person: Bob SMITH (I4)"));
  ASSERT_TRUE(keys_then("o", "person: Ann SMITH (I3)"));
  expect_message("o", "This person has no older sibling in the database.", person_title);
  ASSERT_TRUE(keys_then("y", "person: Bob SMITH (I4)"));
  expect_message("y", "This person has no younger sibling in the database.", person_title);
  expect_message("c", "This person has no children in the database.", person_title);
  expect_message("s", "This person has no spouse in the database.", person_title);
  expect_message("g", "This person is not a spouse or parent in any family.", person_title);
  ASSERT_TRUE(keys_then("m", "person: Mary JONES (I2)"));
  ASSERT_TRUE(keys_then("s", "person: John SMITH (I1)"));

  // Several spouses: chosen; a chooser left with q changes nothing.
  ASSERT_TRUE(keys_then("s", "Please choose the spouse/parent to browse to."));
  EXPECT_TRUE(term->wait_for("Eve BROWN, bap. 1899. (I5) (F2)"));
  // Inside a chooser q closes just the chooser; on the person screen itself it goes to the main
  // menu, as at the end of this test.
  ASSERT_TRUE(keys("q", person_title));
  EXPECT_EQ(person(), "person: John SMITH (I1)");
  ASSERT_TRUE(keys_then("s", "Please choose the spouse/parent to browse to."));
  ASSERT_TRUE(keys_then("ji", "person: Eve BROWN (I5)"));
  ASSERT_TRUE(keys_then("s", "person: John SMITH (I1)"));

  // z: one more person by name; b: one person stays on this screen.
  ASSERT_TRUE(keys_then("z", "Please identify next person to browse to."));
  ASSERT_TRUE(answer("d/doe", person_title));
  EXPECT_EQ(person(), "person: Dan DOE (I9)");
  ASSERT_TRUE(keys_then("b", "Please identify person or persons to browse to."));
  ASSERT_TRUE(answer("SL-1", person_title));  // a user reference
  EXPECT_EQ(person(), "person: Sarah LEE (SL-1)");
  // An answer naming nobody.
  ASSERT_TRUE(keys_then("z", "Please identify next person to browse to."));
  ASSERT_TRUE(answer("nobody/at all", person_title));
  EXPECT_EQ(message_line(), "There is no one in the database with that name or key.");
  // A failed search must leave the current person alone.
  EXPECT_EQ(person(), "person: Sarah LEE (SL-1)");
  ASSERT_TRUE(keys("q", main_title));
}

TEST_F(BrowseScreen, FamilyScreen) {
  ASSERT_TRUE(browse_to("John/Smith", person_title));
  ASSERT_TRUE(keys_then("g", "Please choose the family to browse to."));
  EXPECT_TRUE(term->wait_for("Mary JONES, m. 1920, Salem. (I2) (F1)"));
  ASSERT_TRUE(keys("i", family_title));
  Rows f1 = smiths_f1_rows;
  // resize cuts the shared rows, or pads them with empty strings, to the 13 rows this screen
  // shows, so that the lengths agree.
  f1.resize(13);
  EXPECT_EQ(contents(1, 13), f1);
  EXPECT_EQ(term->row(14), "+" + std::string(78, '-') + "+");
  EXPECT_EQ(term->cursor_row(), 15);
  EXPECT_EQ(term->cursor_col(), 30);

  ASSERT_TRUE(keys("f", person_title));
  EXPECT_EQ(person(), "person: John SMITH (I1)");
  // The three keys are sent together: g opens the chooser, j goes to the second family, i takes
  // it. Only the final title is waited for.
  ASSERT_TRUE(keys("gji", family_title));  // the second family
  EXPECT_EQ(content(4), "mother: Eve BROWN (I5)");
  // Eve's baptism and burial stand where birth and death stand for others. The comparison is
  // exact, and this screen puts one blank before these labels where the tandem screen puts two.
  EXPECT_EQ(content(5), " bapt: 1899.");
  EXPECT_EQ(content(6), " buri: 1970, Dover.");
  EXPECT_EQ(content(7), "married:");
  ASSERT_TRUE(keys("m", person_title));
  EXPECT_EQ(person(), "person: Eve BROWN (I5)");
  ASSERT_TRUE(keys("g", family_title));  // one family: no chooser
  ASSERT_TRUE(keys("c", person_title));  // one child: no chooser
  EXPECT_EQ(person(), "person: Carl SMITH (I6)");

  // Parents' family; a family with several children.
  ASSERT_TRUE(keys("u", family_title));
  // John is the father in both families, so the (F2) at the end of the row is what tells that
  // Carl's parents' family came up and not F1.
  EXPECT_EQ(content(1), "father: John SMITH (I1) (F2)");
  ASSERT_TRUE(keys_then("z", "Please identify next person to browse to."));
  ASSERT_TRUE(answer("Ann/Smith", person_title));
  ASSERT_TRUE(keys("u", family_title));
  ASSERT_TRUE(keys_then("c", "Please choose the child to browse to."));
  ASSERT_TRUE(keys("ji", person_title));
  EXPECT_EQ(person(), "person: Bob SMITH (I4)");
  ASSERT_TRUE(keys("q", main_title));
}

TEST_F(BrowseScreen, FamiliesWithoutSpousesOrChildren) {
  ASSERT_TRUE(browse_to("d/doe", person_title));
  ASSERT_TRUE(keys("u", family_title));
  // F4 has a child but no spouses. The labels stay as empty rows, and the father row still carries
  // the family's identifier.
  EXPECT_EQ(contents(1, 8), (Rows{"father: (F4)", "  born:", "  died:", "mother:", "  born:",
                                  "  died:", "married:", "   child: Dan DOE (I9)"}));
  expect_message("f", "This family has no male spouse/parent in the database.", family_title);
  expect_message("m", "This family has no female spouse/parent in the database.", family_title);
  ASSERT_TRUE(keys("q", main_title));
  ASSERT_TRUE(browse_to("pat/roe", person_title));
  EXPECT_EQ(contents(1, 6), (Rows{"person: Pat ROE (I10)", "  born:", "  died:", "  father:",
                                  "  mother:", ""}));
  ASSERT_TRUE(keys("g", family_title));
  EXPECT_EQ(content(4), "mother:");
  expect_message("c", "There are no children in the database for this family.", family_title);
  ASSERT_TRUE(keys("f", person_title));
  EXPECT_EQ(person(), "person: Pat ROE (I10)");
}

TEST_F(BrowseScreen, PedigreeScreen) {
  ASSERT_TRUE(browse_to("ann/smith", person_title));
  ASSERT_TRUE(keys("p", pedigree_title));
  const std::string none = "------------";
  // Builds a content row: one fixed blank, then the indent, then the entry. The indent grows by 6
  // for each generation: 0 for the person, 6 for parents, 12 for grandparents, 18 for
  // great-grandparents.
  auto at = [](int blanks, std::string entry) {
    return " " + std::string(static_cast<std::size_t>(blanks), ' ') + entry;
  };
  // Four generations give 1 + 2 + 4 + 8 = 15 rows. The person is in the middle on row 8, with the
  // father's side above and the mother's below: John on row 4, Mary on row 12, John's parents on
  // rows 2 and 6. An unknown ancestor keeps a row of dashes, so the others do not shift.
  EXPECT_EQ(contents(1, 15),
            (Rows{at(18, none), at(12, "William SMITH [-] (I7)"), at(18, none),
                  at(6, "John SMITH [1891-1960] (I1)"), at(18, none),
                  at(12, "Sarah LEE [-] (SL-1)"), at(18, none), " Ann SMITH [1921-] (I3)",
                  at(18, none), at(12, none), at(18, none), at(6, "Mary JONES [1895-] (I2)"),
                  at(18, none), at(12, none), at(18, none)}));
  EXPECT_EQ(term->row(16), "+" + std::string(78, '-') + "+");
  EXPECT_EQ(term->cursor_row(), 17);

  // The navigation keys move the pedigree's person.
  ASSERT_TRUE(keys_then("f", " John SMITH [1891-1960] (I1)"));
  // With John now on row 8, his father moves from the grandparents' indent of 12 to the parents'
  // indent of 6.
  EXPECT_EQ(content(4), at(6, "William SMITH [-] (I7)"));
  ASSERT_TRUE(keys_then("m", " Sarah LEE [-] (SL-1)"));
  // Sarah was already on the screen as John's mother, on row 12, so finding her name is not
  // enough. Row 8 shows that she is now the current person.
  EXPECT_EQ(content(8), " Sarah LEE [-] (SL-1)");
  expect_message("m", "This person's mother is not in the database.", pedigree_title);
  ASSERT_TRUE(keys_then("s", " William SMITH [-] (I7)"));
  EXPECT_EQ(content(8), " William SMITH [-] (I7)");
  ASSERT_TRUE(keys_then("c", " John SMITH [1891-1960] (I1)"));
  ASSERT_TRUE(keys_then("b", "Please identify person or persons to browse to."));
  ASSERT_TRUE(answer("carl/smith", pedigree_title));  // stays on this screen
  // The year is that of Carl's baptism, used where a birth year would stand.
  EXPECT_EQ(content(8), " Carl SMITH [1931-] (I6)");
  ASSERT_TRUE(keys("i", person_title));
  // The person reached on the pedigree is the one the person screen opens with, not Ann, with whom
  // the test began.
  EXPECT_EQ(person(), "person: Carl SMITH (I6)");
  ASSERT_TRUE(keys("p", pedigree_title));
  ASSERT_TRUE(keys("f", pedigree_title));
  ASSERT_TRUE(keys_then("g", "Please choose the family to browse to."));
  ASSERT_TRUE(keys("ji", family_title));
  EXPECT_EQ(content(1), "father: John SMITH (I1) (F2)");
}

// The same family, with the program started with the option -k.
class BrowseWithoutKeys : public BrowseSession {
 protected:
  void SetUp() override { start(smiths_ged, {"-k"}); }
};

TEST_F(BrowseWithoutKeys, PedigreeEntriesCarryNoIdentifiers) {
  ASSERT_TRUE(browse_to("ann/smith", person_title));
  // The person screen keeps its identifiers.
  EXPECT_EQ(content(1), "person: Ann SMITH (I3)");
  ASSERT_TRUE(keys("p", pedigree_title));
  // Without an identifier after them the years stand in round brackets instead of square ones. The
  // indents are the same: 1 + 6 blanks here, 1 + 12 for William, 1 + 18 for the dashes.
  EXPECT_EQ(content(4), "       John SMITH (1891-1960)");
  EXPECT_EQ(content(8), " Ann SMITH (1921-)");
  EXPECT_EQ(content(2), "             William SMITH (-)");
  EXPECT_EQ(content(1), "                   ------------");
}

// Two persons share the screen, six rows each, with a rule on row 7; the second starts on row 8.
// Both halves have a person line, and a name can also stand in a father or spouse row, so the
// moves are checked by row number.
TEST_F(BrowseScreen, TandemScreen) {
  ASSERT_TRUE(browse_to("John/Smith", person_title));
  ASSERT_TRUE(keys_then("t", "Identify second person to browse to."));
  ASSERT_TRUE(answer("Eve/Brown", tandem_title));
  EXPECT_EQ(contents(1, 13), (Rows{"person: John SMITH (I1)",
                                   "  born: 3 MAR 1891, Boston, Suffolk, Massachusetts.",
                                   "  died: 1960.",
                                   "  father: William SMITH (I7)",
                                   "  mother: Sarah LEE (SL-1)",
                                   "  spouse: Mary JONES, m. 1920, Salem. (I2)",
                                   std::string(78, '-'),
                                   "person: Eve BROWN (I5)",
                                   "  bapt: 1899.",
                                   "  buri: 1970, Dover.",
                                   "  father:",
                                   "  mother:",
                                   "  spouse: John SMITH, cb. 1931. (I1)"}));
  // Navigation moves the top person; the bottom one stays.
  ASSERT_TRUE(keys_row("f", 1, "person: William SMITH (I7)"));
  expect_message("f", "This person's father is not in the database.", tandem_title);
  expect_message("m", "This person's mother is not in the database.", tandem_title);
  ASSERT_TRUE(keys_row("s", 1, "person: Sarah LEE (SL-1)"));
  ASSERT_TRUE(keys_row("c", 1, "person: John SMITH (I1)"));
  ASSERT_TRUE(keys_then("c", "Please choose the child to browse to."));
  // Carl is the third child, so j is needed twice.
  ASSERT_TRUE(keys_row("jji", 1, "person: Carl SMITH (I6)"));
  expect_message("c", "This person has no children in the database.", tandem_title);
  EXPECT_EQ(content(8), "person: Eve BROWN (I5)");
  // Switch top and bottom, copy top to bottom, back to the top person.
  ASSERT_TRUE(keys_row("x", 1, "person: Eve BROWN (I5)"));
  EXPECT_EQ(content(8), "person: Carl SMITH (I6)");
  // d changes the bottom half only, so row 8 is the one to wait for; row 1 already showed Eve.
  ASSERT_TRUE(keys_row("d", 8, "person: Eve BROWN (I5)"));
  // Both halves held Eve; c moves the top one to her only child, and t then leaves with that top
  // person.
  ASSERT_TRUE(keys_row("c", 1, "person: Carl SMITH (I6)"));
  ASSERT_TRUE(keys("t", person_title));
  EXPECT_EQ(person(), "person: Carl SMITH (I6)");
  ASSERT_TRUE(keys("q", main_title));
}

TEST_F(BrowseScreen, TwoFamilyScreen) {
  ASSERT_TRUE(browse_to("Mary/Jones", person_title));
  ASSERT_TRUE(keys("g", family_title));
  ASSERT_TRUE(second_family("Eve/Brown"));
  // Each half has six rows, fewer than the family screen needs: the death rows are left out, and
  // of F1's children Ann is shown but not Bob.
  EXPECT_EQ(contents(1, 13), (Rows{"father: John SMITH (I1) (F1)",
                                   "  born: 3 MAR 1891, Boston, Suffolk, Massachusetts.",
                                   "mother: Mary JONES (I2)",
                                   "  born: 1895.",
                                   "married: 1920, Salem.",
                                   "   child: Ann SMITH, b. 1921. (I3)",
                                   std::string(78, '-'),
                                   "father: John SMITH (I1) (F2)",
                                   "  born: 3 MAR 1891, Boston, Suffolk, Massachusetts.",
                                   "mother: Eve BROWN (I5)",
                                   " bapt: 1899.",
                                   "married:",
                                   "   child: Carl SMITH, bap. 1931. (I6)"}));
  ASSERT_TRUE(keys("x", twofam_title));
  EXPECT_EQ(content(1), "father: John SMITH (I1) (F2)");
  EXPECT_EQ(content(8), "father: John SMITH (I1) (F1)");
  // Fathers and mothers go to the tandem screen.
  ASSERT_TRUE(keys("m", tandem_title));
  // The order follows the swap by x: F2 is on top now, so its mother Eve comes first and Mary
  // second.
  EXPECT_EQ(content(1), "person: Eve BROWN (I5)");
  EXPECT_EQ(content(8), "person: Mary JONES (I2)");
  ASSERT_TRUE(keys("t", person_title));
  EXPECT_EQ(person(), "person: Eve BROWN (I5)");
  ASSERT_TRUE(keys("q", main_title));
}

TEST_F(BrowseScreen, TwoFamiliesNeedBothSpouses) {
  ASSERT_TRUE(browse_to("d/doe", person_title));
  ASSERT_TRUE(keys("u", family_title));
  // The second argument names Ann, and the family that comes up is F1, in which she is a child.
  ASSERT_TRUE(second_family("", "Ann/Smith"));
  EXPECT_EQ(content(1), "father: (F4)");
  EXPECT_EQ(content(8), "father: John SMITH (I1) (F1)");
  // F1 below has both spouses, but F4 above has none. One family without the spouse is enough to
  // refuse the key.
  expect_message("f", "Both families must have husbands/fathers.", twofam_title);
  expect_message("m", "Both families must have wives/mothers.", twofam_title);
  ASSERT_TRUE(keys("b", family_title));
  // b goes on with the bottom family, while t, at the end of this test, goes back with the top
  // one.
  EXPECT_EQ(content(1), "father: John SMITH (I1) (F1)");
  ASSERT_TRUE(second_family("pat/roe"));
  // F1 and F5 both have a father, so f now works where it was refused with F4.
  ASSERT_TRUE(keys("f", tandem_title));
  EXPECT_EQ(content(1), "person: John SMITH (I1)");
  EXPECT_EQ(content(8), "person: Pat ROE (I10)");
  ASSERT_TRUE(keys("q", main_title));
  ASSERT_TRUE(browse_to("pat/roe", person_title));
  ASSERT_TRUE(keys("g", family_title));
  ASSERT_TRUE(second_family("pat/roe"));
  ASSERT_TRUE(keys("t", family_title));
  EXPECT_EQ(content(1), "father: Pat ROE (I10) (F5)");
}

TEST_F(BrowseScreen, BrowseToPersonsFromEveryScreen) {
  // Nothing typed at the main menu's b: back at once.
  ASSERT_TRUE(keys_then("b", "Please identify person or persons to browse to."));
  ASSERT_TRUE(answer("", main_title));
  ASSERT_TRUE(browse_to("John/Smith", person_title));
  ASSERT_TRUE(keys_then("b", "Please identify person or persons to browse to."));
  ASSERT_TRUE(answer("", person_title));  // nothing: stay
  ASSERT_TRUE(keys_then("g", "Please choose the family to browse to."));
  ASSERT_TRUE(keys("i", family_title));
  ASSERT_TRUE(keys_then("b", "Please identify person or persons to browse to."));
  // A single person cannot be shown on the family screen, so the answer leads to the person
  // screen. The same happens from the tandem screen below, while the pedigree stays where it is.
  ASSERT_TRUE(answer("Mary/Jones", person_title));
  EXPECT_EQ(person(), "person: Mary JONES (I2)");
  ASSERT_TRUE(keys_then("t", "Identify second person to browse to."));
  ASSERT_TRUE(answer("d/doe", tandem_title));
  ASSERT_TRUE(keys_then("b", "Please identify person or persons to browse to."));
  ASSERT_TRUE(answer("pat/roe", person_title));
  EXPECT_EQ(person(), "person: Pat ROE (I10)");
  ASSERT_TRUE(keys_then("t", "Identify second person to browse to."));
  ASSERT_TRUE(answer("", person_title));  // no second person: stay
  ASSERT_TRUE(keys("q", main_title));
}

}  // namespace

namespace {

// Robin (I3) has two families of birth: F1 of Adam (I1) and Ada (I2),
// and F2 of Bert (I4) and Bea (I5).
constexpr std::string_view two_births_ged =
    "0 HEAD\n1 CHAR UTF-8\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n"
    "0 @F2@ FAM\n1 HUSB @I4@\n1 WIFE @I5@\n1 CHIL @I3@\n"
    "0 @I1@ INDI\n1 NAME Adam /First/\n1 SEX M\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Ada /First/\n1 SEX F\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Robin /Twice/\n1 FAMC @F1@\n1 FAMC @F2@\n"
    "0 @I4@ INDI\n1 NAME Bert /Second/\n1 SEX M\n1 FAMS @F2@\n"
    "0 @I5@ INDI\n1 NAME Bea /Second/\n1 SEX F\n1 FAMS @F2@\n"
    "0 TRLR\n";

// A session on the family above, where one person is a child in two families and even f and m have
// several answers.
class BrowseTwoBirthFamilies : public BrowseSession {
 protected:
  void SetUp() override { start(two_births_ged); }
};

TEST_F(BrowseTwoBirthFamilies, FathersMothersAndParentsAreChosen) {
  ASSERT_TRUE(browse_to("robin/twice", person_title));
  // The person line's parents are those of the first family of birth.
  EXPECT_EQ(content(4), "  father: Adam FIRST (I1)");
  EXPECT_EQ(content(5), "  mother: Ada FIRST (I2)");
  ASSERT_TRUE(keys_then("f", "Please choose the father/husband to browse to."));
  // The choices follow the order of the families of birth: Adam of F1 first, Bert of F2 after one
  // j.
  ASSERT_TRUE(keys_then("ji", "person: Bert SECOND (I4)"));
  // Bert has one child, so c returns to Robin without a chooser and m can be tried from the same
  // start.
  ASSERT_TRUE(keys("c", person_title));
  ASSERT_TRUE(keys_then("m", "Please choose the mother/wife to browse to."));
  ASSERT_TRUE(keys_then("ji", "person: Bea SECOND (I5)"));
  ASSERT_TRUE(keys("c", person_title));
  ASSERT_TRUE(keys_then("u", "Please choose the family to browse to."));
  ASSERT_TRUE(keys("ji", family_title));
  EXPECT_EQ(content(1), "father: Bert SECOND (I4) (F2)");
  ASSERT_TRUE(keys("c", person_title));
  // On the pedigree screen too.
  ASSERT_TRUE(keys("p", pedigree_title));
  ASSERT_TRUE(keys_then("f", "Please choose the father/husband to browse to."));
  // i without j takes the first entry, so this covers the first family where the steps above took
  // the second.
  ASSERT_TRUE(keys("i", pedigree_title));
  // The brackets hold only a dash because the data has no dates.
  EXPECT_EQ(content(8), " Adam FIRST [-] (I1)");
}

}  // namespace
