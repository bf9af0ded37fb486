#include "ui/input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cwchar>

#include "support/fatal.h"
#include "support/strings.h"
#include "support/user_port.h"
#include "ui/help.h"
#include "ui/screens.h"
#include "ui/stdout_window.h"
#include "ui/terminal_size.h"
#include "ui/text_width.h"
#include "ui/windows.h"

namespace {

constexpr std::size_t ANSWER_MAX = 99;  // bytes of a typed answer
bool input_ended = false;

// What a wait for input found.
enum class Waited { input, ended, size_change };

// Waits until the terminal has input or has ended, or a change of size or
// a signal that ends the run is signalled.
Waited wait_for_input() {
  // A descriptor of -1 is passed over by poll.
  pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0},
                   {size_change_fd(), POLLIN, 0},
                   {signal_wake_fd(), POLLIN, 0}};
  const nfds_t n_fds = 3;
  for (;;) {
    check_signals();
    int n = ::poll(fds, n_fds, -1);
    if (n < 0) {
      if (errno == EINTR) {
        if (size_change_pending()) return Waited::size_change;
        continue;
      }
      return Waited::ended;  // the input cannot even be waited for
    }
    check_signals();
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return Waited::ended;
    if (fds[0].revents) return Waited::input;
    if (fds[1].revents) return Waited::size_change;
  }
}

bool is_enter(int k) { return k == '\n' || k == '\r' || k == function_key(KEY_ENTER); }
bool is_backspace(int k) { return k == function_key(KEY_BACKSPACE) || k == 127 || k == 8; }

// Removes the last character (all its bytes) from a UTF-8 answer.
void drop_last_char(std::string& s) {
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

}  // namespace

int read_key(WINDOW* win) {
  if (input_ended) return KEY_EOF;
  Waited waited = Waited::size_change;
  for (;;) {
    // Every key wait is a safe point for a signal that ends the run.
    check_signals();
    take_size_change(win);
    // Curses is asked only for keys already typed, and Kinloom waits for
    // the next key itself, so that a change of size can wake the wait.
    wtimeout(win, 0);
    wint_t ch = 0;
    int rc = wget_wch(win, &ch);
    wtimeout(win, -1);
    if (rc != ERR) {
      // Keys typed while the terminal is too small to show anything are
      // not taken as answers.
      if (terminal_too_small()) continue;
      if (rc == KEY_CODE_YES) {
        if (ch == KEY_RESIZE) continue;
        return function_key(static_cast<int>(ch));
      }
      return static_cast<int>(ch);
    }
    // Nothing came although the wait found input: the input has ended,
    // unless a terminal sent bytes that make no character (they are
    // dropped).
    if (waited == Waited::ended || (waited == Waited::input && !::isatty(STDIN_FILENO))) {
      input_ended = true;
      return KEY_EOF;
    }
    waited = wait_for_input();
  }
}

bool keyboard_ended() { return input_ended; }

int interact(WINDOW* win, std::string_view valid) { return interact_with(win, valid, {}); }

namespace {

bool has_key(std::string_view valid, int k) {
  return k > 0 && k < 128 && valid.find(static_cast<char>(k)) != std::string_view::npos;
}

// The marker of a menu while a key is awaited; it is taken away again
// when the wait ends, since the menu's window keeps its texts.
class Marker {
 public:
  Marker(WINDOW* win, const MenuMarker* menu) : win_(win), menu_(menu) {}
  ~Marker() {
    if (at_ >= 0) mvwaddch(win_, menu_->first_row + at_, menu_->col, ' ');
  }
  // A key that moves the marker or chooses with it: true when taken; then
  // *chosen is the entry's key, or 0 when nothing was chosen.
  bool take(int k, int* chosen) {
    *chosen = 0;
    if (!menu_) return false;
    const int n = static_cast<int>(menu_->keys.size());
    int to = at_;
    if (k == function_key(KEY_DOWN)) to = at_ < 0 ? 0 : std::min(at_ + 1, n - 1);
    else if (k == function_key(KEY_UP)) to = at_ < 0 ? n - 1 : std::max(at_ - 1, 0);
    else if (k == function_key(KEY_HOME) || k == function_key(KEY_PPAGE)) to = 0;
    else if (k == function_key(KEY_END) || k == function_key(KEY_NPAGE)) to = n - 1;
    else if (is_enter(k)) {
      if (at_ >= 0) *chosen = menu_->keys[static_cast<std::size_t>(at_)];
      return true;
    } else {
      return false;
    }
    if (at_ >= 0) mvwaddch(win_, menu_->first_row + at_, menu_->col, ' ');
    at_ = to;
    mvwaddch(win_, menu_->first_row + at_, menu_->col, '>');
    wmove(win_, menu_->first_row + at_, menu_->col);
    wrefresh(win_);
    return true;
  }

 private:
  WINDOW* win_;
  const MenuMarker* menu_;
  int at_ = -1;
};

// The keys of a list that stand for j, k and i, and its page and end keys.
int list_move(int k, std::string_view valid) {
  int as = 0;
  if (k == function_key(KEY_DOWN)) as = 'j';
  else if (k == function_key(KEY_UP)) as = 'k';
  else if (is_enter(k)) as = 'i';
  else if (k == function_key(KEY_NPAGE)) return LIST_PAGE_DOWN;
  else if (k == function_key(KEY_PPAGE)) return LIST_PAGE_UP;
  else if (k == function_key(KEY_HOME)) return LIST_HOME;
  else if (k == function_key(KEY_END)) return LIST_END;
  return has_key(valid, as) ? as : 0;
}

}  // namespace

int interact_with(WINDOW* win, std::string_view valid, const KeyExtras& extras) {
  Marker marker(win, extras.menu);
  for (;;) {
    int k = read_key(win);
    if (k == KEY_EOF) {
      // The end of input is the answer q; where q is no answer there is
      // none to give, and the session ends.
      if (valid.find('q') == std::string_view::npos) quit_at_end_of_input();
      k = 'q';
    }
    now_showing = false;
    place_std_msg();
    if (k == '?' && extras.help) {
      show_help(*extras.help, win);
      continue;
    }
    int chosen = 0;
    if (marker.take(k, &chosen)) {
      if (chosen) return chosen;
      continue;
    }
    if (extras.list_moves) {
      if (int as = list_move(k, valid)) return as;
    }
    if (has_key(valid, k)) return k;
  }
}

std::string get_answer(WINDOW* win, int row, int col) {
  std::string answer;
  int room = getmaxx(win) - 1 - col;  // keep the window's right border
  if (room < 2) room = 2;
  auto show = [&] {
    std::string vis = tail_to_width(answer, room - 1);
    wmove(win, row, col);
    for (int i = 0; i < room; ++i) waddch(win, ' ');
    mvwaddstr(win, row, col, vis.c_str());
    wmove(win, row, col + text_width(vis));
    wrefresh(win);
  };
  show();
  for (;;) {
    int k = read_key(win);
    if (k == KEY_EOF || is_enter(k)) break;
    if (is_backspace(k)) {
      drop_last_char(answer);
    } else if (k == 21) {  // ^U
      answer.clear();
    } else if (k >= 32 && k != 127 && k < FUNCTION_KEY_BASE) {
      char buf[MB_LEN_MAX];
      std::mbstate_t st{};
      std::size_t n = std::wcrtomb(buf, static_cast<wchar_t>(k), &st);
      if (n == static_cast<std::size_t>(-1) || answer.size() + n > ANSWER_MAX) continue;
      answer.append(buf, n);
    } else {
      continue;
    }
    show();
  }
  return answer;
}

void redraw_under_popup() {
  if (stdout_vis) {
    stdout_redraw();
  } else {
    touchwin(main_win);
    wrefresh(main_win);
  }
}

namespace {

std::string ask_in(WINDOW* win, std::string_view ttl, std::string_view prmpt,
                   std::string_view hint) {
  werase(win);
  box_window(win);
  put_text(win, 1, 1, ttl);
  put_text(win, 2, 1, prmpt);
  if (!hint.empty()) put_text(win, 3, 1, hint);
  wrefresh(win);
  std::string answer = trim_answer(get_answer(win, 2, text_width(prmpt) + 2));
  redraw_under_popup();
  return answer;
}

}  // namespace

std::string ui_ask_for_string(std::string_view ttl, std::string_view prmpt) {
  return ask_in(ask_win, ttl, prmpt, "");
}

std::string ui_ask_for_string_hint(std::string_view ttl, std::string_view prmpt,
                                   std::string_view hint) {
  return ask_in(ask_msg_win, ttl, prmpt, hint);
}

int ui_ask_for_char(std::string_view ttl, std::string_view prmpt, std::string_view ptrn) {
  werase(ask_win);
  box_window(ask_win);
  put_text(ask_win, 1, 2, ttl);
  put_text(ask_win, 2, 2, prmpt);
  wrefresh(ask_win);
  return interact(ask_win, ptrn);
}

int ui_ask_for_char_msg(std::string_view msg, std::string_view ttl, std::string_view prmpt,
                        std::string_view ptrn) {
  werase(ask_msg_win);
  box_window(ask_msg_win);
  put_text(ask_msg_win, 1, 2, msg);
  put_text(ask_msg_win, 2, 2, ttl);
  put_text(ask_msg_win, 3, 2, prmpt);
  wrefresh(ask_msg_win);
  return interact(ask_msg_win, ptrn);
}

int sub_menu_key(WINDOW* win, int row, int col, std::string_view valid, const HelpTable* help) {
  touchwin(win);
  wmove(win, row, col);
  wrefresh(win);
  const MenuMarker entries{2, 2, valid};
  int k = interact_with(win, valid, {help, &entries, false});
  touchwin(main_win);
  wrefresh(main_win);
  return k;
}
