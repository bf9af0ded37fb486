/*
 * Paints the full screens in main_win and, for the browse screens, waits for a command key. Each
 * browse function gives its drawing step to browse_screen, which paints the frame if another
 * screen was current, draws the contents, calls display_screen and reads the key. cur_screen links
 * these steps: it is compared before painting, set in display_screen, and selects the title and
 * the resting cursor. showing and now_showing carry a message over to the next display_screen,
 * which then shows it in place of the title.
 */
#include "ui/screens.h"

#include "support/messages.h"
#include "support/session.h"
#include "support/strings.h"
#include "ui/display.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/stdout_window.h"
#include "ui/terminal_size.h"
#include "ui/text_width.h"
#include "ui/windows.h"

int cur_screen = 0;
bool now_showing = false;
std::string showing;

namespace {

constexpr int MSG_ROW = 22;
constexpr int MSG_COL = 2;
// A limit on the bytes kept in showing, not on the columns drawn.
constexpr int SHOWING_MAX = 149;
// The message line is cleared to the box on every screen, the list screen
// too: a longer message must not leave its tail behind the next one.
void clear_message_line() {
  wmove(main_win, MSG_ROW, MSG_COL);
  wclrtoeol(main_win);
  // wclrtoeol clears up to the window's right edge and takes the side of the box with it, so that
  // one character is drawn again.
  mvwaddch(main_win, MSG_ROW, MAIN_COLS - 1, '|');
}

}  // namespace

const ScreenInfo& screen_info(int code) {
  // Indexed by ScreenCode, so the rows must keep the order of the enum. Row 0 serves the time
  // before the first screen, when cur_screen is 0, and any code out of range.
  static const ScreenInfo table[] = {
      {"", 1, 1},
      {"Kinloom -- Main Menu", 5, 30},
      {"Kinloom -- Person Browse Screen", 13, 30},
      {"Kinloom -- Family Browse Screen", 15, 30},
      {"Kinloom -- Tandem Browse Screen", 15, 30},
      {"Kinloom -- Two Family Browse Screen", 15, 30},
      {"Kinloom -- Pedigree Browse Screen", 17, 30},
      {"Kinloom -- List Browse Screen", 8, 75},
  };
  // A screen added after SCR_LIST needs this upper bound moved as well, or it gets the empty title
  // of row 0.
  if (code < SCR_MAIN || code > SCR_LIST) return table[0];
  return table[code];
}

const char* message_string() { return screen_info(cur_screen).title; }

void place_cursor() {
  const ScreenInfo& s = screen_info(cur_screen);
  wmove(main_win, s.row, s.col);
}

void paint_frame(const ScreenFrame& frame) {
  // The order matters: erasing comes first, and the rules follow the box because they start at
  // column 0 and cross its sides.
  werase(main_win);
  box_window(main_win);
  for (int row : frame.rules) show_horz_line(main_win, row, 0, MAIN_COLS);
  if (frame.plschs_row >= 0) put_text(main_win, frame.plschs_row, 2, plschs);
  for (const MenuEntry& e : frame.entries) put_text(main_win, e.row, e.col, e.text);
  for (const MenuRow& r : frame.rows) {
    const char* texts[] = {r.left, r.middle, r.right};
    // A null text is a real case: the last row of the family screen has no right entry.
    for (int i = 0; i < 3; ++i)
      if (texts[i]) put_text(main_win, r.row, 3 + i * BAND, texts[i]);
  }
}

// The rows and the order of these entries are tied to the MenuMarker in main_menu; moving or
// adding one means changing its first row or its keys too.
void paint_main_screen() {
  paint_frame({{4, 21},
               5,
               {{6, 4, "b  Browse the persons in the database"},
                {7, 4, "a  Add information to the database"},
                {8, 4, "d  Delete information from the database"},
                {9, 4, "r  Generate reports from the database"},
                {10, 4, "t  Modify character translation tables"},
                {11, 4, "u  Miscellaneous utilities"},
                {12, 4, "x  Handle source, event and other records"},
                {13, 4, "q  Quit and return to UNIX"}}});
  // These lines come after paint_frame, which erases the window. mtitle is the format for version,
  // so its conversion must suit that argument.
  put_text(main_win, 1, 2, strprintf(mtitle, version));
  std::string db = strprintf("Current Database - %s", readpath.c_str());
  if (readonly) db += " (read only)";
  put_text(main_win, 3, 4, db);
}

void paint_one_per_screen() {
  paint_frame({{12, 21},
               13,
               {},
               {{14, "e  Edit the person", "g  Browse to family", "p  Show pedigree"},
                {15, "f  Browse to father", "u  Browse to parents", "n  Create new person"},
                {16, "m  Browse to mother", "b  Browse to persons", "a  Create new family"},
                {17, "s  Browse to spouse/s", "h  Add as spouse", "x  Swap two families"},
                {18, "c  Browse to children", "i  Add as child", "t  Enter tandem mode"},
                {19, "o  Browse to older sib", "r  Remove as spouse", "z  Browse to person"},
                {20, "y  Browse to younger sib", "d  Remove as child", "q  Return to main menu"}}});
}

void paint_one_fam_screen() {
  paint_frame({{14, 21},
               15,
               {},
               {{16, "e  Edit the family", "s  Add spouse to family", "t  Enter family tandem"},
                {17, "f  Browse to father", "a  Add child to family", "b  Browse to persons"},
                {18, "m  Browse to mother", "r  Remove spouse from", "z  Browse to person"},
                {19, "c  Browse to children", "d  Remove child from", "q  Return to main menu"},
                {20, "n  Create new person", "x  Swap two children", nullptr}}});
}

void paint_two_per_screen() {
  paint_frame({{7, 14, 21},
               15,
               {},
               {{16, "e  Edit top person", "s  Browse top spouse/s", "a  Add family"},
                {17, "t  Browse to top", "c  Browse top children", "j  Merge bottom to top"},
                {18, "f  Browse top father", "b  Browse to persons", "x  Switch top/bottom"},
                {19, "m  Browse top mother", "d  Copy top to bottom", "q  Return to main menu"}}});
}

void paint_two_fam_screen() {
  paint_frame({{7, 14, 21},
               15,
               {},
               {{16, "e  Edit top family", "f  Browse to fathers", "j  Merge bottom to top"},
                {17, "t  Browse to top", "m  Browse to mothers", "q  Return to main menu"},
                {18, "b  Browse to bottom", "x  Switch top/bottom", nullptr}}});
}

void paint_ped_screen() {
  paint_frame({{16, 21},
               17,
               {},
               {{18, "e  Edit the person", "m  Browse to mother", "g  Browse to family"},
                {19, "i  Browse to person", "s  Browse to spouse/s", "b  Browse to persons"},
                {20, "f  Browse to father", "c  Browse to children", "q  Return to main menu"}}});
}

void paint_list_screen() {
  // The row of -1 leaves out the usual prompt line, since this screen has its own prompt at the
  // head of the right-hand column.
  paint_frame({{7, 21},
               -1,
               {{8, 54, "Choose an operation:"},
                {9, 55, "j  Move down list"},
                {10, 55, "k  Move up list"},
                {11, 55, "e  Edit this person"},
                {12, 55, "i  Browse this person"},
                {13, 55, "m  Mark this person"},
                {14, 55, "d  Delete from list"},
                {15, 55, "t  Enter tandem mode"},
                {16, 55, "n  Name this list"},
                {17, 55, "b  Browse new persons"},
                {18, 55, "a  Add to this list"},
                {19, 55, "x  Swap mark/current"},
                {20, 55, "q  Return to main menu"}}});
  // Starting at row 7 with length 15, the line ends at row 21 and so joins the two rules.
  show_vert_line(main_win, 7, 52, 15);
}

// Leaves cur_screen as it was; display_screen records the change.
void paint_screen(int code) {
  switch (code) {
    case SCR_MAIN: paint_main_screen(); break;
    case SCR_ONE_PER: paint_one_per_screen(); break;
    case SCR_ONE_FAM: paint_one_fam_screen(); break;
    case SCR_TWO_PER: paint_two_per_screen(); break;
    case SCR_TWO_FAM: paint_two_fam_screen(); break;
    case SCR_PED: paint_ped_screen(); break;
    case SCR_LIST: paint_list_screen(); break;
    default: break;
  }
}

// These strings are the valid keys given to interact_with, so a command added to a painter's menu
// cannot be typed until its key is here. The main screen gets an empty string because main_menu
// passes its own keys.
const char* browse_keys(int code) {
  switch (code) {
    case SCR_ONE_PER: return "efmscoygubhirdpnaxtzqA";
    case SCR_ONE_FAM: return "efmcnsardxtbzq";
    case SCR_TWO_PER: return "etfmscbdajxq";
    case SCR_TWO_FAM: return "etbfmxjq";
    case SCR_PED: return "eifmscgbq";
    case SCR_LIST: return "jkeimdtbanxq";
    default: return "";
  }
}

namespace {

// Shows a browse screen whose contents draw() puts in main_win, and
// returns the command key typed.
template <class Draw>
int browse_screen(int code, Draw draw) {
  // When the same screen is shown again its frame is kept, along with whatever draw put there on
  // the pass before.
  if (cur_screen != code) paint_screen(code);
  // Drawing comes before display_screen, which refreshes main_win and so brings the new contents
  // to the terminal.
  draw();
  display_screen(code);
  return interact_with(main_win, browse_keys(code), {help_of_screen(code), nullptr, code == SCR_LIST});
}

}  // namespace

// The contents of the browse screens are drawn by the person, family,
// pedigree and list displays.
int indi_browse(NODE indi) {
  return browse_screen(SCR_ONE_PER, [&] {
    // The numbers fit the frame: 11 rows from row 1 end just above the rule at row 12. Moving the
    // rule means changing them too.
    if (indi) show_person(indi, 1, 11);
  });
}

int fam_browse(NODE fam) {
  return browse_screen(SCR_ONE_FAM, [&] {
    if (fam) show_long_family(fam, 1, 13);
  });
}

int tandem_browse(NODE indi1, NODE indi2) {
  return browse_screen(SCR_TWO_PER, [&] {
    // The rules at rows 7 and 14 leave two areas of six rows, 1 to 6 and 8 to 13, one for each
    // person.
    if (indi1) show_person(indi1, 1, 6);
    if (indi2) show_person(indi2, 8, 6);
  });
}

int twofam_browse(NODE fam1, NODE fam2) {
  return browse_screen(SCR_TWO_FAM, [&] {
    if (fam1) show_short_family(fam1, 1, 6);
    if (fam2) show_short_family(fam2, 8, 6);
  });
}

int ped_browse(NODE indi) {
  return browse_screen(SCR_PED, [&] {
    if (indi) show_pedigree(indi);
  });
}

int list_browse(INDISEQ seq, int top, int cur, int mark) {
  return browse_screen(SCR_LIST, [&] {
    if (seq) show_list(seq, top, cur, mark);
  });
}

void display_screen(int new_screen) {
  // Set first, because place_std_msg and place_cursor below look up the title and position through
  // it.
  cur_screen = new_screen;
  if (stdout_vis) {
    // A question box that was answered over the window is drawn over, so
    // that what was written stays readable while the key is awaited.
    stdout_redraw();
    // stdout_vis is still true here, so this line is added below the earlier output instead of
    // clearing it. The wait must end before main_win is refreshed, which would cover the text.
    stdout_write("\nStrike any key to continue.\n");
    read_key(stdout_win);
  }
  // From here on the next stdout_write starts with an empty window.
  stdout_vis = false;
  if (now_showing) {
    clear_message_line();
    put_text(main_win, MSG_ROW, MSG_COL, showing);
  } else {
    place_std_msg();
  }
  // Writing the message line moved the cursor, so it is put back last.
  place_cursor();
  // Other windows may have covered main_win without changing its own contents; touching it makes
  // curses redraw every line, not just the changed ones.
  touchwin(main_win);
  wrefresh(main_win);
}

void show_message_line(std::string_view text) {
  // The cut length comes from utf8_prefix_len so that a character of several bytes is not split at
  // the limit. The copy is kept because display_screen may have to write the message again.
  showing = std::string(text.substr(0, utf8_prefix_len(text, SHOWING_MAX)));
  clear_message_line();
  put_text(main_win, MSG_ROW, MSG_COL, showing);
  now_showing = true;
  place_cursor();
  refresh_shown(main_win);
}

// Leaves now_showing alone, so a message still pending comes back at the next display_screen.
void place_std_msg() {
  clear_message_line();
  put_text(main_win, MSG_ROW, MSG_COL, message_string());
  place_cursor();
}
