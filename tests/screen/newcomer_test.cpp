// A newcomer's first session: a new database, a GEDCOM file loaded from the
// utilities menu, the statistics, persons looked up by key and by name, the
// database saved, and quitting, with nothing to go by but the screen.
#include <gtest/gtest.h>

#include <string>

#include "common/scratch_dir.h"
#include "screen/key_file.h"
#include "screen/terminal.h"

namespace {

TEST(Newcomer, LoadsAFileLooksUpPersonsAndQuits) {
  ScratchDir dir;
  std::string db = dir / "potter";
  Terminal term({"kinloom", db});
  ASSERT_TRUE(term.wait_for("Do you want to create a database there?")) << term.screen();
  term.type("y");
  ASSERT_TRUE(term.wait_for("u  Miscellaneous utilities")) << term.screen();
  term.type("u");
  ASSERT_TRUE(term.wait_for("r  Read in data from a GEDCOM file")) << term.screen();
  term.type("r");
  ASSERT_TRUE(term.wait_for("enter file name:")) << term.screen();
  term.type(KL_SOURCE_DIR "/tests/shared/gedcom/Harry_Potter.ged");
  term.type(Terminal::enter);
  // The import reports its progress in the standard-output window, which
  // stays until a key is struck.
  ASSERT_TRUE(term.wait_for("Strike any key to continue.", 30000)) << term.screen();
  EXPECT_NE(term.screen().find("No errors; adding records to database."), std::string::npos)
      << term.screen();
  term.type(" ");
  ASSERT_TRUE(term.wait_for("b  Browse the persons in the database")) << term.screen();
  EXPECT_NE(term.row(22).find("Added (23P, 7F, 0S, 0E, 1X) records"), std::string::npos)
      << term.screen();

  term.type("ud");
  ASSERT_TRUE(term.wait_for_row(22, "| Database `" + db + "' contains (23P, 7F, 0S, 0E, 1X) records."))
      << term.screen();

  // The person with key 1 is the first one of the file.
  term.type("ui");
  ASSERT_TRUE(term.wait_for("enter key:")) << term.screen();
  term.type("1");
  term.type(Terminal::enter);
  ASSERT_TRUE(term.wait_for_row(22, "| 1 - Albus Severus POTTER ")) << term.screen();

  // A person found by name, and that person's key given back as a key.
  term.type("uk");
  ASSERT_TRUE(term.wait_for("enter name, key, refn or list:")) << term.screen();
  term.type("hermione/granger");
  term.type(Terminal::enter);
  ASSERT_TRUE(term.wait_for_row(22, " - Hermione Jean GRANGER ")) << term.screen();
  std::string row = term.row(22);
  std::string key = row.substr(2, row.find(' ', 2) - 2);
  term.type("ui");
  ASSERT_TRUE(term.wait_for("enter key:")) << term.screen();
  term.type(key);
  term.type(Terminal::enter);
  ASSERT_TRUE(term.wait_for_row(22, "| " + key + " - Hermione Jean GRANGER ")) << term.screen();

  // And the database saved again as a GEDCOM file.
  std::string saved = dir / "saved.ged";
  term.type("us");
  ASSERT_TRUE(term.wait_for("Enter name of output archive file.")) << term.screen();
  term.type(saved);
  term.type(Terminal::enter);
  ASSERT_TRUE(term.wait_for("Strike any key to continue.")) << term.screen();
  term.type(" ");
  ASSERT_TRUE(term.wait_for_row(22, "has been saved in")) << term.screen();
  std::string text = read_file(saved);
  EXPECT_EQ(text.rfind("0 HEAD", 0), 0u) << text.substr(0, 200);
  EXPECT_NE(text.find("1 NAME Hermione Jean /Granger/"), std::string::npos);
  EXPECT_NE(text.find("0 TRLR"), std::string::npos);

  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
  EXPECT_EQ(open_status(db), 0);
}

}  // namespace
