// The help windows: ? on the main menu, a sub-menu or a browse screen
// shows what each key of that screen does (and, where the screen asks for
// persons, how to name one); any key returns. Each screen's keys are one
// table in help.cpp, so a key added to a screen is added to its help in
// one line.
#pragma once

#include <span>
#include <string_view>

#include "ui/curses_inc.h"

// One key of a screen and what it does.
struct HelpKey {
  const char* key;   // as typed: "e", "j"
  const char* text;  // short: it shares a row with another key on busy screens
};

struct HelpTable {
  const char* title;
  std::span<const HelpKey> keys;
  bool names_persons;  // the screen asks for persons: the naming help follows
};

// The screens with help: the screen codes of ui/screens.h for the main
// menu and the browse screens, and the sub-menus.
enum class HelpScreen {
  main_menu,
  add_menu,
  del_menu,
  trans_menu,
  utils_menu,
  extra_menu,
  person,
  family,
  tandem,
  twofam,
  pedigree,
  list,
};

const HelpTable& help_table(HelpScreen screen);
// The help of a screen code of ui/screens.h (SCR_MAIN ... SCR_LIST); null
// for another code.
const HelpTable* help_of_screen(int code);

// Shows a help table in its window until a key is struck; what lay
// beneath is then drawn again (main_win, and over it `over` when given).
void show_help(const HelpTable& table, WINDOW* over = nullptr);
// Shows a title and a text (lines ended by newlines) the same way.
void ui_show_help_text(std::string_view title, std::string_view text);
