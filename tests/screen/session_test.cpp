// Sessions sharing a database, forced opens, signals, the fatal stop and
// the allocation log, seen through the running program.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "common/scratch_dir.h"
#include "screen/key_file.h"
#include "screen/terminal.h"

namespace {

namespace fs = std::filesystem;

// Runs the program in terminals and judges a session by its exit status, its screen and the open
// status kept with the database. That status ties the tests together: -1 while a writer has the
// database open, the number of readers while it is shared, 0 once it is closed. The fixture
// creates and closes a database before each test, so a test starts from status 0.
const char* const main_title = "Kinloom -- Main Menu";

::testing::AssertionResult at_main_menu(Terminal& term) {
  if (term.wait_for(main_title)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no main menu:\n" << term.screen();
}

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    Terminal term({"kinloom", db});
    ASSERT_TRUE(term.wait_for("Do you want to create a database there?")) << term.screen();
    term.type("y");
    ASSERT_TRUE(at_main_menu(term));
    term.type("q");
    ASSERT_EQ(term.wait_exit(), 0);
  }

  static void quit(Terminal& term) {
    term.type("q");
    EXPECT_EQ(term.wait_exit(), 0) << term.screen();
  }

  // dir must stay above db: members are initialised in declaration order, and db is built from
  // dir.
  ScratchDir dir;
  std::string db = dir / "family";
};

TEST_F(Session, WriterRefusesEveryOtherSession) {
  Terminal writer({"kinloom", db});
  ASSERT_TRUE(at_main_menu(writer));
  EXPECT_EQ(writer.row(3).find("(read only)"), std::string::npos);
  EXPECT_EQ(open_status(db), -1);
  for (std::vector<std::string> argv : {std::vector<std::string>{"kinloom", db},
                                        std::vector<std::string>{"kinloom", "-r", db}}) {
    Terminal other(argv);
    EXPECT_EQ(other.wait_exit(), 1) << other.screen();
    std::string screen = other.screen();
    EXPECT_NE(screen.find("The database is already open for writing."), std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("Database error"), std::string::npos) << screen;
  }
  EXPECT_EQ(open_status(db), -1);
  quit(writer);
  EXPECT_EQ(open_status(db), 0);
}

TEST_F(Session, ReadersKeepWritersOut) {
  Terminal r1({"kinloom", "-r", db});
  ASSERT_TRUE(at_main_menu(r1));
  Terminal r2({"kinloom", "-r", db});
  ASSERT_TRUE(at_main_menu(r2));
  EXPECT_NE(r2.row(3).find("Current Database - " + db + " (read only)"), std::string::npos)
      << r2.screen();
  EXPECT_EQ(open_status(db), 2);

  {
    // Insisting on writing names the other readers and changes nothing.
    Terminal w({"kinloom", "-w", db});
    // The count in the message leaves out the refused session itself: two readers are open, and
    // the status is still 2 afterwards.
    EXPECT_EQ(w.wait_exit(), 1) << w.screen();
    std::string screen = w.screen();
    EXPECT_NE(screen.find("The database is already opened for read access by 2 users."),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("  Try again later."), std::string::npos) << screen;
    EXPECT_EQ(open_status(db), 2);
  }
  {
    // Without -w the session silently becomes a reader.
    Terminal plain({"kinloom", db});
    ASSERT_TRUE(at_main_menu(plain));
    EXPECT_NE(plain.row(3).find("(read only)"), std::string::npos) << plain.screen();
    // The plain session counts as a third reader. As the readers leave, the status falls from 3 to
    // 0, and then a writer can open.
    EXPECT_EQ(open_status(db), 3);
    quit(plain);
  }
  quit(r1);
  EXPECT_EQ(open_status(db), 1);
  quit(r2);
  EXPECT_EQ(open_status(db), 0);

  Terminal w({"kinloom", "-w", db});
  ASSERT_TRUE(at_main_menu(w));
  EXPECT_EQ(open_status(db), -1);
  quit(w);
}

// A session killed without any chance to clean up leaves its mark; the
// next session finds no living session behind it, repairs the database
// and says so, with or without -f.
TEST_F(Session, OpenAfterACrashRepairs) {
  for (bool forced : {false, true}) {
    {
      Terminal crashed({"kinloom", db});
      ASSERT_TRUE(at_main_menu(crashed));
      // SIGKILL cannot be caught, so the writer's -1 stays behind with no process to match it. The
      // exit status is 128 + 9 = 137.
      crashed.signal(SIGKILL);
      EXPECT_EQ(crashed.wait_exit(), 128 + SIGKILL);
    }
    EXPECT_EQ(open_status(db), -1);
    std::vector<std::string> argv{"kinloom"};
    if (forced) argv.push_back("-f");
    argv.push_back(db);
    Terminal next(argv);
    // Waits for the last menu entry instead of the title, because without -f the repair notice
    // stands on row 22 where the title would be. With -f the ordinary title is expected there.
    ASSERT_TRUE(next.wait_for("q  Quit and return to UNIX")) << next.screen();
    ASSERT_TRUE(next.wait_for_row(22, forced ? "| Kinloom -- Main Menu"
                                             : "| The last session ended without closing the "
                                               "database; it has been repaired."))
        << next.screen();
    EXPECT_EQ(next.row(3).find("(read only)"), std::string::npos) << next.screen();
    EXPECT_EQ(open_status(db), -1);
    quit(next);
    EXPECT_EQ(open_status(db), 0);
  }
}

TEST_F(Session, ForcedOpenWithoutKeyFile) {
  std::string empty = dir / "empty";
  fs::create_directories(empty);
  // The directory exists but has no key file; -f then ends with status 1 and must not leave a new
  // key file behind.
  Terminal term({"kinloom", "-f", empty});
  EXPECT_EQ(term.wait_exit(), 1);
  EXPECT_NE(term.screen().find("Database error -- could not open, read or write the key file."),
            std::string::npos)
      << term.screen();
  EXPECT_FALSE(fs::exists(empty + "/key"));
}

TEST_F(Session, CaughtSignalsCloseTheDatabase) {
  struct Case {
    int sig;
    const char* text;
  };
  for (Case c : {Case{SIGINT, "INTERRUPT"}, Case{SIGHUP, "HANGUP"}, Case{SIGQUIT, "QUIT"},
                 Case{SIGTERM, "TEMINATE FROM KILL"}}) {
    Terminal term({"kinloom", db});
    ASSERT_TRUE(at_main_menu(term));
    EXPECT_EQ(open_status(db), -1);
    term.signal(c.sig);
    // The exit status is that of SIGABRT, 128 + 6 = 134, whichever signal was sent; the signal
    // itself shows in the text, as in "signal 2:INTERRUPT". Status 0 afterwards shows that the
    // database was closed first.
    EXPECT_EQ(term.wait_exit(), 128 + SIGABRT) << term.screen();
    std::string expect = "signal " + std::to_string(c.sig) + ":" + c.text;
    EXPECT_NE(term.screen().find(expect), std::string::npos) << term.screen();
    EXPECT_EQ(open_status(db), 0) << c.text;
  }
}

TEST_F(Session, InterruptIgnoredWhenStartedIgnoringIt) {
  // A signal ignored by the shell stays ignored across exec, which also keeps the process, so the
  // signal sent below reaches kinloom itself. The binary is $0 and the database $1.
  Terminal term({"sh", "-c", "trap '' INT; exec \"$0\" \"$1\"", kinloom_binary(), db});
  ASSERT_TRUE(at_main_menu(term));
  term.signal(SIGINT);
  term.type(std::string(1, '\x03'));  // ^C from the keyboard as well
  EXPECT_TRUE(term.wait_quiet());
  EXPECT_TRUE(term.running());
  quit(term);
  EXPECT_EQ(open_status(db), 0);
}

TEST_F(Session, DamagedDatabaseEndsInTheFatalStop) {
  // A master index or a block cut short cannot be read: the store's check
  // fails, and the clean-up gives back the writer mark.
  for (const char* file : {"aa/aa", "ab/aa"}) {
    // file[1] is a or b, giving copy-a and copy-b, so the damage stays away from db and from the
    // other case.
    std::string copy = dir / (std::string("copy-") + file[1]);
    fs::copy(db, copy, fs::copy_options::recursive);
    fs::resize_file(copy + "/" + file, 10);
    Terminal term({"kinloom", copy});
    EXPECT_EQ(term.wait_exit(), 128 + SIGABRT) << file << "\n" << term.screen();
    EXPECT_TRUE(std::regex_search(term.screen(), std::regex("FATAL: [a-z_]+\\.cpp: line [0-9]+")))
        << file << "\n" << term.screen();
    EXPECT_EQ(open_status(copy), 0) << file;
  }
}

// The edit files in a directory.
std::vector<fs::path> edit_files(const std::string& tmp) {
  // rfind with position 0 can match at the start alone, so this is a prefix test. tmp must exist,
  // or the iterator throws.
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(tmp))
    if (e.path().filename().string().rfind("kinloom-edit.", 0) == 0) out.push_back(e.path());
  return out;
}

TEST_F(Session, EditFileLivesWithTheSession) {
  std::string tmp = dir / "tmp";
  fs::create_directories(tmp);
  // 0 stands for an ordinary quit and SIGHUP for an end by signal; the edit file must be gone
  // after both. A separate TMPDIR keeps other files out of the count.
  for (int how : {0, SIGHUP}) {
    Terminal term({"kinloom", db}, 24, 80, {{"TMPDIR", tmp}});
    ASSERT_TRUE(at_main_menu(term));
    auto files = edit_files(tmp);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::status(files[0]).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    if (how == 0) {
      quit(term);
    } else {
      term.signal(how);
      EXPECT_EQ(term.wait_exit(), 128 + SIGABRT);
    }
    EXPECT_TRUE(edit_files(tmp).empty()) << how;
  }
}

TEST_F(Session, AllocationLog) {
  Terminal term({"kinloom", "-a", db}, 24, 80, {}, dir.path());
  ASSERT_TRUE(at_main_menu(term));
  quit(term);
  std::istringstream log(read_file(dir / "alloc.log"));
  // Fields are separated by tabs. An allocation line ends in two numbers, the second naming the
  // block; a release line leaves the first empty. So 32 and 1234 on an A line pair with 1234 on an
  // F line.
  std::regex alloc_line("A  operator new\t0\t([0-9]+)\t([0-9]+)");
  std::regex free_line("F  operator new\t0\t\t([0-9]+)");
  std::set<std::string> allocated;
  int allocs = 0, frees = 0, matched = 0, other = 0;
  std::string line;
  std::smatch m;
  while (std::getline(log, line)) {
    if (std::regex_match(line, m, alloc_line)) {
      ++allocs;
      EXPECT_NE(m[1], "0");
      allocated.insert(m[2]);
    } else if (std::regex_match(line, m, free_line)) {
      ++frees;
      // Releases of blocks not seen before are let pass; it is enough that more than ten pair up
      // with an earlier allocation.
      if (allocated.count(m[1])) ++matched;
    } else {
      ++other;
      ADD_FAILURE() << "unexpected log line: " << line;
    }
  }
  EXPECT_GT(allocs, 10);
  EXPECT_GT(frees, 10);
  EXPECT_GT(matched, 10);  // blocks allocated and released in the run
  EXPECT_EQ(other, 0);

  // Without -a nothing is logged.
  fs::remove(dir / "alloc.log");
  Terminal quiet({"kinloom", db}, 24, 80, {}, dir.path());
  ASSERT_TRUE(at_main_menu(quiet));
  quit(quiet);
  // The first run's log was removed above, so a file found here would come from the run without
  // -a.
  EXPECT_FALSE(fs::exists(dir / "alloc.log"));
}

}  // namespace
