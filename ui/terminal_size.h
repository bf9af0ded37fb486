// Changes of the terminal's size while Kinloom runs. Kinloom takes the
// size-change signal itself (curses would stretch and cut its fixed-size
// windows): at the next key, or the next text written to the standard-
// output window or the message line, the screen is drawn again centred in
// the new size. While the terminal is smaller than 80 x 24 it shows only a
// one-line notice, keys are ignored, and nothing else is drawn; the screen
// comes back as soon as the terminal is large enough again.
#pragma once

#include "ui/curses_inc.h"

// Installs the handler of the size-change signal; called before curses
// starts, so that curses leaves that signal to Kinloom.
void watch_terminal_size();
// Takes up a change of size that has been signalled: the windows are
// fitted to the new size and everything shown is drawn again (reading is
// the window now waiting for a key, drawn on top), or the notice is shown.
// Nothing when no change is pending.
void take_size_change(WINDOW* reading);
// True when a change of size has been signalled and not yet taken up.
bool size_change_pending();
// A descriptor that becomes readable when a change of size is signalled
// (-1 when there is none), for waits on input.
int size_change_fd();
// True while the terminal is too small for Kinloom's screens.
bool terminal_too_small();
// Refreshes win unless the terminal is too small (then the window is only
// brought up to date in memory, to be shown when the screen comes back).
void refresh_shown(WINDOW* win);
