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

// Reads a line of at most 99 bytes at (row, col) of win, echoing it,
// with backspace and ^U (erase all) editing; ends at Enter or at the end
// of input.
std::string get_answer(WINDOW* win, int row, int col);

// The prompts of the front end (see support/user_port.h for what they
// give).
std::string ui_ask_for_string(std::string_view ttl, std::string_view prmpt);
int ui_ask_for_char(std::string_view ttl, std::string_view prmpt, std::string_view ptrn);
int ui_ask_for_char_msg(std::string_view msg, std::string_view ttl, std::string_view prmpt,
                        std::string_view ptrn);

// Shows a pop-up menu window already filled with its texts: puts the
// cursor at (row, col), reads one of valid with interact, then removes the
// pop-up by redrawing main_win. For the sub-menus of the main menu.
int sub_menu_key(WINDOW* win, int row, int col, std::string_view valid);

// Redraws what lies under a pop-up: the standard-output window when it is
// shown, else main_win.
void redraw_under_popup();
