// The report interpreter against the interpreters people would otherwise
// script with: the same three programs in Kinloom's report language, in
// Python 3 (python3) and in Lua 5.4 (lua5.4):
//
//   fib   a recursive Fibonacci of 27
//   loop  a million integer additions and comparisons (a while loop)
//   list  a list and a table of 100,000 elements each, the table keyed by
//         the numbers' decimal texts
//
// Each script times its own work (after the interpreter has started); the
// Kinloom figure is the whole run of the program (reading it included).
// The three run in turns, Python (the reference), Kinloom, Lua, five
// times, on a shared machine; the best time of each is kept and the
// figures are Kinloom's time as a ratio of Python's and of Lua's (below 1:
// Kinloom is faster). Python computes with unbounded integers, Kinloom and
// Lua with machine integers (Kinloom's wrap around at 32 bits).
//
//   bench_interp_speed [turns]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "interp/interp.h"
#include "interp/output.h"
#include "support/session.h"
#include "support/strings.h"
#include "support/user_port.h"

namespace {

struct Program {
  const char* name;
  const char* kinloom;
  const char* python;
  const char* lua;
};

const Program programs[] = {
    {"fib",
     "func fib(n) { if (lt(n, 2)) { return(n) } return(add(fib(sub(n, 1)), fib(sub(n, 2)))) }\n"
     "proc main() { d(fib(27)) }\n",
     "def fib(n):\n"
     "    if n < 2:\n"
     "        return n\n"
     "    return fib(n - 1) + fib(n - 2)\n"
     "t = time.perf_counter()\n"
     "fib(27)\n",
     "local function fib(n)\n"
     "  if n < 2 then return n end\n"
     "  return fib(n - 1) + fib(n - 2)\n"
     "end\n"
     "local t = os.clock()\n"
     "fib(27)\n"},
    {"loop",
     "proc main() { set(i, 0) set(s, 0) while (lt(i, 1000000)) { set(s, add(s, i)) incr(i) } d(s) }\n",
     "t = time.perf_counter()\n"
     "i = 0\n"
     "s = 0\n"
     "while i < 1000000:\n"
     "    s = s + i\n"
     "    i = i + 1\n",
     "local t = os.clock()\n"
     "local i, s = 0, 0\n"
     "while i < 1000000 do\n"
     "  s = s + i\n"
     "  i = i + 1\n"
     "end\n"},
    {"list",
     "proc main() { list(l) table(t) set(i, 0)\n"
     "  while (lt(i, 100000)) { enqueue(l, i) insert(t, d(i), i) incr(i) } d(length(l)) }\n",
     "t = time.perf_counter()\n"
     "l = []\n"
     "d = {}\n"
     "i = 0\n"
     "while i < 100000:\n"
     "    l.append(i)\n"
     "    d[str(i)] = i\n"
     "    i = i + 1\n",
     "local t = os.clock()\n"
     "local l, d = {}, {}\n"
     "local i = 0\n"
     "while i < 100000 do\n"
     "  l[i + 1] = i\n"
     "  d[tostring(i)] = i\n"
     "  i = i + 1\n"
     "end\n"},
};

struct Quiet : StdioPort {
  void show_message(std::string_view) override {}
  void stdout_text(std::string_view) override {}
};

// Seconds the script reports for its work; negative when it cannot run.
double run_script(const std::string& command) {
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  double s = -1;
  if (std::fscanf(p, "%lf", &s) != 1) s = -1;
  return pclose(p) == 0 ? s : -1;
}

void write_file(const std::string& path, const std::string& text) {
  if (FilePtr fp{std::fopen(path.c_str(), "w")}) std::fwrite(text.data(), 1, text.size(), fp.get());
}

bool have(const char* program) {
  return std::system(strprintf("command -v %s >/dev/null 2>&1", program).c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  char tmpl[] = "/tmp/kl_bench_interp_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  klprograms = dir;
  set_output_default({OutputDefault::Kind::file, "/dev/null", false});
  Quiet quiet;
  set_user_port(&quiet);

  const bool python = have("python3"), lua = have("lua5.4");
  if (!python) std::printf("python3 is not installed: no Python figures\n");
  if (!lua) std::printf("lua5.4 is not installed (apt-get install lua5.4): no Lua figures\n");
  std::printf("%-6s %10s %10s %10s %9s %9s\n", "", "Kinloom s", "Python s", "Lua s", "K/Python", "K/Lua");
  for (const Program& p : programs) {
    write_file(dir + "/" + p.name, p.kinloom);
    write_file(dir + "/" + p.name + ".py",
               std::string("import time\n") + p.python + "print(time.perf_counter() - t)\n");
    write_file(dir + "/" + p.name + ".lua", std::string(p.lua) + "print(os.clock() - t)\n");
    double best_k = 1e30, best_p = 1e30, best_l = 1e30;
    for (int t = 0; t < turns; ++t) {
      if (python) best_p = std::min(best_p, run_script("python3 " + dir + "/" + p.name + ".py"));
      auto t0 = std::chrono::steady_clock::now();
      if (!interp_program("main", {}, {p.name})) {
        std::fprintf(stderr, "the Kinloom program %s failed\n", p.name);
        return 1;
      }
      best_k = std::min(best_k, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      if (lua) best_l = std::min(best_l, run_script("lua5.4 " + dir + "/" + p.name + ".lua"));
    }
    auto cell = [](bool ok, double v) { return ok && v > 0 ? strprintf("%10.4f", v) : strprintf("%10s", "-"); };
    auto ratio = [&](bool ok, double v) { return ok && v > 0 ? strprintf("%9.2f", best_k / v) : strprintf("%9s", "-"); };
    std::printf("%-6s %10.4f %s %s %s %s\n", p.name, best_k, cell(python, best_p).c_str(),
                cell(lua, best_l).c_str(), ratio(python, best_p).c_str(), ratio(lua, best_l).c_str());
  }
  set_user_port(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
