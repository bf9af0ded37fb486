#include "ui/display.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "gedlib/cache.h"
#include "gedlib/name.h"
#include "gedlib/nav.h"
#include "gedlib/translat.h"
#include "support/fatal.h"
#include "support/session.h"
#include "support/strings.h"
#include "ui/text_width.h"
#include "ui/windows.h"

std::string Spers, Sbirt, Sdeat, Sfath, Smoth;
std::string Shusb, Shbirt, Shdeat, Swife, Swbirt, Swdeat, Smarr;
std::array<std::string, MAXOTHERS> Sothers;
int Solen = 0;

namespace {

// Longest line a buffer holds; spouse and child lines are cut shorter.
constexpr std::size_t LINELEN = 79;
constexpr std::size_t OTHERLEN = 78;
constexpr std::size_t SUMMARYLEN = 66;
// Columns of main_win between the left and right borders.
constexpr int ROW_COLS = MAIN_COLS - 2;
// The list screen's vertical rule stands in column 52: list rows end
// before it.
constexpr int LIST_COLS = 51;
// Fewest characters of a name kept on a family's father or mother line,
// however long the identifiers beside it.
constexpr int MIN_NAME = 8;

const trantable* display_table() { return tran_tables[MINDS].get(); }

// text cut to at most n bytes, never inside a UTF-8 character.
std::string cut(std::string text, std::size_t n) {
  text.resize(utf8_prefix_len(text, std::min(n, text.size())));
  return text;
}


std::optional<std::string> event(NODE node, std::string_view tag, std::string_view head,
                                 int width, bool shrt) {
  return indi_to_event(node, display_table(), tag, head, width, shrt);
}

// The first of two events that exists, else the text for none.
std::string event_line(NODE node, std::string_view tag1, std::string_view head1,
                       std::string_view tag2, std::string_view head2, std::string_view none,
                       int width) {
  if (auto e = event(node, tag1, head1, width, false)) return *e;
  if (auto e = event(node, tag2, head2, width, false)) return *e;
  return std::string(none);
}

std::string birth_line(NODE indi) {
  return event_line(indi, "BIRT", "  born: ", "CHR", "  bapt: ", "  born:", 77);
}
std::string death_line(NODE indi) {
  return event_line(indi, "DEAT", "  died: ", "BURI", "  buri: ", "  died:", 77);
}

void add_other_line(std::string line) {
  if (Solen >= MAXOTHERS) return;
  Sothers[static_cast<std::size_t>(Solen++)] = cut(std::move(line), OTHERLEN);
}

void add_spouse_line(NODE spouse, NODE fam) {
  add_other_line("  spouse: " + person_display(spouse, fam));
}
void add_child_line(NODE child) { add_other_line("    child: " + person_display(child, nullptr)); }

// The child lines of a family: one for each CHIL line, from the first one
// as long as CHIL lines follow, until the table is full.
void add_child_lines(NODE fam) {
  NODE line = fam->n_child;
  while (line && line->n_tag != "CHIL") line = line->n_sibling;
  for (; line && line->n_tag == "CHIL" && Solen < MAXOTHERS; line = line->n_sibling)
    add_child_line(key_to_indi(link_key(line)));
}

// The person's date of an event, abbreviated to its year: the first of
// the tags whose event gives one; "" when none does.
std::string event_year(NODE indi, std::string_view tag1, std::string_view tag2) {
  for (std::string_view tag : {tag1, tag2}) {
    NODE evt = find_tag(indi->n_child, tag);
    if (!evt) continue;
    if (auto d = event_to_date(evt, display_table(), true)) return *d;
  }
  return std::string();
}

// A row of main_win from column 1, cut to the columns left of the border.
std::string fit_row(std::string_view text, int cols = ROW_COLS) {
  return cut_to_width(text, cols);
}

// Child lines are shown on the family screens without their first blank.
std::vector<std::string> family_rows(std::initializer_list<const std::string*> lines, int hgt) {
  std::vector<std::string> rows;
  for (const std::string* l : lines) rows.push_back(fit_row(*l));
  const int nkids = std::min(Solen, std::max(hgt - static_cast<int>(lines.size()), 0));
  for (int i = 0; i < nkids; ++i) {
    const std::string& line = Sothers[static_cast<std::size_t>(i)];
    rows.push_back(fit_row(std::string_view(line).substr(line.empty() ? 0 : 1)));
  }
  return rows;
}

// Clears rows row .. row + hgt - 1 from column 1 and redraws the border
// that the clearing took away.
void clear_rows(int row, int hgt) {
  for (int r = row; r < row + hgt; ++r) {
    wmove(main_win, r, 1);
    wclrtoeol(main_win);
    mvwaddch(main_win, r, MAIN_COLS - 1, '|');
  }
}

void draw_rows(int row, int hgt, const std::vector<std::string>& rows) {
  clear_rows(row, hgt);
  const int n = std::min(hgt, static_cast<int>(rows.size()));
  for (int i = 0; i < n; ++i) put_text(main_win, row + i, 1, rows[static_cast<std::size_t>(i)]);
}

}  // namespace

// ---------------------------------------------------------------------

std::string person_display(NODE indi, NODE fam) {
  if (!indi) return std::string();
  std::string text = indi_to_name(indi, display_table(), 40);
  if (fam) {
    std::optional<std::string> e = event(fam, "MARR", "m. ", 35, true);
    if (!e) {
      NODE chil = fam_to_first_chil(fam);
      e = event(chil, "BIRT", "cb. ", 35, true);
      if (!e) e = event(chil, "CHR", "cb. ", 35, true);
    }
    static constexpr std::pair<std::string_view, std::string_view> own[] = {
        {"BIRT", "b. "}, {"CHR", "bap. "}, {"DEAT", "d. "}, {"BURI", "bur. "}};
    for (const auto& [tag, head] : own) {
      if (e) break;
      e = event(indi, tag, head, 35, true);
    }
    if (e) text += ", " + *e;
  } else {
    std::optional<std::string> b = event(indi, "BIRT", "b. ", 20, true);
    if (!b) b = event(indi, "CHR", "bap. ", 20, true);
    if (b) text += ", " + *b;
    std::optional<std::string> d = event(indi, "DEAT", "d. ", 20, true);
    if (!d) d = event(indi, "BURI", "bur. ", 20, true);
    if (d) text += ", " + *d;
  }
  text += " (" + key_of_record(indi) + ")";
  return cut(std::move(text), SUMMARYLEN);
}

void init_display_indi(NODE pers) {
  ASSERT(pers);
  // The families, spouses and children read below must not push the
  // person out of the cache while its lines are walked.
  CacheLock keep(indi_to_cacheel(pers));
  Spers = cut("person: " + indi_to_name(pers, display_table(), 60) + " (" +
                  key_of_record(pers) + ")",
              LINELEN);
  Sbirt = birth_line(pers);
  Sdeat = death_line(pers);
  NODE fath = indi_to_fath(pers);
  Sfath = cut(fath ? "  father: " + person_display(fath, nullptr) : "  father:", LINELEN);
  NODE moth = indi_to_moth(pers);
  Smoth = cut(moth ? "  mother: " + person_display(moth, nullptr) : "  mother:", LINELEN);

  Solen = 0;
  NODE line = pers->n_child;
  while (line && line->n_tag != "FAMS") line = line->n_sibling;
  for (; line && line->n_tag == "FAMS" && Solen < MAXOTHERS; line = line->n_sibling) {
    NODE fam = key_to_fam(link_key(line));
    CacheLock keep_fam(fam_to_cacheel(fam));
    NODE sline = fam_to_spouse_line(fam, pers);
    if (sline) add_spouse_line(key_to_indi(link_key(sline)), fam);
    add_child_lines(fam);
  }
}

void init_display_fam(NODE fam) {
  ASSERT(fam);
  CacheLock keep(fam_to_cacheel(fam));
  const std::string fk = key_of_record(fam);
  const trantable* tt = display_table();

  NODE husb = fam_to_husb(fam);
  if (husb) {
    const std::string hk = key_of_record(husb);
    const int width = std::max(64 - static_cast<int>(hk.size() + fk.size()), MIN_NAME);
    Shusb = cut("father: " + indi_to_name(husb, tt, width) + " (" + hk + ") (" + fk + ")", LINELEN);
  } else {
    Shusb = cut("father: (" + fk + ")", LINELEN);
  }
  Shbirt = birth_line(husb);
  Shdeat = death_line(husb);

  NODE wife = fam_to_wife(fam);
  if (wife) {
    const std::string wk = key_of_record(wife);
    const int width = std::max(67 - static_cast<int>(wk.size()), MIN_NAME);
    Swife = cut("mother: " + indi_to_name(wife, tt, width) + " (" + wk + ")", LINELEN);
  } else {
    Swife = "mother:";
  }
  Swbirt = event_line(wife, "BIRT", "  born: ", "CHR", " bapt: ", "  born:", 77);
  Swdeat = event_line(wife, "DEAT", "  died: ", "BURI", " buri: ", "  died:", 77);

  auto marr = event(fam, "MARR", "married: ", 78, false);
  Smarr = marr ? *marr : std::string("married:");

  Solen = 0;
  add_child_lines(fam);
}

std::string indi_to_ped_fix(NODE indi, int len) {
  if (!indi) return "------------";
  const std::string birth = event_year(indi, "BIRT", "CHR");
  const std::string death = event_year(indi, "DEAT", "BURI");
  const std::string name = indi_to_name(indi, display_table(), len);
  if (keyflag) return name + " [" + birth + "-" + death + "] (" + key_of_record(indi) + ")";
  return name + " (" + birth + "-" + death + ")";
}

// ---------------------------------------------------------------------

std::vector<std::string> person_rows(NODE pers, int hgt) {
  init_display_indi(pers);
  std::vector<std::string> rows;
  for (const std::string* l : {&Spers, &Sbirt, &Sdeat, &Sfath, &Smoth}) rows.push_back(fit_row(*l));
  const int n = std::min(Solen, std::max(hgt - 5, 0));
  for (int i = 0; i < n; ++i) rows.push_back(fit_row(Sothers[static_cast<std::size_t>(i)]));
  return rows;
}

std::vector<std::string> long_family_rows(NODE fam, int hgt) {
  init_display_fam(fam);
  return family_rows({&Shusb, &Shbirt, &Shdeat, &Swife, &Swbirt, &Swdeat, &Smarr}, hgt);
}

std::vector<std::string> short_family_rows(NODE fam, int hgt) {
  init_display_fam(fam);
  return family_rows({&Shusb, &Shbirt, &Swife, &Swbirt, &Smarr}, hgt);
}

std::vector<std::string> pedigree_rows(NODE indi) {
  // The person and the ancestors numbered as in an ahnentafel: the father
  // of n is 2n, the mother 2n + 1.
  std::array<NODE, 16> anc{};
  anc[1] = indi;
  for (int n = 2; n < 16; ++n) anc[n] = n % 2 ? indi_to_moth(anc[n / 2]) : indi_to_fath(anc[n / 2]);
  // Row by row, top to bottom: each side's ancestors in order, the
  // father's line above and the mother's below.
  static constexpr int order[15] = {8, 4, 9, 2, 10, 5, 11, 1, 12, 6, 13, 3, 14, 7, 15};
  std::vector<std::string> rows;
  for (int n : order) {
    const int depth = n >= 8 ? 3 : n >= 4 ? 2 : n >= 2 ? 1 : 0;
    static constexpr int widths[4] = {68, 68, 60, 52};
    std::string row = " " + std::string(static_cast<std::size_t>(6 * depth), ' ');
    row += indi_to_ped_fix(anc[static_cast<std::size_t>(n)], widths[depth]);
    rows.push_back(fit_row(row));
  }
  return rows;
}

std::vector<std::string> list_rows(INDISEQ seq, int top, int cur, int mark) {
  std::vector<std::string> rows;
  if (!seq) return rows;
  for (int i = std::max(top, 0); i < top + LIST_ROWS && i < seq->is_size(); ++i) {
    std::string_view key, name;
    element_indiseq(seq, i, &key, &name);
    NODE person = key_to_indi(key);
    std::string row = " ";
    row += i == mark ? 'x' : ' ';
    row += i == cur ? '>' : ' ';
    auto shown = manip_name(name, display_table(), true, true, 40);
    row += shown ? *shown : std::string("NO NAME");
    row += " (" + key_of_record(person) + ")";
    rows.push_back(fit_row(row, LIST_COLS));
  }
  return rows;
}

// ---------------------------------------------------------------------

void show_person(NODE pers, int row, int hgt) { draw_rows(row, hgt, person_rows(pers, hgt)); }

void show_long_family(NODE fam, int row, int hgt) {
  draw_rows(row, hgt, long_family_rows(fam, hgt));
}

void show_short_family(NODE fam, int row, int hgt) {
  draw_rows(row, hgt, short_family_rows(fam, hgt));
}

void show_pedigree(NODE indi) { draw_rows(1, 15, pedigree_rows(indi)); }

void show_list(INDISEQ seq, int top, int cur, int mark) {
  // Columns 1 to 51 of the list rows, left of the vertical rule.
  const std::string blanks(static_cast<std::size_t>(LIST_COLS), ' ');
  for (int r = LIST_FIRST_ROW; r < LIST_FIRST_ROW + LIST_ROWS; ++r)
    mvwaddstr(main_win, r, 1, blanks.c_str());
  const std::vector<std::string> rows = list_rows(seq, top, cur, mark);
  for (std::size_t i = 0; i < rows.size(); ++i)
    put_text(main_win, LIST_FIRST_ROW + static_cast<int>(i), 1, rows[i]);
  if (seq && cur >= top && cur < top + LIST_ROWS && cur < seq->is_size()) {
    std::string_view key, name;
    element_indiseq(seq, cur, &key, &name);
    show_person(key_to_indi(key), 1, 6);
  }
}
