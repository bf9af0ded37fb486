// Reading keys and lines from the terminal, and the pop-up prompts.
#pragma once

#include <string>
#include <string_view>

#include "ui/curses_inc.h"

// A key read by read_key: a character (its code point), a named key of
// curses (function_key of its KEY_ code: curses numbers its named keys
// from 257 on, the numbers of characters such as U+0107), or KEY_EOF when
// the input has ended.
inline constexpr int KEY_EOF = -1;
inline constexpr int FUNCTION_KEY_BASE = 0x110000;
constexpr int function_key(int code) { return FUNCTION_KEY_BASE + code; }

// Waits for one key in win. A change of terminal size is handled here (the
// screen is drawn again in the new size, or the notice that it is too
// small is shown) and the wait goes on.
int read_key(WINDOW* win);
// True once the input has ended.
bool keyboard_ended();

// Waits for a key in win that is one of the characters of valid and
// returns it; other keys are ignored silently. Every key clears a pending
// message and restores the current screen's title on the message line.
// When the input has ended the answer is q; a prompt that does not accept
// q ends the session (quit_at_end_of_input).
int interact(WINDOW* win, std::string_view valid);

struct HelpTable;  // ui/help.h

// The entries of a menu over which the arrow keys move a marker ('>' at
// column col, left of entry i on row first_row + i); keys[i] is the key of
// entry i, which Enter then chooses.
struct MenuMarker {
  int first_row;
  int col;
  std::string_view keys;
};

// What a key wait understands beyond a screen's own keys.
struct KeyExtras {
  const HelpTable* help = nullptr;     // ? shows this help, and the wait goes on
  const MenuMarker* menu = nullptr;    // the arrows, Home, End and Enter of a menu
  bool list_moves = false;             // Down, Up and Enter as j, k and i; pages and ends
};
// The page and end keys of a list (interact_with with list_moves).
inline constexpr int LIST_PAGE_DOWN = -2;
inline constexpr int LIST_PAGE_UP = -3;
inline constexpr int LIST_HOME = -4;
inline constexpr int LIST_END = -5;

// interact with the extras: returns one of valid, or with list_moves one of
// the LIST_ codes.
int interact_with(WINDOW* win, std::string_view valid, const KeyExtras& extras);

// Reads a line of at most 99 bytes at (row, col) of win, echoing it,
// with backspace and ^U (erase all) editing; ends at Enter or at the end
// of input.
std::string get_answer(WINDOW* win, int row, int col);

// The prompts of the front end (see support/user_port.h for what they
// give).
std::string ui_ask_for_string(std::string_view ttl, std::string_view prmpt);
// ask_for_string in the taller prompt window, with hint on the row below
// the prompt.
std::string ui_ask_for_string_hint(std::string_view ttl, std::string_view prmpt,
                                   std::string_view hint);
int ui_ask_for_char(std::string_view ttl, std::string_view prmpt, std::string_view ptrn);
int ui_ask_for_char_msg(std::string_view msg, std::string_view ttl, std::string_view prmpt,
                        std::string_view ptrn);

// Shows a pop-up menu window already filled with its texts: puts the
// cursor at (row, col), reads one of valid with interact, then removes the
// pop-up by redrawing main_win. For the sub-menus of the main menu.
// ? shows help, and the arrows move a marker over the entries (whose keys,
// in the order of their rows from row 2, are valid).
int sub_menu_key(WINDOW* win, int row, int col, std::string_view valid,
                 const HelpTable* help = nullptr);

// Redraws what lies under a pop-up: the standard-output window when it is
// shown, else main_win.
void redraw_under_popup();
