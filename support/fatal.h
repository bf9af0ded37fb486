// The fatal stop, the allocation wrapper with its log, and the handling of
// signals: the three process-wide services every layer relies on.
#pragma once

#include <cstddef>
#include <string>

// Shows "FATAL: %s: line %d\n" with the module and line of the failed
// check, runs the final clean-up (closing the library and the database and
// ending curses mode), and aborts.
[[noreturn]] void __fatal(const char* file, int line);
void __assert(bool exp, const char* file, int line);

#define FATAL() __fatal(__FILE_NAME__, __LINE__)

// The fatal stop for a damaged file of the database in dbdir: the stop's
// own line, then a line naming the file at path and what is wrong with it,
// and what the user can do about it (`dbdamg').
[[noreturn]] void __fatal_damage(const char* file, int line, const std::string& dbdir,
                                 const std::string& path, const std::string& what);
#define DAMAGED(dbdir, path, what) __fatal_damage(__FILE_NAME__, __LINE__, (dbdir), (path), (what))
#define ASSERT(e)                                   \
  do {                                              \
    if (!(e)) __fatal(__FILE_NAME__, __LINE__);     \
  } while (0)

// The clean-up run before a fatal stop or after a caught signal; the
// program entry installs close_kinloom and the end of curses mode here.
// Returns the clean-up installed before, so that an operation that must
// undo something first can install its own for a while and call the old
// one from it.
using CleanupFn = void (*)();
CleanupFn set_final_cleanup(CleanupFn cleanup);
// Runs the installed clean-up at most once.
void run_final_cleanup();

// Allocation through the wrapper: stops fatally when memory runs out, and
// logs every call to "alloc.log" when alloclog is set. A length of 0 gives
// null and logs nothing.
void* __allocate(std::size_t len, const char* file, int line);
void __deallocate(void* ptr, const char* file, int line);
void alloc_out(const char* str);
#define stdalloc(n) __allocate((n), __FILE_NAME__, __LINE__)
#define stdfree(p) __deallocate((p), __FILE_NAME__, __LINE__)

// Signals. The interrupt signal is caught only when it was not being
// ignored at start; hang-up, quit, termination, broken pipe and the fault
// signals (illegal instruction, floating-point exception, bus error,
// segmentation violation, bad system call) are always caught.
//
// The handler of the signals that come from outside (interrupt, hang-up,
// quit, termination, broken pipe) only notes the signal: the program acts
// on it at its next safe point (check_signals: every key wait, every
// record of an import or an export), where it shows "signal %d:%s\n", runs
// the final clean-up (the database closed, the terminal restored) and
// aborts. A second such signal before the first was acted on, and a fault
// signal at any time, end the process from the handler at once: the text
// is written with write(2), the terminal restored by the emergency
// restore (set_emergency_restore), and the process aborts; the database
// is then repaired by its next open.
void set_signals();
void on_signals(int sig);
// Acts on a noted signal, if there is one (never returns then).
void check_signals();
// The signal noted and not yet acted on, or 0.
int pending_signal();
// A descriptor that becomes readable when a signal is noted (-1 when
// there is none), so that a wait for input wakes up.
int signal_wake_fd();
// An async-signal-safe function that puts the terminal back as it was
// before the program changed it, run by the handler before an abort from
// the handler; null for none.
using EmergencyFn = void (*)();
void set_emergency_restore(EmergencyFn fn);
// The text of a signal, chosen by the signal (not by its number).
const char* signal_text(int sig);
