/*
 * Takes the terminal into curses mode and out again, both on the normal path and when a signal
 * ends the run. start_screen records the terminal's modes and its leaving sequences, then
 * init_screen checks the size, makes the windows and fills the sub-menus. end_screen must come
 * before clear_terminal and repeat_shown_texts, which write straight to standard output. Both ways
 * out, end_screen and emergency_restore, touch the terminal only while curses_on is set.
 */
#include "ui/frontend.h"

#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/fatal.h"

#include "ui/curses_inc.h"
#include "ui/curses_port.h"
#include "ui/screens.h"
#include "ui/stdout_window.h"
#include "ui/terminal_size.h"
#include "ui/windows.h"

#include <term.h>

namespace {

CursesPort curses_port;
bool curses_on = false;

// What the handler of a signal that ends the run at once needs to put the
// terminal back without curses: its modes from before curses started, and
// the terminal's own sequences that leave the full-screen mode, show the
// cursor and end the keypad mode, gathered while curses is up.
struct termios saved_modes;
// Stays false when standard input is not a terminal, since tcgetattr then fails; saved_modes holds
// nothing to put back in that case.
bool modes_saved = false;
// Filled ahead of time, because a signal handler may not allocate or call into terminfo.
char restore_bytes[256];
std::size_t restore_len = 0;

void gather_restore_bytes() {
  restore_len = 0;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    const char* seq = tigetstr(const_cast<char*>(cap));
    // tigetstr gives null for a capability the terminal lacks and -1 for a name that is no string
    // capability; both are passed over.
    if (!seq || seq == reinterpret_cast<const char*>(-1)) continue;
    std::size_t n = std::strlen(seq);
    // At most 255 bytes are kept. A sequence that does not fit whole ends the gathering, so half a
    // sequence is never sent.
    if (restore_len + n >= sizeof restore_bytes) break;
    std::memcpy(restore_bytes + restore_len, seq, n);
    restore_len += n;
  }
  if (restore_len + 2 < sizeof restore_bytes) {
    restore_bytes[restore_len++] = '\r';
    restore_bytes[restore_len++] = '\n';
  }
}

// Async-signal-safe: only tcsetattr and write.
void emergency_restore() {
  if (!curses_on) return;
  if (modes_saved) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  std::size_t done = 0;
  while (done < restore_len) {
    // write may take only part of the bytes, so the loop goes on from done; an error or a zero
    // result gives up instead of spinning in the handler.
    ssize_t w = ::write(STDOUT_FILENO, restore_bytes + done, restore_len - done);
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
}

// entries only refers to a list that lives as long as the menus array; a MenuText copied out of
// init_all_windows would dangle.
struct MenuText {
  WINDOW** win;
  const char* question;
  std::initializer_list<const char*> entries;
};

// The texts of the sub-menu windows, written once.
void init_all_windows() {
  const MenuText menus[] = {
      {&add_menu_win, "What do you want to add?",
       {"p  Person - add new person to the database",
        "f  Family - create family record from one or two spouses",
        "c  Child - add a child to an existing family",
        "s  Spouse - add a spouse to an existing family", "q  Quit - return to the previous menu"}},
      {&del_menu_win, "What do you want to remove?",
       {"c  Child - remove a child from his/her family", "s  Spouse - remove a spouse from a family",
        "i  Individual - remove a person completely", "q  Quit - return to the previous menu"}},
      {&trans_menu_win, "Which character mapping do you want to edit?",
       {"e  Editor to Internal mapping", "m  Internal to Editor mapping",
        "i  GEDCOM to Internal mapping", "x  Internal to GEDCOM mapping",
        "d  Internal to Display mapping", "r  Internal to Report mapping",
        "q  Return to the main menu"}},
      {&utils_menu_win, "What utility do you want to perform?",
       {"s  Save the database in a GEDCOM file", "r  Read in data from a GEDCOM file",
        "k  Find a persons's key value", "i  Identify a person from key value",
        "d  Show database statistics", "m  Show memory statistics",
        "e  Edit the place abbreviation file", "o  Edit the user options file",
        "q  Return to the main menu"}},
      {&extra_menu_win, "What activity do you want to perform?",
       {"1  Add a source record to the database", "2  Edit source record from the database",
        "3  Add an event record to the database", "4  Edit event record from the database",
        "5  Add an other record to the database", "6  Edit other record from the database",
        "q  Return to the main menu"}},
  };
  for (const MenuText& m : menus) {
    put_text(*m.win, 1, 2, m.question);
    int row = 2;
    // sub_menu_key puts its marker in column 2 and counts entries from row 2, so the order here
    // must match the order of the keys passed to it.
    for (const char* e : m.entries) put_text(*m.win, row++, 4, e);
  }
}

// The cursor keys as terminals send them outside the keypad mode that
// curses asks for (some ignore it), where the terminal's description does
// not name those sequences already.
void define_cursor_keys() {
  const std::pair<const char*, int> keys[] = {
      {"\033[A", KEY_UP},   {"\033[B", KEY_DOWN},   {"\033[C", KEY_RIGHT},
      {"\033[D", KEY_LEFT}, {"\033[H", KEY_HOME},   {"\033[F", KEY_END},
      {"\033[1~", KEY_HOME}, {"\033[4~", KEY_END}, {"\033OA", KEY_UP},
      {"\033OB", KEY_DOWN}, {"\033OH", KEY_HOME},  {"\033OF", KEY_END},
      {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE}};
  // key_defined gives 0 only for an unbound sequence; a bound one, or one that clashes with a
  // longer binding, is left alone.
  for (const auto& [seq, code] : keys)
    if (key_defined(seq) == 0) define_key(seq, code);
}

}  // namespace

void start_screen() {
  std::setlocale(LC_ALL, "");
  watch_terminal_size();
  // Must come before initscr, which changes the modes that are to be put back.
  modes_saved = ::tcgetattr(STDIN_FILENO, &saved_modes) == 0;
  initscr();
  gather_restore_bytes();
  // Set only when the restore bytes are complete, as emergency_restore relies on them once it sees
  // the flag.
  curses_on = true;
  set_emergency_restore(emergency_restore);
  noecho();
  cbreak();
  set_escdelay(25);
  define_cursor_keys();
  init_screen();
  set_user_port(&curses_port);
}

void init_screen() {
  if (COLS < MAIN_COLS || LINES < MAIN_ROWS) {
    // Leaving curses first lets the message land on the ordinary screen.
    end_screen();
    std::fputs("Your terminal display is too small for Kinloom.\n", stdout);
    std::fflush(stdout);
    std::exit(1);
  }
  BAND = 25;
  create_windows();
  init_all_windows();
}

void end_screen() {
  if (curses_on) {
    curses_on = false;
    endwin();
  }
  set_user_port(nullptr);
}

void clear_terminal() {
  const char* cl = tigetstr(const_cast<char*>("clear"));
  if (cl && cl != reinterpret_cast<const char*>(-1)) putp(cl);
  std::fflush(stdout);
}

bool texts_shown() { return now_showing || stdout_vis; }

void repeat_shown_texts() {
  std::string out;
  if (now_showing && !showing.empty()) out += showing + "\n";
  if (stdout_vis) {
    out += stdout_transcript();
    // The message "Done" with the transcript "a" gives "Done", "a", each on its own line; a
    // transcript that already ends in a newline gets no second one.
    if (!out.empty() && out.back() != '\n') out += '\n';
  }
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
}
