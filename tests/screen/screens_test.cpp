// The frames of the six browse screens as a person at an 80 x 24 terminal
// sees them: rules, command menus, the title on the message line and the
// resting cursor, and the keys each screen answers to.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "screen/terminal.h"

namespace {

// Runs a driver program on a terminal and compares the rows it draws with expected rows built
// here. The table in frames() holds the layout and keys of the screens with a three-column menu,
// and row_with and menu_row turn its entries into full 80-column rows. A test starts a screen by
// its number, waits until it is drawn, types keys and ends with q; result_of then reads back the
// keys the driver reports. The list screen is laid out differently, so its own test spells out the
// frame.
const std::string rule = "+" + std::string(78, '-') + "+";

// A row of main_win: the box's sides and texts at their columns.
std::string row_with(std::vector<std::pair<int, std::string>> texts) {
  // Texts overwrite as many blanks as they have bytes, so the row keeps its 80 columns for ASCII
  // texts that end before the right side. {{2, "abc"}} puts abc at columns 2 to 4, between the
  // sides at 0 and 79.
  std::string r(80, ' ');
  r[0] = '|';
  r[79] = '|';
  for (const auto& [col, text] : texts) r.replace(static_cast<std::size_t>(col), text.size(), text);
  return r;
}

// A three-column menu row.
std::string menu_row(const char* a, const char* b, const char* c) {
  // The columns start 25 apart, so a longer entry would lose its end to the next one. A null
  // pointer leaves its column blank.
  std::vector<std::pair<int, std::string>> t;
  if (a) t.emplace_back(3, a);
  if (b) t.emplace_back(28, b);
  if (c) t.emplace_back(53, c);
  return row_with(t);
}

struct Frame {
  int code;
  const char* title;
  std::vector<int> rules;
  int plschs_row;
  std::vector<std::vector<const char*>> menu;  // rows from plschs_row + 1
  int cursor_row, cursor_col;
  // Accepted keys in the order they are typed. q must be among them, and a key may be missing from
  // the menu, as A is on the person screen.
  const char* keys;
};

// Built on the first call and shared afterwards. The rows in an entry depend on each other: for
// code 2 the prompt is on row 13, the menu fills 14 to 20 and the rule follows at 21. A menu row
// needs three entries, nullptr included, since the frame test reads three.
const std::vector<Frame>& frames() {
  static const std::vector<Frame> all = {
      {2, "Kinloom -- Person Browse Screen", {12, 21}, 13,
       {{"e  Edit the person", "g  Browse to family", "p  Show pedigree"},
        {"f  Browse to father", "u  Browse to parents", "n  Create new person"},
        {"m  Browse to mother", "b  Browse to persons", "a  Create new family"},
        {"s  Browse to spouse/s", "h  Add as spouse", "x  Swap two families"},
        {"c  Browse to children", "i  Add as child", "t  Enter tandem mode"},
        {"o  Browse to older sib", "r  Remove as spouse", "z  Browse to person"},
        {"y  Browse to younger sib", "d  Remove as child", "q  Return to main menu"}},
       13, 30, "efmscoygubhirdpnaxtzqA"},
      {3, "Kinloom -- Family Browse Screen", {14, 21}, 15,
       {{"e  Edit the family", "s  Add spouse to family", "t  Enter family tandem"},
        {"f  Browse to father", "a  Add child to family", "b  Browse to persons"},
        {"m  Browse to mother", "r  Remove spouse from", "z  Browse to person"},
        {"c  Browse to children", "d  Remove child from", "q  Return to main menu"},
        {"n  Create new person", "x  Swap two children", nullptr}},
       15, 30, "efmcnsardxtbzq"},
      {4, "Kinloom -- Tandem Browse Screen", {7, 14, 21}, 15,
       {{"e  Edit top person", "s  Browse top spouse/s", "a  Add family"},
        {"t  Browse to top", "c  Browse top children", "j  Merge bottom to top"},
        {"f  Browse top father", "b  Browse to persons", "x  Switch top/bottom"},
        {"m  Browse top mother", "d  Copy top to bottom", "q  Return to main menu"}},
       15, 30, "etfmscbdajxq"},
      {5, "Kinloom -- Two Family Browse Screen", {7, 14, 21}, 15,
       {{"e  Edit top family", "f  Browse to fathers", "j  Merge bottom to top"},
        {"t  Browse to top", "m  Browse to mothers", "q  Return to main menu"},
        {"b  Browse to bottom", "x  Switch top/bottom", nullptr}},
       15, 30, "etbfmxjq"},
      {6, "Kinloom -- Pedigree Browse Screen", {16, 21}, 17,
       {{"e  Edit the person", "m  Browse to mother", "g  Browse to family"},
        {"i  Browse to person", "s  Browse to spouse/s", "b  Browse to persons"},
        {"f  Browse to father", "c  Browse to children", "q  Return to main menu"}},
       17, 30, "eifmscgbq"},
  };
  return all;
}

Terminal driver(std::vector<std::string> args) {
  args.insert(args.begin(), KL_UI_DRIVER);
  return Terminal(args);
}

// Waits for the exit first, so the screen read is the final one. "RESULT ejq" gives "ejq"; without
// such a line the answer is "(none)", which makes the caller's comparison fail with a readable
// text.
std::string result_of(Terminal& term) {
  EXPECT_EQ(term.wait_exit(), 0) << term.screen();
  std::string s = term.screen();
  std::size_t at = s.find("RESULT ");
  return at == std::string::npos ? "(none)" : s.substr(at + 7, s.find('\n', at) - at - 7);
}

TEST(BrowseScreens, FramesAtExactPlaces) {
  for (const Frame& f : frames()) {
    SCOPED_TRACE(f.title);
    Terminal term = driver({"screen", std::to_string(f.code)});
    ASSERT_TRUE(term.wait_for_row(22, f.title)) << term.screen();
    // The title can appear before the rest of the frame is drawn, so the rows are compared after
    // the output has settled.
    ASSERT_TRUE(term.wait_quiet());
    std::vector<std::string> want(24, row_with({}));
    want[0] = want[23] = rule;
    for (int r : f.rules) want[static_cast<std::size_t>(r)] = rule;
    want[static_cast<std::size_t>(f.plschs_row)] = row_with({{2, "Please choose an operation:"}});
    for (std::size_t i = 0; i < f.menu.size(); ++i)
      want[static_cast<std::size_t>(f.plschs_row) + 1 + i] =
          menu_row(f.menu[i][0], f.menu[i][1], f.menu[i][2]);
    want[22] = row_with({{2, f.title}});
    for (int r = 0; r < 24; ++r) EXPECT_EQ(term.row(r), want[static_cast<std::size_t>(r)]) << r;
    EXPECT_EQ(term.cursor_row(), f.cursor_row);
    EXPECT_EQ(term.cursor_col(), f.cursor_col);
    term.type("q");
    EXPECT_EQ(result_of(term), "q");
  }
}

TEST(BrowseScreens, EveryValidKeyIsReturnedAndOthersIgnored) {
  for (const Frame& f : frames()) {
    std::string keys = f.keys;
    Terminal term = driver({"screen", std::to_string(f.code)});
    ASSERT_TRUE(term.wait_for_row(22, f.title)) << term.screen();
    std::string typed;
    for (char k : keys) {
      // q would end the screen before the remaining keys are read, so it is left out here and
      // typed once at the end.
      if (k == 'q') continue;
      // Keys that are not commands here (other screens' keys, capitals
      // but A, digits, blanks) come between them and are ignored.
      for (char other : std::string("jkwvlZ9 B"))
        if (keys.find(other) == std::string::npos) typed += other;
      typed += k;
    }
    term.type(typed + "q");
    // The expected answer is the key list with q moved to the end: the person screen's "tzqA"
    // becomes "tzAq". An ignored key that slipped through would show up in the result.
    std::string want = keys;
    want.erase(want.find('q'), 1);
    EXPECT_EQ(result_of(term), want + "q") << f.title;
  }
}

TEST(BrowseScreens, ListScreenFrame) {
  Terminal term = driver({"screen", "7"});
  ASSERT_TRUE(term.wait_for_row(22, "Kinloom -- List Browse Screen")) << term.screen();
  ASSERT_TRUE(term.wait_quiet());
  const char* entries[] = {"j  Move down list",     "k  Move up list",      "e  Edit this person",
                           "i  Browse this person", "m  Mark this person",  "d  Delete from list",
                           "t  Enter tandem mode",  "n  Name this list",    "b  Browse new persons",
                           "a  Add to this list",   "x  Swap mark/current", "q  Return to main menu"};
  // The joint falls at column 52, where the menu's left side stands: 1 + 51 = 52, and 52 + 1 + 26
  // + 1 = 80.
  std::string split_rule = "+" + std::string(51, '-') + "+" + std::string(26, '-') + "+";
  EXPECT_EQ(term.row(0), rule);
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(term.row(r), row_with({})) << r;
  EXPECT_EQ(term.row(7), split_rule);
  EXPECT_EQ(term.row(8), row_with({{52, "| Choose an operation:"}}));
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(term.row(9 + i), row_with({{52, "|"}, {55, entries[i]}})) << i;
  EXPECT_EQ(term.row(21), split_rule);
  EXPECT_EQ(term.row(22), row_with({{2, "Kinloom -- List Browse Screen"}}));
  EXPECT_EQ(term.row(23), rule);
  EXPECT_EQ(term.cursor_row(), 8);
  EXPECT_EQ(term.cursor_col(), 75);
  term.type("wjq");
  EXPECT_EQ(result_of(term), "jq");
}

// A message longer than half the row is taken away whole by the next key,
// on the list screen as on the others (the tail of a longer message once
// stayed beside the list screen's title).
TEST(BrowseScreens, MessageLineClearedToTheBox) {
  struct Case {
    const char* code;
    const char* key;
    const char* title;
  };
  for (Case c : {Case{"2", "e", "Kinloom -- Person Browse Screen"},
                 Case{"7", "j", "Kinloom -- List Browse Screen"}}) {
    std::string msg(70, 'x');
    Terminal term = driver({"screen", c.code, msg});
    ASSERT_TRUE(term.wait_for_row(22, c.title)) << term.screen();
    term.type(c.key);
    ASSERT_TRUE(term.wait_for_row(22, "| " + msg)) << term.screen();
    EXPECT_EQ(term.text_at(22, 79, 1), "|");
    term.type("w");  // not a command, but it takes the message away
    ASSERT_TRUE(term.wait_for_row(22, c.title)) << term.screen();
    ASSERT_TRUE(term.wait_quiet());
    // The whole row is compared because wait_for_row is content with finding the title and would
    // miss leftover x's beside it.
    EXPECT_EQ(term.row(22), row_with({{2, c.title}})) << c.title;
    term.type("q");
    EXPECT_EQ(result_of(term), std::string(c.key) + "q");
  }
}

TEST(BrowseScreens, LongMessageOfWideTextCutAtTheBox) {
  // 100 two-byte characters: a message keeps at most 149 bytes, so 74
  // whole characters are shown, and the box keeps its edge.
  std::string msg;
  for (int i = 0; i < 100; ++i) msg += "\xc3\xb6";  // o with diaeresis
  Terminal term = driver({"screen", "3", msg});
  ASSERT_TRUE(term.wait_for_row(22, "Family Browse Screen")) << term.screen();
  term.type("e");
  ASSERT_TRUE(term.wait_for_row(22, "| \xc3\xb6")) << term.screen();
  ASSERT_TRUE(term.wait_quiet());
  std::string want = "| ";
  for (int i = 0; i < 74; ++i) want += "\xc3\xb6";
  // The side, a blank and 74 characters reach column 75, so three blanks remain before the edge at
  // 79. The 149th byte would be half a character and must not be shown.
  EXPECT_EQ(term.row(22), want + "   |");
  term.type("q");
  EXPECT_EQ(result_of(term), "eq");
}

}  // namespace
