// A user port for unit tests: records what Kinloom shows and answers its
// prompts from a script of answers given in advance.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "support/user_port.h"

class ScriptedPort : public UserPort {
 public:
  ScriptedPort() { set_user_port(this); }
  ~ScriptedPort() override { set_user_port(nullptr); }

  // Answers, taken in order by every prompt: strings for ask_for_string,
  // the first character for the one-key prompts, a decimal index (or "q"
  // for quit) for the choosers.
  std::deque<std::string> answers;
  // What was shown.
  std::vector<std::string> messages;
  std::string out;                    // all standard-output text
  std::vector<std::string> prompts;   // titles of every prompt and chooser
  std::vector<std::vector<std::string>> lists;  // items of every chooser
  std::vector<std::string> editor_commands;
  std::vector<std::string> commands;  // shell commands of report programs

  void show_message(std::string_view text) override { messages.emplace_back(text); }
  void stdout_text(std::string_view text) override { out.append(text); }
  void clearw() override {}
  void wfield(int, int, std::string_view str) override { out.append(str); }
  void wpos(int, int) override {}
  std::string ask_for_string(std::string_view ttl, std::string_view) override;
  int ask_for_char(std::string_view ttl, std::string_view, std::string_view ptrn) override;
  int ask_for_char_msg(std::string_view msg, std::string_view ttl, std::string_view prmpt,
                       std::string_view ptrn) override;
  int choose_from_list(std::string_view ttl, const std::vector<std::string>& items) override;
  int choose_one_from_list(std::string_view ttl, const std::vector<std::string>& items) override;
  bool choose_list_with_delete(std::string_view ttl, std::vector<std::string>& items,
                               const std::function<void(int)>& on_delete) override;
  bool run_editor(const std::string& command) override {
    editor_commands.push_back(command);
    return true;
  }
  void run_command(const std::string& command) override { commands.push_back(command); }

  // The next answer; a test that runs out of answers fails.
  std::string next_answer();
};
