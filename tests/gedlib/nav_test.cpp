// Navigation between persons and families, event texts and person
// descriptions, on a scratch database.
#include "gedlib/nav.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "gedlib/translat.h"
#include "gedlib/valtab.h"
#include "support/strings.h"
#include "tests/gedlib/nav_db.h"

namespace {

// Strips the at signs from the record's cross-reference so that results compare with plain keys. A
// null node becomes the text "null", so an expected absence is checked with the same comparison,
// and a failure prints which record came instead.
std::string key_of(NODE node) { return node ? rmvat(node->n_xref) : std::string("null"); }

// Adds nothing to NavDb but a suite name of its own. The alias gives the same fixture a second
// name ending in DeathTest, and GoogleTest runs suites with that ending before the others.
class Nav : public NavDb {};
using NavDeathTest = Nav;

TEST_F(Nav, LinksLeadToTheRecordsTheyName) {
  put_smiths();
  NODE john = key_to_indi("I1"), ann = key_to_indi("I3");
  NODE f1 = key_to_fam("F1");
  EXPECT_EQ(key_of(indi_to_famc(ann)), "F1");
  EXPECT_EQ(key_of(indi_to_famc(john)), "null");
  EXPECT_EQ(key_of(fam_to_husb(f1)), "I1");
  EXPECT_EQ(key_of(fam_to_wife(f1)), "I2");
  EXPECT_EQ(key_of(fam_to_first_chil(f1)), "I3");
  EXPECT_EQ(key_of(fam_to_last_chil(f1)), "I4");
  EXPECT_EQ(key_of(indi_to_fath(ann)), "I1");
  EXPECT_EQ(key_of(indi_to_moth(ann)), "I2");
  // John's record has no FAMC line, so there is no family in which to look for a father; the same
  // holds for his siblings below.
  EXPECT_EQ(key_of(indi_to_fath(john)), "null");
  EXPECT_EQ(key_of(indi_to_next_sib(ann)), "I4");
  EXPECT_EQ(key_of(indi_to_prev_sib(key_to_indi("I4"))), "I3");
  EXPECT_EQ(key_of(indi_to_prev_sib(ann)), "null");
  EXPECT_EQ(key_of(indi_to_next_sib(key_to_indi("I4"))), "null");
  EXPECT_EQ(key_of(indi_to_next_sib(john)), "null");
  // fam_to_spouse_line gives a line inside the family record, not a person, so link_key has to
  // take the key out of it before key_to_indi can fetch the record. The condition keeps a null
  // line away from link_key. John himself is passed over, which leaves the WIFE line.
  EXPECT_EQ(key_of(fam_to_spouse_line(f1, john) ? key_to_indi(link_key(fam_to_spouse_line(f1, john)))
                                                : nullptr),
            "I2");
  EXPECT_EQ(link_key(fam_to_spouse_line(f1, key_to_indi("I2"))), "I1");
}

TEST_F(Nav, NullArgumentsAndMissingLinesGiveNull) {
  // The braced list compiles only while all these functions have the same signature, one NODE in
  // and one NODE out. A function with more parameters, such as fam_to_spouse_line, needs a line of
  // its own below.
  for (auto f : {indi_to_famc, fam_to_husb, fam_to_wife, fam_to_first_chil, fam_to_last_chil,
                 indi_to_fath, indi_to_moth, indi_to_prev_sib, indi_to_next_sib})
    EXPECT_EQ(f(nullptr), nullptr);
  // A family without husband, wife or children, a person without sex.
  put_all({"0 @F1@ FAM|1 MARR", "0 @I1@ INDI|1 FAMS @F1@"});
  NODE fam = key_to_fam("F1");
  EXPECT_EQ(fam_to_husb(fam), nullptr);
  EXPECT_EQ(fam_to_wife(fam), nullptr);
  EXPECT_EQ(fam_to_first_chil(fam), nullptr);
  EXPECT_EQ(fam_to_last_chil(fam), nullptr);
  // I1 names F1 in its FAMS line, but F1 has neither HUSB nor WIFE. The spouse is sought in the
  // family's lines, so the link from the person's side does not help.
  EXPECT_EQ(fam_to_spouse_line(fam, key_to_indi("I1")), nullptr);
  EXPECT_EQ(fam_to_spouse_line(nullptr, key_to_indi("I1")), nullptr);
}

TEST_F(Nav, FamilyOfBirthIsTheFirstFamc) {
  put_all({
      "0 @I1@ INDI|1 NAME A /B/|1 FAMC @F1@|1 FAMC @F2@",
      "0 @I2@ INDI|1 NAME Dad /One/|1 FAMS @F1@",
      "0 @I3@ INDI|1 NAME Dad /Two/|1 FAMS @F2@",
      "0 @I4@ INDI|1 NAME Sis /B/|1 FAMC @F2@",
      "0 @I5@ INDI|1 NAME Bro /B/|1 FAMC @F1@",
      "0 @F1@ FAM|1 HUSB @I2@|1 CHIL @I1@|1 CHIL @I5@|1 CHIL @I1@",
      "0 @F2@ FAM|1 HUSB @I3@|1 CHIL @I4@|1 CHIL @I1@",
  });
  NODE a = key_to_indi("I1");
  // I1 has two FAMC lines, F1 and then F2. The father is I2 from F1 and not I3 from F2; F1 has no
  // WIFE, and the mother is not made up from the second family.
  EXPECT_EQ(key_of(indi_to_fath(a)), "I2");
  EXPECT_EQ(key_of(indi_to_moth(a)), "null");
  // Listed twice: found at its first listing.
  EXPECT_EQ(key_of(indi_to_prev_sib(a)), "null");
  // F1 lists I1, I5, I1. The search stops at the first I1, so the next child is I5 and there is
  // none before. Had F2 been used, the previous sibling would be I4.
  EXPECT_EQ(key_of(indi_to_next_sib(a)), "I5");
  // The last child is simply the last CHIL line, so the repeated I1 is returned here although it
  // is also the first child.
  EXPECT_EQ(key_of(fam_to_last_chil(key_to_fam("F1"))), "I1");
}

TEST_F(Nav, KeyNumbersAndIdentifiers) {
  // The number is the run of digits after the first character: "I12x4" stops at the x and gives
  // 12, and leading zeros do not count. Without digits the result is 0. A number too large for an
  // int is held at 999999999 rather than wrapping round.
  struct Case {
    const char* key;
    int num;
  } cases[] = {{"I12", 12}, {"F3", 3}, {"I", 0}, {"", 0}, {"I12x4", 12},
               {"I0000000000000123", 123}, {"I99999999999999", 999999999}};
  for (const auto& c : cases) EXPECT_EQ(key_number(c.key), c.num) << c.key;

  // I1 shows that the first of two REFN values wins. I2 has an empty REFN before a filled one: the
  // second is not tried, and the record's own key is used, as for I3, which has no REFN.
  put_all({"0 @I1@ INDI|1 NAME A /B/|1 REFN smith-1|1 REFN other", "0 @I2@ INDI|1 REFN|1 REFN x",
           "0 @I3@ INDI|1 NAME C /D/"});
  EXPECT_EQ(key_of_record(key_to_indi("I1")), "smith-1");
  EXPECT_EQ(key_of_record(key_to_indi("I2")), "I2");  // the first REFN line has no value
  EXPECT_EQ(key_of_record(key_to_indi("I3")), "I3");
}

// F9 and I7 are named by links but are not stored, so following either link must stop the program.
// EXPECT_DEATH runs its statement in a child process and matches that process's stderr, so the
// patterns name the source file but leave the line number open.
TEST_F(NavDeathTest, BrokenLinksAndNullRecordsAreFatal) {
  put_all({"0 @I1@ INDI|1 NAME A /B/|1 FAMC @F9@", "0 @F1@ FAM|1 HUSB @I1@|1 CHIL @I7@"});
  StderrPort err;
  // The fatal text has to reach stderr to be matched, which is what StderrPort does with all it is
  // given. Since err is a local, the fixture's port must be put back before the test returns, or
  // the session would keep a pointer to a dead object.
  set_user_port(&err);
  EXPECT_DEATH(indi_to_famc(key_to_indi("I1")), "FATAL: cache.cpp: line [0-9]+");
  EXPECT_DEATH(fam_to_first_chil(key_to_fam("F1")), "FATAL: cache.cpp: line [0-9]+");
  int n = 0;
  EXPECT_DEATH(get_child_strings(key_to_fam("F1"), &n, nullptr), "FATAL: cache.cpp: line [0-9]+");
  EXPECT_DEATH(key_of_record(nullptr), "FATAL: nav.cpp: line [0-9]+");
  set_user_port(&port);
}

// ---------------------------------------------------------------------
// Dates, places and events

TEST(ShortenDate, YearIsTheFirstRunOfThreeOrFourDigits) {
  // A run of digits counts as a whole: 12345 is not cut to 1234, and the 19 in "19 1776" is passed
  // over for the next run. A letter may follow directly, and a leading zero stays, as in 0850. A
  // bare "850" gives no year, though "ABT 850" does.
  struct Case {
    const char* date;
    const char* year;  // null for none
  } cases[] = {
      {"12 JAN 1900", "1900"}, {"ABT 850", "850"},        {"1 JAN 12345", nullptr},
      {"BET 1850 AND 1860", "1850"}, {"1/2/03", nullptr}, {"3 MAR 19011", nullptr},
      {"850", nullptr},        {"", nullptr},             {"12345678 1901", "1901"},
      {"19 1776", "1776"},     {"ABT   0850x", "0850"},   {"no digits at all", nullptr},
  };
  for (const auto& c : cases) {
    auto year = shorten_date(c.date);
    if (c.year)
      EXPECT_EQ(year.value_or("null"), c.year) << c.date;
    else
      EXPECT_FALSE(year) << c.date << " gave " << *year;
  }
  // A run far longer than a year is skipped to its end, however long it is, and the search goes on
  // behind it.
  EXPECT_EQ(shorten_date(std::string(100000, '1') + " 1901").value_or("null"), "1901");
}

TEST(ShortenPlace, LastPartThroughTheAbbreviations) {
  // placabbvs is a global that shorten_plac reads, so the table must be taken away again at the
  // end or later tests would see shortened places.
  placabbvs = std::make_unique<StringTable>();
  placabbvs->insert("Massachusetts", "MA");
  // Blanks after the last comma are skipped before the lookup, so three of them still lead to MA.
  // Blanks at the end are kept and take part in the lookup, so "Massachusetts " finds no entry and
  // comes back as it is.
  struct Case {
    const char* place;
    const char* result;
  } cases[] = {
      {"Boston, Suffolk, Massachusetts", "MA"},
      {"Boston, Suffolk,   Massachusetts", "MA"},
      {"Paris, France", "France"},
      {"Paris", "Paris"},
      {"Massachusetts", "MA"},
      {"Boston, ", "Boston, "},  // nothing after the last comma: the whole place
      {"Boston,", "Boston,"},
      {"", ""},
      {"Springfield, Massachusetts ", "Massachusetts "},
  };
  for (const auto& c : cases) EXPECT_EQ(shorten_plac(c.place), c.result) << c.place;
  placabbvs.reset();
  // With no table at all the last part is returned unshortened; a null placabbvs is a valid state.
  EXPECT_EQ(shorten_plac("Boston, Suffolk, Massachusetts"), "Massachusetts");
}

class Events : public Nav {
 protected:
  // The tree of one event line with its sub-lines.
  NODE event(const std::string& lines) {
    // Replacing tree_ frees the tree of the call before, so a NODE from an earlier event() must
    // not be used after the next one. The event line is the first child of the person line, and
    // its n_parent leads back to the person.
    tree_.reset(string_to_node("0 @I1@ INDI\n1 BIRT\n" + lines));
    return tree_->n_child;
  }
  NodePtr tree_;
};

TEST_F(Events, EventTexts) {
  // The long form joins the first DATE and the first PLAC with a comma; the short form puts each
  // through its shortening first. A part that yields nothing drops out with its comma, so "1/2/03"
  // with Rome gives "Rome". When both drop out there is no value, which differs from an empty
  // text.
  struct Case {
    const char* lines;
    bool shrt;
    const char* text;  // null for none
  } cases[] = {
      {"2 DATE 3 MAR 1901\n2 PLAC Boston, Suffolk, Massachusetts\n", false,
       "3 MAR 1901, Boston, Suffolk, Massachusetts"},
      {"2 DATE 3 MAR 1901\n2 PLAC Boston, Suffolk, Massachusetts\n", true, "1901, Massachusetts"},
      {"2 DATE 3 MAR 1901\n", false, "3 MAR 1901"},
      {"2 PLAC Boston\n", true, "Boston"},
      {"2 PLAC Boston, \n", true, "Boston,"},  // trailing blanks go when the line is read
      {"2 DATE 1/2/03\n", true, nullptr},
      {"2 DATE 1/2/03\n2 PLAC Rome\n", true, "Rome"},
      {"2 DATE\n2 PLAC Rome\n2 DATE 1900\n", false, "Rome"},  // only the first DATE counts
      {"2 NOTE nothing\n", false, nullptr},
      {"", false, nullptr},
      {"2 PLAC Paris\n2 PLAC Rome\n", false, "Paris"},
  };
  for (const auto& c : cases) {
    auto text = event_to_string(event(c.lines), nullptr, c.shrt);
    if (c.text)
      EXPECT_EQ(text.value_or("null"), c.text) << c.lines;
    else
      EXPECT_FALSE(text) << c.lines;
  }
  EXPECT_FALSE(event_to_string(nullptr, nullptr, false));
}

TEST_F(Events, DateAndPlaceAlone) {
  NODE e = event("2 DATE 3 MAR 1901\n2 PLAC Boston, Suffolk, Massachusetts\n");
  EXPECT_EQ(event_to_date(e, nullptr, false).value_or("null"), "3 MAR 1901");
  EXPECT_EQ(event_to_date(e, nullptr, true).value_or("null"), "1901");
  EXPECT_EQ(event_to_plac(e, false).value_or("null"), "Boston, Suffolk, Massachusetts");
  EXPECT_EQ(event_to_plac(e, true).value_or("null"), "Massachusetts");
  NODE none = event("2 NOTE x\n");
  EXPECT_FALSE(event_to_date(none, nullptr, false));
  EXPECT_FALSE(event_to_plac(none, false));
  // The date exists, but the short form asks for a year and "1/2/03" has none, so nothing is
  // returned rather than the full date.
  EXPECT_FALSE(event_to_date(event("2 DATE 1/2/03\n"), nullptr, true));
  EXPECT_FALSE(event_to_date(nullptr, nullptr, false));
}

TEST_F(Events, TextsGoThroughTheTranslationTable) {
  bool err = false;
  auto tt = init_map_from_str("Boston\tBOS\n1901\tnineteen-one\n", MINDS, &err);
  ASSERT_TRUE(tt);
  NODE e = event("2 DATE 1901\n2 PLAC Boston\n");
  // Both parts come out translated when they are asked for as one text. event_to_plac takes no
  // table, so the same place asked for alone stays as recorded.
  EXPECT_EQ(event_to_string(e, tt.get(), false).value_or("null"), "nineteen-one, BOS");
  EXPECT_EQ(event_to_date(e, tt.get(), false).value_or("null"), "nineteen-one");
  EXPECT_EQ(event_to_plac(e, false).value_or("null"), "Boston");  // places are not translated
}

TEST_F(Events, LongDatesAndPlacesAreBounded) {
  // Longer than any line read from text: such values arise in trees built
  // in memory.
  NODE e = event("");
  // The two lines are linked by hand: create_node is given the parent, but the sibling and child
  // pointers are set here. Once e points to the date, both belong to the tree held by tree_.
  NODE date = create_node("", "DATE", std::string(2000, '9') + " 1901", e);
  date->n_sibling = create_node("", "PLAC", std::string(3000, 'x'), e);
  e->n_child = date;
  auto text = event_to_string(e, nullptr, false);
  ASSERT_TRUE(text);
  // The date alone has 2005 characters, so the text stops at its bound of 511 before the place is
  // reached.
  EXPECT_EQ(text->size(), 511u);
  auto shrt = event_to_string(e, nullptr, true);
  ASSERT_TRUE(shrt);
  // The run of 2000 nines is no year, so 1901 is found behind it. "1901, " takes 6 characters and
  // the place fills the other 505 up to 511.
  EXPECT_EQ(shrt->substr(0, 6), "1901, ");
  EXPECT_EQ(shrt->size(), 511u);
  auto head = indi_to_event(tree_.get(), nullptr, "BIRT", std::string(600, 'h'), 2000, false);
  ASSERT_TRUE(head);
  // The bound of 511 applies to the event text and not to the heading in front of it. With 600 for
  // the heading and 1 for the closing full stop the sum is 1112, well below the 2000 allowed.
  EXPECT_EQ(head->size(), 600u + 511u + 1u);
}

TEST_F(Events, EventOfARecord) {
  NODE e = event("2 DATE 3 MAR 1901\n2 PLAC Boston, Suffolk, Massachusetts\n");
  NODE indi = e->n_parent;
  EXPECT_EQ(indi_to_event(indi, nullptr, "BIRT", "b. ", 70, true).value_or("null"),
            "b. 1901, Massachusetts.");
  // The length covers the heading too: "b. " takes 3 of the 10 characters and "1901, M" the other
  // 7. The full stop falls to the cut like any other character.
  EXPECT_EQ(indi_to_event(indi, nullptr, "BIRT", "b. ", 10, true).value_or("null"), "b. 1901, M");
  // A length of 0 gives an empty text that is still a value. A missing event or a null person,
  // below, gives no value at all.
  EXPECT_EQ(indi_to_event(indi, nullptr, "BIRT", "b. ", 0, true).value_or("null"), "");
  EXPECT_FALSE(indi_to_event(indi, nullptr, "DEAT", "d. ", 70, true));
  EXPECT_FALSE(indi_to_event(nullptr, nullptr, "BIRT", "b. ", 70, true));
  // A text that ends in a full stop gets no second one.
  NODE dotted = event("2 PLAC St. Louis, Mo.\n");
  EXPECT_EQ(indi_to_event(dotted->n_parent, nullptr, "BIRT", "b. ", 70, true).value_or("null"),
            "b. Mo.");
}

TEST_F(Events, CutsNeverSplitACharacter) {
  // "b. Éééé.": every length from 0 to its whole keeps whole characters.
  NODE e = event("2 PLAC \xc3\x89\xc3\xa9\xc3\xa9\xc3\xa9\n");
  // The letters after "b. " take two bytes each, so the whole is 3 + 8 + 1 = 12 bytes. A length of
  // 4 would end inside the first letter, so the text falls back to the 3 bytes before it.
  const std::string whole = "b. \xc3\x89\xc3\xa9\xc3\xa9\xc3\xa9.";
  for (int len = 0; len <= static_cast<int>(whole.size()); ++len) {
    std::string text = indi_to_event(e->n_parent, nullptr, "BIRT", "b. ", len, true).value_or("null");
    EXPECT_EQ(text, whole.substr(0, utf8_prefix_len(whole, static_cast<std::size_t>(len)))) << len;
  }
}

// ---------------------------------------------------------------------
// Names and person descriptions

TEST_F(Nav, DisplayNames) {
  put_all({"0 @I1@ INDI|1 NAME John Quincy /Smith/|1 NAME Jack /Smith/", "0 @I2@ INDI|1 SEX M",
           "0 @I3@ INDI|1 NAME|1 NAME Second /Name/",
           "0 @I4@ INDI|1 NAME " + std::string(250, 'a') + " /" + std::string(240, 'b') + "/"});
  EXPECT_EQ(indi_to_name(key_to_indi("I1"), nullptr, 60), "John Quincy SMITH");
  // The full form has 17 characters. To fit 12, the middle name is cut to its initial and the
  // surname is left whole: "John Q SMITH" is exactly 12.
  EXPECT_EQ(indi_to_name(key_to_indi("I1"), nullptr, 12), "John Q SMITH");
  EXPECT_EQ(indi_to_name(key_to_indi("I2"), nullptr, 60), "NO NAME");
  // The first NAME line decides even when it is empty; the filled second one is not used.
  EXPECT_EQ(indi_to_name(key_to_indi("I3"), nullptr, 60), "NO NAME");
  EXPECT_EQ(indi_to_name(nullptr, nullptr, 60), "NO NAME");
  EXPECT_LE(indi_to_name(key_to_indi("I4"), nullptr, 60).size(), 60u);
}

TEST_F(Nav, PersonDescriptions) {
  put_smiths();
  // Each record makes a different event the one shown: I7 has no birth, I8 has a birth without a
  // usable year, I9 has only a burial, and F9 has a marriage but no spouses.
  put_all({"0 @I7@ INDI|1 NAME Old /Man/|1 CHR|2 PLAC Rome|1 DEAT|2 DATE 1950",
           "0 @I8@ INDI|1 NAME Dead /Man/|1 BIRT|2 DATE 1/2/03|1 DEAT|2 DATE 1950",
           "0 @I9@ INDI|1 NAME Plain /Man/|1 REFN pm-9|1 BURI|2 DATE ABT 1700",
           "0 @F9@ FAM|1 MARR|2 DATE 1920|1 CHIL @I7@"});
  // An empty table, so that the places below appear unshortened.
  placabbvs = std::make_unique<StringTable>();
  NODE john = key_to_indi("I1");
  NODE f1 = key_to_fam("F1"), f2 = key_to_fam("F2"), f9 = key_to_fam("F9");
  EXPECT_EQ(indi_to_list_string(john, nullptr, 70), "John SMITH, b. 1891, Massachusetts. (I1)");
  // Given a family, its marriage takes the place of the person's birth and the family's key is
  // added. F2 has no MARR line, so the next case falls back to the birth but still shows F2.
  EXPECT_EQ(indi_to_list_string(john, f1, 70), "John SMITH, m. 1920. (I1) (F1)");
  EXPECT_EQ(indi_to_list_string(john, f2, 70), "John SMITH, b. 1891, Massachusetts. (I1) (F2)");
  EXPECT_EQ(indi_to_list_string(key_to_indi("I7"), nullptr, 70), "Old MAN, bap. Rome. (I7)");
  // The birth line is there, but its short text is empty because "1/2/03" holds no year. The
  // choice therefore goes on to the death instead of stopping at the first event found.
  EXPECT_EQ(indi_to_list_string(key_to_indi("I8"), nullptr, 70), "Dead MAN, d. 1950. (I8)");
  EXPECT_EQ(indi_to_list_string(key_to_indi("I9"), nullptr, 70), "Plain MAN, bur. 1700. (pm-9)");
  EXPECT_EQ(indi_to_list_string(nullptr, f9, 70), "Spouse unknown, m. 1920. (F9)");
  // The limit covers the whole description, keys included: "John SMITH, " is its first 12
  // characters.
  EXPECT_EQ(indi_to_list_string(john, nullptr, 12), "John SMITH, ");
  put("0 @I10@ INDI|1 NAME|1 DEAT|2 PLAC Rome");  // a name line without a name
  EXPECT_EQ(indi_to_list_string(key_to_indi("I10"), nullptr, 70), "NO NAME, d. Rome. (I10)");
  // keyflag switches off both the person's key and the family's. It is a global, and TearDown sets
  // it back to 1.
  keyflag = 0;
  EXPECT_EQ(indi_to_list_string(john, f1, 70), "John SMITH, m. 1920.");
  EXPECT_EQ(indi_to_list_string(nullptr, f9, 70), "Spouse unknown, m. 1920.");
  EXPECT_EQ(indi_to_list_string(key_to_indi("I2"), nullptr, 70), "Mary JONES");
  placabbvs.reset();
}

TEST_F(Nav, DescriptionsGoThroughTheDisplayTable) {
  put_smiths();
  bool err = false;
  // The entry is written as "Smith" while the result shows SCHMIDT, so the name is translated as
  // recorded and put into capitals afterwards. The table is global and is removed at the end for
  // the tests that follow.
  tran_tables[MINDS] = init_map_from_str("Smith\tSchmidt\nMassachusetts\tMass.\n", MINDS, &err);
  ASSERT_TRUE(tran_tables[MINDS]);
  EXPECT_EQ(indi_to_list_string(key_to_indi("I1"), nullptr, 70),
            "John SCHMIDT, b. 1891, Mass. (I1)");
  tran_tables[MINDS].reset();
}

TEST_F(Nav, ChildStrings) {
  put_smiths();
  // Starts at -1, a count no call can return, so that a call which leaves n untouched does not
  // pass for one that found no children.
  int n = -1;
  Keys ks;
  auto strings = get_child_strings(key_to_fam("F1"), &n, &ks);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(strings, (Keys{"Ann SMITH (I3)", "Bob SMITH (I4)"}));
  EXPECT_EQ(ks, (Keys{"I3", "I4"}));
  put("0 @F5@ FAM|1 HUSB @I1@");
  n = -1;
  // ks still holds I3 and I4 from the call above, so the list must be emptied by the call even
  // when the family has no children.
  EXPECT_TRUE(get_child_strings(key_to_fam("F5"), &n, &ks).empty());
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(ks.empty());
  n = -1;
  EXPECT_TRUE(get_child_strings(nullptr, &n, nullptr).empty());
  EXPECT_EQ(n, 0);
}

TEST_F(Nav, ManyChildrenAndLongRecords) {
  // More children than the person cache holds trees, each with a long name
  // and place.
  std::string fam = "0 @F1@ FAM|1 HUSB @I1@";
  put("0 @I1@ INDI|1 NAME Father /" + std::string(490, 'F') + "/|1 FAMS @F1@");
  for (int i = 2; i <= 801; ++i) {
    put(strprintf("0 @I%d@ INDI|1 NAME %s /Kid/|1 BIRT|2 PLAC %s|1 FAMC @F1@", i,
                  std::string(490, 'k').c_str(), std::string(500, 'p').c_str()));
    fam += strprintf("|1 CHIL @I%d@", i);
  }
  // The family can be stored only after the loop, which collects its CHIL lines.
  put(fam);
  int n = 0;
  Keys ks;
  auto strings = get_child_strings(key_to_fam("F1"), &n, &ks);
  ASSERT_EQ(n, 800);
  EXPECT_EQ(ks.back(), "I801");
  for (const auto& s : strings) EXPECT_LE(s.size(), 66u);
  EXPECT_EQ(key_of(indi_to_next_sib(key_to_indi("I800"))), "I801");
  EXPECT_EQ(key_of(indi_to_prev_sib(key_to_indi("I2"))), "null");
  EXPECT_LE(indi_to_list_string(key_to_indi("I1"), key_to_fam("F1"), 70).size(), 70u);
}

// ---------------------------------------------------------------------
// Import normalisation

std::string normalised(const std::string& text, int* ptype) {
  // The tree stays the owner throughout. node_to_node reorders the lines in place and returns the
  // same root, or null when the record is not taken, so the result must not be freed separately.
  NodePtr tree(string_to_node(text));
  NODE out = node_to_node(tree.get(), ptype);
  if (!out) return "null";
  EXPECT_EQ(out, tree.get());
  return node_to_string(out);
}

TEST_F(Nav, ImportNormalisation) {
  // In a family the first HUSB and first WIFE lead, further spouses follow, and the children go
  // last. In a person the first NAME and SEX lead, and FAMC and FAMS go last. Lines keep their
  // sub-lines when moved. HEAD and TRLR give type 0 like a person, so only the null result tells
  // them apart.
  struct Case {
    const char* in;
    int type;
    const char* out;
  } cases[] = {
      {"0 @F1@ FAM\n1 CHIL @I3@\n1 MARR\n1 HUSB @I1@\n", 1,
       "0 @F1@ FAM\n1 HUSB @I1@\n1 MARR\n1 CHIL @I3@\n"},
      {"0 @F1@ FAM\n1 CHIL @I3@\n1 WIFE @I2@\n1 HUSB @I1@\n1 HUSB @I4@\n1 CHIL @I5@\n1 WIFE @I6@\n",
       1,
       "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 HUSB @I4@\n1 WIFE @I6@\n1 CHIL @I3@\n1 CHIL @I5@\n"},
      {"0 @F1@ FAM\n1 CHIL @I3@\n", 1, "0 @F1@ FAM\n1 CHIL @I3@\n"},
      {"0 @I1@ INDI\n1 FAMS @F2@\n1 SEX M\n1 NAME A /B/\n1 FAMC @F1@\n1 NAME C /D/\n2 NOTE n\n", 0,
       "0 @I1@ INDI\n1 NAME A /B/\n1 SEX M\n1 NAME C /D/\n2 NOTE n\n1 FAMC @F1@\n1 FAMS @F2@\n"},
      {"0 @I1@ INDI\n1 NAME A /B/\n", 0, "0 @I1@ INDI\n1 NAME A /B/\n"},
      {"0 @S1@ SOUR\n1 TITL t\n", 2, "0 @S1@ SOUR\n1 TITL t\n"},
      {"0 @E1@ EVEN\n1 DATE 1900\n", 3, "0 @E1@ EVEN\n1 DATE 1900\n"},
      {"0 @X1@ NOTE\n1 CONT x\n", 4, "0 @X1@ NOTE\n1 CONT x\n"},
      {"0 HEAD\n1 SOUR x\n", 0, "null"},
      {"0 TRLR\n", 0, "null"},
  };
  for (const auto& c : cases) {
    int type = -1;
    EXPECT_EQ(normalised(c.in, &type), c.out) << c.in;
    EXPECT_EQ(type, c.type) << c.in;
  }
  // The header and trailer are dropped without a word; only refused persons and families are
  // reported.
  EXPECT_TRUE(port.out.empty()) << port.out;
}

TEST_F(Nav, ImportRefusesPersonsWithoutNamesAndEmptyFamilies) {
  int type = -1;
  EXPECT_EQ(normalised("0 @I1@ INDI\n1 SEX M\n1 FAMS @F1@\n", &type), "null");
  // The type is set even when the record is refused, so a caller can still tell which kind was
  // left out.
  EXPECT_EQ(type, 0);
  EXPECT_EQ(port.out, "Missing NAME line in INDI record; record ignored.\n");
  // The port adds each message to the text it already has, so it is emptied before the next one is
  // compared.
  port.out.clear();
  EXPECT_EQ(normalised("0 @F1@ FAM\n1 MARR\n2 DATE 1900\n", &type), "null");
  EXPECT_EQ(type, 1);
  EXPECT_EQ(port.out, "FAM record has no INDI references; record ignored.\n");
  port.out.clear();
  EXPECT_EQ(normalised("0 @F1@ FAM\n", &type), "null");
  EXPECT_EQ(normalised("0 @I1@ INDI\n", &type), "null");
  EXPECT_EQ(node_to_node(nullptr, &type), nullptr);
}

}  // namespace
