// Pieces of the front end driven on their own (tests/screen/driver): the
// list choosers, the message line, the standard-output window and the
// prompts, as a person at an 80 x 24 terminal sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/scratch_dir.h"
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
  {
    // Characters past the first 256 are typed like any other, even those
    // whose numbers curses also gives to its named keys (U+0107 is the
    // number of its backspace key, U+0157 of its enter key).
    Driver d({"string"});
    ASSERT_TRUE(d.term.wait_for("enter name:"));
    d.term.type("Łukasz Ćwikła ćma ŗ ř");
    d.term.type(Terminal::enter);
    EXPECT_EQ(d.result(), "[Łukasz Ćwikła ćma ŗ ř]");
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

namespace {

const std::string chooser_rule = "+" + std::string(71, '-') + "+";

// Every chooser has one window per list length up to ten entries and the
// fifteen-row window for longer lists; the entries, the rule under them and
// the command line sit at fixed rows.
TEST(Chooser, WindowForEachLength) {
  struct Kind {
    const char* mode;
    const char* title;
    const char* commands;
  };
  const Kind kinds[] = {
      {"choose", "Pick one", "Commands:   j Move down     k Move up    i Select     q Quit"},
      {"choose-one", "Pick a person",
       "Commands:   j Move down     k Move up    i Select     q Quit"},
      {"choose-delete", "Prune the list",
       "Commands:  j Move down   k Move up  d Delete   i Select   q Quit"},
  };
  for (const Kind& kind : kinds) {
    for (int n : {1, 10, 25}) {
      SCOPED_TRACE(std::string(kind.mode) + " " + std::to_string(n));
      Driver d({kind.mode, std::to_string(n)});
      ASSERT_TRUE(d.term.wait_for("Commands:")) << d.term.screen();
      ASSERT_TRUE(d.term.wait_quiet());
      int shown = std::min(n, 10);
      int rows = shown + 5;
      EXPECT_EQ(d.chooser_row(n, 0), chooser_rule);
      EXPECT_EQ(d.chooser_row(n, 1), padded(std::string("|") + kind.title, 72) + "|");
      for (int i = 0; i < shown; ++i) {
        std::string mark = i == 0 ? ">" : " ";
        EXPECT_EQ(d.chooser_row(n, 2 + i), padded("|  " + mark + "entry " + std::to_string(i), 72) + "|");
      }
      EXPECT_EQ(d.chooser_row(n, shown + 2), chooser_rule);
      EXPECT_EQ(d.chooser_row(n, shown + 3), padded(std::string("| ") + kind.commands, 72) + "|");
      EXPECT_EQ(d.chooser_row(n, rows - 1), chooser_rule);
      // The rows above and below the window are the main screen's.
      EXPECT_NE(d.term.text_at(chooser_top(n) - 1, chooser_left, 73), chooser_rule);
      // To the last entry and select it.
      d.term.type(std::string(static_cast<std::size_t>(n + 3), 'j'));
      ASSERT_TRUE(d.term.wait_for(">entry " + std::to_string(n - 1))) << d.term.screen();
      d.term.type("i");
      std::string r = d.result();
      if (std::string(kind.mode) == "choose-delete")
        EXPECT_EQ(r.substr(0, 17), "accepted deleted ");
      else
        EXPECT_EQ(r, "chose " + std::to_string(n - 1));
    }
  }
}

TEST(Chooser, DeletingInALongListKeepsTheView) {
  // 25 entries: at the last one, deleting moves the marker up while the
  // view stays, its last row now blank.
  Driver d({"choose-delete", "25"});
  ASSERT_TRUE(d.term.wait_for("Prune the list"));
  d.term.type(std::string(24, 'j'));
  ASSERT_TRUE(d.term.wait_for_row(chooser_top(25) + 11, ">entry 24")) << d.term.screen();
  d.term.type("d");
  ASSERT_TRUE(d.term.wait_for_row(chooser_top(25) + 10, ">entry 23")) << d.term.screen();
  ASSERT_TRUE(d.term.wait_quiet());
  EXPECT_EQ(d.chooser_row(25, 2).substr(0, 12), "|   entry 15");
  EXPECT_EQ(d.chooser_row(25, 11), padded("|", 72) + "|");
  d.term.type("kkkkkkkkkkd");  // entry 13 goes; 14 takes its place
  ASSERT_TRUE(d.term.wait_for(">entry 14")) << d.term.screen();
  d.term.type("i");
  std::string r = d.result();
  EXPECT_EQ(r.substr(0, 25), "accepted deleted 24 13 le") << r;
  EXPECT_EQ(r.find("[entry 13]"), std::string::npos);
  EXPECT_NE(r.find("[entry 23]"), std::string::npos);
}

TEST(StdoutWindow, FieldsAndPositions) {
  Driver d({"stdout-field"});
  ASSERT_TRUE(d.term.wait_for("Strike any key to continue.")) << d.term.screen();
  ASSERT_TRUE(d.term.wait_quiet());
  // The window's text area starts at row 3, column 3 of an 80 x 24 terminal.
  EXPECT_EQ(d.term.text_at(4, 2, 26), "|     Persons read: 200   ");
  EXPECT_EQ(d.term.text_at(6, 2, 19), "|After the fields. ");
  EXPECT_EQ(d.term.text_at(7, 2, 28), "|Strike any key to continue.");
  EXPECT_EQ(d.term.screen().find("outside"), std::string::npos);
  d.term.type("x");
  ASSERT_TRUE(d.term.wait_gone("Strike any key")) << d.term.screen();
  d.term.type("q");
  EXPECT_EQ(d.result(), "back");
}

TEST(StdoutWindow, ScrollsWhenFull) {
  Driver d({"stdout-lines", "25"});
  ASSERT_TRUE(d.term.wait_for("Strike any key to continue.")) << d.term.screen();
  ASSERT_TRUE(d.term.wait_quiet());
  // 25 lines, a blank one and the question in 18 rows: the first ten
  // lines have scrolled away.
  EXPECT_EQ(d.term.text_at(2, 2, 4), "+---");
  EXPECT_EQ(d.term.text_at(3, 2, 9), "|line 11 ");
  EXPECT_EQ(d.term.text_at(17, 2, 9), "|line 25 ");
  EXPECT_EQ(d.term.text_at(18, 2, 9), "|        ");
  EXPECT_EQ(d.term.text_at(19, 2, 28), "|Strike any key to continue.");
  EXPECT_EQ(d.term.text_at(21, 2, 4), "+---");
  EXPECT_EQ(d.term.screen().find("line 10\n"), std::string::npos);
  d.term.type(" q");
  EXPECT_EQ(d.result(), "back");
}

TEST(Prompt, NumberAnswers) {
  struct Case {
    std::vector<std::string> answers;  // each ends with Enter
    const char* result;
  };
  const Case cases[] = {
      {{"42"}, "42"},
      {{"  17  "}, "17"},
      {{"-5"}, "-5"},
      {{" -   8 "}, "-8"},
      {{"007"}, "7"},
      {{"-0"}, "0"},
      // Asked again after each of these.
      {{"", "   ", "12 34", "x", "-", "1x", "--3", "+4", "3"}, "3"},
  };
  for (const Case& c : cases) {
    Driver d({"int"});
    ASSERT_TRUE(d.term.wait_for("enter integer:")) << d.term.screen();
    ASSERT_TRUE(d.term.wait_quiet());
    EXPECT_EQ(d.term.text_at(11, 3, 10), "|How many?");
    EXPECT_EQ(d.term.text_at(12, 3, 15), "|enter integer:");
    EXPECT_EQ(d.term.cursor_col(), 3 + 16);
    for (const std::string& a : c.answers) {
      d.term.type(a);
      d.term.type(Terminal::enter);
    }
    EXPECT_EQ(d.result(), c.result) << c.answers[0];
  }
}

TEST(Prompt, NumberAtTheEndOfInputEnds) {
  Terminal term({"sh", "-c", "exec \"$0\" int </dev/null", KL_UI_DRIVER});
  EXPECT_EQ(term.wait_exit(), 1) << term.screen();
  EXPECT_EQ(term.output().find("RESULT"), std::string::npos);
}

TEST(Prompt, FileAnswers) {
  ScratchDir dir;
  std::filesystem::create_directories(dir / "first");
  std::filesystem::create_directories(dir / "second");
  write_file(dir / "second/notes.txt", "");
  {
    Driver d({"file", "0", dir / "first" + ":" + dir / "second"});
    ASSERT_TRUE(d.term.wait_for("enter file name:")) << d.term.screen();
    ASSERT_TRUE(d.term.wait_quiet());
    EXPECT_EQ(d.term.text_at(11, 3, 12), "|Which file?");
    EXPECT_EQ(d.term.cursor_col(), 3 + 19);
    d.term.type("  notes.txt ");
    d.term.type(Terminal::enter);
    EXPECT_EQ(d.result(), "opened [notes.txt]");
  }
  {
    // Nothing given: nothing opened, nothing said.
    Driver d({"file"});
    ASSERT_TRUE(d.term.wait_for("enter file name:"));
    d.term.type(" ");
    d.term.type(Terminal::enter);
    EXPECT_EQ(d.result(), "none []");
    EXPECT_EQ(d.term.screen().find("Could not"), std::string::npos);
  }
  {
    Driver d({"file", "0", dir / "first"});
    ASSERT_TRUE(d.term.wait_for("enter file name:"));
    d.term.type("notes.txt");
    d.term.type(Terminal::enter);
    ASSERT_TRUE(
        d.term.wait_for_row(22, "| Could not open file notes.txt (No such file or directory)."))
        << d.term.screen();
    d.term.type("q");
    EXPECT_EQ(d.result(), "none [notes.txt]");
  }
}

}  // namespace
