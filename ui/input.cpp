#include "ui/input.h"

#include <cerrno>
#include <cstdlib>
#include <cwchar>

#include "support/fatal.h"
#include "support/strings.h"
#include "support/user_port.h"
#include "ui/screens.h"
#include "ui/stdout_window.h"
#include "ui/text_width.h"
#include "ui/windows.h"

namespace {

constexpr std::size_t ANSWER_MAX = 99;  // bytes of a typed answer
bool input_ended = false;

void redraw_after_resize(WINDOW* reading) {
  recentre_windows();
  clearok(curscr, TRUE);
  touchwin(main_win);
  wnoutrefresh(main_win);
  if (stdout_vis) {
    touchwin(stdout_box_win);
    wnoutrefresh(stdout_box_win);
    touchwin(stdout_win);
    wnoutrefresh(stdout_win);
  }
  if (reading != main_win && reading != stdout_win) {
    touchwin(reading);
    wnoutrefresh(reading);
  }
  doupdate();
}

bool is_enter(int k) { return k == '\n' || k == '\r' || k == KEY_ENTER; }
bool is_backspace(int k) { return k == KEY_BACKSPACE || k == 127 || k == 8; }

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
  for (;;) {
    wint_t ch = 0;
    errno = 0;
    int rc = wget_wch(win, &ch);
    if (rc == ERR) {
      if (errno == EINTR) continue;
      input_ended = true;
      return KEY_EOF;
    }
    if (rc == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) {
        redraw_after_resize(win);
        continue;
      }
      return static_cast<int>(ch);
    }
    return static_cast<int>(ch);
  }
}

int interact(WINDOW* win, std::string_view valid) {
  for (;;) {
    int k = read_key(win);
    if (k == KEY_EOF) {
      if (valid.find('q') != std::string_view::npos) k = 'q';
      else if (valid.find('n') != std::string_view::npos) k = 'n';
      else FATAL();  // no way to answer this prompt without input
    }
    now_showing = false;
    place_std_msg();
    if (k > 0 && k < 128 && valid.find(static_cast<char>(k)) != std::string_view::npos) return k;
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
    } else if (k >= 32 && k != 127 && k < KEY_MIN) {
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

std::string ui_ask_for_string(std::string_view ttl, std::string_view prmpt) {
  werase(ask_win);
  box_window(ask_win);
  put_text(ask_win, 1, 1, ttl);
  put_text(ask_win, 2, 1, prmpt);
  wrefresh(ask_win);
  std::string answer = trim_answer(get_answer(ask_win, 2, text_width(prmpt) + 2));
  redraw_under_popup();
  return answer;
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

int sub_menu_key(WINDOW* win, int row, int col, std::string_view valid) {
  touchwin(win);
  wmove(win, row, col);
  wrefresh(win);
  int k = interact(win, valid);
  touchwin(main_win);
  wrefresh(main_win);
  return k;
}
