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

void on_signals(int sig) {
  // A second signal during the clean-up goes straight to the abort.
  static volatile std::sig_atomic_t busy = 0;
  if (!busy) {
    busy = 1;
    stdout_printf("signal %d:%s\n", sig, signal_text(sig));
    run_final_cleanup();
  }
  if (alloc_fp) std::fflush(alloc_fp);
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

void set_signals() {
  if (std::signal(SIGINT, SIG_IGN) != SIG_IGN) std::signal(SIGINT, on_signals);
  for (int sig : {SIGHUP, SIGQUIT, SIGILL,
#ifdef SIGEMT
                  SIGEMT,
#endif
                  SIGFPE, SIGBUS, SIGSEGV, SIGSYS, SIGPIPE})
    std::signal(sig, on_signals);
}
