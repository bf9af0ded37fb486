// A scripted user port whose editor runs are scripted too: each run notes
// what the edit file (the session's editfile) held and writes the next
// text of edits into it (nullopt leaves it as it was, as a user who quits
// the editor would).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "common/scratch_dir.h"
#include "common/scripted_port.h"
#include "support/session.h"

class EditingPort : public ScriptedPort {
 public:
  std::deque<std::optional<std::string>> edits;
  std::vector<std::string> seen;

  void run_editor(const std::string& command) override {
    ScriptedPort::run_editor(command);
    seen.push_back(read_file(editfile));
    if (edits.empty()) {
      ADD_FAILURE() << "the editor ran more often than scripted";
      return;
    }
    std::optional<std::string> text = edits.front();
    edits.pop_front();
    if (text) write_file(editfile, *text);
  }
};
