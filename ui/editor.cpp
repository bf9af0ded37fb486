#include "ui/editor.h"

#include <cstdlib>

#include "ui/curses_inc.h"
#include "ui/input.h"
#include "ui/terminal_size.h"
#include "ui/windows.h"

namespace {

// The screen as it was, drawn again in full.
void restore_screen() {
  touchwin(main_win);
  clearok(curscr, TRUE);
  wrefresh(main_win);
  redraw_under_popup();
  noecho();
  take_size_change(main_win);  // the terminal may have changed size meanwhile
}

}  // namespace

bool ui_run_editor(const std::string& command) {
  endwin();
  const int rc = std::system(command.c_str());
  restore_screen();
  return rc == 0;
}

void ui_run_command(const std::string& command) {
  endwin();
  // The terminal's own clear sequence, written where curses writes.
  const char* cls = tigetstr("clear");
  if (cls && cls != reinterpret_cast<const char*>(-1)) putp(cls);
  std::fflush(stdout);
  int rc = std::system(command.c_str());
  (void)rc;  // the command's exit status is not examined
  restore_screen();
}
