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

#include "gedlib/node.h"

struct indiseq;  // a sequence of persons (gedlib)
using INDISEQ = indiseq*;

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
// One row of a three-column command menu: the entries begin at columns 3,
// 3 + BAND and 3 + 2 x BAND; a null entry leaves its column empty.
struct MenuRow {
  int row;
  const char* left;
  const char* middle;
  const char* right;
};
// The fixed frame of a screen: horizontal rules across main_win, the
// "Please choose an operation:" line at (plschs_row, 2) (none when
// plschs_row is negative), single entries and three-column rows.
struct ScreenFrame {
  std::initializer_list<int> rules;
  int plschs_row;
  std::initializer_list<MenuEntry> entries;
  std::initializer_list<MenuRow> rows = {};
};
// Erases main_win, boxes it and draws the frame.
void paint_frame(const ScreenFrame& frame);

// The painters of the seven screens: each erases main_win and draws the
// screen's fixed frame (rules, title lines and command menu).
void paint_main_screen();
void paint_one_per_screen();
void paint_one_fam_screen();
void paint_two_per_screen();
void paint_two_fam_screen();
void paint_ped_screen();
void paint_list_screen();
// The painter of a screen code; nothing for an unknown code.
void paint_screen(int code);

// The six browse screens: each paints its frame when another screen is
// shown, draws its contents (the person, families, pedigree or list),
// shows the screen and returns the command key typed, always one of the
// screen's valid keys (browse_keys); ? shows the screen's help. The list
// screen also takes Down, Up and Enter as j, k and i, and returns the
// LIST_ codes of ui/input.h for Page Down, Page Up, Home and End.
int indi_browse(NODE indi);
int fam_browse(NODE fam);
int tandem_browse(NODE indi1, NODE indi2);
int twofam_browse(NODE fam1, NODE fam2);
int ped_browse(NODE indi);
int list_browse(INDISEQ seq, int top, int cur, int mark);
// The command keys of a browse screen ("" for the main screen and unknown
// codes).
const char* browse_keys(int code);

// Makes new_screen current and shows main_win: first waits for a key when
// the standard-output window is shown, then restores a pending message or
// the screen's title, and puts the cursor at its resting place.
void display_screen(int new_screen);

// The message line. show_message_line shows an already formatted message
// (cut to the width of the line) until the next key press.
inline constexpr int MESSAGE_WIDTH = 77;  // columns of the message line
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
