/*
 * Passes the user port's calls on to the curses functions that carry them out, so that other
 * layers can talk to the user without calling curses themselves. Messages go to the message line,
 * running text and its positioning calls go to the standard-output window, and the prompts and
 * choosers hand the user's answer straight back. Only show_message adds a decision of its own.
 */
#include "ui/curses_port.h"

#include "ui/choosers.h"
#include "ui/editor.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/screens.h"
#include "ui/stdout_window.h"
#include "ui/text_width.h"

void CursesPort::show_message(std::string_view text) {
  show_message_line(text);
  // A message too long for its line (a failure naming a long path and its
  // reason) is also given whole in the standard-output window.
  if (text_width(text) > MESSAGE_WIDTH) stdout_write(std::string(text) + "\n");
}
void CursesPort::stdout_text(std::string_view text) { stdout_write(text); }
void CursesPort::clearw() { stdout_clear(); }
void CursesPort::wfield(int row, int col, std::string_view str) { stdout_field(row, col, str); }
void CursesPort::wpos(int row, int col) { stdout_move(row, col); }

std::string CursesPort::ask_for_string(std::string_view ttl, std::string_view prmpt) {
  return ui_ask_for_string(ttl, prmpt);
}
std::string CursesPort::ask_for_string_hint(std::string_view ttl, std::string_view prmpt,
                                            std::string_view hint) {
  return ui_ask_for_string_hint(ttl, prmpt, hint);
}
void CursesPort::show_help_text(std::string_view title, std::string_view text) {
  ui_show_help_text(title, text);
}
int CursesPort::ask_for_char(std::string_view ttl, std::string_view prmpt, std::string_view ptrn) {
  return ui_ask_for_char(ttl, prmpt, ptrn);
}
int CursesPort::ask_for_char_msg(std::string_view msg, std::string_view ttl,
                                 std::string_view prmpt, std::string_view ptrn) {
  return ui_ask_for_char_msg(msg, ttl, prmpt, ptrn);
}
// This chooser redraws its whole window on every pass, while choose_one_from_list draws the frame
// once; both return -1 for an empty list or a quit.
int CursesPort::choose_from_list(std::string_view ttl, const std::vector<std::string>& items) {
  return ui_choose_from_list(ttl, items);
}
int CursesPort::choose_one_from_list(std::string_view ttl, const std::vector<std::string>& items) {
  return ui_choose_one_from_list(ttl, items);
}
// items shrinks in place, and on_delete gets each index before that entry is erased. Deletions
// stay made after a quit, so false does not mean that items is unchanged.
bool CursesPort::choose_list_with_delete(std::string_view ttl, std::vector<std::string>& items,
                                         const std::function<void(int)>& on_delete) {
  return ui_choose_list_with_delete(ttl, items, on_delete);
}
bool CursesPort::run_editor(const std::string& command) { return ui_run_editor(command); }
void CursesPort::run_command(const std::string& command) { ui_run_command(command); }
bool CursesPort::input_ended() const { return keyboard_ended(); }
