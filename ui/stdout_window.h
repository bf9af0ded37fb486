// The standard-output window: a scrolling window over the screen in which
// longer texts are printed (start-up errors, import and export progress,
// report output). Once written it stays shown until the next screen is
// displayed, which first asks for a key.
#pragma once

#include <string>
#include <string_view>

extern bool stdout_vis;

// Erases the window, boxes its frame, puts its cursor at (0, 0) and shows it.
void stdout_clear();
// Adds text at the cursor (wrapping, scrolling when full); shows the
// window first when it is hidden.
void stdout_write(std::string_view text);
// Writes str at (row, col); shows the window first when it is hidden.
void stdout_field(int row, int col, std::string_view str);
// Moves the window's cursor, without refreshing.
void stdout_move(int row, int col);
// Touches and refreshes the window and its frame (after a pop-up over it).
void stdout_redraw();

// The last lines written with stdout_write since the window was last
// cleared (up to a few kilobytes), so that they can be repeated on the
// terminal after curses mode has ended.
std::string stdout_transcript();
