// Screens that stay whole whatever the text: control characters in values
// are shown as one visible character each, long names in UTF-8 are
// shortened to whole characters, and surnames are raised letter by letter.
#include <gtest/gtest.h>

#include <string>

#include "screen/browse_session.h"

namespace {

const char* const ged =
    "0 HEAD\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 NAME Éric Émile Étienne /Lefèvre-Dubois-Montmorency/\n1 SEX M\n"
    "1 BIRT\n2 DATE 1901\n2 PLAC Here\tThere, \x01Town\n"
    "0 @I2@ INDI\n1 NAME Élodie Ève /Lefèvre-Dubois-Montmorency/\n1 SEX F\n"
    "0 @I3@ INDI\n1 NAME Mary Anne /Marín/\n1 SEX F\n"
    "0 TRLR\n";

class WholeScreens : public BrowseSession {
 protected:
  void SetUp() override { start(ged); }

  // Every row of the screen has its box: '|' at both ends (or a rule).
  ::testing::AssertionResult boxed() const {
    for (int r = 0; r < 24; ++r) {
      std::string first = term->text_at(r, 0, 1), last = term->text_at(r, 79, 1);
      if ((first != "|" && first != "+") || (last != "|" && last != "+"))
        return ::testing::AssertionFailure() << "row " << r << " lost its box:\n"
                                             << term->screen();
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(WholeScreens, ControlCharactersAndUtf8Names) {
  ASSERT_TRUE(browse_to("I1", person_title));
  ASSERT_TRUE(boxed());
  // The tab is a blank, ^A a visible character of its own.
  EXPECT_NE(term->screen().find("born: 1901, Here There, \u2401Town."), std::string::npos)
      << term->screen();
  EXPECT_NE(term->screen().find("Éric Émile Étienne LEFÈVRE-DUBOIS-MONTMORENCY"),
            std::string::npos)
      << term->screen();
  // Redrawn, it stays so.
  ASSERT_TRUE(keys("o", person_title));
  ASSERT_TRUE(boxed());

  ASSERT_TRUE(keys("q", main_title));
  term->type("b");
  ASSERT_TRUE(answer("*/Lefèvre-Dubois-Montmorency/", list_title));
  ASSERT_TRUE(boxed());
  // The initials on the list are whole characters.
  std::string screen = term->screen();
  EXPECT_NE(screen.find("É É LEFÈVRE-DUBOIS-MONTMORENCY"), std::string::npos) << screen;
  EXPECT_NE(screen.find("É LEFÈVRE-DUBOIS-MONTMORENCY"), std::string::npos) << screen;
  EXPECT_EQ(screen.find('\xef'), std::string::npos) << screen;  // no replacement character

  ASSERT_TRUE(keys("q", main_title));
  ASSERT_TRUE(browse_to("Mary /Marín/", person_title));
  EXPECT_NE(term->screen().find("Mary Anne MARÍN"), std::string::npos) << term->screen();
}

}  // namespace
