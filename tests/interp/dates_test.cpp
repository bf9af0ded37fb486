// Dates: reading the day, month and year out of date texts, the day,
// month and date formats, today's date, and the date builtins.
#include <cstdlib>
#include <ctime>
#include <string>

#include "interp/dates.h"
#include "tests/interp/family_fixture.h"

namespace {

// The format codes are kept from run to run: each test starts from the
// defaults and leaves them so.
void default_codes() {
  // With these codes "2 JAN 1850" is written " 2 JAN 1850": the day padded to two places and the
  // month as three capitals.
  set_day_code(0);
  set_month_code(3);
  set_date_code(0);
}

// Parts are found in any order and the first that fits is kept, so a range gives its first date
// and 12/31/1850 gives day 12 and no month. Months are known by three letters or the full English
// name, in either case; "Sept" is neither. The 45 is not taken as a year. Numbers and words that
// are too long are skipped whole, and reading goes on after them.
TEST(DateReading, PartsOfDateTexts) {
  struct Case {
    const char* text;
    int day, month, year;
  } cases[] = {
      {"2 JAN 1850", 2, 1, 1850},
      {"ABT 1850", 0, 0, 1850},
      {"JAN 1850 3", 3, 1, 1850},
      {"12/31/1850", 12, 0, 1850},
      {"5 MAY 45", 5, 5, 0},
      {"bet 3 december 1700 and 5 june 1710", 3, 12, 1700},
      {"June 1900", 0, 6, 1900},
      {"Sept 1900", 0, 0, 1900},
      {"2JAN1850", 2, 1, 1850},
      {"  \t\r\n 07 FEB 0999", 7, 2, 999},
      {"1 JAN 123456", 1, 1, 123456},
      {"1 JAN 1234567890123456789012345678901234567890 1900", 1, 1, 1900},
      {"JANUARYJANUARYJANUARYJANUARYJANUARY 3 1900", 3, 0, 1900},
      {"\303\251t\303\251 14 juillet 1789", 14, 0, 1789},
      {"", 0, 0, 0},
  };
  for (const Case& k : cases) {
    DateParts p = extract_date(k.text);
    EXPECT_EQ(p.day, k.day) << k.text;
    EXPECT_EQ(p.month, k.month) << k.text;
    EXPECT_EQ(p.year, k.year) << k.text;
  }
}

TEST(DateReading, Formats) {
  struct Case {
    // These are the codes for the format, not the parts of a date.
    const char* text;
    int day, month, date;
    const char* out;
  } cases[] = {
      {"2 JAN 1850", 0, 3, 0, " 2 JAN 1850"},
      {"ABT 1850", 0, 3, 0, "       1850"},
      {"2 JAN 1850", 1, 1, 3, "02/01/1850"},
      {"2 JAN 1850", 1, 1, 2, "01/02/1850"},
      {"2 JAN 1850", 2, 4, 1, "Jan 2, 1850"},
      {"JAN 1850", 2, 4, 1, "Jan 1850"},
      {"2 JAN 1850", 0, 3, 8, "1850 JAN  2"},
      {"JAN 1850", 2, 3, 0, "JAN 1850"},
      {"JAN 1850", 0, 3, 0, "   JAN 1850"},
      {"12 SEP 1850", 2, 5, 0, "12 SEPTEMBER 1850"},
      {"12 SEP 1850", 2, 6, 0, "12 September 1850"},
      {"12 SEP 1850", 1, 0, 4, " 9-12-1850"},
      {"2 SEP 1850", 1, 1, 5, "02-09-1850"},
      {"2 SEP 1850", 2, 2, 6, "921850"},
      {"2 SEP 1850", 2, 2, 7, "291850"},
      {"2 SEP 1850", 1, 1, 9, "1850/09/02"},
      {"2 SEP 1850", 1, 1, 10, "1850-09-02"},
      {"2 SEP 1850", 1, 1, 11, "18500902"},
      {"1850", 2, 2, 9, "1850//"},
      {"1850", 2, 2, 8, "1850"},
      {"SEP", 2, 2, 0, "9 "},
      {"3 SEP", 1, 4, 8, " Sep 03"},
      {"1850", 1, 1, 2, "  /  /1850"},
      {"2 JAN 1850", 7, 3, 0, "JAN 1850"},
      {"2 JAN 1850", 0, 9, 12, ""},
      {"1 JAN 1234567", 2, 3, 0, "1 JAN 1234567"},
  };
  // The year code is 1 throughout. A missing day or month keeps its columns or separators under
  // some codes, so "1850" with date code 9 gives "1850//". Date code 12 gives an empty text, and
  // day code 7 drops the day.
  for (const Case& k : cases)
    EXPECT_EQ(format_date(k.text, k.day, k.month, 1, k.date), k.out)
        << k.text << " " << k.day << "," << k.month << "," << k.date;
}

class DateBuiltins : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    default_codes();
    put_family();
  }
  // The codes and the clock outlast a test, so both are put back here, even when an expectation
  // has failed.
  void TearDown() override {
    default_codes();
    set_date_clock(nullptr);
    FamilyTest::TearDown();
  }
};

// The cases depend on their order, because the codes set by one program hold for the next. The
// last case sets none and still gets "2  1 1850". A code of -1 is brought to 0, so the month is a
// number padded with a blank.
TEST_F(DateBuiltins, EventDates) {
  expect_cases({
      {"date(birth(indi(\"I1\"))) \"|\" year(birth(indi(\"I1\"))) \"|\" stddate(birth(indi(\"I1\"))) \"|\" stddate(birth(indi(\"I2\")))",
       "2 JAN 1850|1850| 2 JAN 1850|       1855"},
      {"date(death(indi(\"I2\"))) year(x) stddate(death(indi(\"I2\"))) date(birth(indi(\"I3\"))) stddate(0)", ""},
      {"dayformat(2) monthformat(6) dateformat(1) stddate(birth(indi(\"I1\"))) \"|\" stddate(marriage(fam(\"F1\")))",
       "January 2, 1850|    1875"},
      {"dayformat(7) monthformat(neg(1)) dateformat(neg(1)) stddate(birth(indi(\"I1\")))", "2  1 1850"},
      {"stddate(birth(indi(\"I1\")))", "2  1 1850"},
  });
}

// The event and its DATE line both serve. A node without a date sets the three variables to 0,
// overwriting the 5 in d. Nothing is an error here, unlike for date and year, which then write
// nothing.
TEST_F(DateBuiltins, ExtractDate) {
  expect_cases({
      {"extractdate(child(birth(indi(\"I1\"))), d, m, y) d(d) \",\" d(m) \",\" d(y)", "2,1,1850"},
      {"extractdate(baptism(indi(\"I2\")), d, m, y) d(d) \",\" d(m) \",\" d(y)", "3,3,1855"},
      {"set(d, 5) extractdate(inode(indi(\"I3\")), d, m, y) d(d) d(m) d(y) extractdate(child(inode(indi(\"I3\"))), d, m, y) d(d)", "0000"},
  });
  expect_error("extractdate(death(indi(\"I2\")), d, m, y)", "argument 1 of `extractdate' must not be nothing.");
  expect_error("extractdate(birth(indi(\"I1\")), d, 1, y)", "argument 3 of `extractdate' must be a variable.");
}

// The first number is midnight, to which twenty hours are added, late enough for a zone to the
// east to be in the next day.
std::time_t fifth_of_january() { return 1767571200 + 3600 * 20; }  // 5 JAN 2026, 20:00 UTC

TEST_F(DateBuiltins, Today) {
  const char* tz = std::getenv("TZ");
  // The value is copied because the pointer from getenv may not survive the setenv below.
  const std::string old_tz = tz ? tz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  set_date_clock(fifth_of_january);
  expect_cases({{"set(t, gettoday()) tag(t) \"|\" date(t) \"|\" stddate(t) \"|\" year(t)", "EVEN|5 JAN 2026| 5 JAN 2026|2026"}});
  // Nine hours east of Greenwich it is already the sixth.
  setenv("TZ", "JST-9", 1);
  // The sign in a POSIX zone is reversed, so JST-9 lies nine hours ahead: 20:00 becomes 05:00 on
  // the sixth.
  tzset();
  expect_cases({{"date(gettoday())", "6 JAN 2026"}});
  // An unset TZ and an empty one can mean different zones, so a variable that was not there is
  // removed, not set to an empty text.
  if (tz)
    setenv("TZ", old_tz.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
