/*
 * Reads a day, month and year out of free text and renders them under numeric format codes.
 * format_date calls extract_date, passes each part to its own formatter, then joins the three
 * strings in the order the date code selects. A part of 0 means not found throughout. The stored
 * codes are shared state for callers to read; format_date works only from the codes passed to it.
 */
#include "interp/dates.h"

#include <algorithm>
#include <array>

#include "support/strings.h"

namespace {

struct MonthNames {
  const char* short_cap;
  const char* short_upper;
  const char* long_cap;
  const char* long_upper;
};

constexpr std::array<MonthNames, 12> monthstrs = {{
    {"Jan", "JAN", "January", "JANUARY"},
    {"Feb", "FEB", "February", "FEBRUARY"},
    {"Mar", "MAR", "March", "MARCH"},
    {"Apr", "APR", "April", "APRIL"},
    {"May", "MAY", "May", "MAY"},
    {"Jun", "JUN", "June", "JUNE"},
    {"Jul", "JUL", "July", "JULY"},
    {"Aug", "AUG", "August", "AUGUST"},
    {"Sep", "SEP", "September", "SEPTEMBER"},
    {"Oct", "OCT", "October", "OCTOBER"},
    {"Nov", "NOV", "November", "NOVEMBER"},
    {"Dec", "DEC", "December", "DECEMBER"},
}};

// The month of an upper-cased word (its short or long form), 0 for none.
int month_of(std::string_view word) {
  for (std::size_t i = 0; i < monthstrs.size(); ++i)
    if (word == monthstrs[i].short_upper || word == monthstrs[i].long_upper) return static_cast<int>(i) + 1;
  return 0;
}

DateCodes codes;
DateClock date_clock = nullptr;

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

DateParts extract_date(std::string_view text) {
  DateParts d;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (ascii_letter(c)) {
      std::size_t b = i;
      while (i < text.size() && ascii_letter(text[i])) ++i;
      // The longest month name, SEPTEMBER, has nine letters, so longer words are skipped without a
      // lookup. Once a month is found, later ones are ignored.
      if (d.month == 0 && i - b <= 9) d.month = month_of(upper(text.substr(b, i - b)));
    } else if (ascii_digit(c)) {
      while (i < text.size() && text[i] == '0') ++i;
      // Leading zeros are already passed, so they do not count toward the nine-digit bound, which
      // keeps n within an int. A run of zeros alone gives n = 0 and sets nothing.
      std::size_t b = i;
      while (i < text.size() && ascii_digit(text[i])) ++i;
      // Digit runs of more than nine digits name no day or year.
      if (i - b > 9) continue;
      int n = 0;
      for (std::size_t k = b; k < i; ++k) n = n * 10 + (text[k] - '0');
      // In "12 MAR 1850/51", 12 becomes the day and 1850 the year, while 51 fits neither range and
      // is dropped.
      if (n >= 1 && n <= 31 && d.day == 0) d.day = n;
      else if (n > 99 && d.year == 0) d.year = n;
    } else {
      ++i;
    }
  }
  return d;
}

const DateCodes& date_codes() { return codes; }
void set_day_code(int n) { codes.day = std::clamp(n, 0, 2); }
void set_month_code(int n) { codes.month = std::clamp(n, 0, 6); }
void set_date_code(int n) { codes.date = std::clamp(n, 0, 11); }

std::string format_day(int day, int code) {
  if (day < 0 || day > 99) return "";
  switch (code) {
    case 0: return day == 0 ? "  " : strprintf("%2d", day);
    case 1: return day == 0 ? "  " : strprintf("%02d", day);
    case 2: return day == 0 ? "" : std::to_string(day);
    default: return "";
  }
}

std::string format_month(int month, int code) {
  if (month < 0 || month > 12) return "";
  // Codes 0 to 2 give a numeric month through the day formats: March is " 3", "03" or "3".
  if (code >= 0 && code <= 2) return format_day(month, code);
  if (code < 3 || code > 6) return "";
  // Three blanks keep the width of a short month name.
  if (month == 0) return "   ";
  const MonthNames& m = monthstrs[static_cast<std::size_t>(month - 1)];
  switch (code) {
    case 3: return m.short_upper;
    case 4: return m.short_cap;
    case 5: return m.long_upper;
    default: return m.long_cap;
  }
}

std::string format_year(int year) { return year == 0 ? "" : std::to_string(year); }

std::string format_date(std::string_view text, int daycode, int monthcode, int /*yearcode*/,
                        int datecode) {
  const DateParts p = extract_date(text);
  const std::string d = format_day(p.day, daycode), m = format_month(p.month, monthcode),
                    y = format_year(p.year);
  // A part followed (or preceded) by sep when it is not left out.
  auto then = [](const std::string& part, const char* sep) { return part.empty() ? part : part + sep; };
  auto after = [](const char* sep, const std::string& part) { return part.empty() ? part : sep + part; };
  switch (datecode) {
    // Separators vanish only with an empty part. A missing day under day code 2 gives "JAN 1850",
    // but under code 0 it is two blanks and keeps its separator.
    case 0: return then(d, " ") + then(m, " ") + y;
    case 1: return then(m, " ") + then(d, ", ") + y;
    // Here the separators stay even when a part is empty, as in "3//1850".
    case 2: return m + "/" + d + "/" + y;
    case 3: return d + "/" + m + "/" + y;
    case 4: return m + "-" + d + "-" + y;
    case 5: return d + "-" + m + "-" + y;
    case 6: return m + d + y;
    case 7: return d + m + y;
    case 8: return y + after(" ", m) + after(" ", d);
    case 9: return y + "/" + m + "/" + d;
    case 10: return y + "-" + m + "-" + d;
    case 11: return y + m + d;
    default: return "";
  }
}

std::string get_date() {
  std::time_t now = date_clock ? date_clock() : std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_mon counts from 0 and indexes the table directly, unlike DateParts::month; tm_year counts
  // from 1900.
  return strprintf("%d %s %d", local.tm_mday, monthstrs[static_cast<std::size_t>(local.tm_mon)].short_upper,
                   local.tm_year + 1900);
}

// Passing null brings back std::time.
void set_date_clock(DateClock clock) { date_clock = clock; }
