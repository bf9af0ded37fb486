// What a newcomer finds without reading anything first: ? on every menu
// and browse screen, the arrow keys in menus, choosers and the list
// screen, the hint and the help at the person prompt, and names typed as
// people write them.
#include <gtest/gtest.h>

#include <string>

#include "screen/browse_session.h"

namespace {

const char* const naming_line =
    "A person is named by a key (I12, or just 12), a user reference (REFN),";

class Help : public BrowseSession {
 protected:
  void SetUp() override { start(KL_SOURCE_DIR "/tests/screen/data/family.ged", {}, true); }

  // ? shows the help titled title, with a line of its keys, and the
  // naming help when names is set; any key then brings back what was
  // there, which shows back_text.
  void check_help(const std::string& title, const std::string& key_line, bool names,
                  const std::string& back_text) {
    SCOPED_TRACE(title);
    term->type("?");
    ASSERT_TRUE(term->wait_for("Help: " + title + " (keys and what they do)")) << term->screen();
    ASSERT_TRUE(term->wait_for("Strike any key to return.")) << term->screen();
    std::string screen = term->screen();
    EXPECT_NE(screen.find(key_line), std::string::npos) << screen;
    EXPECT_NE(screen.find("?   This help"), std::string::npos) << screen;
    EXPECT_EQ(screen.find(naming_line) != std::string::npos, names) << screen;
    term->type("x");
    ASSERT_TRUE(term->wait_gone("Strike any key to return.")) << term->screen();
    EXPECT_TRUE(term->wait_for(back_text)) << term->screen();
  }
};

TEST_F(Help, EveryMenuAndBrowseScreenHasItsHelp) {
  check_help("Main menu", "u   Utilities: load or save a GEDCOM file", true, main_title);

  struct Sub {
    const char* key;
    const char* question;
    const char* title;
    const char* line;
    bool names;
  };
  const Sub subs[] = {
      {"a", "What do you want to add?", "Add menu", "c   A child added to a family", true},
      {"d", "What do you want to remove?", "Delete menu", "i   Remove a person", true},
      {"t", "Which character mapping do you want to edit?", "Character translation tables",
       "d   Edit the table from what is stored to what the screens show", false},
      {"u", "What utility do you want to perform?", "Utilities",
       "r   Read a GEDCOM file into the database", true},
      {"x", "What activity do you want to perform?", "Source, event and other records",
       "3   Add an event record", false},
  };
  for (const Sub& s : subs) {
    term->type(s.key);
    ASSERT_TRUE(term->wait_for(s.question)) << term->screen();
    check_help(s.title, s.line, s.names, s.question);
    ASSERT_TRUE(keys("q", main_title));
  }

  ASSERT_TRUE(browse_to("I1", person_title));
  check_help("Person screen", "o   To the older sibling", true, person_title);
  ASSERT_TRUE(keys("p", pedigree_title));
  check_help("Pedigree screen", "g   Family screen", true, pedigree_title);
  ASSERT_TRUE(keys("g", family_title));
  check_help("Family screen", "x   Reorder the children", true, family_title);
  term->type("b");
  ASSERT_TRUE(answer("*/Smith/", list_title));
  check_help("List screen", "j   Down the list (Down, PgDn)", true, list_title);
  ASSERT_TRUE(keys("i", person_title));
  term->type("t");
  ASSERT_TRUE(answer("I2", tandem_title));
  check_help("Tandem screen: two persons", "j   Merge bottom into top", true, tandem_title);
}

// The arrows move a marker over the menus' entries and Enter chooses;
// Home and End go to the first and last.
TEST_F(Help, ArrowKeysInTheMenus) {
  term->type(Terminal::down);
  ASSERT_TRUE(term->wait_for_row(6, "| > b  Browse the persons in the database")) << term->screen();
  term->type(Terminal::app_down);
  ASSERT_TRUE(term->wait_for_row(7, "| > a  Add information to the database")) << term->screen();
  EXPECT_EQ(term->row(6), "|   b  Browse the persons in the database" + std::string(38, ' ') + "|");
  term->type(Terminal::enter);
  ASSERT_TRUE(term->wait_for("What do you want to add?")) << term->screen();
  // The main menu's marker went with the choice.
  EXPECT_EQ(term->row(7).find('>'), std::string::npos) << term->screen();
  term->type(Terminal::end);
  ASSERT_TRUE(term->wait_for("> q  Quit - return to the previous menu")) << term->screen();
  term->type(Terminal::enter);
  ASSERT_TRUE(term->wait_gone("What do you want to add?")) << term->screen();
  // Enter without a marker chooses nothing; then the utilities by the
  // marker from the end.
  term->type(Terminal::enter);
  EXPECT_TRUE(term->wait_quiet());
  EXPECT_EQ(message_line(), main_title);
  term->type(Terminal::end);
  term->type(Terminal::up);
  term->type(Terminal::up);
  ASSERT_TRUE(term->wait_for_row(11, "| > u  Miscellaneous utilities")) << term->screen();
  term->type(Terminal::enter);
  ASSERT_TRUE(term->wait_for("What utility do you want to perform?")) << term->screen();
  term->type("q");
  EXPECT_TRUE(term->wait_for_row(22, std::string("| ") + main_title)) << term->screen();
}

// Down, Up, the page keys, Home, End and Enter in a chooser and on the
// list screen.
TEST_F(Help, ArrowKeysInChoosersAndTheListScreen) {
  // A chooser: three Smiths to choose the one whose key is wanted.
  term->type("uk");
  ASSERT_TRUE(term->wait_for("enter name, key, refn or list:")) << term->screen();
  term->type("*/Smith/\r");
  ASSERT_TRUE(term->wait_for("Please choose from among these persons.")) << term->screen();
  term->type(Terminal::end);
  term->type(Terminal::up);
  term->type(Terminal::enter);
  // The middle one of Bob, John, Zoë.
  ASSERT_TRUE(term->wait_for_row(22, "| I1 - John SMITH ")) << term->screen();

  ASSERT_TRUE(browse_to("*/Smith/", list_title));
  const std::string bob = "Bob SMITH (I4)", zoe = "Zoë SMITH (I5)";
  ASSERT_TRUE(term->wait_for(">" + bob)) << term->screen();
  term->type(Terminal::page_down);
  ASSERT_TRUE(term->wait_for(">" + zoe)) << term->screen();
  term->type(Terminal::home);
  ASSERT_TRUE(term->wait_for(">" + bob)) << term->screen();
  term->type(Terminal::down);
  ASSERT_TRUE(term->wait_for(">John SMITH (I1)")) << term->screen();
  term->type(Terminal::enter);
  ASSERT_TRUE(term->wait_for_row(22, std::string("| ") + person_title)) << term->screen();
  EXPECT_NE(term->screen().find("John SMITH"), std::string::npos) << term->screen();
}

// The person prompt says where help is; ? shows it; a surname alone and
// a name without slashes find persons; what was tried is said when still
// no one is found.
TEST_F(Help, NamingPersonsAsANewcomerWould) {
  term->type("b");
  ASSERT_TRUE(term->wait_for("(Answer ? to see how to name a person.)")) << term->screen();
  term->type("?\r");
  ASSERT_TRUE(term->wait_for("How to name a person")) << term->screen();
  EXPECT_TRUE(term->wait_for(naming_line)) << term->screen();
  term->type(" ");
  ASSERT_TRUE(term->wait_for("enter name, key, refn or list:")) << term->screen();
  ASSERT_TRUE(answer("smith", list_title));
  ASSERT_TRUE(keys("q", main_title));
  ASSERT_TRUE(browse_to("mary jones", person_title));
  EXPECT_NE(term->screen().find("Mary JONES"), std::string::npos) << term->screen();
  ASSERT_TRUE(keys("q", main_title));
  term->type("b");
  ASSERT_TRUE(term->wait_for("enter name, key, refn or list:")) << term->screen();
  term->type("adalbertus wantuch\r");
  EXPECT_TRUE(term->wait_for_row(
      22, "| No one has that name or key; tried as adalbertus /wantuch/ too."))
      << term->screen();
}

// A file name that cannot be used is named with the system's reason, and
// a name beginning with ~/ is taken from the home directory.
TEST_F(Help, AMistypedPathIsToldWhy) {
  term->type("q");
  ASSERT_EQ(term->wait_exit(), 0);
  term = std::make_unique<Terminal>(std::vector<std::string>{"kinloom", dir / "db"}, 24, 80,
                                    Terminal::Env{{"HOME", dir.path()}});
  ASSERT_TRUE(term->wait_for(main_title)) << term->screen();
  term->type("us");
  ASSERT_TRUE(term->wait_for("enter file name:")) << term->screen();
  term->type("~/no/such/dir/out.ged\r");
  // Longer than the message line: given whole in the window as well.
  ASSERT_TRUE(term->wait_for("Strike any key to continue.")) << term->screen();
  ASSERT_TRUE(term->wait_quiet()) << term->screen();
  // The window's rows joined: the text wraps at its right edge.
  std::string joined;
  for (int r = 3; r < 21; ++r) joined += term->text_at(r, 3, 74);
  EXPECT_NE(joined.find("Could not open file " + dir.path() +
                        "/no/such/dir/out.ged (No such file or directory). "
                        "The database was not saved."),
            std::string::npos)
      << term->screen();
  term->type(" ");
  ASSERT_TRUE(term->wait_for_row(22, "| Could not open file " + dir.path())) << term->screen();

  // Saved under the home directory.
  term->type("us");
  ASSERT_TRUE(term->wait_for("enter file name:")) << term->screen();
  term->type("~/out.ged\r");
  ASSERT_TRUE(term->wait_for("has been saved in")) << term->screen();
  EXPECT_NE(read_file(dir / "out.ged").find("0 TRLR"), std::string::npos);
}

}  // namespace
