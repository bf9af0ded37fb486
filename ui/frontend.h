// Starting and ending the terminal front end. The program entry calls
// these; they keep every curses call inside ui/.
#pragma once

// Starts curses in the locale of the environment (so UTF-8 text shows as
// its characters), with echo off and single-key input, builds the screen
// (init_screen) and installs the curses user port.
void start_screen();
// Checks the terminal size (a terminal under 80 x 24 ends the run with
// "Your terminal display is too small for Kinloom." and status 1), sets
// BAND, creates the windows and writes the sub-menu texts.
void init_screen();
// Ends curses mode; harmless when it is not on. The plain stdio user port
// is installed again.
void end_screen();
// After end_screen: clears the terminal (its own clear sequence).
void clear_terminal();
// True when a message or standard-output text is on the screen now.
bool texts_shown();
// After end_screen: writes the message and the standard-output text that
// were on the screen to standard output, so that they stay readable after
// the program has ended.
void repeat_shown_texts();
