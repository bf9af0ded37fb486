/*
 * Checks how text becomes a table of keys and values, and how a string is cut into a list of
 * trimmed parts. The table tests feed text from a string, a file or a database record, and many
 * read the result back through a sorted map. A malformed line makes loading return false, yet the
 * entries read before it stay in the table. The record test depends on its order, since later
 * loads use what earlier steps stored.
 */
#include "gedlib/valtab.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/scratch_dir.h"
#include "table_db_fixture.h"

namespace {

using Entries = std::map<std::string, std::string>;

// Copies the table into a sorted map, so that a comparison covers keys and values together and
// does not depend on the order in which traverse visits them.
Entries entries_of(const StringTable& tab) {
  Entries e;
  tab.traverse([&](const std::string& k, const std::string& v) { e[k] = v; });
  return e;
}

struct ParseCase {
  std::string text;
  char sep;
  bool ok;
  Entries want;
};

TEST(ValtabText, EntriesKeysValuesAndBackslashes) {
  // A backslash drops out and the character after it is taken as it stands, so a=b\\c\=d\x gives
  // the value b\c=dx, and a backslash before a newline carries the value onto the next line. The
  // two strings with a NUL have explicit lengths, 9 and 10, because a plain literal would end at
  // the NUL and the rest would not reach the parser.
  const ParseCase cases[] = {
      {"Massachusetts:MA", ':', true, {{"Massachusetts", "MA"}}},
      {"Massachusetts: MA\n", ':', true, {{"Massachusetts", " MA"}}},
      {"\n\n  \t Maine \t:ME  \n\r\nOhio:OH", ':', true, {{"Maine", "ME  "}, {"Ohio", "OH"}}},
      {"INDIREC=0 INDI\\\n1 NAME\\\n1 SEX\nSOURREC=0 SOUR", '=', true,
       {{"INDIREC", "0 INDI\n1 NAME\n1 SEX"}, {"SOURREC", "0 SOUR"}}},
      {"a=b\\\\c\\=d\\x", '=', true, {{"a", "b\\c=dx"}}},
      {"a=b\\", '=', true, {{"a", "b"}}},          // a backslash at the very end ends the value
      {"a=1\na=2\n", '=', true, {{"a", "2"}}},     // a later entry replaces an earlier one
      {"a=b=c", '=', true, {{"a", "b=c"}}},
      {"a=\n", '=', true, {{"a", ""}}},
      {"k=v\r\n", '=', true, {{"k", "v\r"}}},       // nothing is trimmed from a value
      {"a b:c", ':', true, {{"a b", "c"}}},
      {"", ':', true, {}},
      {" \n\t\n", ':', true, {}},
      {"a=1\nbad line\nc=3\n", '=', false, {{"a", "1"}}},
      {"a=1\nb", '=', false, {{"a", "1"}}},
      {"a:1\n", '=', false, {}},                   // the other table's separator
      {"a\n=1\n", '=', false, {}},                 // a key may not hold a newline
      {std::string("a=1\nb\0=2\n", 9), '=', false, {{"a", "1"}}},
      {std::string("a=x\0y\nb=2\n", 10), '=', false, {}},
  };
  for (const auto& c : cases) {
    StringTable tab;
    EXPECT_EQ(init_valtab_from_string(c.text, &tab, c.sep), c.ok) << c.text;
    EXPECT_EQ(entries_of(tab), c.want) << c.text;
  }
}

TEST(ValtabText, NullTableIsRefused) {
  EXPECT_FALSE(init_valtab_from_string("a:b", nullptr, ':'));
  EXPECT_FALSE(init_valtab_from_file("/nonexistent", nullptr, ':'));
  EXPECT_FALSE(init_valtab_from_rec("VPLAC", nullptr, ':'));
}

TEST(ValtabFile, MissingOrEmptyFileIsAnEmptyTable) {
  ScratchDir dir;
  StringTable tab;
  // An absent file counts as success, unlike an absent record, for which init_valtab_from_rec
  // gives false.
  EXPECT_TRUE(init_valtab_from_file(dir / "absent", &tab, ':'));
  write_file(dir / "empty", "");
  EXPECT_TRUE(init_valtab_from_file(dir / "empty", &tab, ':'));
  EXPECT_TRUE(tab.empty());
}

TEST(ValtabFile, FileIsParsedWhole) {
  ScratchDir dir;
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "Place " + std::to_string(i) + ":P" + std::to_string(i) + "\n";
  // The bad line comes last, after about 83,000 bytes, so the false result shows that reading got
  // to the end, and the size of 5000 that no entry before it was lost.
  text += "broken\n";
  write_file(dir / "plac", text);
  StringTable tab;
  EXPECT_FALSE(init_valtab_from_file(dir / "plac", &tab, ':'));
  EXPECT_EQ(tab.size(), 5000);
  EXPECT_EQ(tab.valueof("Place 4999"), "P4999");
}

struct SplitCase {
  std::string str;
  std::string dlm;
  std::vector<std::string> parts;
};

std::vector<std::string> walk(const List<std::string>& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

TEST(ValueToList, CutsAtEveryDelimiterAndTrims) {
  // Each character of the delimiter string cuts by itself, so ",; " splits "a;b,c d" into four
  // parts. A lone comma gives two empty parts, and blanks alone give one.
  const SplitCase cases[] = {
      {"Boston,  Suffolk , Massachusetts", ",", {"Boston", "Suffolk", "Massachusetts"}},
      {"a,,b", ",", {"a", "", "b"}},
      {"Boston", ",", {"Boston"}},
      {",", ",", {"", ""}},
      {"  \t ", ",", {""}},
      {"a;b,c d", ",; ", {"a", "b", "c", "d"}},
      {"a,b", "", {"a,b"}},
      {" x\n,\ry ", ",", {"x", "y"}},
  };
  for (const auto& c : cases) {
    List<std::string> list;
    // The old element must be gone afterwards, and -1 cannot pass for a real length.
    list.enqueue("left over");
    int len = -1;
    ASSERT_TRUE(value_to_list(c.str, &list, &len, c.dlm)) << c.str;
    EXPECT_EQ(walk(list), c.parts) << c.str;
    EXPECT_EQ(len, static_cast<int>(c.parts.size())) << c.str;
    EXPECT_EQ(list.get(1), c.parts[0]);
  }
}

TEST(ValueToList, EmptyStringOrNullListGivesFalse) {
  List<std::string> list;
  list.enqueue("kept");
  int len = 7;
  // Both refusals must leave the outputs alone: the list keeps its element and len its 7.
  EXPECT_FALSE(value_to_list("", &list, &len, ","));
  EXPECT_FALSE(value_to_list("a,b", nullptr, &len, ","));
  EXPECT_EQ(len, 7);
  EXPECT_EQ(walk(list), std::vector<std::string>{"kept"});
}

TEST(ValueToList, PlaceToListCutsAtCommas) {
  List<std::string> list;
  int len = 0;
  ASSERT_TRUE(place_to_list("Salem; Essex, MA", &list, &len));
  EXPECT_EQ(walk(list), (std::vector<std::string>{"Salem; Essex", "MA"}));
  ASSERT_TRUE(place_to_list("Salem", &list, &len));
  EXPECT_EQ(len, 1);
}

TEST(InString, FindsOnlyCharactersOfTheString) {
  EXPECT_TRUE(in_string(',', "a,b"));
  EXPECT_FALSE(in_string(';', "a,b"));
  EXPECT_FALSE(in_string('a', ""));
  // The terminating NUL does not count as a character of the string, although strchr would find
  // it.
  EXPECT_FALSE(in_string('\0', "abc"));
}

using ValtabRecords = TableDbTest;

TEST_F(ValtabRecords, RecordsFillTheTables) {
  StringTable tab;
  EXPECT_FALSE(init_valtab_from_rec("VPLAC", &tab, ':'));  // no record yet
  EXPECT_TRUE(tab.empty());

  ASSERT_TRUE(store_record("VPLAC", "Massachusetts:MA\nbad\nOhio:OH\n"));
  EXPECT_FALSE(init_valtab_from_rec("VPLAC", &tab, ':'));
  EXPECT_EQ(entries_of(tab), (Entries{{"Massachusetts", "MA"}}));

  ASSERT_TRUE(store_record("VUOPT", "INDIREC=0 INDI\\\n1 NAME\nEVENREC=0 EVEN\n"));
  StringTable opts;
  EXPECT_TRUE(init_valtab_from_rec("VUOPT", &opts, '='));
  EXPECT_EQ(opts.valueof("INDIREC"), "0 INDI\n1 NAME");
  EXPECT_EQ(opts.valueof("EVENREC"), "0 EVEN");

  // An emptied table is stored as an empty record, which loads as empty.
  ASSERT_TRUE(store_record("VUOPT", ""));
  StringTable none;
  EXPECT_TRUE(init_valtab_from_rec("VUOPT", &none, '='));
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(port.out.empty());
}

}  // namespace
