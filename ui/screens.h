// Full screens drawn in main_win, the message line (row 22), and showing
// a screen. A screen's frame (box, rules, command menu) is painted only
// when the screen shown changes; its contents are redrawn on every pass.
//
// To add a screen: describe its frame as a ScreenFrame (rules and menu
// entries) and paint it with paint_frame in its painter; its title and
// resting cursor are in the table of screen_info.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

enum ScreenCode {
  SCR_MAIN = 1,
  SCR_ONE_PER = 2,
  SCR_ONE_FAM = 3,
  SCR_TWO_PER = 4,
  SCR_TWO_FAM = 5,
  SCR_PED = 6,
  SCR_LIST = 7,
};

// The screen now shown; 0 before the first.
extern int cur_screen;

// The title shown on the message line and the resting place of the
// cursor of each screen.
struct ScreenInfo {
  const char* title;
  int row, col;
};
const ScreenInfo& screen_info(int code);

// One entry of a command menu.
struct MenuEntry {
  int row, col;
  const char* text;
};
// The fixed frame of a screen: horizontal rules across main_win, the
// "Please choose an operation:" line at (plschs_row, 2), the entries.
struct ScreenFrame {
  std::initializer_list<int> rules;
  int plschs_row;
  std::initializer_list<MenuEntry> entries;
};
// Erases main_win, boxes it and draws the frame.
void paint_frame(const ScreenFrame& frame);

// The main screen: title, current database, the main menu.
void paint_main_screen();

// Makes new_screen current and shows main_win: first waits for a key when
// the standard-output window is shown, then restores a pending message or
// the screen's title, and puts the cursor at its resting place.
void display_screen(int new_screen);

// The message line. show_message_line shows an already formatted message
// (cut to the width of the line) until the next key press.
extern bool now_showing;
extern std::string showing;
void show_message_line(std::string_view text);
// Clears the message line and writes the current screen's title there;
// does not refresh.
void place_std_msg();
// The title of the current screen.
const char* message_string();
// Moves main_win's cursor to the current screen's resting place.
void place_cursor();
