/*
 * Plays the user for the code under test. Every prompt and chooser notes its title and then draws
 * from the front of one shared queue, so a test must list its answers in the order the questions
 * come.
 */
#include "common/scripted_port.h"

#include <gtest/gtest.h>

#include <cstdlib>

std::string ScriptedPort::next_answer() {
  if (answers.empty()) {
    // ADD_FAILURE only records the failure and goes on, and front() on an empty deque is
    // undefined, so the process has to stop here.
    ADD_FAILURE() << "the scripted port ran out of answers";
    std::abort();
  }
  std::string a = answers.front();
  answers.pop_front();
  return a;
}

std::string ScriptedPort::ask_for_string(std::string_view ttl, std::string_view) {
  prompts.emplace_back(ttl);
  std::string a = next_answer();
  std::size_t b = a.find_first_not_of(" \t\r\n");
  a.erase(0, b == std::string::npos ? a.size() : b);
  striptrail(a);
  return a;
}

int ScriptedPort::ask_for_char(std::string_view ttl, std::string_view, std::string_view ptrn) {
  prompts.emplace_back(ttl);
  for (;;) {
    std::string a = next_answer();
    // An answer that does not fit is used up and the next is tried: with the pattern "yn", the
    // answers "x", "y" return 'y'.
    if (!a.empty() && ptrn.find(a[0]) != std::string_view::npos) return static_cast<unsigned char>(a[0]);
  }
}

int ScriptedPort::ask_for_char_msg(std::string_view msg, std::string_view ttl,
                                   std::string_view prmpt, std::string_view ptrn) {
  messages.emplace_back(msg);
  return ask_for_char(ttl, prmpt, ptrn);
}

int ScriptedPort::choose_from_list(std::string_view ttl, const std::vector<std::string>& items) {
  prompts.emplace_back(ttl);
  lists.push_back(items);
  std::string a = next_answer();
  if (a == "q") return -1;
  return std::atoi(a.c_str());
}

int ScriptedPort::choose_one_from_list(std::string_view ttl, const std::vector<std::string>& items) {
  return choose_from_list(ttl, items);
}

// Answers for this chooser: "d N" deletes entry N, "i" accepts, "q" quits.
bool ScriptedPort::choose_list_with_delete(std::string_view ttl, std::vector<std::string>& items,
                                           const std::function<void(int)>& on_delete) {
  prompts.emplace_back(ttl);
  lists.push_back(items);
  for (;;) {
    std::string a = next_answer();
    if (a == "i") return true;
    if (a == "q") return false;
    if (a.size() > 2 && a[0] == 'd') {
      int n = std::atoi(a.c_str() + 2);
      if (n >= 0 && n < static_cast<int>(items.size())) {
        // The callback runs before the erase, while n still indexes the same entry in items.
        on_delete(n);
        items.erase(items.begin() + n);
        // Deleting the last entry ends the chooser with the same result as quitting.
        if (items.empty()) return false;
      }
    }
  }
}
