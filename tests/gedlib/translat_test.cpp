/*
 * Checks how map text becomes a translation table and how translate_string applies one. Tables
 * come from init_map_from_str, from a file, from a database record, or directly from
 * create_trantable, and are then run on short inputs whose results can be worked out by hand. A
 * randomized test compares the results with a simple longest-match search. Parse errors are read
 * from the port's output, so a ScriptedPort has to be alive while such a text is parsed. The tests
 * on records also use the global tran_tables and the open database, which their fixture clears.
 */
#include "gedlib/translat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/scratch_dir.h"
#include "common/scripted_port.h"
#include "table_db_fixture.h"
#include "support/messages.h"
#include "support/strings.h"

namespace {

// The table of map text that must parse.
std::unique_ptr<trantable> map_of(std::string_view text) {
  // Starts as true so that the check below proves the parser clears it. A null table would make
  // translate_string copy its input, so a failed parse also shows in the caller's comparison.
  bool err = true;
  auto tt = init_map_from_str(text, MINDS, &err);
  EXPECT_FALSE(err) << text;
  EXPECT_NE(tt, nullptr) << text;
  return tt;
}

struct TranslateCase {
  std::string map;
  std::string in;
  std::string out;
};

// At each position the longest left side that fits is replaced and the scan goes on behind it.
// With ab to 1 and abc to 2, "abcab" gives 2 for "abc" and 1 for the remaining "ab". With abcd to
// 1 and a to 2, "abce" follows a, b and c, finds no d, falls back to the match for a, and copies
// "bce".
TEST(Translate, LongestMatchThroughParsedMaps) {
  const TranslateCase cases[] = {
      {"a\tb", "cat", "cbt"},                       // no final newline
      {"a\tb\n", "cat", "cbt"},
      {"ab\t1\nabc\t2\n", "abcab", "21"},
      {"abc\t2\n", "abx", "abx"},                   // a prefix of a left side is copied
      {"abc\t2\n", "ab", "ab"},                     // the input ends inside a left side
      {"x\t\n", "xyx", "y"},                        // empty right side deletes
      {"ae\t#228\na\tA\n", "aeab", "\xe4" "Ab"},
      {"\\#\t$23\n", "a#b", "a#b"},                 // backslash makes # plain; $23 is '#'
      {"#035\tX\n", "a#b", "aXb"},
      {"$4a\tx\n$4B\ty\n", "JKL", "xyL"},           // hex in either case
      {"\\\\\t/\n", "a\\b", "a/b"},
      {"\\a\tq\n", "bab", "bqb"},
      {"abcd\t1\na\t2\n", "abce", "2bce"},          // backs off to the shorter side
      {"abcd\t1\nab\t2\n", "abcabcd", "2c1"},
      {"a\tone\na\ttwo\n", "a", "two"},             // the last mapping of a side wins
      {"a\tb\nb\tc\n", "ab", "bc"},                 // output is never translated again
      {"\xff\t$00x\n", "\xff", std::string("\0x", 2)},  // a zero byte is a byte like others
  };
  for (const auto& c : cases) {
    auto tt = map_of(c.map);
    EXPECT_EQ(translate_string(tt.get(), c.in, 100), c.out) << "map " << c.map << " in " << c.in;
  }
}

// The bound counts the terminating zero, so 4 leaves room for three bytes and 1 for none. A bound
// of 0 gives an empty string as well, although 0 - 1 would wrap to a huge unsigned number.
TEST(Translate, NullTableCopiesWithinBound) {
  EXPECT_EQ(translate_string(nullptr, "abcdef", 100), "abcdef");
  EXPECT_EQ(translate_string(nullptr, "abcdef", 4), "abc");
  EXPECT_EQ(translate_string(nullptr, "abcdef", 1), "");
  EXPECT_EQ(translate_string(nullptr, "abcdef", 0), "");
  EXPECT_EQ(translate_string(nullptr, "", 10), "");
  auto tt = map_of("x\ty\n");
  EXPECT_EQ(translate_string(tt.get(), "abcdef", 4), "abc");
}

struct BoundCase {
  const char* map;
  const char* in;
  std::size_t max;
  const char* out;
};

// A replacement goes in when the output size plus its length is below max - 1, but a copied byte
// needs just the size to be below it. In "bbab" with max 4, X is dropped at size 2 because 2 + 1
// is not below 3, while the plain b after it still fits. A dropped replacement still uses up its
// input.
TEST(Translate, ReplacementAddedOnlyWhenItFitsWithRoomToSpare) {
  const BoundCase cases[] = {
      {"a\tX\n", "abc", 4, "Xbc"},
      {"a\tX\n", "bca", 4, "bc"},      // 2 + 1 is not below 3: left out
      {"a\tX\n", "bbab", 4, "bbb"},    // a later single byte still goes in
      {"a\tXYZ\n", "ab", 5, "XYZb"},
      {"a\tXYZ\n", "ab", 4, "b"},      // 0 + 3 is not below 3
      {"a\tXY\n", "aaa", 6, "XYXY"},   // 4 + 2 is not below 5
      {"a\tXY\nb\tZ\n", "aab", 6, "XYXY"},  // 4 + 1 is not below 5
      {"a\t\n", "cacac", 3, "cc"},
  };
  for (const auto& c : cases) {
    auto tt = map_of(c.map);
    EXPECT_EQ(translate_string(tt.get(), c.in, c.max), c.out)
        << "map " << c.map << " in " << c.in << " max " << c.max;
  }
}

TEST(Translate, CallerBoundsAreExact) {
  auto tt = map_of("a\tbb\n");
  // 700 input bytes are more than any of the bounds, so the bound alone sets the size.
  const std::string in(700, 'a');
  // A pair goes in while the output stays below max - 1 bytes with it.
  const std::pair<std::size_t, std::size_t> bounds[] = {{512, 510}, {513, 510}, {514, 512}};
  // With max 513 a pair needs size + 2 < 512, so the last one goes in at 508 and the output ends
  // at 510. With max 514 the limit is 513, so one more pair goes in at 510 and makes 512.
  for (auto [max, want] : bounds) {
    std::string out;
    EXPECT_TRUE(translate_string(tt.get(), in, out, max));
    EXPECT_EQ(out.size(), want) << max;
    EXPECT_EQ(translate_string(nullptr, in, max).size(), max - 1);
  }
}

TEST(Translate, CharBufferNeverWrittenPastMax) {
  auto tt = map_of("a\tXYZ\nb\t\n");
  for (const trantable* t : {static_cast<const trantable*>(nullptr),
                             static_cast<const trantable*>(tt.get())}) {
    for (std::size_t max = 0; max < 12; ++max) {
      char buf[32];
      // The fill marks untouched bytes: whatever lies at index max or beyond must still be '#'
      // after the call.
      std::memset(buf, '#', sizeof buf);
      EXPECT_TRUE(translate_string(t, "aqbaqqqqqqqqqqqq", buf, max));
      for (std::size_t i = max; i < sizeof buf; ++i) ASSERT_EQ(buf[i], '#') << max;
      // With max 0 nothing is written, not even a terminating zero, so buf is no C string and must
      // not be read as one.
      if (max == 0) continue;
      EXPECT_EQ(std::string(buf), translate_string(t, "aqbaqqqqqqqqqqqq", max));
    }
  }
  char buf[4] = "zzz";
  // A null input is taken as empty and still leaves a terminated buffer.
  translate_string(tt.get(), static_cast<const char*>(nullptr), buf, sizeof buf);
  EXPECT_EQ(buf[0], '\0');
}

TEST(Translate, AddCharAndAddStringKeepTheBound) {
  std::string buf;
  add_string(buf, 5, "abc");
  add_string(buf, 5, "d");   // 3 + 1 is not below 4
  EXPECT_EQ(buf, "abc");
  // add_char tests the size alone: 3 is below 4, so this d goes in where add_string refused it,
  // and at 4 the e is refused.
  add_char(buf, 5, 'd');
  add_char(buf, 5, 'e');
  EXPECT_EQ(buf, "abcd");
}

// The plain meaning of longest-match translation, for comparison.
std::string reference_translate(const std::vector<std::pair<std::string, std::string>>& maps,
                                std::string_view in, std::size_t max) {
  // Needs max of at least 1, since max - 1 would wrap at 0, and left sides that are not empty,
  // since an empty match would never advance i. The random test below keeps to both.
  std::string out;
  std::size_t i = 0;
  while (i < in.size()) {
    const std::string* best = nullptr;
    std::size_t best_len = 0;
    // The >= lets a later mapping of equal length win, as the last mapping of a side does in the
    // table.
    for (const auto& [l, r] : maps)  // later mappings replace earlier ones
      if (in.substr(i).starts_with(l) && l.size() >= best_len) {
        best = &r;
        best_len = l.size();
      }
    if (best) {
      if (out.size() + best->size() < max - 1) out += *best;
      // The input moves on even when the replacement did not fit.
      i += best_len;
    } else {
      if (out.size() < max - 1) out += in[i];
      ++i;
    }
  }
  return out;
}

TEST(Translate, AgreesWithPlainLongestMatchOnRandomTables) {
  // A fixed seed gives the same rounds on each run, so a failure can be repeated by its round
  // number.
  std::mt19937 rng(12345);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto word = [&](int maxlen, int minlen) {
    std::string s;
    int len = minlen + pick(maxlen - minlen + 1);
    // Three letters are enough to make the short left sides share prefixes and repeat often, which
    // is where backing off and replacing happen.
    for (int k = 0; k < len; ++k) s += static_cast<char>('a' + pick(3));
    return s;
  };
  for (int round = 0; round < 300; ++round) {
    std::vector<std::pair<std::string, std::string>> maps;
    std::vector<std::string> lefts, rights;
    int n = 1 + pick(8);
    for (int k = 0; k < n; ++k) {
      // Left sides have 1 to 4 letters, right sides 0 to 3, so deletions occur too.
      maps.emplace_back(word(4, 1), word(3, 0));
      lefts.push_back(maps.back().first);
      rights.push_back(maps.back().second);
    }
    auto tt = create_trantable(lefts, rights);
    std::string in = word(30, 0);
    std::size_t max = 1 + static_cast<std::size_t>(pick(40));
    ASSERT_EQ(translate_string(tt.get(), in, max), reference_translate(maps, in, max))
        << "round " << round << " in " << in << " max " << max;
  }
}

// Nodes are shared by prefix: "ac" and "ab" have one node for a and one each for c and b, three in
// all. The second "ac" changes the replacement from "1" to "333" without a new node, and the empty
// left side adds none. The node for a has no replacement because no mapping ends there, and count
// is the length of the replacement.
TEST(TranTable, SharedPrefixesShareNodesInCreationOrder) {
  auto tt = create_trantable({"ac", "ab", "ac", ""}, {"1", "22", "333", "x"});
  XNODE a = tt->start['a'];
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->parent, nullptr);
  EXPECT_FALSE(a->replace);
  ASSERT_NE(a->child, nullptr);
  XNODE c = a->child;
  XNODE b = c->sibling;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(c->achar, 'c');
  EXPECT_EQ(b->achar, 'b');
  EXPECT_EQ(b->sibling, nullptr);
  EXPECT_EQ(c->parent, a);
  EXPECT_EQ(*c->replace, "333");
  EXPECT_EQ(c->count, 3);
  EXPECT_EQ(b->count, 2);
  EXPECT_EQ(tt->nodes.size(), 3u);
  // Also sets the caller's pointer to null; a, b and c must not be used after this.
  remove_trantable(tt);
  EXPECT_EQ(tt, nullptr);
}

struct ErrorCase {
  // A std::string, because two of the texts contain zero bytes.
  std::string map;
  int line;
  const char* msg;
};

// A # needs three decimal digits of at most 255, and a $ needs two hex digits. Length is counted
// after decoding: 48 plain bytes and two escapes make 50, one more than a side may have. An empty
// line counts as a line without a tab.
TEST(MapText, ErrorsNameTheTableTheLineAndTheFault) {
  const ErrorCase cases[] = {
      {"#65\tx\n", 1, baddec},
      {"#256\tx\n", 1, baddec},
      {"a\t#25", 1, baddec},
      {"a\t#", 1, baddec},
      {"$4g\tx\n", 1, badhex},
      {"a\t$4", 1, badhex},
      {"a\tb\tc\n", 1, notabs},
      {"abc", 1, norplc},
      {"abc\nd\te\n", 1, norplc},
      {"a\tb\n\n", 2, norplc},
      {"\n", 1, norplc},
      {"a\tb\nc\td\nxyz", 3, norplc},
      {"\\\tx\n", 1, badesc},
      {"a\tb\\\nc\td\n", 1, badesc},
      {"a\t\\", 1, badesc},
      {"\tx\n", 1, emplft},
      {"a\tb\n" + std::string(50, 'x') + "\ty\n", 2, maplng},
      {"a\t" + std::string(50, 'y') + "\n", 1, maplng},
      {"a\t" + std::string(48, 'y') + "$41$42\n", 1, maplng},
      {std::string("a\tb\nq\0\tr\n", 9), 2, mapnul},
      {std::string("a\t\\\0", 4), 1, mapnul},
  };
  for (const auto& c : cases) {
    // A fresh port for each case, so out holds the message of this text alone.
    ScriptedPort port;
    bool err = false;
    auto tt = init_map_from_str(c.map, MINRP, &err);
    EXPECT_EQ(tt, nullptr) << c.map;
    EXPECT_TRUE(err) << c.map;
    EXPECT_EQ(port.out, strprintf("Internal to Report: line %d: %s\n", c.line, c.msg)) << c.map;
  }
}

TEST(MapText, FullLengthSidesAndAllByteValuesAccepted) {
  ScriptedPort port;
  const std::string l49(49, 'l'), r49(49, 'r');
  // 49 bytes is the longest side allowed. A zero byte is accepted when written as #000, although a
  // raw one in the text is refused.
  auto tt = map_of(l49 + "\t" + r49 + "\n#000\tz\n#255\t$ff$FF\n");
  EXPECT_EQ(translate_string(tt.get(), l49 + "!", 100), r49 + "!");
  EXPECT_EQ(translate_string(tt.get(), std::string("\0\xff", 2), 100), "z\xff\xff");
  EXPECT_EQ(port.out, "");
}

TEST(MapText, HugeAndBinaryTextsAreParsedOrRefusedWhole) {
  ScriptedPort port;
  std::string many;
  // The same mapping 100,000 times over must parse and still act as one.
  for (int i = 0; i < 100000; ++i) many += "ab\tc\n";
  auto tt = map_of(many);
  EXPECT_EQ(translate_string(tt.get(), "abab", 10), "cc");

  bool err = false;
  EXPECT_EQ(init_map_from_str(std::string(1 << 20, 'q'), MINDS, &err), nullptr);
  EXPECT_TRUE(err);
  std::string binary;
  // Runs through the bytes 0x80 to 0xff again and again, so the text contains no tab, newline or
  // escape character.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>(0x80 + i % 0x80);
  EXPECT_EQ(init_map_from_str(binary, MINDS, &err), nullptr);
  EXPECT_TRUE(err);
  // Both stop at the fiftieth byte of their left side.
  EXPECT_EQ(port.out, strprintf("Internal to Display: line 1: %s\n", maplng) +
                          strprintf("Internal to Display: line 1: %s\n", maplng));
}

TEST(MapText, EmptyTextGivesNoTableAndNoError) {
  ScriptedPort port;
  bool err = true;
  EXPECT_EQ(init_map_from_str("", MEDIN, &err), nullptr);
  EXPECT_FALSE(err);
  EXPECT_EQ(port.out, "");
}

TEST(MapFile, MissingOrEmptyFileGivesNoTableAndNoError) {
  ScriptedPort port;
  ScratchDir dir;
  bool err = true;
  EXPECT_EQ(init_map_from_file(dir / "absent", MEDIN, &err), nullptr);
  EXPECT_FALSE(err);
  write_file(dir / "empty", "");
  // Set back to true, or the check after the second call would pass on the first call's result.
  err = true;
  EXPECT_EQ(init_map_from_file(dir / "empty", MEDIN, &err), nullptr);
  EXPECT_FALSE(err);
  EXPECT_EQ(port.out, "");
}

TEST(MapFile, FileIsReadWholeAndParsed) {
  ScriptedPort port;
  ScratchDir dir;
  std::string text;
  // The numbers are padded to four digits so that no key is a prefix of another. The text comes to
  // about 35 KB, and the checks use its last two lines, which a partial read would lose.
  for (int i = 0; i < 3000; ++i) text += strprintf("k%04d\tv%d\n", i, i);
  text += "end\tEND";  // no final newline
  write_file(dir / "map", text);
  bool err = true;
  auto tt = init_map_from_file(dir / "map", MGDIN, &err);
  ASSERT_NE(tt, nullptr);
  EXPECT_FALSE(err);
  EXPECT_EQ(translate_string(tt.get(), "k2999 end", 100), "v2999 END");

  write_file(dir / "bad", "a\tb\n$zz\tc\n");
  tt = init_map_from_file(dir / "bad", MGDIN, &err);
  EXPECT_EQ(tt, nullptr);
  EXPECT_TRUE(err);
  EXPECT_EQ(port.out, std::string("GEDCOM to Internal: line 2: ") + badhex + "\n");
}

TEST(MapNames, CodesNameTablesAndRecords) {
  EXPECT_STREQ(map_names[MEDIN], "Editor to Internal");
  EXPECT_STREQ(map_names[MINRP], "Internal to Report");
  const char* keys[] = {"MEDIN", "MINED", "MGDIN", "MINGD", "MINDS", "MINRP"};
  // The position in the list is the code, so this also fixes the numbering of the codes. The keys
  // name the records the maps are stored under.
  for (int i = 0; i < NUM_MAPS; ++i) EXPECT_STREQ(map_keys[i], keys[i]);
}

}  // namespace

namespace {

// Adds the clearing of the global tables to the base fixture, before the database is closed.
class MapRecords : public TableDbTest {
 protected:
  void TearDown() override {
    for (auto& tt : tran_tables) tt.reset();
    TableDbTest::TearDown();
  }
};

// Covers the outcomes of loading side by side: MINDS gets a table, MINRP fails because 999 is
// above 255, and an empty or absent record gives no table and no message. One faulty record does
// not keep the others from loading.
TEST_F(MapRecords, StartUpLoadsEachTableFromItsRecord) {
  ASSERT_TRUE(store_record("MINDS", "a\tb"));
  ASSERT_TRUE(store_record("MINRP", "x\ty\n#999\tz\n"));
  ASSERT_TRUE(store_record("MEDIN", ""));
  tran_tables[MGDIN] = map_of("q\tr\n");  // replaced: there is no record now
  port.out.clear();
  init_mapping();
  ASSERT_NE(tran_tables[MINDS], nullptr);
  EXPECT_EQ(translate_string(tran_tables[MINDS].get(), "cat", 514), "cbt");
  for (int code : {MEDIN, MINED, MGDIN, MINGD, MINRP}) EXPECT_EQ(tran_tables[code], nullptr) << code;
  EXPECT_EQ(port.out, std::string("Internal to Report: line 2: ") + baddec +
                          "\nError initializing Internal to Report map.\n");
}

TEST_F(MapRecords, MissingRecordGivesNoTableAndNoError) {
  bool err = true;
  EXPECT_EQ(init_map_from_rec(MINED, &err), nullptr);
  EXPECT_FALSE(err);
  // The escapes stand for A and a, so of "BAD" just the A changes.
  ASSERT_TRUE(store_record("MINED", "$41\t$61"));
  auto tt = init_map_from_rec(MINED, &err);
  EXPECT_FALSE(err);
  EXPECT_EQ(translate_string(tt.get(), "BAD", 10), "BaD");
}

}  // namespace
