// The utilities that look persons up by name and by key, and the
// statistics, on a small fixture database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/scratch_dir.h"
#include "screen/key_file.h"
#include "screen/terminal.h"

namespace {

// Row 22 shows this title while no message stands there, so the tests use it both to know that the
// program is ready for a command and to know that no message was given.
const char* const main_title = "Kinloom -- Main Menu";

class Utilities : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both paths are put in single quotes because std::system hands the line to a shell, which
    // would split an unquoted path at a blank. A fatal failure in SetUp keeps the test body from
    // running, so no session is started on a missing database.
    std::string cmd = std::string(KL_MAKE_DB) + " '" + db + "' '" KL_SOURCE_DIR
                      "/tests/screen/data/family.ged'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  Terminal session() { return Terminal({"kinloom", db}); }
  // The wait for a quiet screen follows the wait for the title so that keys are typed only once
  // drawing has settled.
  static void at_main(Terminal& term) {
    ASSERT_TRUE(term.wait_for_row(22, main_title)) << term.screen();
    ASSERT_TRUE(term.wait_quiet());
  }
  // Types keys, then an answer and Enter.
  static void answer(Terminal& term, const std::string& text) {
    term.type(text);
    term.type(Terminal::enter);
  }
  // Row 22 with text on the message line (every character one column).
  static std::string message_row(const std::string& text) {
    // Screen rows are 80 columns wide: the text is padded to column 79 and the right-hand edge
    // added. UTF-8 continuation bytes (10xxxxxx) are not counted, so "I3 - Anna ÅBERG" with its
    // edge and blank is 18 bytes but 17 columns and gets 62 blanks. The text may take at most 77
    // columns, since the subtraction is unsigned.
    std::string r = "| " + text;
    std::size_t columns = 0;
    for (unsigned char c : r) columns += (c & 0xC0) != 0x80;
    return r + std::string(79 - columns, ' ') + "|";
  }

  ScratchDir dir;
  // Must be declared after dir, because members are initialised in order of declaration and this
  // one is built from dir.
  std::string db = dir / "family";
};

TEST_F(Utilities, Statistics) {
  Terminal term = session();
  at_main(term);
  term.type("ud");
  // The counts are those of family.ged, so a record added to that fixture changes this line.
  ASSERT_TRUE(term.wait_for_row(22, "| Database `" + db + "' contains (5P, 2F, 1S, 1E, 1X) records."))
      << term.screen();
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
}

TEST_F(Utilities, KeyOfAPersonFoundByName) {
  Terminal term = session();
  at_main(term);
  term.type("uk");
  ASSERT_TRUE(term.wait_for("enter name, key, refn or list:")) << term.screen();
  ASSERT_TRUE(term.wait_quiet());
  EXPECT_EQ(term.text_at(10, 3, 29), "|Whose key value do you want?");
  // Blanks around the name do not count; the key is the bare key even for
  // a person with a reference.
  answer(term, "  Anna /Åberg/  ");
  ASSERT_TRUE(term.wait_for_row(22, message_row("I3 - Anna ÅBERG"))) << term.screen();

  // Several persons: chosen from.
  term.type("uk");
  ASSERT_TRUE(term.wait_for("enter name, key, refn or list:"));
  answer(term, "*/Smith/");
  ASSERT_TRUE(term.wait_for("Please choose from among these persons.")) << term.screen();
  ASSERT_TRUE(term.wait_quiet());
  EXPECT_NE(term.screen().find(">Bob SMITH"), std::string::npos) << term.screen();
  EXPECT_NE(term.screen().find("Zoë SMITH"), std::string::npos) << term.screen();
  // Two moves down take the mark from Bob to Zoë, and i picks her. A fixture person listed between
  // them would need another j.
  term.type("jji");
  ASSERT_TRUE(term.wait_for_row(22, message_row("I5 - Zoë SMITH"))) << term.screen();

  // By reference and by key.
  term.type("uk");
  ASSERT_TRUE(term.wait_for("enter name, key, refn or list:"));
  answer(term, "ab-3");
  ASSERT_TRUE(term.wait_for_row(22, message_row("I3 - Anna ÅBERG"))) << term.screen();
  term.type("uk");
  ASSERT_TRUE(term.wait_for("enter name, key, refn or list:"));
  answer(term, "I2");
  ASSERT_TRUE(term.wait_for_row(22, message_row("I2 - Mary JONES"))) << term.screen();

  // No one: said, and no other try is offered.
  term.type("uk");
  ASSERT_TRUE(term.wait_for("enter name, key, refn or list:"));
  answer(term, "Nobody /Here/");
  ASSERT_TRUE(term.wait_for_row(22, "| There is no one in the database with that name or key."))
      << term.screen();
  ASSERT_TRUE(term.wait_quiet());
  // The quiet wait comes first because an absent text proves nothing while the screen may still be
  // drawing.
  EXPECT_EQ(term.screen().find("Do you want to enter another name?"), std::string::npos);

  // Nothing given: nothing happens.
  term.type("uk");
  ASSERT_TRUE(term.wait_for("enter name, key, refn or list:"));
  answer(term, "   ");
  ASSERT_TRUE(term.wait_for_row(22, message_row(main_title))) << term.screen();
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
}

TEST_F(Utilities, PersonWithAKey) {
  Terminal term = session();
  at_main(term);
  struct Case {
    const char* typed;
    std::string shown;
  };
  // The message repeats the key as typed, less the blanks around it: 3 and I3 find the same person
  // but are shown differently. Neighbouring cases expect different rows, so a message left over
  // from one cannot satisfy the wait of the next.
  const Case cases[] = {
      {"3", "3 - Anna ÅBERG"},
      {"I3", "I3 - Anna ÅBERG"},
      {"  I1 ", "I1 - John SMITH"},
      {"99", "No one in database has key value 99."},
      {"F1", "No one in database has key value F1."},  // a family's key names no one
      {"i3", "No one in database has key value i3."},
      {"I123456789012345", "No one in database has key value I123456789012345."},
      {"S1", "No one in database has key value S1."},
  };
  for (const Case& c : cases) {
    term.type("ui");
    ASSERT_TRUE(term.wait_for("enter key:")) << term.screen();
    ASSERT_TRUE(term.wait_quiet());
    EXPECT_EQ(term.text_at(11, 3, 42), "|Please enter person's internal key value.");
    answer(term, c.typed);
    ASSERT_TRUE(term.wait_for_row(22, message_row(c.shown))) << c.typed << "\n" << term.screen();
  }
  term.type("ui");
  ASSERT_TRUE(term.wait_for("enter key:"));
  answer(term, "");
  ASSERT_TRUE(term.wait_for_row(22, message_row(main_title))) << term.screen();
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
  // Looked at only after wait_exit, when the program no longer has the database open.
  EXPECT_EQ(open_status(db), 0);
}

}  // namespace
