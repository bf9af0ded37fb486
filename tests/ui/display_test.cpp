// The texts of the person, family, pedigree and list displays, built
// without a terminal.
#include "ui/display.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "gedlib/cache.h"
#include "gedlib/indiseq.h"
#include "support/session.h"
#include "support/strings.h"
#include "tests/ui/family_db.h"
#include "ui/text_width.h"

namespace {

using Rows = std::vector<std::string>;

class Display : public FamilyDb {
 protected:
  void SetUp() override {
    FamilyDb::SetUp();
    load(smiths_ged);
  }
};

TEST_F(Display, PersonWithParentsSpousesAndChildren) {
  EXPECT_EQ(person_rows(key_to_indi("I1"), 11),
            smiths_john_rows);
  EXPECT_EQ(Solen, 5);
}

TEST_F(Display, EventsAndHeads) {
  struct Case {
    const char* key;
    Rows want;  // the person's five lines
  };
  const Case cases[] = {
      // No events and no parents.
      {"I7", {"person: William SMITH (I7)", "  born:", "  died:", "  father:", "  mother:"}},
      // Christening and burial stand in for birth and death.
      {"I5", {"person: Eve BROWN (I5)", "  bapt: 1899.", "  buri: 1970, Dover.", "  father:",
              "  mother:"}},
      // A REFN value stands for the key.
      {"I8", {"person: Sarah LEE (SL-1)", "  born:", "  died:", "  father:", "  mother:"}},
  };
  for (const Case& c : cases) {
    Rows rows = person_rows(key_to_indi(c.key), 5);
    EXPECT_EQ(rows, c.want) << c.key;
  }
}

TEST_F(Display, SpouseLinesFollowTheSex) {
  // A woman's spouse lines name the husbands.
  Rows mary = person_rows(key_to_indi("I2"), 11);
  ASSERT_EQ(mary.size(), 8u);
  EXPECT_EQ(mary[5], "  spouse: John SMITH, m. 1920, Salem. (I1)");
  // So do those of a person whose sex is not known, even when that person
  // is the husband.
  load("0 @I20@ INDI\n1 NAME Pat /Roe/\n1 FAMS @F20@\n"
       "0 @I21@ INDI\n1 NAME Kim /Roe/\n1 SEX F\n1 FAMS @F20@\n"
       "0 @F20@ FAM\n1 HUSB @I20@\n1 WIFE @I21@\n");
  const std::string pat_line = "  spouse: Pat ROE (" + key("I20") + ")";
  Rows pat = person_rows(indi("I20"), 11);
  ASSERT_EQ(pat.size(), 6u);
  EXPECT_EQ(pat[5], pat_line);
  Rows kim = person_rows(indi("I21"), 11);
  EXPECT_EQ(kim[5], pat_line);
}

TEST_F(Display, HowManySpouseAndChildLinesEachScreenShows) {
  // Three families of three children each: twelve lines.
  std::string ged = "0 @I30@ INDI\n1 NAME Adam /Many/\n1 SEX M\n";
  for (int f = 1; f <= 3; ++f) ged += strprintf("1 FAMS @F3%d@\n", f);
  for (int f = 1; f <= 3; ++f) {
    ged += strprintf("0 @I3%d0@ INDI\n1 NAME Wife%d /W/\n1 SEX F\n1 FAMS @F3%d@\n", f, f, f);
    ged += strprintf("0 @F3%d@ FAM\n1 HUSB @I30@\n1 WIFE @I3%d0@\n", f, f);
    for (int c = 1; c <= 3; ++c) ged += strprintf("1 CHIL @I3%d%d@\n", f, c);
    for (int c = 1; c <= 3; ++c)
      ged += strprintf("0 @I3%d%d@ INDI\n1 NAME Kid%d%d /Many/\n1 FAMC @F3%d@\n", f, c, f, c, f);
  }
  load(ged);
  NODE adam = indi("I30");
  EXPECT_EQ(person_rows(adam, 11).size(), 11u);  // the person screen: 6 of 12
  EXPECT_EQ(Solen, 12);
  Rows tandem = person_rows(adam, 6);  // the tandem and list screens: 1
  ASSERT_EQ(tandem.size(), 6u);
  EXPECT_EQ(tandem[5], "  spouse: Wife1 W (" + key("I310") + ")");
  Rows all = person_rows(adam, 5 + 12);
  EXPECT_EQ(all[9], "  spouse: Wife2 W (" + key("I320") + ")");
  EXPECT_EQ(all[16], "    child: Kid33 MANY (" + key("I333") + ")");
}

TEST_F(Display, AtMostThirtySpouseAndChildLines) {
  std::string ged = "0 @I40@ INDI\n1 NAME Big /Family/\n1 SEX F\n1 FAMS @F40@\n"
                    "0 @F40@ FAM\n1 WIFE @I40@\n";
  for (int c = 1; c <= 40; ++c) ged += strprintf("1 CHIL @I4%02d@\n", c);
  for (int c = 1; c <= 40; ++c)
    ged += strprintf("0 @I4%02d@ INDI\n1 NAME Child%d /Family/\n1 FAMC @F40@\n", c, c);
  load(ged);
  person_rows(indi("I40"), 11);
  EXPECT_EQ(Solen, MAXOTHERS);  // no husband: 30 child lines
  EXPECT_EQ(Sothers[29], "    child: Child30 FAMILY (" + key("I430") + ")");
  long_family_rows(fam("F40"), 13);
  EXPECT_EQ(Solen, MAXOTHERS);
}

TEST_F(Display, LongFamily) {
  EXPECT_EQ(long_family_rows(key_to_fam("F1"), 13),
            smiths_f1_rows);
  // The wife's christening and burial heads have one leading blank.
  Rows f2 = long_family_rows(key_to_fam("F2"), 13);
  ASSERT_EQ(f2.size(), 8u);
  EXPECT_EQ(f2[4], " bapt: 1899.");
  EXPECT_EQ(f2[5], " buri: 1970, Dover.");
  EXPECT_EQ(f2[6], "married:");
  // Identifiers of a family and its persons from their REFN values.
  EXPECT_EQ(long_family_rows(key_to_fam("F3"), 7)[0], "father: William SMITH (I7) (FAM-3)");
  EXPECT_EQ(long_family_rows(key_to_fam("F3"), 7)[3], "mother: Sarah LEE (SL-1)");
}

TEST_F(Display, FamilyWithoutSpouses) {
  EXPECT_EQ(long_family_rows(key_to_fam("F4"), 13),
            (Rows{"father: (F4)", "  born:", "  died:", "mother:", "  born:", "  died:",
                  "married:", "   child: Dan DOE (I9)"}));
}

TEST_F(Display, ShortFamily) {
  EXPECT_EQ(short_family_rows(key_to_fam("F1"), 6),
            (Rows{"father: John SMITH (I1) (F1)",
                  "  born: 3 MAR 1891, Boston, Suffolk, Massachusetts.",
                  "mother: Mary JONES (I2)",
                  "  born: 1895.",
                  "married: 1920, Salem.",
                  "   child: Ann SMITH, b. 1921. (I3)"}));
}

TEST_F(Display, PersonSummaries) {
  struct Case {
    const char* indi;
    const char* fam;
    const char* want;
  };
  const Case cases[] = {
      // Without a family each event is cut to 20 characters.
      {"I1", nullptr, "John SMITH, b. 1891, Massachuset, d. 1960. (I1)"},
      {"I5", nullptr, "Eve BROWN, bap. 1899., bur. 1970, Dover. (I5)"},
      {"I1", "F1", "John SMITH, m. 1920, Salem. (I1)"},
      {"I5", "F2", "Eve BROWN, cb. 1931. (I5)"},
      // No marriage and no child's birth: the person's own first event.
      {"I1", "F4", "John SMITH, b. 1891, Massachusetts. (I1)"},
      {"I8", nullptr, "Sarah LEE (SL-1)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(person_display(key_to_indi(c.indi), c.fam ? key_to_fam(c.fam) : nullptr), c.want)
        << c.indi;
  EXPECT_EQ(person_display(nullptr, nullptr), "");
}

TEST_F(Display, LongTextsAreCut) {
  const std::string given(70, 'G');
  const std::string refn(70, 'R');
  load("0 @I50@ INDI\n1 NAME " + given + " /Long/\n1 REFN " + refn + "\n1 SEX M\n1 FAMS @F50@\n"
       "0 @I51@ INDI\n1 NAME Wilma /Short/\n1 SEX F\n1 FAMS @F50@\n"
       "0 @F50@ FAM\n1 REFN " + refn + "\n1 HUSB @I50@\n1 WIFE @I51@\n");
  NODE longp = indi("I50");
  init_display_indi(longp);
  EXPECT_LE(Spers.size(), 79u);
  EXPECT_EQ(Spers.substr(0, 8), "person: ");
  EXPECT_LE(person_display(longp, nullptr).size(), 66u);
  init_display_indi(indi("I51"));
  EXPECT_EQ(Sothers[0].size(), 10u + 66u);  // "  spouse: " and a summary cut to 66
  // Identifiers longer than the whole line leave a few letters of the
  // name (shortened as names are), and the line is cut to its row.
  Rows lines = long_family_rows(fam("F50"), 7);
  EXPECT_EQ(lines[0].substr(0, 16), "father: G LONG (");
  EXPECT_LE(lines[0].size(), 78u);
  for (const std::string& r : person_rows(longp, 11)) EXPECT_LE(r.size(), 78u);
}

TEST_F(Display, CutsKeepWholeCharacters) {
  if (!std::setlocale(LC_ALL, "C.UTF-8")) GTEST_SKIP() << "no UTF-8 locale";
  std::string name;
  for (int i = 0; i < 45; ++i) name += "\xc3\xa9";  // é
  load("0 @I60@ INDI\n1 NAME " + name + " /\xc3\x89t\xc3\xa9/\n1 SEX M\n");
  for (const std::string& r : person_rows(indi("I60"), 5)) {
    EXPECT_EQ(utf8_prefix_len(r, r.size()), r.size()) << r;
    EXPECT_LE(text_width(r), 78);
  }
  const std::string s = person_display(indi("I60"), nullptr);
  EXPECT_EQ(utf8_prefix_len(s, s.size()), s.size());
  std::setlocale(LC_ALL, "C");
}

TEST_F(Display, PersonWithoutName) {
  // The import refuses such a record; a damaged database may hold one.
  ASSERT_TRUE(store_record("I70", "0 @I70@ INDI\n1 NAME\n1 FAMS @F1@\n"));
  EXPECT_EQ(person_rows(key_to_indi("I70"), 5)[0], "person: NO NAME (I70)");
  EXPECT_EQ(person_display(key_to_indi("I70"), key_to_fam("F1")), "NO NAME, m. 1920, Salem. (I70)");
}

TEST_F(Display, Pedigree) {
  const std::string none = "------------";
  auto at = [](int blanks, const std::string& entry) {
    return " " + std::string(static_cast<std::size_t>(blanks), ' ') + entry;
  };
  Rows want = {at(18, none), at(12, "William SMITH [-] (I7)"), at(18, none),
               at(6, "John SMITH [1891-1960] (I1)"), at(18, none), at(12, "Sarah LEE [-] (SL-1)"),
               at(18, none), at(0, "Ann SMITH [1921-] (I3)"), at(18, none), at(12, none),
               at(18, none), at(6, "Mary JONES [1895-] (I2)"), at(18, none), at(12, none),
               at(18, none)};
  EXPECT_EQ(pedigree_rows(key_to_indi("I3")), want);
  // Without identifiers (-k) the years stand in parentheses.
  keyflag = 0;
  Rows rows = pedigree_rows(key_to_indi("I3"));
  EXPECT_EQ(rows[3], at(6, "John SMITH (1891-1960)"));
  EXPECT_EQ(rows[7], at(0, "Ann SMITH (1921-)"));
  EXPECT_EQ(rows[0], at(18, none));
  // Christening and burial years stand in for birth and death.
  EXPECT_EQ(indi_to_ped_fix(key_to_indi("I5"), 52), "Eve BROWN (1899-1970)");
  EXPECT_EQ(indi_to_ped_fix(nullptr, 52), none);
}

TEST_F(Display, ListRowsWithMarkAndCurrent) {
  IndiseqPtr seq = create_indiseq();
  for (const char* k : {"I1", "I2", "I8"}) append_indiseq(seq.get(), k, "", SeqValue(), true);
  EXPECT_EQ(list_rows(seq.get(), 0, 1, 0),
            (Rows{" x John SMITH (I1)", "  >Mary JONES (I2)", "   Sarah LEE (SL-1)"}));
  EXPECT_EQ(list_rows(seq.get(), 1, 2, 2), (Rows{"   Mary JONES (I2)", " x>Sarah LEE (SL-1)"}));
  // At most 13 rows, from top.
  for (int i = 0; i < 17; ++i) append_indiseq(seq.get(), "I3", "", SeqValue(), true);
  Rows rows = list_rows(seq.get(), 5, 5, -1);
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows[0], "  >Ann SMITH (I3)");
  EXPECT_EQ(list_rows(seq.get(), 15, 19, -1).size(), 5u);
}

TEST_F(Display, ListRowsStopBeforeTheRule) {
  load("0 @I80@ INDI\n1 NAME " + std::string(60, 'N') + " /Wide/\n1 REFN " +
       std::string(60, 'R') + "\n");
  IndiseqPtr seq = create_indiseq();
  append_indiseq(seq.get(), key("I80"), "", SeqValue(), true);
  Rows rows = list_rows(seq.get(), 0, 0, -1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].size(), 51u);
}

TEST_F(Display, NullRecordsAreAFatalStop) {
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_DEATH(init_display_indi(nullptr), "");
  EXPECT_DEATH(init_display_fam(nullptr), "");
}

}  // namespace
