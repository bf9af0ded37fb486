#include "ui/main_menu.h"

#include "support/session.h"
#include "ui/browse.h"
#include "ui/input.h"
#include "ui/screens.h"
#include "ui/windows.h"

void main_menu() {
  if (cur_screen != SCR_MAIN) paint_main_screen();
  display_screen(SCR_MAIN);
  int c = interact(main_win, "badrtuxq");
  place_std_msg();
  wrefresh(main_win);
  switch (c) {
    case 'b':
      browse(nullptr);
      break;
    case 'q':
      alldone = 1;
      break;
    default:
      // Browsing, the add and delete menus, reports, translation tables,
      // utilities and the record menu are attached here as they are built.
      break;
  }
}
