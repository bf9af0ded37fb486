#include "ui/choosers.h"

#include <algorithm>

#include "ui/input.h"
#include "ui/windows.h"

namespace {

constexpr int VIEW = 10;  // entries shown at a time
constexpr std::string_view cmds_plain =
    "Commands:   j Move down     k Move up    i Select     q Quit";
constexpr std::string_view cmds_delete =
    "Commands:  j Move down   k Move up  d Delete   i Select   q Quit";
// Blanks one entry row of a chooser, from column 1.
const std::string empstr71(71, ' ');

// The rows of a chooser window for a list of n entries: the rule below the
// entries and the command line under it.
int rule_row(int n) { return (n > VIEW ? VIEW : n) + 2; }

struct View {
  int top = 0;
  int cur = 0;

  void down(int n) {
    if (cur < n - 1) {
      ++cur;
      if (cur >= top + VIEW) ++top;
    }
  }
  void up() {
    if (cur > 0) {
      --cur;
      if (cur < top) --top;
    }
  }
  // The page and end keys, as that many j or k.
  bool move(int k, int n) {
    int steps = k == LIST_PAGE_DOWN || k == LIST_PAGE_UP ? VIEW : n;
    if (k == LIST_PAGE_DOWN || k == LIST_END) {
      while (steps-- > 0) down(n);
    } else if (k == LIST_PAGE_UP || k == LIST_HOME) {
      while (steps-- > 0) up();
    } else {
      return false;
    }
    return true;
  }
};

// A chooser's key: its own keys, or the list keys standing for them.
int chooser_key(WINDOW* win, std::string_view valid) {
  return interact_with(win, valid, {nullptr, nullptr, true});
}

void draw_frame(WINDOW* win, std::string_view ttl, int n, std::string_view cmds) {
  werase(win);
  box_window(win);
  put_text(win, 1, 1, ttl);
  int r = rule_row(n);
  show_horz_line(win, r, 0, getmaxx(win));
  put_text(win, r + 1, 2, cmds);
}

// Blanks the entry rows of a list of n0 entries, then writes the entries
// from view.top on.
void draw_entries(WINDOW* win, const std::vector<std::string>& items, int n0, const View& v) {
  int shown_rows = std::min(n0, VIEW);
  for (int row = 2; row < 2 + shown_rows; ++row) put_text(win, row, 1, empstr71);
  int n = static_cast<int>(items.size());
  for (int i = v.top, row = 2; i < n && i < v.top + VIEW; ++i, ++row) {
    if (i == v.cur) mvwaddch(win, row, 3, '>');
    put_text(win, row, 4, items[static_cast<std::size_t>(i)]);
  }
}

// Moves through the entries until one is selected (its index) or the user
// quits (-1). With redraw_frame the whole window is drawn on every pass,
// else only the entries.
int pick_one(WINDOW* win, std::string_view ttl, const std::vector<std::string>& items,
             bool redraw_frame) {
  int n = static_cast<int>(items.size());
  View v;
  if (!redraw_frame) draw_frame(win, ttl, n, cmds_plain);
  for (;;) {
    if (redraw_frame) draw_frame(win, ttl, n, cmds_plain);
    draw_entries(win, items, n, v);
    wmove(win, rule_row(n) + 1, 11);
    wrefresh(win);
    int k = chooser_key(win, "jkiq");
    if (v.move(k, n)) continue;
    if (k == 'j') v.down(n);
    else if (k == 'k') v.up();
    else if (k == 'i') return v.cur;
    else return -1;
  }
}

}  // namespace

int ui_choose_from_list(std::string_view ttl, const std::vector<std::string>& items) {
  if (items.empty()) return -1;
  WINDOW* win = choose_win(static_cast<int>(items.size()));
  werase(win);
  box_window(win);
  wrefresh(win);
  int result = pick_one(win, ttl, items, true);
  touchwin(main_win);
  wrefresh(main_win);
  return result;
}

int ui_choose_one_from_list(std::string_view ttl, const std::vector<std::string>& items) {
  if (items.empty()) return -1;
  int result = pick_one(choose_win(static_cast<int>(items.size())), ttl, items, false);
  redraw_under_popup();
  return result;
}

bool ui_choose_list_with_delete(std::string_view ttl, std::vector<std::string>& items,
                                const std::function<void(int)>& on_delete) {
  const int n0 = static_cast<int>(items.size());
  if (n0 == 0) return false;
  WINDOW* win = choose_win(n0);
  draw_frame(win, ttl, n0, cmds_delete);
  View v;
  bool accepted = false;
  for (;;) {
    int n = static_cast<int>(items.size());
    draw_entries(win, items, n0, v);
    wmove(win, rule_row(n0) + 1, 11);
    wrefresh(win);
    int k = chooser_key(win, "jkdiq");
    if (v.move(k, n)) continue;
    if (k == 'j') {
      v.down(n);
    } else if (k == 'k') {
      v.up();
    } else if (k == 'd') {
      on_delete(v.cur);
      items.erase(items.begin() + v.cur);
      --n;
      if (n == 0) break;
      if (v.cur == n) --v.cur;
      if (v.cur < v.top) v.top = v.cur;
    } else if (k == 'i') {
      accepted = true;
      break;
    } else {
      break;
    }
  }
  touchwin(main_win);
  wrefresh(main_win);
  return accepted;
}
