// Runs the kinloom-batch program built with the tests, as a script would:
// its standard input given, its standard output and standard error read
// back with its exit status. Header-only.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

struct Ran {
  int code = -1;  // the exit status, or minus the signal that ended it
  std::string out, err;
};

inline std::string drain(int fd) {
  std::string s;
  char buf[65536];
  for (ssize_t r; (r = read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(r));
  return s;
}

inline std::string batch_binary() { return std::string(KL_BINARY_DIR) + "/app/kinloom-batch"; }

// In a forked child whose descriptors are set: runs kinloom-batch with args
// in directory cwd. Never returns (status 127 when it cannot start).
[[noreturn]] inline void exec_batch(const std::vector<std::string>& args, const std::string& cwd) {
  if (chdir(cwd.c_str()) != 0) _exit(127);
  const std::string bin = batch_binary();
  std::vector<char*> argv{const_cast<char*>("kinloom-batch")};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(bin.c_str(), argv.data());
  _exit(127);
}

// Runs kinloom-batch with args in directory cwd; env entries NAME=VALUE
// are added to the environment; input is its standard input.
inline Ran run_batch(const std::vector<std::string>& args, const std::string& cwd,
                     const std::vector<std::string>& env = {}, const std::string& input = "") {
  int in[2], out[2], err[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    exec_batch(args, cwd);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Input larger than a pipe holds is not needed by the tests.
  if (!input.empty()) {
    EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  }
  close(in[1]);
  Ran r;
  // stderr is small here; stdout is read first, then stderr.
  r.out = drain(out[0]);
  r.err = drain(err[0]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return r;
}
