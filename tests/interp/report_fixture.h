// Running report programs in the interpreter's tests: programs are written
// to files in a scratch directory (which is KLPROGRAMS and KLREPORTS), run
// with a scripted user port, and their report output read back from the
// file "out.txt" there (given in advance, as the batch command gives its
// OUTPUT, unless a test asks for the prompt).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/scratch_dir.h"
#include "common/scripted_port.h"
#include "interp/interp.h"
#include "interp/output.h"
#include "support/session.h"

class ReportTest : public testing::Test {
 protected:
  void SetUp() override {
    klprograms = dir.path();
    klreports = dir.path();
    set_output_default({OutputDefault::Kind::file, out_path()});
  }
  void TearDown() override {
    set_output_default({});
    klprograms = ".";
    klreports = ".";
  }

  std::string out_path() const { return dir / "out.txt"; }
  void write(const std::string& name, std::string_view text) { write_file(dir / name, std::string(text)); }

  // Runs text as the program file "prog" (more files may be written
  // first); true when it ran successfully.
  bool run(std::string_view text, const RunOptions& opts = {}) {
    write("prog", text);
    return interp_program("main", {}, {"prog"}, opts);
  }
  // The report output written so far.
  std::string output() const { return read_file(out_path()); }
  // The standard-output window's text (errors, traces, print).
  const std::string& shown() const { return port.out; }
  std::string last_message() const { return port.messages.empty() ? "" : port.messages.back(); }

  ScratchDir dir;
  ScriptedPort port;
};
