// Pieces of the front end driven on their own (tests/screen/driver): the
// list choosers, the message line, the standard-output window and the
// prompts, as a person at an 80 x 24 terminal sees them.
#include <gtest/gtest.h>

#include <string>

#include "screen/terminal.h"

namespace {

// A chooser for a list of n entries is i + 6 rows high (at most 15) and 73
// wide, centred: its top row and left column on an 80 x 24 terminal.
int chooser_top(int n) { return (24 - (std::min(n, 10) + 5)) / 2; }
constexpr int chooser_left = 3;

struct Driver {
  Terminal term;
  explicit Driver(std::vector<std::string> args) : term(argv(std::move(args))) {}
  static std::vector<std::string> argv(std::vector<std::string> args) {
    args.insert(args.begin(), KL_UI_DRIVER);
    return args;
  }
  // The text of row r of the chooser window (from its left border).
  std::string chooser_row(int n, int r) { return term.text_at(chooser_top(n) + r, chooser_left, 73); }
  std::string result() {
    EXPECT_EQ(term.wait_exit(), 0) << term.screen();
    std::string s = term.screen();
    std::size_t at = s.find("RESULT ");
    if (at == std::string::npos) return "(no result)\n" + s;
    // The result is the last thing written; rows that it fills wrap.
    std::string r;
    for (char c : s.substr(at + 7))
      if (c != '\n') r += c;
    return r;
  }
};

std::string padded(std::string s, std::size_t width = 73) {
  s.resize(width, ' ');
  return s;
}

TEST(Chooser, OneEntry) {
  Driver d({"choose", "1"});
  ASSERT_TRUE(d.term.wait_for("Commands:")) << d.term.screen();
  ASSERT_TRUE(d.term.wait_quiet());
  const std::string rule = "+" + std::string(71, '-') + "+";
  EXPECT_EQ(d.chooser_row(1, 0), rule);
  EXPECT_EQ(d.chooser_row(1, 1), padded("|Pick one", 72) + "|");
  EXPECT_EQ(d.chooser_row(1, 2), padded("|  >entry 0", 72) + "|");
  EXPECT_EQ(d.chooser_row(1, 3), rule);
  EXPECT_EQ(d.chooser_row(1, 4),
            padded("| Commands:   j Move down     k Move up    i Select     q Quit", 72) + "|");
  EXPECT_EQ(d.chooser_row(1, 5), rule);
  std::string before = d.term.screen();
  d.term.type("jk");  // nowhere to move
  EXPECT_TRUE(d.term.wait_quiet());
  EXPECT_EQ(d.term.screen(), before);
  d.term.type("i");
  EXPECT_EQ(d.result(), "chose 0");
}

TEST(Chooser, QuitGivesMinusOne) {
  Driver d({"choose", "3"});
  ASSERT_TRUE(d.term.wait_for("Pick one"));
  d.term.type("jq");
  EXPECT_EQ(d.result(), "chose -1");
}

TEST(Chooser, LongListScrollsByOne) {
  for (const char* kind : {"choose", "choose-one"}) {
    Driver d({kind, "25"});
    ASSERT_TRUE(d.term.wait_for("Commands:")) << d.term.screen();
    ASSERT_TRUE(d.term.wait_quiet());
    EXPECT_EQ(d.chooser_row(25, 0).substr(0, 3), "+--");
    EXPECT_EQ(d.chooser_row(25, 14).substr(0, 3), "+--");  // 15 rows
    EXPECT_EQ(d.chooser_row(25, 12).substr(0, 3), "+--");  // the rule under ten entries
    EXPECT_EQ(d.term.row(chooser_top(25) + 2).substr(chooser_left, 11), "|  >entry 0");
    d.term.type("jjjjjjjjjj");
    ASSERT_TRUE(d.term.wait_for_row(chooser_top(25) + 11, ">entry 10")) << d.term.screen();
    EXPECT_EQ(d.chooser_row(25, 2).substr(0, 11), "|   entry 1") << kind;
    EXPECT_EQ(d.term.screen().find("entry 0"), std::string::npos) << kind;
    d.term.type("kkkkkkkkkk");
    ASSERT_TRUE(d.term.wait_for_row(chooser_top(25) + 2, ">entry 0")) << d.term.screen();
    EXPECT_EQ(d.chooser_row(25, 11).substr(0, 11), "|   entry 9") << kind;
    d.term.type("jji");
    EXPECT_EQ(d.result(), "chose 2") << kind;
  }
}

TEST(Chooser, DeletingEntries) {
  {
    // Deleting the last entry moves the marker up by one.
    Driver d({"choose-delete", "3"});
    ASSERT_TRUE(d.term.wait_for(
        "Commands:  j Move down   k Move up  d Delete   i Select   q Quit"))
        << d.term.screen();
    EXPECT_NE(d.term.screen().find("Prune the list"), std::string::npos);
    d.term.type("jj");
    ASSERT_TRUE(d.term.wait_for(">entry 2")) << d.term.screen();
    d.term.type("d");
    ASSERT_TRUE(d.term.wait_for(">entry 1")) << d.term.screen();
    ASSERT_TRUE(d.term.wait_quiet());
    EXPECT_EQ(d.chooser_row(3, 4), padded("|", 72) + "|");  // the freed row is blank
    d.term.type("i");
    EXPECT_EQ(d.result(), "accepted deleted 2 left [entry 0] [entry 1]");
  }
  {
    Driver d({"choose-delete", "3"});
    ASSERT_TRUE(d.term.wait_for("Prune the list"));
    d.term.type("ddd");
    EXPECT_EQ(d.result(), "none deleted 0 0 0 left");
  }
  {
    Driver d({"choose-delete", "2"});
    ASSERT_TRUE(d.term.wait_for("Prune the list"));
    d.term.type("dq");
    EXPECT_EQ(d.result(), "none deleted 0 left [entry 1]");
  }
}

TEST(MessageLine, StaysUntilTheNextKey) {
  Driver d({"message"});
  ASSERT_TRUE(d.term.wait_for_row(22, "| A message for you.")) << d.term.screen();
  EXPECT_EQ(d.term.text_at(22, 79, 1), "|");
  EXPECT_EQ(d.term.row(22).find("Main Menu"), std::string::npos);
  d.term.type("z");  // any key clears it, even one that is not a command
  ASSERT_TRUE(d.term.wait_for_row(22, "| Kinloom -- Main Menu")) << d.term.screen();
  d.term.type("x");
  d.term.type("q");
  EXPECT_EQ(d.result(), "key x");
}

TEST(StdoutWindow, NextScreenWaitsForAKey) {
  Driver d({"stdout"});
  ASSERT_TRUE(d.term.wait_for("Strike any key to continue.")) << d.term.screen();
  // The frame is 20 x 76, centred; the text starts inside its margin.
  EXPECT_EQ(d.term.text_at(2, 2, 4), "+---");
  EXPECT_EQ(d.term.text_at(3, 2, 10), "|Some text");
  EXPECT_EQ(d.term.text_at(4, 3, 13), "in the window");
  d.term.type(" ");
  ASSERT_TRUE(d.term.wait_gone("Strike any key")) << d.term.screen();
  EXPECT_TRUE(d.term.wait_for("b  Browse the persons in the database"));
  d.term.type("q");
  EXPECT_EQ(d.result(), "back");
}

TEST(Prompt, StringAnswerTrimmedAndBounded) {
  {
    Driver d({"string"});
    ASSERT_TRUE(d.term.wait_for("enter name:")) << d.term.screen();
    ASSERT_TRUE(d.term.wait_quiet());
    // The prompt window is 4 x 73, centred: rows 10 to 13.
    EXPECT_EQ(d.term.text_at(11, 3, 19), "|What is the name? ");
    EXPECT_EQ(d.term.text_at(12, 3, 13), "|enter name: ");
    EXPECT_EQ(d.term.cursor_row(), 12);
    EXPECT_EQ(d.term.cursor_col(), 3 + 13);
    d.term.type("  Anna  Åberg   ");
    d.term.type(Terminal::enter);
    EXPECT_EQ(d.result(), "[Anna  Åberg]");
  }
  {
    Driver d({"string"});
    ASSERT_TRUE(d.term.wait_for("enter name:"));
    d.term.type(std::string(120, 'x'));
    d.term.type(Terminal::backspace);
    d.term.type("y");
    d.term.type(Terminal::enter);
    EXPECT_EQ(d.result(), "[" + std::string(98, 'x') + "y]");
  }
  {
    Driver d({"string"});
    ASSERT_TRUE(d.term.wait_for("enter name:"));
    d.term.type("Öst");
    d.term.type(Terminal::backspace);  // one character, not one byte
    d.term.type("\x15" "Ny");            // ^U starts again
    d.term.type(Terminal::enter);
    EXPECT_EQ(d.result(), "[Ny]");
  }
}

TEST(Prompt, YesOrNo) {
  struct Case {
    const char* keys;
    const char* result;
  };
  for (Case c : {Case{"qxY", "yes"}, Case{"y", "yes"}, Case{"N", "no"}, Case{"zn", "no"}}) {
    Driver d({"yesno"});
    ASSERT_TRUE(d.term.wait_for("enter y (yes) or n (no):")) << d.term.screen();
    ASSERT_TRUE(d.term.wait_quiet());
    EXPECT_NE(d.term.row(11).find("Is it so?"), std::string::npos);
    d.term.type(c.keys);
    EXPECT_EQ(d.result(), c.result) << c.keys;
  }
}

}  // namespace
