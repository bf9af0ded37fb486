// Runs Kinloom's programs as a user runs them from the shell, for the tests
// of the report library, the manual pages and the installation: a command
// line, its standard input, its standard output, standard error and exit
// status. The report search path is left to the programs' own default.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/scratch_dir.h"

namespace library {

struct Result {
  int code = -1;  // the exit status; -1 when the program did not end by itself
  std::string out, err;
};

inline std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string built(const std::string& program) {
  return std::string(KL_BINARY_DIR) + "/app/" + program;
}

// Runs binary with args in cwd, input as its standard input, with the
// report variables KLPROGRAMS and KLREPORTS removed from its environment
// and env (NAME=VALUE) added.
inline Result run(const std::string& binary, const std::vector<std::string>& args,
               const std::string& cwd, const std::string& input = "",
               const std::vector<std::string>& env = {}) {
  ScratchDir io;
  write_file(io / "in", input);
  std::string cmd = "cd " + quoted(cwd) + " && env -u KLPROGRAMS -u KLREPORTS";
  for (const std::string& e : env) cmd += " " + quoted(e);
  cmd += " " + quoted(binary);
  for (const std::string& a : args) cmd += " " + quoted(a);
  cmd += " <" + quoted(io / "in") + " >" + quoted(io / "out") + " 2>" + quoted(io / "err");
  int status = std::system(cmd.c_str());
  Result r;
  r.code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read_file(io / "out");
  r.err = read_file(io / "err");
  return r;
}

// A scratch database loaded from a GEDCOM file with kinloom-batch import,
// on which the reports of the library are run with kinloom-batch report.
class Database {
 public:
  explicit Database(const std::string& gedcom, const std::string& batch = built("kinloom-batch"),
                    const std::string& name = "db")
      : batch_(batch), name_(name) {
    Result r = run(batch_, {name_, "import", gedcom}, dir.path());
    loaded = r.code == 0;
    why = r.out + r.err;
  }
  // Runs the library's report program with answers on standard input; the
  // report comes on standard output.
  Result report(const std::string& program, const std::string& answers) const {
    return run(batch_, {name_, "report", program}, dir.path(), answers);
  }

  ScratchDir dir;
  bool loaded = false;
  std::string why;

 private:
  std::string batch_, name_;
};

inline std::string shared_file(const std::string& name) {
  return std::string(KL_SHARED_DIR) + "/gedcom/" + name;
}

// The lines of a text.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    out.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return out;
}

}  // namespace library
