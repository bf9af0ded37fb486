// A small program that runs one piece of the terminal front end on its own
// (a chooser, a prompt, the message line, the standard-output window), so
// that screen tests can drive it through the harness before any screen of
// Kinloom calls it. Usage: kl_ui_driver WHAT [N]. What it returns is
// printed after curses mode has ended.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/session.h"
#include "support/user_port.h"
#include "ui/frontend.h"
#include "ui/input.h"
#include "ui/screens.h"
#include "ui/windows.h"

namespace {

std::vector<std::string> entries(int n) {
  std::vector<std::string> items;
  for (int i = 0; i < n; ++i) items.push_back("entry " + std::to_string(i));
  return items;
}

void show_main() {
  readpath = "/some/db";
  paint_main_screen();
  display_screen(SCR_MAIN);
}

}  // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "";
  int n = argc > 2 ? std::atoi(argv[2]) : 1;
  std::string result;
  start_screen();
  show_main();
  if (what == "choose") {
    result = "chose " + std::to_string(choose_from_list("Pick one", entries(n)));
  } else if (what == "choose-one") {
    result = "chose " + std::to_string(user_port().choose_one_from_list("Pick a person", entries(n)));
  } else if (what == "choose-delete") {
    std::vector<std::string> items = entries(n);
    std::string deleted;
    bool ok = user_port().choose_list_with_delete(
        "Prune the list", items, [&](int i) { deleted += " " + std::to_string(i); });
    result = std::string(ok ? "accepted" : "none") + " deleted" + deleted + " left";
    for (const std::string& s : items) result += " [" + s + "]";
  } else if (what == "screen") {
    // A browse screen without contents, shown again after each key until
    // q; the keys it returned. With a message, that message is shown after
    // the first key.
    for (bool first = true;; first = false) {
      int k = 0;
      switch (n) {
        case SCR_ONE_PER: k = indi_browse(nullptr); break;
        case SCR_ONE_FAM: k = fam_browse(nullptr); break;
        case SCR_TWO_PER: k = tandem_browse(nullptr, nullptr); break;
        case SCR_TWO_FAM: k = twofam_browse(nullptr, nullptr); break;
        case SCR_PED: k = ped_browse(nullptr); break;
        case SCR_LIST: k = list_browse(nullptr, 0, 0, 0); break;
        default: k = 'q'; break;
      }
      result += static_cast<char>(k);
      if (k == 'q') break;
      if (first && argc > 3) mprintf("%s", argv[3]);
    }
  } else if (what == "message") {
    mprintf("A message for %s.", "you");
    display_screen(SCR_MAIN);  // the message stays over a redraw
    result = "key " + std::string(1, static_cast<char>(interact(main_win, "xq")));
    interact(main_win, "q");
  } else if (what == "stdout") {
    stdout_printf("Some text\nin the window\n");
    display_screen(SCR_MAIN);
    result = "back";
    interact(main_win, "q");
  } else if (what == "stdout-field") {
    // Progress counters as import and export write them.
    clearw();
    wfield(1, 5, "Persons read: 100");
    wfield(1, 5, "Persons read: 2");
    wpos(3, 0);
    stdout_printf("After the fields.");
    wfield(40, 5, "outside");  // below the window: nothing
    display_screen(SCR_MAIN);
    result = "back";
    interact(main_win, "q");
  } else if (what == "stdout-lines") {
    for (int i = 1; i <= n; ++i) stdout_printf("line %d\n", i);
    display_screen(SCR_MAIN);
    result = "back";
    interact(main_win, "q");
  } else if (what == "int") {
    result = std::to_string(ask_for_int("How many?"));
  } else if (what == "file") {
    std::string name;
    FilePtr fp = ask_for_file("r", "Which file?", &name, argc > 3 ? argv[3] : "");
    result = fp ? "opened [" + name + "]" : "none [" + name + "]";
    if (!fp && !name.empty()) {
      display_screen(SCR_MAIN);
      interact(main_win, "q");
    }
  } else if (what == "string") {
    result = "[" + ask_for_string("What is the name?", "enter name:") + "]";
  } else if (what == "yesno") {
    result = ask_yes_or_no("Is it so?") ? "yes" : "no";
  }
  end_screen();
  std::printf("RESULT %s\n", result.c_str());
  return 0;
}
