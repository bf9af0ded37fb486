// The user port of the terminal front end: every layer's messages,
// standard-output text, prompts, choosers and editor runs go to the
// curses screens.
#pragma once

#include "support/user_port.h"

// Connects the abstract user port to the terminal, so code that holds only a UserPort reaches the
// curses screens through virtual calls. It has no data members: what is on the screen belongs to
// the functions that the calls are passed to, and no answer is remembered here between calls.
// Prompts and choosers return their result directly, and choose_list_with_delete also edits the
// caller's list and reports each deletion through the callback while it runs.
class CursesPort : public UserPort {
 public:
  void show_message(std::string_view text) override;
  void stdout_text(std::string_view text) override;
  void clearw() override;
  void wfield(int row, int col, std::string_view str) override;
  void wpos(int row, int col) override;
  std::string ask_for_string(std::string_view ttl, std::string_view prmpt) override;
  std::string ask_for_string_hint(std::string_view ttl, std::string_view prmpt,
                                  std::string_view hint) override;
  void show_help_text(std::string_view title, std::string_view text) override;
  int ask_for_char(std::string_view ttl, std::string_view prmpt, std::string_view ptrn) override;
  int ask_for_char_msg(std::string_view msg, std::string_view ttl, std::string_view prmpt,
                       std::string_view ptrn) override;
  int choose_from_list(std::string_view ttl, const std::vector<std::string>& items) override;
  int choose_one_from_list(std::string_view ttl, const std::vector<std::string>& items) override;
  bool choose_list_with_delete(std::string_view ttl, std::vector<std::string>& items,
                               const std::function<void(int)>& on_delete) override;
  bool run_editor(const std::string& command) override;
  void run_command(const std::string& command) override;
  bool input_ended() const override;
};
