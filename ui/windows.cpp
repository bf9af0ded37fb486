/*
 * Creates the curses windows and records the size and place of each, so that the set can be put
 * back after the terminal changes size. Creation goes through keep, which gets the position from
 * origin_of and files the window in the placed list; fit_windows walks that list and works the
 * positions out again from the current LINES and COLS. Curses must therefore be running before
 * create_windows is called. The drawing helpers change only a window's contents in memory, and the
 * caller refreshes it.
 */
#include "ui/windows.h"

#include <memory>
#include <string>
#include <vector>

#include "support/fatal.h"
#include "ui/text_width.h"

int BAND = 25;

WINDOW* main_win = nullptr;
WINDOW* stdout_box_win = nullptr;
WINDOW* stdout_win = nullptr;
WINDOW* ask_win = nullptr;
WINDOW* ask_msg_win = nullptr;
WINDOW* add_menu_win = nullptr;
WINDOW* del_menu_win = nullptr;
WINDOW* trans_menu_win = nullptr;
WINDOW* utils_menu_win = nullptr;
WINDOW* extra_menu_win = nullptr;
WINDOW* list_wins[LIST_WINS] = {};

namespace {

struct WindowDeleter {
  void operator()(WINDOW* w) const { if (w) delwin(w); }
};

// Where a window belongs: centred, or at an offset inside another.
struct Placed {
  std::unique_ptr<WINDOW, WindowDeleter> win;
  // The size asked for at creation. The window's own size can be changed by curses, so fit_windows
  // compares against this one.
  int rows, cols;
  WINDOW* outer;  // null for a centred window
  int row, col;   // offset inside outer
};

std::vector<Placed>& placed() {
  static std::vector<Placed> all;
  return all;
}

int centred_top(int rows) { return (LINES - rows) / 2; }
int centred_left(int cols) { return (COLS - cols) / 2; }

// The pointer returned goes stale when keep adds another window, since the vector may then move
// its elements.
const Placed* find_placed(WINDOW* w) {
  for (const Placed& p : placed())
    if (p.win.get() == w) return &p;
  return nullptr;
}

// The terminal position of a window's top-left corner.
void origin_of(const Placed& p, int* y, int* x) {
  if (!p.outer) {
    *y = centred_top(p.rows);
    *x = centred_left(p.cols);
    return;
  }
  const Placed* o = find_placed(p.outer);
  ASSERT(o);
  // Starts from the outer window's corner, then adds the offset. On a 24 x 80 terminal the 20 x 76
  // frame is at (2, 2), so stdout_win at offset (1, 1) lands on (3, 3).
  origin_of(*o, y, x);
  *y += p.row;
  *x += p.col;
}

WINDOW* keep(Placed p) {
  int y, x;
  origin_of(p, &y, &x);
  WINDOW* w = newwin(p.rows, p.cols, y, x);
  ASSERT(w);
  keypad(w, TRUE);
  // The list owns the window from here on; callers get a plain pointer and must not delwin it.
  p.win.reset(w);
  placed().push_back(std::move(p));
  return w;
}

}  // namespace

WINDOW* create_centred_window(int rows, int cols) {
  return keep(Placed{nullptr, rows, cols, nullptr, 0, 0});
}

WINDOW* create_inner_window(WINDOW* outer, int rows, int cols, int row, int col) {
  return keep(Placed{nullptr, rows, cols, outer, row, col});
}

void create_windows() {
  if (main_win) return;
  stdout_box_win = create_centred_window(20, 76);
  stdout_win = create_inner_window(stdout_box_win, 18, 74, 1, 1);
  scrollok(stdout_win, TRUE);
  main_win = create_centred_window(MAIN_ROWS, MAIN_COLS);
  add_menu_win = create_centred_window(8, 66);
  del_menu_win = create_centred_window(7, 66);
  trans_menu_win = create_centred_window(10, 66);
  utils_menu_win = create_centred_window(12, 66);
  extra_menu_win = create_centred_window(10, 66);
  ask_win = create_centred_window(4, 73);
  ask_msg_win = create_centred_window(5, 73);
  for (int i = 0; i < LIST_WINS; ++i) list_wins[i] = create_centred_window(i + 6, 73);
  for (WINDOW* w : {add_menu_win, del_menu_win, trans_menu_win, utils_menu_win, extra_menu_win,
                    ask_win, ask_msg_win})
    box_window(w);
}

void fit_windows() {
  if (LINES < MAIN_ROWS || COLS < MAIN_COLS) return;
  for (const Placed& p : placed()) {
    WINDOW* w = p.win.get();
    if (getmaxy(w) != p.rows || getmaxx(w) != p.cols) {
      mvwin(w, 0, 0);  // where any size fits while it is resized
      wresize(w, p.rows, p.cols);
    }
    int y, x;
    origin_of(p, &y, &x);
    mvwin(w, y, x);
  }
}

WINDOW* choose_win(int n) {
  if (n < 1) n = 1;
  // A list of 3 gets list_wins[2], with 8 rows; a list of 25 gets list_wins[9], with 15.
  return list_wins[n <= LIST_WINS ? n - 1 : LIST_WINS - 1];
}

void box_window(WINDOW* win) { wborder(win, '|', '|', '-', '-', '+', '+', '+', '+'); }

void show_horz_line(WINDOW* win, int row, int col, int len) {
  if (len < 2) return;
  if (wmove(win, row, col) == ERR) return;
  waddch(win, '+');
  for (int i = 0; i < len - 2; ++i) waddch(win, '-');
  waddch(win, '+');
}

void show_vert_line(WINDOW* win, int row, int col, int len) {
  if (len < 2) return;
  mvwaddch(win, row, col, '+');
  for (int i = 1; i < len - 1; ++i) mvwaddch(win, row + i, col, '|');
  mvwaddch(win, row + len - 1, col, '+');
}

void put_text(WINDOW* win, int row, int col, std::string_view text) {
  int room = getmaxx(win) - 1 - col;
  if (room <= 0 || row < 0 || row >= getmaxy(win) || col < 0) return;
  // Control characters are replaced before the cut, so that the width measured is the width drawn.
  std::string s = cut_to_width(visible_text(text), room);
  mvwaddstr(win, row, col, s.c_str());
}
