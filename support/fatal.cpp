#include "support/fatal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/messages.h"
#include "support/session.h"
#include "support/strings.h"
#include "support/user_port.h"

namespace {
void (*final_cleanup_fn)() = nullptr;
bool cleanup_done = false;
bool in_fatal = false;
std::FILE* alloc_fp = nullptr;
}  // namespace

CleanupFn set_final_cleanup(CleanupFn cleanup) {
  CleanupFn old = final_cleanup_fn;
  final_cleanup_fn = cleanup;
  cleanup_done = false;
  return old;
}

void run_final_cleanup() {
  if (cleanup_done) return;
  cleanup_done = true;
  if (final_cleanup_fn) final_cleanup_fn();
}

namespace {
// Shows the stop's text (and the damage line, when there is one), runs the
// clean-up once, and aborts.
[[noreturn]] void stop(const char* file, int line, const std::string& damage) {
  if (!in_fatal) {
    in_fatal = true;
    user_port().fatal_text(strprintf("FATAL: %s: line %d\n", file, line) + damage);
    run_final_cleanup();
  }
  if (alloc_fp) std::fflush(alloc_fp);
  std::abort();
}
}  // namespace

void __fatal(const char* file, int line) { stop(file, line, std::string()); }

void __fatal_damage(const char* file, int line, const std::string& dbdir, const std::string& path,
                    const std::string& what) {
  stop(file, line, strprintf(dbdamg, path.c_str(), what.c_str(), dbdir.c_str()));
}

void __assert(bool exp, const char* file, int line) {
  if (!exp) __fatal(file, line);
}

void alloc_out(const char* str) {
  if (!alloclog) return;
  if (!alloc_fp) {
    // A new file in place of the old one: a link planted under the name is
    // removed, never written through.
    if (::unlink("alloc.log") != 0 && errno != ENOENT) return;
    int fd = ::open("alloc.log", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 && !(alloc_fp = ::fdopen(fd, "w"))) ::close(fd);
    if (!alloc_fp) return;  // no log can be written; allocation goes on
  }
  std::fprintf(alloc_fp, "%s\n", str);
}

// The log lines are formatted on the stack: the wrapper may itself be the
// program's operator new, and must not allocate while it logs.
void* __allocate(std::size_t len, const char* file, int line) {
  if (len == 0) return nullptr;
  void* p = std::malloc(len);
  if (!p) FATAL();
  if (alloclog) {
    char buf[600];
    std::snprintf(buf, sizeof buf, "A  %.500s\t%d\t%zu\t%lu", file, line, len,
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(p)));
    alloc_out(buf);
  }
  return p;
}

void __deallocate(void* ptr, const char* file, int line) {
  if (alloclog) {
    char buf[600];
    std::snprintf(buf, sizeof buf, "F  %.500s\t%d\t\t%lu", file, line,
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(ptr)));
    alloc_out(buf);
  }
  std::free(ptr);
}

const char* signal_text(int sig) {
  switch (sig) {
    case 0: return "SIGNAL 0";
    case SIGHUP: return "HANGUP";
    case SIGINT: return "INTERRUPT";
    case SIGQUIT: return "QUIT";
    case SIGILL: return "ILLEGAL INSTRUCTION";
    case SIGTRAP: return "TRACE TRAP";
    case SIGABRT: return "ABORT";
#ifdef SIGEMT
    case SIGEMT: return "EMT INST";
#endif
    case SIGFPE: return "FLOATING POINT EXCEPTION";
    case SIGKILL: return "KILL";
    case SIGBUS: return "BUS ERROR";
    case SIGSEGV: return "SEGMENTATION ERROR";
    case SIGSYS: return "SYSTEM CALL ERROR";
    case SIGPIPE: return "PIPE WRITE";
    case SIGALRM: return "ALARM CLOCK";
    case SIGTERM: return "TEMINATE FROM KILL";
    case SIGUSR1: return "USER SIGNAL 1";
    case SIGUSR2: return "USER SIGNAL 2";
    case SIGCHLD: return "DEATH OF CHILD";
#ifdef SIGPWR
    case SIGPWR: return "POWER-FAIL RESTART";
#endif
    case SIGWINCH: return "WINDOW CHANGE";
    default: return "UNKNOWN SIGNAL";
  }
}

namespace {

volatile std::sig_atomic_t noted_signal = 0;  // noted, not yet acted on
volatile std::sig_atomic_t acting = 0;        // check_signals is ending the run
EmergencyFn emergency_restore = nullptr;
// Written by the handler, so that a wait for input wakes up.
int wake_pipe[2] = {-1, -1};

// The signals whose handler only notes them.
constexpr int deferred_signals[] = {SIGINT, SIGHUP, SIGQUIT, SIGTERM, SIGPIPE};
// The fault signals: the program cannot go on to a safe point after them.
constexpr int fault_signals[] = {SIGILL,
#ifdef SIGEMT
                                 SIGEMT,
#endif
                                 SIGFPE, SIGBUS, SIGSEGV, SIGSYS};

bool deferred(int sig) {
  for (int s : deferred_signals)
    if (s == sig) return true;
  return false;
}

// write(2) of a whole text, from a signal handler.
void write_all_safe(int fd, const char* text, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, text, n);
    if (w <= 0) {
      if (w < 0 && errno == EINTR) continue;
      return;
    }
    text += w;
    n -= static_cast<std::size_t>(w);
  }
}

// "signal %d:%s\n" formatted without the C library's formatting, which a
// signal handler may not use.
std::size_t format_signal_text(int sig, char* buf, std::size_t size) {
  std::size_t n = 0;
  auto put = [&](char c) {
    if (n + 1 < size) buf[n++] = c;
  };
  for (const char* p = "signal "; *p; ++p) put(*p);
  char digits[12];
  int nd = 0;
  unsigned v = sig < 0 ? 0u : static_cast<unsigned>(sig);
  do {
    digits[nd++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v && nd < 11);
  while (nd > 0) put(digits[--nd]);
  put(':');
  for (const char* p = signal_text(sig); *p; ++p) put(*p);
  put('\n');
  buf[n] = '\0';
  return n;
}

// Ends the process from inside a handler: the terminal put back, the text
// on standard error, the abort.
[[noreturn]] void end_from_handler(int sig) {
  if (emergency_restore) emergency_restore();
  char buf[96];
  std::size_t n = format_signal_text(sig, buf, sizeof buf);
  write_all_safe(STDERR_FILENO, buf, n);
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGABRT, &sa, nullptr);
  std::abort();
}

void install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  // A noted signal must not stop the deferred ones from being noted, and
  // system calls go on after it (the waits for input are woken by the
  // pipe).
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void on_signals(int sig) {
  if (!deferred(sig)) end_from_handler(sig);
  if (acting) return;  // the run is already being ended in order
  if (noted_signal) end_from_handler(noted_signal);
  int saved = errno;
  noted_signal = sig;
  if (wake_pipe[1] >= 0) {
    char c = 1;
    ssize_t n = ::write(wake_pipe[1], &c, 1);
    (void)n;  // a full pipe already wakes the wait
  }
  errno = saved;
}

int pending_signal() { return noted_signal; }

int signal_wake_fd() { return wake_pipe[0]; }

void set_emergency_restore(EmergencyFn fn) { emergency_restore = fn; }

void check_signals() {
  int sig = noted_signal;
  if (!sig || acting) return;
  acting = 1;
  // No further signal cuts the clean-up short.
  sigset_t block;
  sigemptyset(&block);
  for (int s : deferred_signals) sigaddset(&block, s);
  sigprocmask(SIG_BLOCK, &block, nullptr);
  stdout_printf("signal %d:%s\n", sig, signal_text(sig));
  run_final_cleanup();
  std::fflush(nullptr);
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

void set_signals() {
  if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
    wake_pipe[0] = wake_pipe[1] = -1;
  if (std::signal(SIGINT, SIG_IGN) != SIG_IGN) install(SIGINT, on_signals);
  for (int sig : deferred_signals)
    if (sig != SIGINT) install(sig, on_signals);
  for (int sig : fault_signals) install(sig, on_signals);
}
