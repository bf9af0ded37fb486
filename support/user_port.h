// The user port: how every layer below the screens talks to the user.
// The curses front end installs its implementation at start-up, the batch
// command one that writes to stdout and stderr, and unit tests a scripted
// one. The free functions below are what the rest of Kinloom calls.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/strings.h"

class UserPort {
 public:
  virtual ~UserPort() = default;

  // The message line: one line, already formatted (mprintf cuts it to 149
  // characters before it gets here).
  virtual void show_message(std::string_view text) = 0;
  // The standard-output window.
  virtual void stdout_text(std::string_view text) = 0;
  // The text of the fatal stop: in the standard-output window, unless the
  // port has a better place for errors.
  virtual void fatal_text(std::string_view text) { stdout_text(text); }
  virtual void clearw() = 0;
  virtual void wfield(int row, int col, std::string_view str) = 0;
  virtual void wpos(int row, int col) = 0;

  // A line of text, leading and trailing white space removed (possibly
  // empty, never null).
  virtual std::string ask_for_string(std::string_view ttl, std::string_view prmpt) = 0;
  // The same with a hint on a line of its own below the prompt; a port
  // without room for it asks as ask_for_string does.
  virtual std::string ask_for_string_hint(std::string_view ttl, std::string_view prmpt,
                                          std::string_view) {
    return ask_for_string(ttl, prmpt);
  }
  // A help text (lines ended by newlines) under a title, shown until the
  // user is done with it; by default in the standard-output window.
  virtual void show_help_text(std::string_view title, std::string_view text) {
    stdout_text(std::string(title) + "\n" + std::string(text));
  }
  // One key out of ptrn.
  virtual int ask_for_char(std::string_view ttl, std::string_view prmpt,
                           std::string_view ptrn) = 0;
  virtual int ask_for_char_msg(std::string_view msg, std::string_view ttl,
                               std::string_view prmpt, std::string_view ptrn) = 0;

  // Choosers over display strings; the index chosen, or -1 on quit.
  // choose_from_list is the plain string chooser; choose_one_from_list has
  // the look of the person-sequence chooser. items is never empty.
  virtual int choose_from_list(std::string_view ttl, const std::vector<std::string>& items) = 0;
  virtual int choose_one_from_list(std::string_view ttl,
                                   const std::vector<std::string>& items) = 0;
  // The chooser in which entries may be deleted (d) before the rest is
  // accepted (i): each deletion calls on_delete with the index of the
  // entry in the current items (which the port also removes from items).
  // True when the user accepted; false on quit or when every entry was
  // deleted.
  virtual bool choose_list_with_delete(std::string_view ttl, std::vector<std::string>& items,
                                       const std::function<void(int)>& on_delete) = 0;

  // Runs the external editor command (the editor, a blank, the edit file)
  // with the terminal handed over to it; true when it ended well (exit
  // status 0).
  virtual bool run_editor(const std::string& command) = 0;
  // Runs a shell command for a report program (the builtin system), with
  // the terminal handed over to it and the screen cleared first.
  virtual void run_command(const std::string& command);

  // True once the user's input has ended, so that no answer can come.
  virtual bool input_ended() const { return false; }
};

// The installed port (a plain one on stdio until something is installed).
UserPort& user_port();
// Installs port (not owned); null restores the plain stdio port.
void set_user_port(UserPort* port);

// A port on standard input and output, used until the front end starts
// and as the base of the batch command's port. Messages and stdout text go
// to stderr and stdout; answers are read as lines from stdin.
class StdioPort : public UserPort {
 public:
  void show_message(std::string_view text) override;
  void stdout_text(std::string_view text) override;
  void clearw() override {}
  void wfield(int row, int col, std::string_view str) override;
  void wpos(int, int) override {}
  std::string ask_for_string(std::string_view ttl, std::string_view prmpt) override;
  int ask_for_char(std::string_view ttl, std::string_view prmpt, std::string_view ptrn) override;
  int ask_for_char_msg(std::string_view msg, std::string_view ttl, std::string_view prmpt,
                       std::string_view ptrn) override;
  int choose_from_list(std::string_view ttl, const std::vector<std::string>& items) override;
  int choose_one_from_list(std::string_view ttl, const std::vector<std::string>& items) override;
  bool choose_list_with_delete(std::string_view ttl, std::vector<std::string>& items,
                               const std::function<void(int)>& on_delete) override;
  bool run_editor(const std::string& command) override;
  bool input_ended() const override;
};

// Ends the session because the input has ended while a question that
// needs an answer was waiting: the final clean-up (database closed,
// terminal restored) runs, then the process exits with status 1.
[[noreturn]] void quit_at_end_of_input();

// Message line and standard-output window.
void message(std::string_view s);
void mprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void stdout_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void clearw();
void wfield(int row, int col, std::string_view str);
void wpos(int row, int col);

// Prompts.
// An answer without its leading and trailing white space.
std::string trim_answer(std::string s);
std::string ask_for_string(std::string_view ttl, std::string_view prmpt);
std::string ask_for_string_hint(std::string_view ttl, std::string_view prmpt,
                                std::string_view hint);
void show_help_text(std::string_view title, std::string_view text);
int ask_for_char(std::string_view ttl, std::string_view prmpt, std::string_view ptrn);
int ask_for_char_msg(std::string_view msg, std::string_view ttl, std::string_view prmpt,
                     std::string_view ptrn);
int choose_from_list(std::string_view ttl, const std::vector<std::string>& items);

// Asks "enter y (yes) or n (no): " for one of yYnN; true for y or Y.
bool ask_yes_or_no(std::string_view ttl);
bool ask_yes_or_no_msg(std::string_view msg, std::string_view ttl);
// Asks "enter integer:" until the answer is an integer: optional white
// space, an optional '-' with optional white space after it, at least one
// digit, then only white space. When the input ends first, the session
// ends (quit_at_end_of_input).
int ask_for_int(std::string_view ttl);
// Parses an answer as ask_for_int does; false when it is not an integer.
bool parse_int_answer(std::string_view answer, int* result);
// Asks "enter file name: " and opens the answer with mode, through the
// search path when one is given. An empty answer gives null silently; a
// file that cannot be opened shows "Could not open file %s." and gives
// null. The answer is stored in *pfname when pfname is given, and the name
// actually opened in *popened when popened is given.
FilePtr ask_for_file(const char* mode, std::string_view ttl, std::string* pfname,
                     std::string_view path, std::string* popened = nullptr);

// Runs the editor on the edit file (the command prepared at start-up);
// true when it ended well.
bool do_edit();
// Runs a report program's shell command (UserPort::run_command).
void run_command(const std::string& command);
