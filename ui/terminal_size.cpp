#include "ui/terminal_size.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include <term.h>

#include "support/messages.h"
#include "ui/stdout_window.h"
#include "ui/text_width.h"
#include "ui/windows.h"

namespace {

volatile std::sig_atomic_t size_changed = 0;
bool too_small = false;
// A pipe written by the signal handler, so that a wait for input wakes up
// at a change of size.
int wake_pipe[2] = {-1, -1};

extern "C" void on_size_change(int) {
  int saved = errno;
  size_changed = 1;
  if (wake_pipe[1] >= 0) {
    char c = 1;
    ssize_t n = ::write(wake_pipe[1], &c, 1);
    (void)n;  // a full pipe already wakes the wait
  }
  errno = saved;
}

void drain_wake_pipe() {
  char buf[64];
  while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], buf, sizeof buf) > 0) {
  }
}

// The terminal's size now; false when it cannot be asked.
bool terminal_size(int* rows, int* cols) {
  struct winsize ws {};
  for (int fd : {STDOUT_FILENO, STDIN_FILENO, STDERR_FILENO}) {
    if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      *rows = ws.ws_row;
      *cols = ws.ws_col;
      return true;
    }
  }
  return false;
}

// Clears the terminal and writes the notice on its first line, past
// curses (whose picture of the screen is redrawn whole afterwards).
void show_notice(int cols) {
  const char* cl = tigetstr(const_cast<char*>("clear"));
  if (cl && cl != reinterpret_cast<const char*>(-1)) putp(cl);
  std::string text = cut_to_width(smlnot, cols - 1);
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

void redraw_all(WINDOW* reading) {
  clearok(curscr, TRUE);
  // The blank full-screen window first, so nothing stays where the
  // windows were before they moved.
  werase(stdscr);
  touchwin(stdscr);
  wnoutrefresh(stdscr);
  touchwin(main_win);
  wnoutrefresh(main_win);
  if (stdout_vis) {
    touchwin(stdout_box_win);
    wnoutrefresh(stdout_box_win);
    touchwin(stdout_win);
    wnoutrefresh(stdout_win);
  }
  if (reading && reading != main_win && reading != stdout_win) {
    touchwin(reading);
    wnoutrefresh(reading);
  }
  doupdate();
}

}  // namespace

void watch_terminal_size() {
  if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
    wake_pipe[0] = wake_pipe[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = on_size_change;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, nullptr);
}

void take_size_change(WINDOW* reading) {
  if (!size_changed) return;
  size_changed = 0;
  drain_wake_pipe();
  int rows = 0, cols = 0;
  if (!terminal_size(&rows, &cols)) return;
  if (rows < MAIN_ROWS || cols < MAIN_COLS) {
    // Curses keeps the last size that fitted, and with it every window
    // whole.
    too_small = true;
    show_notice(cols);
    return;
  }
  too_small = false;
  resize_term(rows, cols);
  fit_windows();
  redraw_all(reading);
}

bool size_change_pending() { return size_changed != 0; }

int size_change_fd() { return wake_pipe[0]; }

bool terminal_too_small() { return too_small; }

void refresh_shown(WINDOW* win) {
  take_size_change(win);
  if (too_small) wnoutrefresh(win);
  else wrefresh(win);
}
