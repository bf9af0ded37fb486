// Starting Kinloom: options, finding, opening and creating the database,
// the main screen, quitting, and sessions that share a database.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/scratch_dir.h"
#include "screen/terminal.h"

namespace {

namespace fs = std::filesystem;

const char* const create_question = "Do you want to create a database there?";
const char* const main_title = "Kinloom -- Main Menu";

// The three numbers of a key file: master index, next file key, open status.
struct KeyFile {
  std::int32_t mkey = -99, fkey = -99, ostat = -99;
  bool ok = false;
};
KeyFile read_key_file(const std::string& db) {
  std::string bytes = read_file(db + "/key");
  KeyFile k;
  if (bytes.size() != 12) return k;
  std::memcpy(&k.mkey, bytes.data(), 4);
  std::memcpy(&k.fkey, bytes.data() + 4, 4);
  std::memcpy(&k.ostat, bytes.data() + 8, 4);
  k.ok = true;
  return k;
}

// Runs kinloom on a new database at path, answering yes to the creation
// question, and quits; true when all went as a newcomer would see it.
void create_database(const std::string& path) {
  Terminal term({"kinloom", path});
  ASSERT_TRUE(term.wait_for(create_question)) << term.screen();
  term.type("y");
  ASSERT_TRUE(term.wait_for(main_title)) << term.screen();
  term.type("q");
  ASSERT_EQ(term.wait_exit(), 0) << term.screen();
}

// Waits for the main menu of a session.
::testing::AssertionResult at_main_menu(Terminal& term) {
  if (term.wait_for(main_title)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no main menu:\n" << term.screen();
}

class Startup : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::string db = dir / "family";
};

TEST_F(Startup, NewcomerCreatesDatabaseAndQuits) {
  Terminal term({"kinloom", db});
  ASSERT_TRUE(term.wait_for(create_question)) << term.screen();
  EXPECT_TRUE(term.wait_for("There is no Kinloom database in that directory."));
  EXPECT_TRUE(term.wait_for("enter y (yes) or n (no):"));
  term.type("x");  // not an answer: ignored
  term.type("y");
  ASSERT_TRUE(at_main_menu(term));
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0) << term.screen();

  KeyFile k = read_key_file(db);
  ASSERT_TRUE(k.ok);
  EXPECT_EQ(k.mkey, 0);
  EXPECT_EQ(k.fkey, 65537);
  EXPECT_EQ(k.ostat, 0);
  EXPECT_TRUE(fs::is_regular_file(db + "/aa/aa"));
  EXPECT_TRUE(fs::is_regular_file(db + "/ab/aa"));
  // The key allocator's file: five counts and five next numbers, all 1.
  std::string xrefs = read_file(db + "/xrefs");
  ASSERT_EQ(xrefs.size(), 40u);
  for (int i = 0; i < 10; ++i) {
    std::int32_t v = 0;
    std::memcpy(&v, xrefs.data() + 4 * i, 4);
    EXPECT_EQ(v, 1) << i;
  }
}

TEST_F(Startup, NewcomerUsesTheStartScript) {
  // ./start sets up, builds and starts Kinloom on ./kinloom-db.
  Terminal term({"bash", KL_SOURCE_DIR "/start"}, 24, 80, {}, dir.path());
  ASSERT_TRUE(term.wait_for(create_question, 240000)) << term.screen();
  // The build said what it was doing, with the build tool's own output.
  EXPECT_NE(term.output().find("Building Kinloom in " KL_SOURCE_DIR "/build with "),
            std::string::npos);
  EXPECT_NE(term.output().find("ninja"), std::string::npos);
  term.type("y");
  ASSERT_TRUE(at_main_menu(term));
  EXPECT_NE(term.row(3).find("Current Database - ./kinloom-db"), std::string::npos)
      << term.screen();
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0) << term.screen();
  KeyFile k = read_key_file(dir / "kinloom-db");
  EXPECT_TRUE(k.ok);
  EXPECT_EQ(k.ostat, 0);
  EXPECT_TRUE(fs::is_regular_file(dir / "kinloom-db/aa/aa"));
}

TEST_F(Startup, MainScreenAtExactPlaces) {
  create_database(db);
  Terminal term({"kinloom", db});
  ASSERT_TRUE(at_main_menu(term));
  ASSERT_TRUE(term.wait_quiet());
  std::string rule = "+" + std::string(78, '-') + "+";
  auto boxed = [](std::string inner) {
    inner.resize(78, ' ');
    return "|" + inner + "|";
  };
  EXPECT_EQ(term.row(0), rule);
  EXPECT_EQ(term.row(1), boxed(" Kinloom 3.0.2 - Genealogical Database and Report Generator"));
  EXPECT_EQ(term.row(2), boxed(""));
  EXPECT_EQ(term.row(3), boxed("   Current Database - " + db));
  EXPECT_EQ(term.row(4), rule);
  EXPECT_EQ(term.row(5), boxed(" Please choose an operation:"));
  const char* entries[] = {"b  Browse the persons in the database",
                           "a  Add information to the database",
                           "d  Delete information from the database",
                           "r  Generate reports from the database",
                           "t  Modify character translation tables",
                           "u  Miscellaneous utilities",
                           "x  Handle source, event and other records",
                           "q  Quit and return to UNIX"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(term.row(6 + i), boxed(std::string("   ") + entries[i]));
  for (int r = 14; r <= 20; ++r) EXPECT_EQ(term.row(r), boxed("")) << r;
  EXPECT_EQ(term.row(21), rule);
  EXPECT_EQ(term.row(22), boxed(" Kinloom -- Main Menu"));
  EXPECT_EQ(term.row(23), rule);
  EXPECT_EQ(term.cursor_row(), 5);
  EXPECT_EQ(term.cursor_col(), 30);

  // Keys that are not commands change nothing; q still quits.
  std::string before = term.screen();
  term.type("zQ7");
  EXPECT_TRUE(term.wait_quiet());
  EXPECT_EQ(term.screen(), before);
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
  EXPECT_EQ(read_key_file(db).ostat, 0);
}

TEST_F(Startup, MainScreenCentredOnLargerTerminal) {
  create_database(db);
  Terminal term({"kinloom", db}, 31, 101);
  ASSERT_TRUE(at_main_menu(term));
  ASSERT_TRUE(term.wait_quiet());
  // (31 - 24) / 2 = 3 rows down, (101 - 80) / 2 = 10 columns in.
  EXPECT_EQ(term.text_at(3, 10, 80), "+" + std::string(78, '-') + "+");
  EXPECT_EQ(term.text_at(25, 10, 23), "| Kinloom -- Main Menu ");
  EXPECT_EQ(term.text_at(9, 10, 41), "|   b  Browse the persons in the database");
  EXPECT_EQ(term.row(2), "");
  EXPECT_EQ(term.cursor_row(), 3 + 5);
  EXPECT_EQ(term.cursor_col(), 10 + 30);

  // A change of size moves the screen to the new centre.
  term.resize(24, 80);
  ASSERT_TRUE(term.wait_for_row(22, main_title)) << term.screen();
  ASSERT_TRUE(term.wait_quiet());
  EXPECT_EQ(term.text_at(0, 0, 80), "+" + std::string(78, '-') + "+");
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
}

TEST_F(Startup, TerminalTooSmall) {
  for (auto [rows, cols] : {std::pair{24, 79}, std::pair{23, 80}}) {
    Terminal term({"kinloom", db}, rows, cols);
    EXPECT_EQ(term.wait_exit(), 1) << rows << "x" << cols;
    EXPECT_NE(term.screen().find("Your terminal display is too small for Kinloom."),
              std::string::npos)
        << term.screen();
  }
  EXPECT_FALSE(fs::exists(db));
}

// Each case ends the run with status 1 and a text, before any database is
// opened or created.
struct Refusal {
  const char* name;
  std::vector<std::string> args;
  const char* text;
};

TEST_F(Startup, OptionErrors) {
  const Refusal cases[] = {
      {"read and write", {"-r", "-w", "DB"}, "Select at most one of -r and -w options."},
      {"two operands", {"DB", "other"}, "kinloom [-akrwf] [database]"},
  };
  for (const Refusal& c : cases) {
    std::vector<std::string> argv{"kinloom"};
    for (const std::string& a : c.args) argv.push_back(a == "DB" ? db : a);
    Terminal term(argv);
    EXPECT_EQ(term.wait_exit(), 1) << c.name << "\n" << term.screen();
    EXPECT_NE(term.screen().find(c.text), std::string::npos) << c.name << "\n" << term.screen();
    EXPECT_FALSE(fs::exists(db)) << c.name;
  }
}

// Runs kinloom with args and no terminal at all (standard input from
// /dev/null, output into pipes); its exit status, standard output and
// standard error.
struct Plain {
  int status;
  std::string out, err;
};
Plain run_plain(const std::string& args, const std::string& dir) {
  std::string out = dir + "/out.txt", err = dir + "/err.txt";
  std::string cmd = "'" + kinloom_binary() + "' " + args + " </dev/null >'" + out + "' 2>'" +
                    err + "'";
  int rc = std::system(cmd.c_str());
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, read_file(out), read_file(err)};
}

// --help and a wrong option are answered in plain text, without curses.
TEST_F(Startup, HelpAndUnknownOptionsWithoutATerminal) {
  Plain help = run_plain("--help", dir.path());
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_EQ(help.err, "");
  for (const char* want : {"usage: kinloom [-akrwf] [database]", "  -a ", "  -f ", "  -k ",
                           "  -r ", "  -w ", "KLDATABASES", "KLARCHIVES", "KLPROGRAMS",
                           "KLREPORTS", "KLEDITOR", "EDITOR"})
    EXPECT_NE(help.out.find(want), std::string::npos) << want << "\n" << help.out;
  // Nothing a terminal would take as a control sequence.
  EXPECT_EQ(help.out.find('\x1b'), std::string::npos);

  for (const char* bad : {"-z DB", "-x -r DB", "-k --frobnicate DB"}) {
    Plain wrong = run_plain(bad, dir.path());
    EXPECT_EQ(wrong.status, 2) << bad;
    EXPECT_EQ(wrong.out, "") << bad;
    EXPECT_EQ(wrong.err, "usage: kinloom [-akrwf] [database]\n") << bad;
  }
  EXPECT_FALSE(fs::exists(dir / "DB"));
}

TEST_F(Startup, AcceptedQuietOptions) {
  create_database(db);
  Terminal term({"kinloom", "-m", "-k", db});
  ASSERT_TRUE(at_main_menu(term));
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
}

TEST_F(Startup, PathPrompt) {
  create_database(db);
  {
    Terminal term({"kinloom"});
    ASSERT_TRUE(term.wait_for("What directory holds the Kinloom database?")) << term.screen();
    ASSERT_TRUE(term.wait_for("enter path:"));
    term.type("   ");
    term.type(Terminal::enter);
    EXPECT_EQ(term.wait_exit(), 1);
    EXPECT_NE(term.screen().find("You must identify a database."), std::string::npos)
        << term.screen();
  }
  {
    // Blanks around the answer are dropped; backspace edits it.
    Terminal term({"kinloom"});
    ASSERT_TRUE(term.wait_for("enter path:")) << term.screen();
    term.type("  " + db + "XY");
    term.type(Terminal::backspace);
    term.type(Terminal::backspace);
    term.type("  ");
    term.type(Terminal::enter);
    ASSERT_TRUE(at_main_menu(term));
    EXPECT_NE(term.row(3).find("Current Database - " + db + " "), std::string::npos)
        << term.screen();
    term.type("q");
    EXPECT_EQ(term.wait_exit(), 0);
  }
}

TEST_F(Startup, DecliningCreation) {
  Terminal term({"kinloom", db});
  ASSERT_TRUE(term.wait_for(create_question)) << term.screen();
  term.type("n");
  EXPECT_EQ(term.wait_exit(), 1);
  EXPECT_NE(term.screen().find("Database error -- requested database does not exist."),
            std::string::npos)
      << term.screen();
  EXPECT_FALSE(fs::exists(db));
}

TEST_F(Startup, CreationFails) {
  // A database under a plain file cannot be made.
  write_file(dir / "plain", "x");
  std::string bad = dir / "plain/db";
  Terminal term({"kinloom", bad});
  ASSERT_TRUE(term.wait_for(create_question)) << term.screen();
  term.type("Y");
  EXPECT_EQ(term.wait_exit(), 1);
  std::string screen = term.screen();
  EXPECT_NE(screen.find("Could not create the Kinloom database `" + bad + "'."), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Database error -- "), std::string::npos) << screen;
}

TEST_F(Startup, DatabaseSearchPath) {
  std::string first = dir / "first", second = dir / "second";
  fs::create_directories(first);
  create_database(second + "/family");
  {
    Terminal term({"kinloom", "family"}, 24, 80, {{"KLDATABASES", first + ":" + second}},
                  dir.path());
    ASSERT_TRUE(at_main_menu(term));
    EXPECT_NE(term.row(3).find("Current Database - " + second + "/family "), std::string::npos)
        << term.screen();
    term.type("q");
    EXPECT_EQ(term.wait_exit(), 0);
  }
  {
    // A name beginning with "." is taken as it stands.
    Terminal term({"kinloom", "./family"}, 24, 80, {{"KLDATABASES", first + ":" + second}},
                  dir.path());
    ASSERT_TRUE(term.wait_for(create_question)) << term.screen();
    term.type("n");
    EXPECT_EQ(term.wait_exit(), 1);
  }
  EXPECT_FALSE(fs::exists(dir / "family"));
}

TEST_F(Startup, UnicodePathShownAsCharacters) {
  std::string name = dir / "Sjöberg-Åsa-Łódź";
  create_database(name);
  Terminal term({"kinloom", name});
  ASSERT_TRUE(at_main_menu(term));
  EXPECT_NE(term.row(3).find("Current Database - " + name + " "), std::string::npos)
      << term.screen();
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
}

TEST_F(Startup, LongUnicodePathCutAtTheBox) {
  std::string name = dir / "";
  while (name.size() < 130) name += "ö";  // within the store's limit of names
  create_database(name);
  Terminal term({"kinloom", name});
  ASSERT_TRUE(at_main_menu(term));
  std::string row = term.row(3);
  // The text stops before the box's right edge, on a whole character.
  EXPECT_EQ(term.text_at(3, 79, 1), "|") << term.screen();
  EXPECT_EQ(row.substr(row.size() - 3), "ö|") << row;
  term.type("q");
  EXPECT_EQ(term.wait_exit(), 0);
}

}  // namespace
