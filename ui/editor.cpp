#include "ui/editor.h"

#include <cstdlib>

#include "ui/curses_inc.h"
#include "ui/windows.h"

void ui_run_editor(const std::string& command) {
  endwin();
  int rc = std::system(command.c_str());
  (void)rc;  // the editor's exit status is not examined
  touchwin(main_win);
  clearok(curscr, TRUE);
  wrefresh(main_win);
  noecho();
}
