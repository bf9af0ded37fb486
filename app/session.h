// The database session: opening or creating the database, initialising
// and closing the genealogical library, and the program's exit paths.
#pragma once

#include <string>
#include <string_view>

// The program entry: reads the options, finds and opens (or creates) the
// database, runs the main menu until the user quits, and closes it all.
// Never returns.
[[noreturn]] int kinloom_main(int argc, char** argv);

// Asks whether to create a database at path and creates it (with its
// xrefs file); true when a database is now open in BTR.
bool trytocreate(const std::string& path);
// Shows the text for the current bterrno in the standard-output window.
void show_open_error();
// Initialises the library for the open database; close_kinloom closes it
// and the database (giving back this session's reader count or writer
// mark). close_kinloom may be called more than once.
void init_kinloom();
void close_kinloom();
// close_kinloom, then the end of curses mode; the clean-up run before a
// fatal stop or after a caught signal.
void final_cleanup();
// Ends curses mode (keeping any text shown on the screen readable for a
// second first, and on the terminal after), clears the terminal and exits
// with code.
[[noreturn]] void exit_it(int code);

// The editor: KLEDITOR, else ED, else EDITOR, else "vi".
std::string choose_editor();
// text quoted for the shell as one word.
std::string shell_quote(std::string_view text);
// Makes the edit file and the editor command line (editfile, editstr).
void prepare_editing();
// Creates the edit file: a new file of a unique name, mode 0600, created
// exclusively in $TMPDIR (or /tmp when that is unset or unusable); its
// path, or "" when no such file can be made.
std::string make_edit_file();
