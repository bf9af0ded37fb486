#include "ui/screens.h"

#include "support/messages.h"
#include "support/session.h"
#include "support/strings.h"
#include "ui/input.h"
#include "ui/stdout_window.h"
#include "ui/text_width.h"
#include "ui/windows.h"

int cur_screen = 0;
bool now_showing = false;
std::string showing;

namespace {

constexpr int MSG_ROW = 22;
constexpr int MSG_COL = 2;
constexpr int SHOWING_MAX = 149;
// Blanks that clear the message line of the list screen, which shares
// that row with the list beside it.
constexpr std::string_view empstr = "                                                ";  // 48

void clear_message_line() {
  if (cur_screen == SCR_LIST) {
    mvwaddstr(main_win, MSG_ROW, MSG_COL, std::string(empstr).c_str());
  } else {
    wmove(main_win, MSG_ROW, MSG_COL);
    wclrtoeol(main_win);
    mvwaddch(main_win, MSG_ROW, MAIN_COLS - 1, '|');
  }
}

}  // namespace

const ScreenInfo& screen_info(int code) {
  static const ScreenInfo table[] = {
      {"", 1, 1},
      {"Kinloom -- Main Menu", 5, 30},
      {"Kinloom -- Person Browse Screen", 13, 30},
      {"Kinloom -- Family Browse Screen", 15, 30},
      {"Kinloom -- Tandem Browse Screen", 15, 30},
      {"Kinloom -- Two Family Browse Screen", 15, 30},
      {"Kinloom -- Pedigree Browse Screen", 17, 30},
      {"Kinloom -- List Browse Screen", 8, 75},
  };
  if (code < SCR_MAIN || code > SCR_LIST) return table[0];
  return table[code];
}

const char* message_string() { return screen_info(cur_screen).title; }

void place_cursor() {
  const ScreenInfo& s = screen_info(cur_screen);
  wmove(main_win, s.row, s.col);
}

void paint_frame(const ScreenFrame& frame) {
  werase(main_win);
  box_window(main_win);
  for (int row : frame.rules) show_horz_line(main_win, row, 0, MAIN_COLS);
  put_text(main_win, frame.plschs_row, 2, plschs);
  for (const MenuEntry& e : frame.entries) put_text(main_win, e.row, e.col, e.text);
}

void paint_main_screen() {
  paint_frame({{4, 21},
               5,
               {{6, 4, "b  Browse the persons in the database"},
                {7, 4, "a  Add information to the database"},
                {8, 4, "d  Delete information from the database"},
                {9, 4, "r  Generate reports from the database"},
                {10, 4, "t  Modify character translation tables"},
                {11, 4, "u  Miscellaneous utilities"},
                {12, 4, "x  Handle source, event and other records"},
                {13, 4, "q  Quit and return to UNIX"}}});
  put_text(main_win, 1, 2, strprintf(mtitle, version));
  std::string db = strprintf("Current Database - %s", readpath.c_str());
  if (readonly) db += " (read only)";
  put_text(main_win, 3, 4, db);
}

void display_screen(int new_screen) {
  cur_screen = new_screen;
  if (stdout_vis) {
    stdout_write("\nStrike any key to continue.\n");
    read_key(stdout_win);
  }
  stdout_vis = false;
  if (now_showing) {
    clear_message_line();
    put_text(main_win, MSG_ROW, MSG_COL, showing);
  } else {
    place_std_msg();
  }
  place_cursor();
  touchwin(main_win);
  wrefresh(main_win);
}

void show_message_line(std::string_view text) {
  showing = std::string(text.substr(0, utf8_prefix_len(text, SHOWING_MAX)));
  clear_message_line();
  put_text(main_win, MSG_ROW, MSG_COL, showing);
  now_showing = true;
  place_cursor();
  wrefresh(main_win);
}

void place_std_msg() {
  clear_message_line();
  put_text(main_win, MSG_ROW, MSG_COL, message_string());
  place_cursor();
}
