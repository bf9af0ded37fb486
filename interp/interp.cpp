// Reading and running a report program.
#include "interp/interp.h"

#include <pthread.h>
#include <sys/resource.h>

#include <deque>
#include <functional>
#include <limits>
#include <unordered_set>

#include "interp/eval.h"
#include "interp/output.h"
#include "interp/parse.h"
#include "support/messages.h"
#include "support/user_port.h"

Code run_routine(INTERP def, const std::vector<Value>& args);

namespace {

// The stack a run gets: deep recursion of report functions (up to
// MAX_CALL_DEPTH calls) and deeply nested programs need far more than a
// process's first stack may have. The memory is only reserved; pages are
// used as the stack reaches them.
constexpr std::size_t RUN_STACK = std::size_t{512} << 20;
// What is kept free below the deepest point the evaluator goes to.
constexpr std::size_t STACK_MARGIN = std::size_t{1} << 20;

struct StackJob {
  std::function<void()> work;
  std::size_t size;
};

const char* floor_below(const char* top, std::size_t size) {
  std::size_t usable = size > 2 * STACK_MARGIN ? size - STACK_MARGIN : size / 2;
  return top - usable;
}

const char* stack_floor_now = nullptr;

void* run_job(void* arg) {
  auto* job = static_cast<StackJob*>(arg);
  stack_floor_now = floor_below(static_cast<const char*>(__builtin_frame_address(0)), job->size);
  job->work();
  return nullptr;
}

// Runs work on a thread of its own with a large stack while this thread
// waits (so the program stays single-threaded in effect); on this thread
// when no such thread can be made.
void run_on_large_stack(const std::function<void()>& work) {
  StackJob job{work, RUN_STACK};
  pthread_attr_t attr;
  pthread_t thread;
  bool started = pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, RUN_STACK) == 0 &&
                 pthread_create(&thread, &attr, run_job, &job) == 0;
  pthread_attr_destroy(&attr);
  if (started) {
    pthread_join(thread, nullptr);
    return;
  }
  struct rlimit rl;
  std::size_t size = std::size_t{8} << 20;
  if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
    size = static_cast<std::size_t>(rl.rlim_cur);
  job.size = size;
  run_job(&job);
}

// Reads every file of the program: the given ones first, then those their
// include declarations name, each file once. The error count.
int read_program(Program& prog, std::deque<std::string> queue) {
  std::unordered_set<std::string> filetab;
  int perrors = 0;
  while (!queue.empty()) {
    std::string name = std::move(queue.front());
    queue.pop_front();
    if (!filetab.insert(name).second) continue;
    parse_file(prog, name, queue, perrors);
  }
  return perrors;
}

bool run_program(const std::string& proc, const std::vector<Value>& args,
                 const std::vector<std::string>& ifiles, const RunOptions& opts) {
  std::deque<std::string> queue(ifiles.begin(), ifiles.end());
  if (queue.empty()) queue.push_back(ask_for_string(qrptname, "enter string: "));

  Program prog;
  initrassa();
  if (read_program(prog, std::move(queue)) != 0) {
    message(prgerr);
    return false;
  }
  auto it = prog.proctab.find(proc);
  if (it == prog.proctab.end()) {
    message(nomain);
    return false;
  }
  INTERP def = it->second;
  int nparms = num_params(def->i_args);
  if (nparms != static_cast<int>(args.size())) {
    mprintf(mainpm, proc.c_str(), nparms, static_cast<int>(args.size()));
    return false;
  }
  if (prog.link() != 0) {
    message(prgerr);
    return false;
  }

  Run run;
  run.prog = &prog;
  run.globals.resize(prog.globtab.size());
  run.max_steps = opts.max_steps;
  run.step_limit = opts.max_steps > 0 ? opts.max_steps : std::numeric_limits<long>::max();
  run.step_bound = std::min(run.step_limit, SAFE_POINT_STEPS);
  run.stack_floor = stack_floor_now;
  Run* outer = current_run;
  current_run = &run;
  Code code = run_routine(def, args);
  current_run = outer;
  // Every value of the run goes before the trees the run made, with the
  // containers that hold one another (list(l) enqueue(l, l)).
  run.globals.clear();
  collect_cycles();
  free_run_trees();

  finishrassa();
  bool written = close_output(true);
  bool ok = (code == OKAY || code == RETURN) && written;
  message(ok ? prgrun : prgnrn);
  return ok;
}

}  // namespace

bool interp_program(const std::string& proc, const std::vector<Value>& args,
                    const std::vector<std::string>& ifiles, const RunOptions& opts) {
  bool ok = false;
  run_on_large_stack([&] { ok = run_program(proc, args, ifiles, opts); });
  return ok;
}

bool interp_main() { return interp_program("main", {}, {}); }
