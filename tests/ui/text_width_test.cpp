#include "ui/text_width.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

class TextWidth : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::setlocale(LC_ALL, "C.UTF-8")) GTEST_SKIP() << "no UTF-8 locale";
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(TextWidth, Widths) {
  EXPECT_EQ(text_width(""), 0);
  EXPECT_EQ(text_width("Anna"), 4);
  EXPECT_EQ(text_width("Åsa Öberg"), 9);
  EXPECT_EQ(text_width("李小龍"), 6);        // two columns each
  EXPECT_EQ(text_width("e\xcc\x81"), 1);     // e + combining acute
  EXPECT_EQ(text_width("a\xff" "b"), 3);     // a stray byte counts one
}

TEST_F(TextWidth, CutNeverSplitsACharacter) {
  struct Case {
    const char* text;
    int width;
    const char* expect;
  };
  const Case cases[] = {
      {"Anna", 2, "An"},
      {"Anna", 10, "Anna"},
      {"Åsa", 1, "Å"},
      {"ÅÄÖ", 2, "ÅÄ"},
      {"李小龍", 3, "李"},            // a wide character that does not fit is left out
      {"李小龍", 4, "李小"},
      {"e\xcc\x81" "f", 1, "e\xcc\x81"},  // the mark stays with its base
      {"abc", 0, ""},
      {"abc", -3, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cut_to_width(c.text, c.width), c.expect) << c.text;
}

TEST_F(TextWidth, TailKeepsTheEnd) {
  EXPECT_EQ(tail_to_width("Sjöberg", 4), "berg");
  EXPECT_EQ(tail_to_width("Sjöberg", 5), "öberg");
  EXPECT_EQ(tail_to_width("李小龍", 5), "小龍");
  EXPECT_EQ(tail_to_width("ab", 5), "ab");
  EXPECT_EQ(tail_to_width("e\xcc\x81", 0), "");
}

// Control characters are shown as one visible character each, counted
// as the one column they take.
TEST_F(TextWidth, ControlCharactersShowAsOneVisibleCharacter) {
  struct Case {
    const char* text;
    bool keep_newlines;
    const char* shown;
  };
  const Case cases[] = {
      {"plain", false, "plain"},
      {"Here\tThere", false, "Here There"},
      {"Ohio\r", false, "Ohio\u240d"},
      {"a\x01" "b", false, "a\u2401b"},
      {"x\x7f", false, "x\u2421"},
      {"one\ntwo", false, "one\u240atwo"},
      {"one\ntwo\r", true, "one\ntwo\u240d"},
      {"\xc2\x85next", false, "?next"},  // a C1 control
      {"Åsa\t\x1b[2J", false, "Åsa \u241b[2J"},
  };
  for (const Case& c : cases) {
    std::string shown = visible_text(c.text, c.keep_newlines);
    EXPECT_EQ(shown, c.shown) << c.text;
    if (!c.keep_newlines) {
      EXPECT_EQ(text_width(shown), text_width(c.text)) << c.text;
    }
  }
  // A NUL inside a text is shown too.
  EXPECT_EQ(visible_text(std::string_view("a\0b", 3)), "a\u2400b");
}

}  // namespace
