// The window set of the terminal front end. Every window is created once
// at start-up, centred on the terminal, and kept for the whole run: all
// full screens are drawn in main_win (24 x 80); prompts, sub-menus,
// choosers and the standard-output window pop up over it.
//
// To add a window: declare it here, create it in create_windows with
// create_centred_window (or create_inner_window for a window drawn inside
// another), and it is moved with the others when the terminal changes size.
#pragma once

#include <string_view>

#include "ui/curses_inc.h"

inline constexpr int MAIN_ROWS = 24;
inline constexpr int MAIN_COLS = 80;
inline constexpr int LIST_WINS = 10;

// Width of one column of a three-column command menu (columns 3, 28, 53).
extern int BAND;

extern WINDOW* main_win;
extern WINDOW* stdout_box_win;  // frame of the standard-output window
extern WINDOW* stdout_win;      // inside the frame, one cell of margin; scrolls
extern WINDOW* ask_win;
extern WINDOW* ask_msg_win;
extern WINDOW* add_menu_win;
extern WINDOW* del_menu_win;
extern WINDOW* trans_menu_win;
extern WINDOW* utils_menu_win;
extern WINDOW* extra_menu_win;
// list_wins[i] has i + 6 rows and serves a list of i + 1 entries; the last
// serves every list of 10 or more.
extern WINDOW* list_wins[LIST_WINS];

// A window of rows x cols centred on the terminal: top row (LINES - rows)
// / 2, left column (COLS - cols) / 2.
WINDOW* create_centred_window(int rows, int cols);
// A window of rows x cols placed at (row, col) inside outer; it moves with
// outer but has its own contents (outer's refresh does not cover it).
WINDOW* create_inner_window(WINDOW* outer, int rows, int cols, int row, int col);
// Creates every window of the set (once).
void create_windows();
// Gives every window its own size again and moves it to the centre of the
// terminal, after curses has taken a new terminal size (which may have
// stretched or moved windows); nothing happens while the terminal is
// smaller than main_win.
void fit_windows();

// The chooser window for a list of n entries.
WINDOW* choose_win(int n);

// Draws the window's box: '|' sides, '-' top and bottom, '+' corners.
void box_window(WINDOW* win);
// '+' at (row, col), len - 2 '-', then '+'.
void show_horz_line(WINDOW* win, int row, int col, int len);
// '+' at (row, col), '|' on the len - 2 rows below, '+' on the last row.
void show_vert_line(WINDOW* win, int row, int col, int len);
// Writes text at (row, col), cut (at a character boundary) to the columns
// left before the window's right border. Outside the window nothing is
// written.
void put_text(WINDOW* win, int row, int col, std::string_view text);
