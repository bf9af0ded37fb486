// Running the user's text editor with the terminal handed over to it.
#pragma once

#include <string>

// Ends curses mode, runs command through the shell, then restores and
// fully redraws the screen; true when the command ended well (exit status
// 0).
bool ui_run_editor(const std::string& command);
// The same for a report program's shell command (its exit status is not
// used), with the terminal cleared (by its terminfo entry) before the
// command runs.
void ui_run_command(const std::string& command);
