// Dates of report programs: the day, month and year read out of a GEDCOM
// date text, their rendering under the day, month and date format codes,
// and today's date.
//
// The reader is forgiving: it takes the first month word (JAN or JANUARY,
// in any case) as the month, the first number up to 31 as the day and the
// first number above 99 as the year, and passes over everything else.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

struct DateParts {
  int day = 0, month = 0, year = 0;  // 0 when not found
};
DateParts extract_date(std::string_view text);

// The format codes, process-wide (kept from one report run to the next):
// day 0 ... 2, month 0 ... 6, date 0 ... 11. The setters limit their
// argument to the range.
struct DateCodes {
  int day = 0, month = 3, date = 0;
};
const DateCodes& date_codes();
void set_day_code(int n);
void set_month_code(int n);
void set_date_code(int n);

// The parts rendered under a code: "" for a part left out.
std::string format_day(int day, int code);
std::string format_month(int month, int code);
std::string format_year(int year);
// The date text rendered under the codes (the year code is not used).
std::string format_date(std::string_view text, int daycode, int monthcode, int yearcode, int datecode);

// Today's local date as "d MON yyyy" (5 JAN 2026).
std::string get_date();
// The clock get_date reads (std::time by default); tests set their own.
using DateClock = std::time_t (*)();
void set_date_clock(DateClock clock);
