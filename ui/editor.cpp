#include "ui/editor.h"

#include <cstdlib>

#include "ui/curses_inc.h"
#include "ui/input.h"
#include "ui/terminal_size.h"
#include "ui/windows.h"

bool ui_run_editor(const std::string& command) {
  endwin();
  const int rc = std::system(command.c_str());
  touchwin(main_win);
  clearok(curscr, TRUE);
  wrefresh(main_win);
  redraw_under_popup();
  noecho();
  take_size_change(main_win);  // the terminal may have changed size meanwhile
  return rc == 0;
}
