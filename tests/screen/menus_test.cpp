// The main menu's sub-menus, the utilities, the table editors and the end
// of input, seen through the running program on a fresh database.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/scratch_dir.h"
#include "screen/key_file.h"
#include "screen/terminal.h"

namespace {

namespace fs = std::filesystem;

// Drives the running program through a simulated terminal and compares what it draws, down to
// rows, columns and cursor, with what the tests expect. The fixture creates an empty database
// before each test; sessions then open it with a scripted editor that keeps a numbered copy of the
// text it was given and can be told what to write back. Run numbers and stored tables carry over
// from one session to the next within a test, so the order of edits matters. Later tests cover
// read-only sessions, stray bytes, input that ends early and a terminal that changes size.
const char* const main_title = "Kinloom -- Main Menu";

// The rows of a boxed pop-up menu 66 columns wide: the question at
// column 2, the entries at column 4.
std::vector<std::string> menu_window(const char* question, std::vector<const char*> entries) {
  // The two corners and 64 dashes make the 66 columns; boxed rows must come out equally wide for
  // the row-by-row comparison to hold.
  const std::string rule = "+" + std::string(64, '-') + "+";
  auto boxed = [](std::string inner) {
    // Pads a short text with blanks up to the right border; a text over 64 characters would be cut
    // instead.
    inner.resize(64, ' ');
    return "|" + inner + "|";
  };
  std::vector<std::string> rows{rule, boxed(std::string(" ") + question)};
  for (const char* e : entries) rows.push_back(boxed(std::string("   ") + e));
  rows.push_back(rule);
  return rows;
}

// One pop-up of the main menu: the key that opens it and what it must look like. The entries stand
// in screen order, since they are compared row by row, and their number also decides how high the
// window is and so where it starts.
struct SubMenu {
  char key;
  const char* question;
  std::vector<const char*> entries;
  // The left border and a blank take two columns, and another blank follows the question. "What do
  // you want to add?" has 24 characters, so the cursor belongs at 2 + 24 + 1 = 27.
  int cursor_col;  // in the window, after the question
};

const std::vector<SubMenu>& sub_menus() {
  static const std::vector<SubMenu> all = {
      {'a', "What do you want to add?",
       {"p  Person - add new person to the database",
        "f  Family - create family record from one or two spouses",
        "c  Child - add a child to an existing family",
        "s  Spouse - add a spouse to an existing family", "q  Quit - return to the previous menu"},
       27},
      {'d', "What do you want to remove?",
       {"c  Child - remove a child from his/her family", "s  Spouse - remove a spouse from a family",
        "i  Individual - remove a person completely", "q  Quit - return to the previous menu"},
       30},
      {'t', "Which character mapping do you want to edit?",
       {"e  Editor to Internal mapping", "m  Internal to Editor mapping",
        "i  GEDCOM to Internal mapping", "x  Internal to GEDCOM mapping",
        "d  Internal to Display mapping", "r  Internal to Report mapping",
        "q  Return to the main menu"},
       47},
      {'u', "What utility do you want to perform?",
       {"s  Save the database in a GEDCOM file", "r  Read in data from a GEDCOM file",
        "k  Find a persons's key value", "i  Identify a person from key value",
        "d  Show database statistics", "m  Show memory statistics",
        "e  Edit the place abbreviation file", "o  Edit the user options file",
        "q  Return to the main menu"},
       39},
      {'x', "What activity do you want to perform?",
       {"1  Add a source record to the database", "2  Edit source record from the database",
        "3  Add an event record to the database", "4  Edit event record from the database",
        "5  Add an other record to the database", "6  Edit other record from the database",
        "q  Return to the main menu"},
       39},
  };
  return all;
}

// Gives each test its own scratch directory with an empty database and a place for the scripted
// editor's files. Editor runs are counted from 1 through the whole test, across menus and
// sessions, so a test must number its texts in the order in which the editors will be opened.
class Menus : public ::testing::Test {
 protected:
  // The database is made by the program itself: the first start offers to create it, and quitting
  // with status 0 ends that session before the test opens its own. The edits directory has to
  // exist before a test writes a text into it.
  void SetUp() override {
    Terminal term({"kinloom", db});
    ASSERT_TRUE(term.wait_for("Do you want to create a database there?")) << term.screen();
    term.type("y");
    ASSERT_TRUE(term.wait_for(main_title)) << term.screen();
    term.type("q");
    ASSERT_EQ(term.wait_exit(), 0);
    fs::create_directories(edits);
  }

  // A session on the database, its editor the scripted one.
  Terminal session(std::vector<std::string> options = {}, int rows = 24, int cols = 80) {
    // Options go before the database path, so session({"-r"}) starts "kinloom -r <db>".
    std::vector<std::string> argv{"kinloom"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(db);
    return Terminal(argv, rows, cols,
                    {{"KLEDITOR", "sh " KL_SOURCE_DIR "/tests/screen/fake_editor.sh " + edits}});
  }
  // Row 22 holds the title only on a 24-row terminal; larger ones shift the screen down, so tests
  // using them wait for the text anywhere. A failed assertion here returns from this helper only,
  // and the test itself goes on. The quiet wait lets the rest of the screen be drawn before it is
  // compared.
  static void at_main(Terminal& term) {
    ASSERT_TRUE(term.wait_for_row(22, main_title)) << term.screen();
    ASSERT_TRUE(term.wait_quiet());
  }
  // What the scripted editor's run n was given; the text for run n.
  std::string seen(int n) { return read_file(edits + "/seen." + std::to_string(n)); }
  // Tells a run that was given an empty text from no run at all, which the text by itself does not
  // show clearly.
  bool editor_ran(int n) { return fs::exists(edits + "/seen." + std::to_string(n)); }
  // Must be called before the session reaches run n. A run with no text laid out for it is used
  // just to look at what the editor is given.
  void will_write(int n, const std::string& text) {
    write_file(edits + "/edit." + std::to_string(n), text);
  }

  // Members are initialized in the order they are declared, so dir has to stay ahead of the two
  // paths built from it.
  ScratchDir dir;
  std::string db = dir / "family";
  std::string edits = dir / "edits";
};

// Opens and closes the pop-ups one after another in a single session, so anything one of them
// leaves behind shows up when the main screen is compared after it.
TEST_F(Menus, SubMenusPopUpAtExactPlacesAndLeaveTheMainScreen) {
  Terminal term = session();
  at_main(term);
  const std::string main_screen = term.screen();
  for (const SubMenu& m : sub_menus()) {
    SCOPED_TRACE(m.question);
    std::vector<std::string> want = menu_window(m.question, m.entries);
    // The window is centred and an odd row left over goes below it. The utilities menu has 9
    // entries and 12 rows, so it starts at row (24 - 12) / 2 = 6; the removal menu has 7 rows and
    // starts at 8. The left column is fixed at (80 - 66) / 2 = 7.
    int top = (24 - static_cast<int>(want.size())) / 2;
    term.type(std::string(1, m.key));
    ASSERT_TRUE(term.wait_for(m.question)) << term.screen();
    // The question is drawn near the top of the window, so seeing it does not mean that the
    // entries and the cursor are in place yet.
    ASSERT_TRUE(term.wait_quiet());
    for (std::size_t r = 0; r < want.size(); ++r)
      EXPECT_EQ(term.text_at(top + static_cast<int>(r), 7, 66), want[r]) << r;
    EXPECT_EQ(term.cursor_row(), top + 1);
    EXPECT_EQ(term.cursor_col(), 7 + m.cursor_col);
    // Keys that are not in the menu are ignored.
    std::string before = term.screen();
    // None of these three keys is an entry in any of the pop-ups; 7 lies just past the last digit
    // of the x menu.
    term.type("Z7j");
    ASSERT_TRUE(term.wait_quiet());
    EXPECT_EQ(term.screen(), before);
    term.type("q");
    ASSERT_TRUE(term.wait_gone(m.question)) << term.screen();
    ASSERT_TRUE(term.wait_quiet());
    EXPECT_EQ(term.screen(), main_screen);
  }
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
}

TEST_F(Menus, SubMenusCentredOnLargerTerminal) {
  Terminal term = session({}, 30, 100);
  // The main screen is centred too: with 30 rows it starts 3 rows lower and its title stands on
  // row 25, so at_main() would not find it.
  ASSERT_TRUE(term.wait_for(main_title)) << term.screen();
  term.type("u");
  ASSERT_TRUE(term.wait_for("What utility do you want to perform?")) << term.screen();
  // 12 x 66 centred in 30 x 100: top row 9, left column 17.
  EXPECT_EQ(term.text_at(9, 17, 66), "+" + std::string(64, '-') + "+");
  ASSERT_TRUE(term.wait_quiet());
  EXPECT_EQ(term.text_at(10, 17, 38), "| What utility do you want to perform?");
  EXPECT_EQ(term.cursor_row(), 10);
  EXPECT_EQ(term.cursor_col(), 17 + 39);
  // The first q closes the pop-up, the second quits from the main menu.
  term.type("qq");
  EXPECT_EQ(term.wait_exit(), 0);
}

TEST_F(Menus, DatabaseAndMemoryStatistics) {
  Terminal term = session();
  at_main(term);
  term.type("ud");
  ASSERT_TRUE(term.wait_for_row(22, "Database `" + db + "' contains (0P, 0F, 0S, 0E, 0X) records."))
      << term.screen();
  // The message holds the scratch path and can be long; the right border must still stand in the
  // last column.
  EXPECT_EQ(term.text_at(22, 79, 1), "|");
  // Typed while the statistics message is still on row 22: a key that clears a message also does
  // its own work.
  term.type("um");
  ASSERT_TRUE(term.wait_for_row(22, "| Cache contents -- I: 0D  0I  0L;  F: 0D  0I")) << term.screen();
  // The message goes with the next key.
  term.type("z");
  ASSERT_TRUE(term.wait_for_row(22, "| Kinloom -- Main Menu")) << term.screen();
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
}

TEST_F(Menus, DisplayMapEditedAndStored) {
  // Only run 1 gets a text. Run 2, in the second session, shows what the database kept from it.
  will_write(1, "a\tb\n");
  {
    Terminal term = session();
    at_main(term);
    term.type("td");
    ASSERT_TRUE(term.wait_for_row(22, main_title)) << term.screen();
    ASSERT_TRUE(term.wait_quiet());
    EXPECT_TRUE(editor_ran(1));
    EXPECT_EQ(seen(1), "");  // nothing stored yet
    // The editor had the terminal to itself, so the main screen must have been drawn again after
    // it ended.
    EXPECT_NE(term.screen().find("b  Browse the persons"), std::string::npos) << term.screen();
    term.type("q");
    EXPECT_EQ(term.wait_exit(), 0);
  }
  {
    // The next session edits the stored map.
    Terminal term = session();
    at_main(term);
    term.type("td");
    ASSERT_TRUE(term.wait_for_row(22, main_title)) << term.screen();
    ASSERT_TRUE(term.wait_quiet());
    EXPECT_EQ(seen(2), "a\tb\n");
    term.type("q");
    EXPECT_EQ(term.wait_exit(), 0);
  }
}

// Follows four editor runs. Run 1 writes a bad second line, and answering y opens run 2 on that
// rejected text, which it puts right. In a new session run 3 starts from the stored map and writes
// a bad one, which is refused with n. Run 4 then shows that the stored map is still the good one.
TEST_F(Menus, MapWithErrorsAsksToEditAgain) {
  will_write(1, "a\tb\n#65\tx\n");
  will_write(2, "a\tb\n");
  Terminal term = session();
  at_main(term);
  term.type("tr");
  // The fault is shown in the standard-output window, the question over it.
  ASSERT_TRUE(term.wait_for("Do you want to re-edit it?")) << term.screen();
  ASSERT_TRUE(term.wait_quiet());
  EXPECT_NE(term.screen().find("Internal to Report: line 2: Bad decimal number format."),
            std::string::npos)
      << term.screen();
  // The question: 5 x 73, centred, rows 9 to 13.
  EXPECT_EQ(term.text_at(10, 3, 45), "| The character mapping file contains errors.");
  EXPECT_EQ(term.text_at(11, 3, 28), "| Do you want to re-edit it?");
  EXPECT_EQ(term.text_at(12, 3, 27), "| enter y (yes) or n (no): ");
  // Were x taken as a refusal, run 2 would not happen and its text could not be found below.
  term.type("xy");  // x is no answer
  ASSERT_TRUE(term.wait_for("Strike any key to continue.")) << term.screen();
  // Editing again starts from the rejected text, not from the stored map, so the user's work is
  // not lost.
  EXPECT_EQ(seen(2), "a\tb\n#65\tx\n");
  term.type(" ");
  ASSERT_TRUE(term.wait_gone("Strike any key")) << term.screen();
  ASSERT_TRUE(term.wait_for_row(22, main_title)) << term.screen();
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);

  // Refused and given up: the question goes, the fault stays shown until
  // a key is struck, and nothing is stored.
  will_write(3, "#65\tx\n");
  Terminal again = session();
  at_main(again);
  again.type("tr");
  ASSERT_TRUE(again.wait_for("Do you want to re-edit it?")) << again.screen();
  EXPECT_EQ(seen(3), "a\tb\n");
  again.type("n");
  ASSERT_TRUE(again.wait_for("Strike any key to continue.")) << again.screen();
  ASSERT_TRUE(again.wait_gone("re-edit")) << again.screen();
  EXPECT_NE(again.screen().find("Internal to Report: line 1:"), std::string::npos)
      << again.screen();
  again.type(" ");
  ASSERT_TRUE(again.wait_for_row(22, main_title)) << again.screen();
  // Opens the editor once more in the same session, purely to read the map back: the refused text
  // must not have replaced the stored one.
  again.type("tr");
  ASSERT_TRUE(again.wait_quiet());
  EXPECT_EQ(seen(4), "a\tb\n");
  again.type("q");
  EXPECT_EQ(again.wait_exit(), 0);
}

// Abbreviations separate key and value with a colon, options with an equals sign. Runs 1 and 3
// belong to the abbreviations, 2 and 4 to the options, because the count is shared between the two
// tables.
TEST_F(Menus, ValueTablesEditedFromTheUtilities) {
  will_write(1, "Massachusetts:MA\n");
  // The backslash before the line end carries the option's value over to the next line; run 4 must
  // get both lines back exactly as written.
  will_write(2, "INDIREC=0 INDI\\\n1 NAME\n");
  will_write(3, "no separator\n");
  {
    Terminal term = session();
    at_main(term);
    term.type("ue");
    ASSERT_TRUE(term.wait_quiet());
    EXPECT_TRUE(editor_ran(1));
    term.type("uo");
    ASSERT_TRUE(term.wait_quiet());
    EXPECT_TRUE(editor_ran(2));
    term.type("q");
    EXPECT_EQ(term.wait_exit(), 0);
  }
  Terminal term = session();
  at_main(term);
  term.type("ue");
  ASSERT_TRUE(term.wait_for("Do you want to re-edit it?")) << term.screen();
  EXPECT_EQ(seen(3), "Massachusetts:MA\n");
  EXPECT_NE(term.screen().find("| The abbreviations file contains errors."), std::string::npos);
  term.type("n");
  ASSERT_TRUE(term.wait_gone("re-edit")) << term.screen();
  term.type("uo");
  ASSERT_TRUE(term.wait_quiet());
  // The refused abbreviations leave the options as they were stored in the first session.
  EXPECT_EQ(seen(4), "INDIREC=0 INDI\\\n1 NAME\n");
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
}

TEST_F(Menus, ReadOnlySessionRefusesTheEditorsAndTheImport) {
  Terminal term = session({"-r"});
  at_main(term);
  EXPECT_NE(term.row(3).find("(read only)"), std::string::npos);
  // The six character mappings, then the two value tables.
  for (const char* keys : {"te", "tm", "ti", "tx", "td", "tr", "ue", "uo"}) {
    term.type(keys);
    ASSERT_TRUE(
        term.wait_for_row(22, "| The database is read only; you may not change records."))
        << keys << "\n"
        << term.screen();
    // Clears the message, so that the next round waits for a new one and does not match the old.
    term.type("z");
    ASSERT_TRUE(term.wait_for_row(22, main_title)) << term.screen();
  }
  // The count starts at 1 and SetUp() opens no editor, so a single run from any of the eight keys
  // would have left this file.
  EXPECT_FALSE(editor_ran(1));
  // Nor is a GEDCOM file read in.
  term.type("ur");
  ASSERT_TRUE(term.wait_for_row(22, "| The database is read only; you may not add records."))
      << term.screen();
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
}

TEST_F(Menus, BytesThatMakeNoCharacterAreIgnored) {
  Terminal term = session();
  at_main(term);
  const std::string main_screen = term.screen();
  // The byte FF occurs nowhere in UTF-8, while C3 opens a two-byte character and needs a second
  // byte after it.
  term.type("\xff");
  term.type("\xc3");  // the start of a character that never comes
  ASSERT_TRUE(term.wait_quiet(300));
  EXPECT_TRUE(term.running());
  // An ordinary key after the unfinished character must still work by itself and not be swallowed
  // as its second byte.
  term.type("u");
  ASSERT_TRUE(term.wait_for("What utility do you want to perform?")) << term.screen();
  term.type("q");
  ASSERT_TRUE(term.wait_gone("What utility")) << term.screen();
  ASSERT_TRUE(term.wait_quiet());
  EXPECT_EQ(term.screen(), main_screen);
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
}

TEST_F(Menus, EndOfInputAtTheMainMenuQuits) {
  // The program and the database reach the shell as $0 and $1, which spares quoting the paths.
  // Only the input is /dev/null; the output still goes to the terminal. With exec the program
  // takes the shell's place, so the exit status is its own.
  Terminal term({"sh", "-c", "exec \"$0\" \"$1\" </dev/null", kinloom_binary(), db});
  EXPECT_EQ(term.wait_exit(), 0) << term.screen();
  EXPECT_EQ(open_status(db), 0);
}

TEST_F(Menus, EndOfInputAtAQuestionEndsTheSessionCleanly) {
  // The keys come from a pipe that ends while the question whether to edit
  // the map again waits for y or n.
  will_write(1, "#9\tx\n");
  // The pipe delivers t and x, which open the GEDCOM export mapping, and then ends. A pipeline's
  // status is that of its last command, so the 1 expected below comes from the program.
  Terminal term({"sh", "-c", "printf tx | KLEDITOR=\"$2\" \"$0\" \"$1\"", kinloom_binary(), db,
                 "sh " KL_SOURCE_DIR "/tests/screen/fake_editor.sh " + edits});
  EXPECT_EQ(term.wait_exit(), 1) << term.screen();
  EXPECT_TRUE(editor_ran(1));
  // The end of input must not count as a yes, which would open the editor again.
  EXPECT_FALSE(editor_ran(2));
  EXPECT_EQ(term.output().find("FATAL"), std::string::npos) << term.screen();
  EXPECT_EQ(open_status(db), 0);  // the database was closed
  // The terminal is back in its normal screen.
  std::string out = term.output();
  EXPECT_NE(out.rfind("\x1b[?1049l"), std::string::npos);
  // The fault shown on the screen stays readable on the terminal.
  EXPECT_NE(term.screen().find("Internal to GEDCOM: line 1: Bad decimal number format."),
            std::string::npos)
      << term.screen();
}

TEST_F(Menus, EndOfInputAtTheCreationQuestionEndsCleanly) {
  // A path where nothing exists yet, unlike the database from SetUp(), so that the creation
  // question is asked.
  std::string other = dir / "other";
  Terminal term({"sh", "-c", "exec \"$0\" \"$1\" </dev/null", kinloom_binary(), other});
  EXPECT_EQ(term.wait_exit(), 1) << term.screen();
  EXPECT_EQ(term.output().find("FATAL"), std::string::npos) << term.screen();
  // Without an answer nothing may be created, not even an empty directory.
  EXPECT_FALSE(fs::exists(other));
}

TEST_F(Menus, ResizedTerminalIsRedrawnCentred) {
  Terminal term = session();
  at_main(term);
  term.type("u");
  ASSERT_TRUE(term.wait_for("What utility do you want to perform?")) << term.screen();
  const std::string rule = "+" + std::string(78, '-') + "+";

  // Larger: the screen and the pop-up move to the new centre, nothing is
  // left where they were.
  term.resize(30, 100);
  ASSERT_TRUE(term.wait_for_row(3, rule)) << term.screen();
  ASSERT_TRUE(term.wait_quiet());
  // The 80 x 24 main screen starts at row (30 - 24) / 2 = 3 and column (100 - 80) / 2 = 10, which
  // moves its title from row 22 to 25. The pop-up is centred by its own size, so its question
  // stands on row 10.
  EXPECT_EQ(term.text_at(3, 10, 80), rule);
  EXPECT_EQ(term.text_at(25, 10, 23), "| Kinloom -- Main Menu ");
  EXPECT_EQ(term.text_at(10, 17, 38), "| What utility do you want to perform?");
  EXPECT_EQ(term.row(0), "");
  EXPECT_EQ(term.row(2), "");
  EXPECT_EQ(term.cursor_row(), 10);
  EXPECT_EQ(term.cursor_col(), 17 + 39);

  // Too small: a notice only, and keys are not taken.
  term.resize(20, 70);
  ASSERT_TRUE(term.wait_for_row(0, "Kinloom needs at least 80 x 24; please enlarge the terminal."))
      << term.screen();
  ASSERT_TRUE(term.wait_quiet());
  for (int r = 1; r < 20; ++r) EXPECT_EQ(term.row(r), "") << r;
  // d is an entry of the waiting pop-up. Had it been taken or kept for later, the statistics would
  // stand in place of the title once the terminal is large again.
  term.type("d");
  ASSERT_TRUE(term.wait_quiet());
  EXPECT_TRUE(term.running());

  // Large enough again: all comes back, the pop-up still waiting.
  term.resize(24, 80);
  ASSERT_TRUE(term.wait_for_row(0, rule)) << term.screen();
  ASSERT_TRUE(term.wait_quiet());
  EXPECT_EQ(term.row(22), "| Kinloom -- Main Menu" + std::string(57, ' ') + "|");
  EXPECT_EQ(term.text_at(7, 7, 38), "| What utility do you want to perform?");
  // The window starts at row 6 and its question is on row 7, so the fifth entry falls on row 12.
  EXPECT_EQ(term.text_at(12, 7, 31), "|   d  Show database statistics");
  // The pop-up is not merely drawn again: it still takes a key and carries out the entry.
  term.type("m");
  ASSERT_TRUE(term.wait_for_row(22, "| Cache contents")) << term.screen();
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
}

}  // namespace
