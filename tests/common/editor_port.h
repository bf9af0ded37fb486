// A scripted user port that also stands in for the user's editor: each
// editor run keeps what the edit file held, then writes the next scripted
// text into it (none: leaves it as it was, as a user who quits would) and
// ends well or not, as scripted.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "common/scratch_dir.h"
#include "common/scripted_port.h"
#include "support/session.h"

class EditorPort : public ScriptedPort {
 public:
  struct Run {
    std::optional<std::string> text;
    bool ok = true;  // the editor's exit status was 0
  };
  std::deque<Run> runs;
  std::vector<std::string> seen;  // the edit file as each run found it

  // Forgets what was shown, asked and scripted.
  void reset() {
    answers.clear();
    messages.clear();
    out.clear();
    prompts.clear();
    lists.clear();
    editor_commands.clear();
    runs.clear();
    seen.clear();
  }
  // Scripts the next run to write text.
  void will_write(std::string text) { runs.push_back({std::move(text), true}); }

  bool run_editor(const std::string& command) override {
    ScriptedPort::run_editor(command);
    seen.push_back(read_file(editfile));
    if (runs.empty()) {
      ADD_FAILURE() << "the editor ran more often than scripted";
      std::abort();
    }
    Run run = runs.front();
    runs.pop_front();
    if (run.text) write_file(editfile, *run.text);
    return run.ok;
  }
};
