/*
 * Checks the functions that take a GEDCOM name apart, where the surname stands between slashes,
 * and those that build keys, display forms and comparisons from the pieces. Most tests run a table
 * of inputs and expected results through one function. The surname and the first initial feed the
 * name key and the name order, while trim_name and manip_name fit a name into a given length.
 * Matching a search name against a filed one goes piece by piece, and piecematch decides on a
 * single pair.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gedlib/name.h"
#include "gedlib/translat.h"

namespace {

// The key's eight characters are taken by count, so no ending zero is needed.
std::string key_text(const RKEY& k) { return std::string(k.r_rkey, 8); }

struct Pair {
  const char* in;
  const char* out;
};

TEST(NamePieces, Surname) {
  const Pair cases[] = {
      {"John /Smith/", "Smith"},
      {"John / Smith /", "Smith "},  // blanks after the slash skipped, before it kept
      {"John /1st/", "____"},
      {"John", "____"},
      {"John //", "____"},
      {"John /", "____"},
      {"John /Smith", "Smith"},
      {"/Smith/ John", "Smith"},
      {"A /B/ /C/", "B"},
      {"", "____"},
  };
  for (const Pair& c : cases) EXPECT_EQ(getsurname(c.in), c.out) << c.in;
}

TEST(NamePieces, FirstInitial) {
  // The first character that is not blank and lies outside the slashes decides. If it is not a
  // letter the result is '$', even when a letter follows, as in "/a/ 2c". An unclosed surname runs
  // to the end, so "/Smith John" has no given name.
  const Pair cases[] = {
      {"John /Smith/", "J"}, {"  john", "J"},  {"/Smith/ John", "J"}, {"/Smith/", "$"},
      {"/Smith John", "$"},  {"12", "$"},      {"", "$"},             {"/a/ /b/ c", "C"},
      {"/a/ 2c", "$"},       {"-John", "$"},
  };
  for (const Pair& c : cases) EXPECT_EQ(std::string(1, getfinitial(c.in)), c.out) << c.in;
}

TEST(NamePieces, NameKeys) {
  // A key is two blanks, "N", the initial and the Soundex code of the surname. "lee" has no
  // consonant after its first letter that counts and gives L000, while a missing surname gives
  // Z999.
  const Pair cases[] = {
      {"John /Smith/", "  NJS530"},
      {"/Smith/", "  N$S530"},
      {"John", "  NJZ999"},
      {"12", "  N$Z999"},
      {"", "  N$Z999"},
      {"mary /lee/", "  NML000"},
  };
  for (const Pair& c : cases) EXPECT_EQ(key_text(name2rkey(c.in)), c.out) << c.in;
}

TEST(NamePieces, DisplayPieces) {
  EXPECT_EQ(givens("John /Smith/ Jr"), "John Jr");
  EXPECT_EQ(givens("  John   Paul  /Smith/"), "John Paul");
  EXPECT_EQ(givens("/Smith/"), "");
  // The slashes separate the given names even where no blank stands beside them.
  EXPECT_EQ(givens("John/Smith/Jr"), "John Jr");
  EXPECT_EQ(givens("A /B"), "A");

  EXPECT_EQ(upsurname("John /Smith/ Jr"), "John /SMITH/ Jr");
  // An unclosed surname is raised to the end of the text, and no closing slash is added.
  EXPECT_EQ(upsurname("John /smith"), "John /SMITH");
  EXPECT_EQ(upsurname("john"), "john");

  EXPECT_EQ(name_string("John /Smith/ Jr"), "John Smith Jr");
  EXPECT_EQ(name_string("John /Smith/  \t"), "John Smith");

  EXPECT_EQ(name_surfirst("John /Smith/ Jr"), "Smith, John Jr");
  EXPECT_EQ(name_surfirst("John"), "____, John");
}

TEST(NamePieces, Parts) {
  using V = std::vector<std::string>;
  EXPECT_EQ(name_parts("John /Smith/ Jr"), (V{"John", "/Smith/", "Jr"}));
  EXPECT_EQ(name_parts("John/Smith/Jr"), (V{"John", "/Smith/", "Jr"}));
  // Blanks between the slashes belong to the surname and stay, while those between the parts are
  // dropped.
  EXPECT_EQ(name_parts("  A  / B C /D"), (V{"A", "/ B C /", "D"}));
  EXPECT_EQ(name_parts("A /B"), (V{"A", "/B"}));
  EXPECT_EQ(name_parts(""), V{});
}

TEST(TrimName, ShortensStepByStep) {
  struct Case {
    const char* name;
    int len;
    const char* out;
  };
  // The surname's slashes do not count towards the length. The first name has 20 characters and so
  // fits in 18. For 15, Paul becomes P; for 12, John becomes J as well; for 10 the P is dropped;
  // for 7 the Jr goes too. The first initial and the surname always stay.
  const Case cases[] = {
      {"John Paul /Smith/ Jr", 12, "J P /Smith/ Jr"},
      {"John Paul /Smith/ Jr", 18, "John Paul /Smith/ Jr"},
      {"John Paul /Smith/ Jr", 15, "John P /Smith/ Jr"},
      {"John Paul /Smith/ Jr", 10, "J /Smith/ Jr"},
      {"John Paul /Smith/ Jr", 7, "J /Smith/"},
      {"John Paul /Smith/ Jr", 2, "J /Smith/"},  // still too long: callers cut it
      {"  John   /Smith/  ", 20, "John /Smith/"},  // re-joined by single spaces
      {"John /Smith/ Jr III", 10, "J /Smith/ Jr"},
      // Without a surname part every part is treated as a given name.
      {"John Paul Peter", 8, "John P P"},
      {"John Paul Peter", 1, "J P"},
      {"", 5, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(trim_name(c.name, c.len), c.out) << c.name << " " << c.len;
}

TEST(TrimName, TheLastSlashedPartIsTheSurname) {
  // Only the slashes of the last slashed part are free. The result has 19 characters and counts as
  // 17, while the full name would count as 19.
  EXPECT_EQ(trim_name("Ann /Mae/ Lee /Brown/", 17), "Ann /Mae/ L /Brown/");
}

// One display form: the name, caps, reg and len, and what manip_name gives.
struct ManipCase {
  const char* name;
  bool caps, reg;
  int len;
  const char* out;
};

void expect_forms(std::initializer_list<ManipCase> cases) {
  for (const ManipCase& c : cases) {
    auto r = manip_name(c.name, nullptr, c.caps, c.reg, c.len);
    // Must stop here on an empty result, since reading its value below would be undefined.
    ASSERT_TRUE(r.has_value()) << c.name;
    EXPECT_EQ(*r, c.out) << c.name << " " << c.len;
  }
}

TEST(ManipName, Forms) {
  // caps raises the surname. reg keeps the written order, and without it the surname comes first
  // with a comma. At length 12 "J P Smith Jr" just fits, but "Smith, J P Jr" would need 13, so the
  // P is dropped. A length of zero or less gives an empty text, and only an empty name gives no
  // value at all.
  expect_forms({
      {"John /Smith/", true, false, 30, "SMITH, John"},
      {"John /Smith/", false, true, 30, "John Smith"},
      {"John /Smith/", true, true, 30, "John SMITH"},
      {"John Paul /Smith/ Jr", false, true, 12, "J P Smith Jr"},
      {"John Paul /Smith/ Jr", false, false, 12, "Smith, J Jr"},
      {"John Paul /Smith/", false, false, 5, "Smith"},
      {"John", false, false, 20, "____, John"},
      {"John /Smith/", false, true, 0, ""},
      {"John /Smith/", false, true, -4, ""},
  });
  EXPECT_FALSE(manip_name("", nullptr, true, true, 20).has_value());
}

// Names in UTF-8: the surname's every letter raised, its byte count kept;
// initials and cuts are whole characters.
TEST(ManipName, Utf8Names) {
  // Lengths are counted in bytes. "Zoë" takes 4, so at 3 the cut falls inside the last letter and
  // the whole letter goes.
  expect_forms({
      {"Mary Anne /Marín/", true, true, 40, "Mary Anne MARÍN"},
      {"Zoë /Berg-Öst/", true, false, 40, "BERG-ÖST, Zoë"},
      {"Ivan /Петров/", true, true, 40, "Ivan ПЕТРОВ"},
      {"Ali /Yılmaz/", true, true, 40, "Ali YıLMAZ"},       // dotless i: its capital is shorter
      {"Karl /Strauß/", true, true, 40, "Karl STRAUß"},     // no one-letter capital
      // Initials are whole characters; the byte counts are the Part's.
      {"Éric Émile Étienne /Lefèvre-Dubois-Montmorency/", true, false, 40,
       "LEFÈVRE-DUBOIS-MONTMORENCY, Éric É É"},
      {"Éric Émile Étienne /Lefèvre-Dubois-Montmorency/", false, true, 30,
       "É Lefèvre-Dubois-Montmorency"},
      // E and a combining acute make one initial.
      {"E\u0301ric /Roy/ Jr", false, true, 8, "E\u0301 Roy"},
      // A cut backs up to the start of a character.
      {"Zoë", false, true, 3, "Zo"},
      {"Bo /Åkesson/", true, true, 3, "B "},
      {"Bo /Åkesson/", true, true, 4, "B Å"},
  });
  for (const char* n : {"a /ßıſǅ/", "x /Ωmega ǈ/"})
    EXPECT_EQ(upsurname(n).size(), std::string_view(n).size()) << n;
  // The name keys do not change with the case.
  EXPECT_EQ(soundex(getsurname("Mary /Marín/")), soundex(getsurname("Mary /Marin/")));
}

TEST(ManipName, TranslatesFirst) {
  // The table works on the stored form, before the surname is upper-cased.
  auto tt = create_trantable({"ae"}, {"\xe4"});
  ASSERT_NE(tt, nullptr);
  EXPECT_EQ(manip_name("Rae /mae/", tt.get(), true, true, 30).value(), "R\xe4 M\xe4");
  EXPECT_EQ(manip_name("Rae /mae/", tt.get(), true, false, 30).value(), "M\xe4, R\xe4");
  // The length is measured after translation: the whole name would take 5 bytes, so the given name
  // becomes an initial and the result takes exactly 4.
  EXPECT_EQ(manip_name("Rae /mae/", tt.get(), false, true, 4).value(), "R m\xe4");
}

TEST(ManipName, KeepsOnlyThe512FirstCharacters) {
  std::string name = "John /" + std::string(600, 's') + "/";
  auto r = manip_name(name, nullptr, true, true, 1000);
  ASSERT_TRUE(r.has_value());
  // "John /" takes 6 of the 512 characters, which leaves 506 letters. The closing slash is cut
  // off, and the surname then runs to the end.
  EXPECT_EQ(*r, "John " + std::string(506, 'S'));
}

TEST(NameCmp, Order) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"Ann /Brown/", "John /Adams/", 1},
      {"John /Smith/", "John Paul /Smith/", -1},
      {"John /Smith/", "John /Smith/", 0},
      {"John /Smith/", "  John   /Smith/", 0},
      {"Anne /Smith/", "Bob /Smith/", -1},  // initials
      {"John /Smith/", "Jon /Smith/", -1},  // 'h' < 'n'
      {"john /Smith/", "John /Smith/", 1},  // same initial, case kept
      {"John", "John /Smith/", 1},          // "____" after capitals
      {"/Smith/", "A /Smith/", -1},         // '$' before letters
      {"John /Smith/ Jr", "John /Smith/ Sr", -1},
  };
  // Reduces a result to -1, 0 or 1, since only the sign of namecmp has a meaning.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    EXPECT_EQ(sign(namecmp(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
    // Swapping the names must turn the sign round, which a sort by namecmp relies on.
    EXPECT_EQ(sign(namecmp(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
  }
}

TEST(ExactMatch, SearchNamesAgainstFiledNames) {
  struct Case {
    const char* partial;
    const char* complete;
    bool match;
  };
  // The pieces of the search name are looked for in order among those of the filed name, and each
  // must be an abbreviation of the one it meets. Case does not matter.
  const Case cases[] = {
      {"J /Smith/", "John /Smith/", true},
      {"John /Smith/", "J /Smith/", false},
      {"/Smith/ John", "John /Smith/", false},  // order counts
      {"Jn /Smth/", "John /Smith/", true},
      {"J /Smith/", "James Robert /Smith/", true},
      {"J /Smith/", "John /Smyth/", false},
      {"J /Smth/", "John /Smyth/", true},
      {"R /Smith/", "James Robert /Smith/", true},   // pieces may be skipped
      {"o'brien", "Mary /OBrien/", true},           // only letters count
      {"Mary-Ann", "Maryann /X/", true},
      {"12", "John /Smith/", true},                  // no letters, no pieces
      {"", "John /Smith/", true},
      {"J", "", false},
      {"JJ", "John", false},  // the second letter is looked for after the first
      {"john smith", "JOHN /SMITH/", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(exactmatch(c.partial, c.complete), c.match) << c.partial << " / " << c.complete;
}

TEST(ExactMatch, NamesOver512CharactersNeverMatch) {
  // 6 characters, 505 letters and a slash make exactly 512, the longest name that can match. One
  // more blank, on either side of the comparison, is too much.
  std::string long512 = "John /" + std::string(505, 'S') + "/";
  ASSERT_EQ(long512.size(), 512u);
  EXPECT_TRUE(exactmatch("J", long512));
  EXPECT_FALSE(exactmatch("J", long512 + " "));
  EXPECT_FALSE(exactmatch(long512 + " ", "John"));
}

TEST(PieceMatch, Abbreviations) {
  // The first letters must be equal, and the others must follow in the same order, with gaps
  // allowed. "JOHNN" fails because JOHN has no second N, and "OHN" fails on its first letter.
  EXPECT_TRUE(piecematch("JN", "JOHN"));
  EXPECT_TRUE(piecematch("SMTH", "SMITH"));
  EXPECT_TRUE(piecematch("J", "J"));
  EXPECT_FALSE(piecematch("SMITH", "SMYTH"));
  EXPECT_FALSE(piecematch("JOHNN", "JOHN"));
  EXPECT_FALSE(piecematch("OHN", "JOHN"));
  EXPECT_FALSE(piecematch("", "JOHN"));
}

TEST(NameToList, Parts) {
  List<std::string> list;
  // An earlier entry, to show that name_to_list empties the list before filling it.
  list.enqueue("old");
  int len = -1, sind = -1;
  ASSERT_TRUE(name_to_list("John /Smith/ Jr", &list, &len, &sind));
  EXPECT_EQ(len, 3);
  // The position of the surname counts from 1, as the list does, and 0 means that there is none.
  // With several slashed parts the last one counts, as in the next case.
  EXPECT_EQ(sind, 2);
  ASSERT_EQ(list.length(), 3);
  EXPECT_EQ(list.get(1), "John");
  EXPECT_EQ(list.get(2), "Smith");
  EXPECT_EQ(list.get(3), "Jr");

  ASSERT_TRUE(name_to_list("A /B/ C /D", &list, &len, &sind));
  EXPECT_EQ(len, 4);
  EXPECT_EQ(sind, 4);
  EXPECT_EQ(list.get(4), "D");

  ASSERT_TRUE(name_to_list("John Paul", &list, &len, &sind));
  EXPECT_EQ(len, 2);
  EXPECT_EQ(sind, 0);

  EXPECT_FALSE(name_to_list("", &list, &len, &sind));
  EXPECT_FALSE(name_to_list("John", nullptr, &len, &sind));
}

// Names far outside what a GEDCOM line can hold still give sensible
// results: every part is kept, and nothing is read or written out of bounds.
TEST(NamePieces, HugeNames) {
  std::string many;
  for (int i = 0; i < 250; ++i) many += "Given" + std::to_string(i) + " ";
  many += "/Surname/ Jr";
  List<std::string> list;
  int len = 0, sind = 0;
  ASSERT_TRUE(name_to_list(many, &list, &len, &sind));
  // 250 given names, the surname and "Jr" make 252 parts, with the surname at 251.
  EXPECT_EQ(len, 252);
  EXPECT_EQ(sind, 251);
  EXPECT_EQ(list.get(251), "Surname");
  // Five initials with their blanks, the surname and "Jr" take exactly 20 when the slashes are not
  // counted.
  EXPECT_EQ(trim_name(many, 20), "G G G G G /Surname/ Jr");
  EXPECT_EQ(trim_name(many, 100000), many);

  std::string huge(200000, 'a');
  huge += " /b/";
  EXPECT_EQ(trim_name(huge, 3), "a /b/");
  EXPECT_EQ(givens(huge).size(), 200000u);
  // The added slash opens a surname that runs up to the slash before "b", so the blank in between
  // belongs to it.
  EXPECT_EQ(getsurname("/" + huge), huge.substr(0, 200000) + " ");
  // A surname this long gets the same code as a missing one.
  EXPECT_EQ(soundex(getsurname("/" + huge)), "Z999");
  // Only the first 512 characters are shown, and they hold no surname.
  EXPECT_EQ(manip_name(huge, nullptr, true, false, 30).value(), "____, a");
}

}  // namespace
