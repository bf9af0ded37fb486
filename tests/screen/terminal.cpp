/*
 * Starts a program on a pseudo-terminal and feeds the bytes it writes to a libvterm emulator,
 * whose cell grid the tests then read as text. Output moves only while a wait runs: pump() reads
 * the master side, keeps the raw bytes and updates the emulator, so text_at(), row() and screen()
 * show the state as of the last pump. The waits are loops around pump() with a deadline. End of
 * output (eof_) and end of the process (reaped_) are tracked apart, since either can come first.
 */
#include "screen/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "support/strings.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Every wait's bound is multiplied by KL_WAIT_SCALE (a whole number, 1 by
// default), for machines where the program runs slowly: a sanitizer build,
// or many tests at once on few cores.
int scaled(int ms) {
  static const int scale = [] {
    const char* s = std::getenv("KL_WAIT_SCALE");
    int v = s ? std::atoi(s) : 1;
    // Unset, non-numeric, zero and negative values all give 1. With 3, a 5000 ms bound becomes
    // 15000 ms.
    return v > 1 ? v : 1;
  }();
  return ms * scale;
}

// Never negative, because poll() takes a negative timeout as waiting without end. Part
// milliseconds are cut off, so 0.9 ms left counts as expired.
int ms_left(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<std::size_t>(w);
    } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd pfd{fd, POLLOUT, 0};
      ::poll(&pfd, 1, 100);
    } else {
      return;  // the program has gone
    }
  }
}

// Answers the emulator gives to the program's queries go back to it.
void vterm_output(const char* s, size_t len, void* user) {
  int fd = *static_cast<int*>(user);
  if (fd >= 0) write_all(fd, s, len);
}

std::string base_env(const char* name, const char* dflt) {
  // A variable that is set but empty counts as unset.
  const char* v = std::getenv(name);
  return v && *v ? v : dflt;
}

}  // namespace

std::string kinloom_binary() { return KL_KINLOOM; }

Terminal::Terminal(std::vector<std::string> argv, int rows, int cols, Env env, std::string cwd)
    : rows_(rows), cols_(cols) {
  if (argv.empty()) throw std::invalid_argument("Terminal: no program");
  if (argv[0] == "kinloom") argv[0] = kinloom_binary();

  Env full = {{"PATH", base_env("PATH", "/usr/bin:/bin")},
              {"HOME", base_env("HOME", "/")},
              {"TMPDIR", base_env("TMPDIR", "/tmp")},
              {"TERM", "xterm-256color"},
              {"LANG", "C.UTF-8"}};
  for (auto& [k, v] : env) full[k] = v;

  std::vector<std::string> env_strs;
  // All strings are built before any pointer is taken below: growing env_strs later could move
  // them and leave cenv dangling.
  for (auto& [k, v] : full) env_strs.push_back(k + "=" + v);
  std::vector<char*> cargv, cenv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  for (auto& e : env_strs) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vscreen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(vscreen_, 1);
  vterm_screen_reset(vscreen_, 1);
  // The callback gets the address of master_, not its value, so it sees the descriptor that
  // forkpty() stores later. Until then it reads -1 and drops replies.
  vterm_output_set_callback(vt_, vterm_output, &master_);

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // In the child, failures leave through _exit(), so the test process's exit handlers and
    // buffered output are not run twice. wait_exit() reports them as 126 (chdir failed) or 127
    // (exec failed).
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    environ = cenv.data();
    ::execvp(cargv[0], cargv.data());
    ::_exit(127);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

Terminal::~Terminal() {
  if (!reaped_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    reap(true);
  }
  if (master_ >= 0) ::close(master_);
  // Marks the descriptor closed, so that vterm_output() would write nothing from here on.
  master_ = -1;
  if (vt_) vterm_free(vt_);
}

void Terminal::type(std::string_view keys) {
  if (master_ >= 0) write_all(master_, keys.data(), keys.size());
}

// True only when bytes arrived. False means a timeout as well as end of output, so callers look at
// eof_ to tell them apart.
bool Terminal::pump(int wait_ms) {
  if (eof_) return false;
  pollfd pfd{master_, POLLIN, 0};
  int rc = ::poll(&pfd, 1, wait_ms);
  if (rc <= 0) return false;
  bool got = false;
  char buf[8192];
  // Reads until EAGAIN, which relies on the master being non-blocking. One call can both return
  // data and set eof_.
  for (;;) {
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
      raw_.append(buf, static_cast<std::size_t>(n));
      vterm_input_write(vt_, buf, static_cast<std::size_t>(n));
      got = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    eof_ = true;  // EIO: every writer of the terminal has gone
    break;
  }
  return got;
}

void Terminal::reap(bool block) {
  // Once reaped, the pid may be given to another process, so it must not be waited for or
  // signalled again.
  if (reaped_ || pid_ <= 0) return;
  int st = 0;
  pid_t r = ::waitpid(pid_, &st, block ? 0 : WNOHANG);
  if (r == pid_) {
    reaped_ = true;
    // For example, exit(3) gives 3 and a death by SIGKILL (9) gives 137.
    if (WIFEXITED(st)) status_ = WEXITSTATUS(st);
    else if (WIFSIGNALED(st)) status_ = 128 + WTERMSIG(st);
  }
}

template <class Pred>
bool Terminal::wait_until(Pred pred, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(scaled(timeout_ms));
  for (;;) {
    // Tested before any reading, so a condition that already holds returns at once.
    if (pred()) return true;
    if (eof_ || ms_left(deadline) == 0) return pred();
    pump(std::min(ms_left(deadline), 50));
  }
}

bool Terminal::wait_for(std::string_view text, int timeout_ms) {
  return wait_until([&] { return screen().find(text) != std::string::npos; }, timeout_ms);
}

bool Terminal::wait_for_row(int r, std::string_view text, int timeout_ms) {
  return wait_until([&] { return row(r).find(text) != std::string::npos; }, timeout_ms);
}

bool Terminal::wait_gone(std::string_view text, int timeout_ms) {
  return wait_until([&] { return screen().find(text) == std::string::npos; }, timeout_ms);
}

bool Terminal::wait_quiet(int quiet_ms, int timeout_ms) {
  quiet_ms = scaled(quiet_ms);
  auto deadline = Clock::now() + std::chrono::milliseconds(scaled(timeout_ms));
  while (ms_left(deadline) > 0) {
    if (eof_) return true;
    // Each burst of output starts the quiet period afresh; a pump that brings nothing ends the
    // wait.
    if (!pump(std::min(quiet_ms, ms_left(deadline)))) return true;
  }
  return false;
}

int Terminal::wait_exit(int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(scaled(timeout_ms));
  for (;;) {
    reap(false);
    if (reaped_) break;
    if (ms_left(deadline) == 0) return -1;
    // pump() returns at once after end of output, so without a sleep this loop would spin until
    // the process can be reaped.
    if (eof_) {
      // Output has ended; the process is on its way out.
      struct timespec ts{0, 10 * 1000 * 1000};
      ::nanosleep(&ts, nullptr);
    } else {
      pump(std::min(ms_left(deadline), 20));
    }
  }
  // The program has ended: read what it left in the terminal (bounded, in
  // case a child of it still holds the terminal open).
  auto drain_deadline = Clock::now() + std::chrono::milliseconds(1000);
  while (!eof_ && ms_left(drain_deadline) > 0) pump(std::min(ms_left(drain_deadline), 20));
  return status_;
}

bool Terminal::running() {
  reap(false);
  return !reaped_;
}

bool Terminal::line_mode() const {
  struct termios t;
  // On Linux the master descriptor reports the settings that the program made on its side.
  if (tcgetattr(master_, &t) != 0) return false;
  return (t.c_lflag & ECHO) && (t.c_lflag & ICANON);
}

void Terminal::signal(int sig) {
  if (!reaped_ && pid_ > 0) ::kill(pid_, sig);
}

std::string Terminal::text_at(int r, int col, int len) const {
  std::string out;
  if (r < 0 || r >= rows_) return out;
  for (int c = col; c < col + len && c < cols_; ++c) {
    VTermScreenCell cell{};
    VTermPos pos{r, c};
    vterm_screen_get_cell(vscreen_, pos, &cell);
    if (cell.chars[0] == 0) {
      out += ' ';
    } else if (cell.chars[0] != static_cast<std::uint32_t>(-1)) {
      // A cell can hold a base character followed by combining ones; all of them go out as UTF-8.
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
        append_utf8(out, cell.chars[i]);
    }
    // libvterm marks the second cell of a wide character with -1. A wide character in columns 4
    // and 5 gives one character for text_at(r, 4, 2) and an empty string for text_at(r, 5, 1).
    if (cell.width == 2) ++c;  // a wide character covers the next cell too
  }
  return out;
}

std::string Terminal::row(int r) const {
  std::string s = text_at(r, 0, cols_);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Terminal::screen() const {
  std::string out;
  for (int r = 0; r < rows_; ++r) {
    out += row(r);
    out += '\n';
  }
  return out;
}

int Terminal::cursor_row() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

int Terminal::cursor_col() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

void Terminal::resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  // The emulator's grid changes before the program is told, so what it redraws lands in a grid of
  // the new size.
  vterm_set_size(vt_, rows, cols);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(master_, TIOCSWINSZ, &ws);
}
