/*
 * Carries out one command of the main menu per call. main_menu paints the screen if needed, waits
 * for a key and either starts an operation or opens a sub-menu, which reads one more key through
 * sub_menu_key and starts an operation of its own. None of these functions loops, so showing the
 * menu again is left to the caller, and q at the top level only sets alldone.
 */
#include "ui/main_menu.h"

#include "edit/operations.h"
#include "gedcom/export.h"
#include "gedcom/import.h"
#include "gedlib/cache.h"
#include "gedlib/table_editors.h"
#include "gedlib/translat.h"
#include "gedlib/valtab.h"
#include "interp/interp.h"
#include "support/messages.h"
#include "support/session.h"
#include "ui/browse.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/screens.h"
#include "ui/utilities.h"
#include "ui/windows.h"

void main_menu() {
  // The test comes before display_screen, which sets cur_screen and would make it always false.
  if (cur_screen != SCR_MAIN) paint_main_screen();
  display_screen(SCR_MAIN);
  // The keys stand in the order of the entries that paint_main_screen puts on rows 6 to 13, so
  // Enter with the marker on row 8 gives keys[2], which is d.
  static constexpr MenuMarker entries{6, 2, "badrtuxq"};
  int c = interact_with(main_win, "badrtuxq", {help_of_screen(SCR_MAIN), &entries, false});
  // The title goes back before the operation starts. place_std_msg changes only the window, so the
  // refresh is needed to make it visible.
  place_std_msg();
  wrefresh(main_win);
  switch (c) {
    case 'b': browse(nullptr); break;
    case 'a': add_menu(); break;
    case 'd': del_menu(); break;
    case 'r': interp_main(); break;
    case 't': trans_menu(); break;
    case 'u': utils_menu(); break;
    case 'x': extra_menu(); break;
    case 'q': alldone = 1; break;
    default: break;
  }
}

// The cursor of each sub-menu rests after its question.
void add_menu() {
  switch (sub_menu_key(add_menu_win, 1, 27, "pfcsq", &help_table(HelpScreen::add_menu))) {
    // A null result from run_edit skips the browsing and goes back to the menu.
    case 'p':
      // A new person, then browsing from it.
      if (NODE indi = run_edit(EditOp::add_indi)) browse(indi);
      break;
    case 'f': run_edit(EditOp::add_family); break;
    case 'c': run_edit(EditOp::add_child); break;
    case 's': run_edit(EditOp::add_spouse, {.flag = true}); break;
    default: break;
  }
}

void del_menu() {
  switch (sub_menu_key(del_menu_win, 1, 30, "csiq", &help_table(HelpScreen::del_menu))) {
    case 'c': run_edit(EditOp::remove_child); break;
    case 's': run_edit(EditOp::remove_spouse); break;
    case 'i': run_edit(EditOp::delete_indi, {.flag = true}); break;
    default: break;
  }
}

void trans_menu() {
  // The index of a key is its map code: i is at index 2 and edits map 2. The q accepted below is
  // left out here, so it edits nothing.
  static constexpr const char keys[] = "emixdr";  // in the order of the map codes
  int c = sub_menu_key(trans_menu_win, 1, 47, "emixdrq",
                       &help_table(HelpScreen::trans_menu));
  for (int code = 0; code < NUM_MAPS; ++code)
    if (c == keys[code]) edit_mapping(code);
}

void utils_menu() {
  switch (sub_menu_key(utils_menu_win, 1, 39, "srkidmeoq",
                              &help_table(HelpScreen::utils_menu))) {
    case 's': archive_in_file(); break;
    case 'r': import_from_file(); break;
    case 'k': key_util(); break;
    case 'i': who_is_he_she(); break;
    case 'd': show_database_stats(); break;
    case 'm': cache_stats(); break;
    case 'e': edit_valtab("VPLAC", &placabbvs, ':', abverr); break;
    case 'o': edit_valtab("VUOPT", &useropts, '=', uoperr); break;
    default: break;
  }
}

void extra_menu() {
  switch (sub_menu_key(extra_menu_win, 1, 39, "123456q",
                      &help_table(HelpScreen::extra_menu))) {
    case '1': run_edit(EditOp::add_source); break;
    case '2': run_edit(EditOp::edit_source); break;
    case '3': run_edit(EditOp::add_event); break;
    case '4': run_edit(EditOp::edit_event); break;
    case '5': run_edit(EditOp::add_other); break;
    case '6': run_edit(EditOp::edit_other); break;
    default: break;
  }
}
