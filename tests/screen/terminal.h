// Terminal: runs a program (normally the real kinloom binary) in a
// pseudo-terminal of a chosen size and reads its screen back through a
// terminal emulator (libvterm), for tests that use Kinloom as a person
// would: keys typed, the screen read.
//
//   ScratchDir dir;
//   Terminal term({"kinloom", dir / "db"}, 24, 80, {{"KLEDITOR", "true"}});
//   ASSERT_TRUE(term.wait_for("Do you want to create a database there?")) << term.screen();
//   term.type("y");
//   ASSERT_TRUE(term.wait_for("Kinloom -- Main Menu")) << term.screen();
//   EXPECT_EQ(term.row(3), "|   Current Database - ...");   // a screen row
//   term.type("q");
//   EXPECT_EQ(term.wait_exit(), 0);
//
// - argv[0] "kinloom" is the binary built with the tests; any other name is
//   looked up on PATH.
// - The environment is a small fixed one: PATH, HOME, TMPDIR taken from the
//   test's own, TERM=xterm-256color, LANG=C.UTF-8; entries of env are added
//   or replace these (e.g. KLDATABASES, KLEDITOR, TMPDIR). Nothing else of
//   the test's environment leaks in.
// - cwd, when not empty, is the program's working directory.
// - Every wait polls the terminal's output with a time bound (default 5 s)
//   and returns as soon as its condition holds; none sleeps a fixed time.
//   A wait that times out returns false (or -1): report screen() with it.
//   KL_WAIT_SCALE=N in the test's environment multiplies every bound (and
//   wait_quiet's quiet time) by N, for slow builds and busy machines.
// - The program's output may arrive in pieces: when text first appears the
//   rest of that screen may still be coming. Wait for the last thing drawn,
//   or call wait_quiet() before reading other parts of the screen.
// - Rows and columns count from 0; row() has the trailing blanks removed.
// - The destructor kills a program that is still running.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

class Terminal {
 public:
  using Env = std::map<std::string, std::string>;

  Terminal(std::vector<std::string> argv, int rows = 24, int cols = 80, Env env = {},
           std::string cwd = "");
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  static constexpr int default_timeout_ms = 5000;

  // Types keys (bytes as a keyboard sends them; see the key constants).
  void type(std::string_view keys);
  static constexpr std::string_view enter = "\r";
  static constexpr std::string_view backspace = "\x7f";
  static constexpr std::string_view escape = "\x1b";
  static constexpr std::string_view up = "\x1b[A";
  static constexpr std::string_view down = "\x1b[B";
  static constexpr std::string_view page_up = "\x1b[5~";
  static constexpr std::string_view page_down = "\x1b[6~";
  // As a terminal in the keypad mode that curses asks for sends them.
  static constexpr std::string_view app_down = "\x1bOB";
  static constexpr std::string_view home = "\x1bOH";
  static constexpr std::string_view end = "\x1bOF";

  // Waits until text is on the screen (anywhere / on row r).
  bool wait_for(std::string_view text, int timeout_ms = default_timeout_ms);
  bool wait_for_row(int r, std::string_view text, int timeout_ms = default_timeout_ms);
  // Waits until text is no longer on the screen.
  bool wait_gone(std::string_view text, int timeout_ms = default_timeout_ms);
  // Waits until the program has written nothing for quiet_ms (to check
  // that a key changed nothing); false when it kept writing past timeout.
  bool wait_quiet(int quiet_ms = 200, int timeout_ms = default_timeout_ms);

  // Waits for the program to end: its exit status, 128 + the signal number
  // when a signal ended it, -1 when it still runs after timeout_ms. All its
  // output is read first, so the screen is final.
  int wait_exit(int timeout_ms = default_timeout_ms);
  bool running();
  // Sends a signal to the program.
  void signal(int sig);
  // True when the terminal is in the line mode a shell expects (echo on,
  // input by lines), as a program that ended must leave it.
  bool line_mode() const;
  pid_t pid() const { return pid_; }

  // The screen: one row, every row joined with newlines, the cursor.
  std::string row(int r) const;
  std::string screen() const;
  int cursor_row() const;
  int cursor_col() const;
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // The text of columns [col, col + len) of row r, blanks kept.
  std::string text_at(int r, int col, int len) const;

  // Changes the terminal's size; the program gets SIGWINCH.
  void resize(int rows, int cols);

  // Every byte the program has written so far (for failure reports).
  const std::string& output() const { return raw_; }

 private:
  // Reads what is available within wait_ms; false at end of output.
  bool pump(int wait_ms);
  void reap(bool block);
  template <class Pred>
  bool wait_until(Pred pred, int timeout_ms);

  VTerm* vt_ = nullptr;
  VTermScreen* vscreen_ = nullptr;
  int master_ = -1;
  pid_t pid_ = -1;
  int rows_, cols_;
  bool eof_ = false;
  bool reaped_ = false;
  int status_ = -1;
  std::string raw_;
};

// The path of the kinloom binary built with the tests.
std::string kinloom_binary();
