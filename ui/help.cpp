/*
 * Shows pop-up help in one shared window, laid out from constant tables of keys and texts. A
 * caller gets a table from help_table or help_of_screen and hands it to show_help, which arranges
 * the keys in one or two columns; ui_show_help_text puts free text in the same window. Both draw
 * without refreshing and end in wait_and_restore, which makes the window visible, waits for a key
 * and redraws what lay beneath. The tables are only printed here, so listing a key does not make a
 * screen accept it.
 */
#include "ui/help.h"

#include <algorithm>
#include <string>

#include "support/messages.h"
#include "ui/input.h"
#include "ui/screens.h"
#include "ui/windows.h"

namespace {

// The keys of each screen, in the order of its menu; "?" is added to
// every window by show_help.
constexpr HelpKey main_keys[] = {
    {"b", "Browse: name a person (or several) and see them and their families"},
    {"a", "Add a person, a family, a child or a spouse"},
    {"d", "Delete: take a child or a spouse from a family, or remove a person"},
    {"r", "Run a report program"},
    {"t", "Edit the character translation tables"},
    {"u", "Utilities: load or save a GEDCOM file, statistics, keys, options"},
    {"x", "Add or edit source, event and other records"},
    {"q", "Quit Kinloom"},
    {"Up", "Down, Home, End move a marker over the menu; Enter chooses"},
};

constexpr HelpKey add_keys[] = {
    {"p", "A new person, written in your editor, then browsed"},
    {"f", "A new family of one or two spouses"},
    {"c", "A child added to a family"},
    {"s", "A spouse added to a family"},
    {"q", "Back to the main menu"},
};

constexpr HelpKey del_keys[] = {
    {"c", "Take a child out of his or her family"},
    {"s", "Take a spouse out of a family"},
    {"i", "Remove a person from the database entirely"},
    {"q", "Back to the main menu"},
};

constexpr HelpKey trans_keys[] = {
    {"e", "Edit the table from what you type in the editor to what is stored"},
    {"m", "Edit the table from what is stored to what the editor shows"},
    {"i", "Edit the table from GEDCOM files read to what is stored"},
    {"x", "Edit the table from what is stored to GEDCOM files written"},
    {"d", "Edit the table from what is stored to what the screens show"},
    {"r", "Edit the table from what is stored to report output"},
    {"q", "Back to the main menu"},
};

// With "?" added this fills ten rows, the most that one column takes. Another entry would switch
// the table to two columns, where a text has 32 characters instead of 69, and the longer lines
// here would be cut.
constexpr HelpKey utils_keys[] = {
    {"s", "Save the whole database in a GEDCOM file"},
    {"r", "Read a GEDCOM file into the database (checked first; see err.log)"},
    {"k", "Show the key (I12) of a person you name"},
    {"i", "Show the person who has a key"},
    {"d", "Count the persons, families and other records"},
    {"m", "Show how the record caches are used"},
    {"e", "Edit the place abbreviations in your editor"},
    {"o", "Edit the user options in your editor"},
    {"q", "Back to the main menu"},
};

constexpr HelpKey extra_keys[] = {
    {"1", "Add a source record"},  {"2", "Edit a source record"},
    {"3", "Add an event record"},  {"4", "Edit an event record"},
    {"5", "Add an other record"},  {"6", "Edit an other record"},
    {"q", "Back to the main menu"},
};

// The longest table: 22 keys and "?" make 23 entries, so 12 rows in two columns.
constexpr HelpKey person_keys[] = {
    {"e", "Edit the person"},           {"A", "Edit the person, expanded"},
    {"f", "To the father"},             {"m", "To the mother"},
    {"s", "To a spouse"},               {"c", "To a child"},
    {"o", "To the older sibling"},      {"y", "To the younger sibling"},
    {"g", "To a family as spouse"},     {"u", "To the parents' family"},
    {"b", "To persons you name"},       {"z", "To one person you name"},
    {"h", "Add as spouse to a family"}, {"i", "Add as child to a family"},
    {"r", "Remove as spouse"},          {"d", "Remove as child"},
    {"p", "Show the pedigree"},         {"n", "Create a new person"},
    {"a", "Create a new family"},       {"x", "Reorder the families"},
    {"t", "Tandem with a person named"}, {"q", "Back to the main menu"},
};

constexpr HelpKey family_keys[] = {
    {"e", "Edit the family"},           {"f", "To the father"},
    {"m", "To the mother"},             {"c", "To a child"},
    {"n", "Create a new person"},       {"s", "Add a spouse"},
    {"a", "Add a child"},               {"r", "Remove a spouse"},
    {"d", "Remove a child"},            {"x", "Reorder the children"},
    {"t", "Two families: name another"}, {"b", "To persons you name"},
    {"z", "To one person you name"},    {"q", "Back to the main menu"},
};

constexpr HelpKey tandem_keys[] = {
    {"e", "Edit the top person"},       {"t", "Person screen of the top"},
    {"f", "Top to the father"},         {"m", "Top to the mother"},
    {"s", "Top to a spouse"},           {"c", "Top to a child"},
    {"b", "To persons you name"},       {"d", "Bottom becomes the top"},
    {"a", "Family of the two"},         {"j", "Merge bottom into top"},
    {"x", "Switch top and bottom"},     {"q", "Back to the main menu"},
};

constexpr HelpKey twofam_keys[] = {
    {"e", "Edit the top family"},       {"t", "Family screen of the top"},
    {"b", "Family screen of the bottom"}, {"f", "Tandem of the fathers"},
    {"m", "Tandem of the mothers"},     {"x", "Switch top and bottom"},
    {"j", "Merge bottom into top"},     {"q", "Back to the main menu"},
};

constexpr HelpKey pedigree_keys[] = {
    {"e", "Edit the person"},           {"i", "Person screen"},
    {"f", "To the father"},             {"m", "To the mother"},
    {"s", "To a spouse"},               {"c", "To a child"},
    {"g", "Family screen"},             {"b", "To persons you name"},
    {"q", "Back to the main menu"},
};

constexpr HelpKey list_keys[] = {
    {"j", "Down the list (Down, PgDn)"}, {"k", "Up the list (Up, PgUp)"},
    {"e", "Edit this person"},          {"i", "Browse this person (Enter)"},
    {"m", "Mark this person"},          {"d", "Delete from the list"},
    {"t", "Tandem: marked and this one"}, {"n", "Name this list"},
    {"b", "Browse other persons"},      {"a", "Add persons to the list"},
    {"x", "Swap mark and this one"},    {"q", "Back to the main menu"},
};

// Indexed by the value of HelpScreen, so the order must be that of the enum; an entry added to one
// needs its partner at the same place in the other. Each span takes its length from its array, and
// the arrays last for the whole run, so references to these tables stay valid.
const HelpTable tables[] = {
    {"Main menu", main_keys, true},
    {"Add menu", add_keys, true},
    {"Delete menu", del_keys, true},
    {"Character translation tables", trans_keys, false},
    {"Utilities", utils_keys, true},
    {"Source, event and other records", extra_keys, false},
    {"Person screen", person_keys, true},
    {"Family screen", family_keys, true},
    {"Tandem screen: two persons", tandem_keys, true},
    {"Two-family screen", twofam_keys, false},
    {"Pedigree screen", pedigree_keys, true},
    {"List screen", list_keys, true},
};

// Leaves a margin within the 80 x 24 terminal that init_screen demands.
constexpr int HELP_ROWS = 22, HELP_COLS = 78;
constexpr int TEXT_COL = 2;
constexpr int KEY_WIDTH = 4;  // "e" and its blanks before the text
// More keys than this make two columns.
constexpr int ONE_COLUMN_MAX = 10;

// Created at the first call, so curses must already be running by then. The window is kept and
// reused, which is why each user erases it and draws its border anew.
WINDOW* help_win() {
  static WINDOW* win = create_centred_window(HELP_ROWS, HELP_COLS);
  return win;
}

// Writes one row for each line of text. An empty line in the middle keeps its row, while a newline
// at the very end adds none, because the remaining text is then empty. Rows are not counted
// against the window, so the caller must keep the text above the prompt in row 20.
void put_lines(WINDOW* win, int row, std::string_view text) {
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    put_text(win, row++, TEXT_COL, text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
}

// The wrefresh here is the first one after the callers' drawing, so the whole window appears at
// once.
void wait_and_restore(WINDOW* win, WINDOW* over) {
  put_text(win, HELP_ROWS - 2, TEXT_COL, hlpany);
  wmove(win, HELP_ROWS - 2, TEXT_COL + static_cast<int>(std::string_view(hlpany).size()));
  wrefresh(win);
  // The key is dropped, whatever it is. At the end of input read_key returns at once and goes on
  // reporting the end, so the caller's next read sees it too.
  read_key(win);
  redraw_under_popup();
  // The redraw just done can cover a sub-menu, so that window is painted again on top. touchwin is
  // needed because its contents have not changed and curses would otherwise send nothing.
  if (over && over != main_win) {
    touchwin(over);
    wrefresh(over);
  }
}

std::string key_line(const HelpKey& k, int width) {
  std::string s = k.key;
  // The text starts in column 4 of the line, or two blanks after a longer key: "e" is padded to 4
  // and "Up" also to 4, while a key of four characters would get 6.
  s.resize(std::max<std::size_t>(s.size() + 2, KEY_WIDTH), ' ');
  s += k.text;
  // The cut counts bytes, which equals columns as long as the keys and texts are plain ASCII, as
  // they are in the tables above.
  return s.substr(0, static_cast<std::size_t>(width));
}

}  // namespace

// The value is used as an index without a range check, so only the named enumerators may be
// passed.
const HelpTable& help_table(HelpScreen screen) { return tables[static_cast<int>(screen)]; }

const HelpTable* help_of_screen(int code) {
  switch (code) {
    case SCR_MAIN: return &help_table(HelpScreen::main_menu);
    case SCR_ONE_PER: return &help_table(HelpScreen::person);
    case SCR_ONE_FAM: return &help_table(HelpScreen::family);
    case SCR_TWO_PER: return &help_table(HelpScreen::tandem);
    case SCR_TWO_FAM: return &help_table(HelpScreen::twofam);
    case SCR_PED: return &help_table(HelpScreen::pedigree);
    case SCR_LIST: return &help_table(HelpScreen::list);
    // interact_with takes a null help as no help for the screen and treats "?" like any other key.
    default: return nullptr;
  }
}

void show_help(const HelpTable& table, WINDOW* over) {
  WINDOW* win = help_win();
  werase(win);
  box_window(win);
  put_text(win, 1, TEXT_COL, std::string("Help: ") + table.title + " (keys and what they do)");
  const int n = static_cast<int>(table.keys.size()) + 1;  // and "?"
  const bool two = n > ONE_COLUMN_MAX;
  // Rounded up, so the left column takes the odd entry: 13 entries give 7 on the left and 6 on the
  // right.
  const int per_column = two ? (n + 1) / 2 : n;
  // Two columns are (78 - 4) / 2 - 1 = 36 wide and one column is 78 - 4 - 1 = 73, both ending
  // short of the right border.
  const int width = two ? (HELP_COLS - 2 * TEXT_COL) / 2 - 1 : HELP_COLS - 2 * TEXT_COL - 1;
  static constexpr HelpKey help_key{"?", "This help"};
  for (int i = 0; i < n; ++i) {
    const HelpKey& k = i < n - 1 ? table.keys[static_cast<std::size_t>(i)] : help_key;
    const int row = 3 + i % per_column;
    // The second column starts at 2 + 36 + 2 = 40. On the person screen entry 12 is the first
    // there, in row 3, and "?" as entry 22 falls in row 13.
    const int col = TEXT_COL + (i / per_column) * (width + 2);
    put_text(win, row, col, key_line(k, width));
  }
  // One blank row separates the keys from the naming help. With the 12 rows of the person screen
  // it starts in row 16, which leaves rows 16 to 19 before the prompt.
  if (table.names_persons) put_lines(win, 4 + per_column, namhlp);
  wait_and_restore(win, over);
}

void ui_show_help_text(std::string_view title, std::string_view text) {
  WINDOW* win = help_win();
  werase(win);
  box_window(win);
  put_text(win, 1, TEXT_COL, title);
  // From row 3 there is room for 17 lines before the prompt row.
  put_lines(win, 3, text);
  wait_and_restore(win, nullptr);
}
