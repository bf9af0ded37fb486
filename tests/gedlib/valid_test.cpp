/*
 * Checks the validators that decide whether an edited record may replace its stored version.
 * Record text is turned into a node tree, passed to the validator together with the old tree or
 * the links that must stay, and judged by the result, the message and the order of the lines
 * afterwards. The person and family validators regroup the lines of the tree they are given even
 * when they refuse it, so the cases check the order for refused records too. Persons are also
 * checked against the reference index, which the fixture fills.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gedlib/record_split.h"
#include "gedlib/record_valid.h"
#include "gedlib/refn_index.h"
#include "name_test_util.h"
#include "scratch_db.h"
#include "support/messages.h"

namespace {

std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t e = text.find('\n', p);
    // The last line may lack its newline; it is kept, and p then passes the end and stops the
    // loop.
    if (e == std::string::npos) e = text.size();
    lines.push_back(text.substr(p, e - p));
    p = e + 1;
  }
  // Sorting hides a change of order but still shows a line that was lost, doubled or altered.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Files the references the cases use: r1 and r2 with one owner each, twice with two, famref with a
// family, and gone and shared with the deleted I5. I1 to I4 have no record here and still count as
// live owners; it is the stored DELE text that marks I5 as deleted.
class ValidIndi : public ::testing::Test {
 protected:
  ValidIndi() {
    add_refn("r1", "I1");
    add_refn("r2", "I2");
    add_refn("twice", "I3");
    add_refn("twice", "I4");
    add_refn("famref", "F1");
    // I5 was deleted; its references are still filed.
    store_record("I5", "DELE\n");
    add_refn("gone", "I5");
    add_refn("shared", "I5");
    add_refn("shared", "I2");
  }
  // A member is constructed before the constructor's body runs, so the database is ready for the
  // add_refn calls.
  ScratchDb db;
};

// A person with a FAMS line, whose lines are deliberately out of the canonical order.
constexpr const char* parent =
    "0 @I1@ INDI\n1 SEX M\n1 FAMS @F1@\n1 NAME A /B/\n1 BIRT\n1 REFN r1\n";
// A person with two FAMC lines and no FAMS, so the sex may still be changed.
constexpr const char* child = "0 @I1@ INDI\n1 NAME A /B/\n1 SEX M\n1 FAMC @F1@\n1 FAMC @F2@\n";

// A name may hold up to two slashes and must not be empty. FAMC and FAMS lines may change places
// but not content, and a new person may have neither. The name is judged before the links: the
// person without a name also has a FAMC line, yet the message is badnnm. A known sex is fixed once
// there is a FAMS line, while U may still be set. Of several REFN lines just the first is looked
// up, and it is refused when another live person owns it.
TEST_F(ValidIndi, Cases) {
  struct Case {
    const char* what;
    const char* text;  // null for no record
    const char* old;   // null for a new person
    const char* msg;   // null when valid
    const char* order;
  };
  const Case cases[] = {
      {"canonical order", parent, parent, nullptr, "NAME REFN SEX BIRT FAMS"},
      {"no record", nullptr, nullptr, bademp, ""},
      {"not a person", "0 @F1@ FAM\n1 HUSB @I1@\n", nullptr, badin0, "HUSB"},
      {"two records", "0 @I1@ INDI\n1 NAME A\n0 @I2@ INDI\n1 NAME B\n", nullptr, badmul, "NAME"},
      {"no name", "0 @I1@ INDI\n1 FAMC @F1@\n1 BIRT\n1 SEX M\n", nullptr, badnnm, "SEX BIRT FAMC"},
      {"four slashes", "0 @I1@ INDI\n1 NAME A /B/ /C/\n", nullptr, badenm, "NAME"},
      {"three slashes", "0 @I1@ INDI\n1 NAME A\n1 NAME A /B/ C/\n", nullptr, badenm, "NAME NAME"},
      {"empty name", "0 @I1@ INDI\n1 NAME A\n1 NAME\n", nullptr, badenm, "NAME NAME"},
      {"one slash", "0 @I1@ INDI\n1 NAME A /B\n", nullptr, nullptr, "NAME"},
      {"root value edited", "0 @I1@ INDI x\n1 NAME A /B/\n", "0 @I1@ INDI\n1 NAME A /B/\n",
       badind, "NAME"},
      {"root key not compared", "0 @I7@ INDI\n1 NAME A /B/\n", "0 @I1@ INDI\n1 NAME A /B/\n",
       nullptr, "NAME"},
      {"FAMC edited", "0 @I1@ INDI\n1 NAME A /B/\n1 SEX M\n1 FAMC @F1@\n1 FAMC @F3@\n", child,
       badfmc, "NAME SEX FAMC FAMC"},
      {"FAMC removed", "0 @I1@ INDI\n1 NAME A /B/\n1 SEX M\n1 FAMC @F1@\n", child, badfmc,
       "NAME SEX FAMC"},
      {"FAMC added", "0 @I1@ INDI\n1 FAMC @F3@\n1 NAME A\n", "0 @I1@ INDI\n1 NAME A\n", badfmc,
       "NAME FAMC"},
      {"FAMC in a new person", "0 @I1@ INDI\n1 NAME A\n1 FAMC @F1@\n", nullptr, badfmc,
       "NAME FAMC"},
      {"FAMS in a new person", "0 @I1@ INDI\n1 NAME A\n1 FAMS @F1@\n", nullptr, badfms,
       "NAME FAMS"},
      {"FAMC reordered", "0 @I1@ INDI\n1 NAME A /B/\n1 SEX M\n1 FAMC @F2@\n1 FAMC @F1@\n", child,
       nullptr, "NAME SEX FAMC FAMC"},
      {"FAMS reordered", "0 @I1@ INDI\n1 NAME A\n1 FAMS @F2@\n1 FAMS @F1@\n",
       "0 @I1@ INDI\n1 NAME A\n1 FAMS @F1@\n1 FAMS @F2@\n", nullptr, "NAME FAMS FAMS"},
      {"FAMS edited", "0 @I1@ INDI\n1 NAME A\n1 FAMS @F2@\n",
       "0 @I1@ INDI\n1 NAME A\n1 FAMS @F1@\n", badfms, "NAME FAMS"},
      {"parent's sex changed", "0 @I1@ INDI\n1 NAME A\n1 SEX F\n1 FAMS @F1@\n",
       "0 @I1@ INDI\n1 NAME A\n1 SEX M\n1 FAMS @F1@\n", badpsx, "NAME SEX FAMS"},
      {"parent's sex removed", "0 @I1@ INDI\n1 NAME A\n1 FAMS @F1@\n",
       "0 @I1@ INDI\n1 NAME A\n1 SEX M\n1 FAMS @F1@\n", badpsx, "NAME FAMS"},
      {"parent's unknown sex set", "0 @I1@ INDI\n1 NAME A\n1 SEX F\n1 FAMS @F1@\n",
       "0 @I1@ INDI\n1 NAME A\n1 SEX U\n1 FAMS @F1@\n", nullptr, "NAME SEX FAMS"},
      {"child's sex changed", "0 @I1@ INDI\n1 NAME A /B/\n1 SEX F\n1 FAMC @F1@\n1 FAMC @F2@\n",
       child, nullptr, "NAME SEX FAMC FAMC"},
      {"own reference", "0 @I1@ INDI\n1 NAME A\n1 REFN r1\n", "0 @I1@ INDI\n1 NAME A\n", nullptr,
       "NAME REFN"},
      {"another person's reference", "0 @I1@ INDI\n1 NAME A\n1 REFN r2\n",
       "0 @I1@ INDI\n1 NAME A\n1 REFN r1\n", badirf, "NAME REFN"},
      {"reference of two persons", "0 @I3@ INDI\n1 NAME A\n1 REFN twice\n", nullptr, badirf,
       "NAME REFN"},
      {"a family's reference", "0 @I1@ INDI\n1 NAME A\n1 REFN famref\n", nullptr, nullptr,
       "NAME REFN"},
      {"new reference", "0 @I1@ INDI\n1 NAME A\n1 REFN fresh\n", nullptr, nullptr, "NAME REFN"},
      {"no key, taken reference", "0 INDI\n1 NAME A\n1 REFN r1\n", nullptr, badirf, "NAME REFN"},
      {"second reference not checked", "0 @I1@ INDI\n1 REFN r1\n1 SEX M\n1 NAME A\n1 REFN r2\n",
       nullptr, nullptr, "NAME REFN SEX REFN"},
      {"empty reference", "0 @I1@ INDI\n1 NAME A\n1 REFN\n", nullptr, nullptr, "NAME REFN"},
      {"reference of a deleted person", "0 @I1@ INDI\n1 NAME A\n1 REFN gone\n", nullptr, nullptr,
       "NAME REFN"},
      {"own reference, also a deleted person's", "0 @I2@ INDI\n1 NAME A\n1 REFN shared\n",
       nullptr, nullptr, "NAME REFN"},
      {"reference of a live and a deleted person", "0 @I1@ INDI\n1 NAME A\n1 REFN shared\n",
       nullptr, badirf, "NAME REFN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NodePtr indi = c.text ? tree(c.text) : nullptr;
    NodePtr old = c.old ? tree(c.old) : nullptr;
    // Starts with a text so that a valid record is seen to set the message to null and not merely
    // leave it alone.
    const char* msg = "not set";
    bool ok = valid_indi_tree(indi.get(), &msg, old.get());
    EXPECT_EQ(ok, c.msg == nullptr);
    // EXPECT_STREQ takes null pointers, and null matches nothing but null.
    EXPECT_STREQ(msg, c.msg);
    EXPECT_EQ(child_tags(indi.get()), c.order);
    // Both trees keep every line.
    if (c.text) {
      // The order was checked above; this makes sure that regrouping dropped no line.
      EXPECT_EQ(sorted_lines(node_to_string(indi.get())), sorted_lines(c.text));
    }
    if (c.old) {
      EXPECT_EQ(sorted_lines(node_to_string(old.get())), sorted_lines(c.old));
    }
  }
}

// Sub-lines travel with the line they belong to: FAMC moves to the end and takes its PEDI line
// along. The record is refused because a new person has a FAMC line, and it is regrouped all the
// same.
TEST_F(ValidIndi, ContentIsKept) {
  NodePtr indi = tree(
      "0 @I1@ INDI\n1 FAMC @F1@\n2 PEDI birth\n1 NAME A /B/\n2 SURN B\n1 SEX M\n1 BIRT\n"
      "2 DATE 1900\n");
  const char* msg = nullptr;
  EXPECT_FALSE(valid_indi_tree(indi.get(), &msg, nullptr));
  EXPECT_STREQ(msg, badfmc);
  EXPECT_EQ(node_to_string(indi.get()),
            "0 @I1@ INDI\n1 NAME A /B/\n2 SURN B\n1 SEX M\n1 BIRT\n2 DATE 1900\n1 FAMC @F1@\n"
            "2 PEDI birth\n");
}

// The HUSB, WIFE and CHIL lines a family must keep, taken from its stored
// version as the editor gets them: split and then joined back.
struct StoredFamily {
  explicit StoredFamily(const char* text) : fam(tree(text)) {
    NODE refn, rest;
    // refn and rest are needed just to join the tree again, and the other three lists are kept for
    // the validator.
    split_fam(fam.get(), &refn, &husb, &wife, &chil, &rest);
    join_fam(fam.get(), refn, husb, wife, chil, rest);
  }
  NodePtr fam;
  // These point at nodes inside fam and are valid no longer than it is.
  NODE husb = nullptr, wife = nullptr, chil = nullptr;
};

constexpr const char* family =
    "0 @F1@ FAM\n1 CHIL @I3@\n1 MARR\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I4@\n";

// The stored family has husband I1, wife I2 and children I3 and I4. An edit may reorder these
// lines and change the others, but an altered or removed link is refused with the message for its
// kind.
TEST(ValidFam, Cases) {
  struct Case {
    const char* what;
    const char* text;
    const char* msg;
    const char* order;
  };
  const Case cases[] = {
      {"canonical order", "0 @F1@ FAM\n1 CHIL @I3@\n1 MARR\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I4@\n",
       nullptr, "HUSB WIFE MARR CHIL CHIL"},
      {"no record", nullptr, bademp, ""},
      {"not a family", "0 @I1@ INDI\n1 NAME A\n", badfm0, "NAME"},
      {"two records", "0 @F1@ FAM\n0 @F2@ FAM\n", badmul, ""},
      {"root value edited", "0 @F1@ FAM x\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n",
       badfam, "HUSB WIFE CHIL CHIL"},
      {"husband edited", "0 @F1@ FAM\n1 HUSB @I9@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n",
       badhsb, "HUSB WIFE CHIL CHIL"},
      {"wife removed", "0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I3@\n1 CHIL @I4@\n", badwif,
       "HUSB CHIL CHIL"},
      {"child removed", "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n", badchl,
       "HUSB WIFE CHIL"},
      {"children reordered", "0 @F1@ FAM\n1 CHIL @I4@\n1 CHIL @I3@\n1 WIFE @I2@\n1 HUSB @I1@\n",
       nullptr, "HUSB WIFE CHIL CHIL"},
      {"body edited", "0 @F1@ FAM\n1 HUSB @I1@\n1 DIV\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n",
       nullptr, "HUSB WIFE DIV CHIL CHIL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so that no case depends on how the one before left the nodes.
    StoredFamily old(family);
    NodePtr fam = c.text ? tree(c.text) : nullptr;
    const char* msg = "not set";
    bool ok = valid_fam_tree(fam.get(), &msg, old.fam.get(), old.husb, old.wife, old.chil);
    EXPECT_EQ(ok, c.msg == nullptr);
    EXPECT_STREQ(msg, c.msg);
    EXPECT_EQ(child_tags(fam.get()), c.order);
    // The stored tree must come back in its joined order whatever the outcome, also when there is
    // no new record to compare.
    EXPECT_EQ(child_tags(old.fam.get()), "HUSB WIFE MARR CHIL CHIL");
  }
}

// A new family has no stored tree, so null is passed for it and the links come as separate lists.
// A null list means that there must be no such line: the WIFE line in the second tree is refused
// because no wife was given.
TEST(ValidFam, NewFamilyKeepsTheLinksItWasGiven) {
  NodePtr husb = tree("1 HUSB @I1@\n");
  NodePtr chil = tree("1 CHIL @I5@\n");
  NodePtr fam = tree("0 @F2@ FAM\n1 CHIL @I5@\n1 HUSB @I1@\n1 MARR\n");
  const char* msg = nullptr;
  EXPECT_TRUE(valid_fam_tree(fam.get(), &msg, nullptr, husb.get(), nullptr, chil.get()));
  EXPECT_EQ(child_tags(fam.get()), "HUSB MARR CHIL");
  NodePtr wifed = tree("0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I5@\n");
  EXPECT_FALSE(valid_fam_tree(wifed.get(), &msg, nullptr, husb.get(), nullptr, chil.get()));
  EXPECT_STREQ(msg, badwif);
}

// The three validators share one signature and so fit in one table. The SOUR and EVEN checks
// insist on their own tag, while valid_othr_tree accepts INDI as well as NOTE.
TEST(ValidOther, RootTags) {
  struct Case {
    const char* text;
    bool (*check)(NODE, const char**, NODE);
    const char* msg;
  };
  const Case cases[] = {
      {"0 @S1@ SOUR\n", valid_sour_tree, nullptr},
      {"0 @S1@ EVEN\n", valid_sour_tree, badsr0},
      {nullptr, valid_sour_tree, bademp},
      {"0 @E1@ EVEN\n", valid_even_tree, nullptr},
      {"0 @E1@ SOUR\n", valid_even_tree, badev0},
      {nullptr, valid_even_tree, bademp},
      {"0 @X1@ NOTE\n", valid_othr_tree, nullptr},
      {"0 @X1@ INDI\n", valid_othr_tree, nullptr},
      {nullptr, valid_othr_tree, bademp},
      // A second record is not looked for here.
      {"0 @S1@ SOUR\n0 @S2@ SOUR\n", valid_sour_tree, nullptr},
  };
  for (const Case& c : cases) {
    NodePtr node = c.text ? tree(c.text) : nullptr;
    const char* msg = "not set";
    // Streaming a null char pointer is undefined, so a null text is printed as a word.
    EXPECT_EQ(c.check(node.get(), &msg, nullptr), c.msg == nullptr) << (c.text ? c.text : "null");
    EXPECT_STREQ(msg, c.msg) << (c.text ? c.text : "null");
  }
}

// Two slashes at most are allowed, and the closing one may be left out; "A /B/ C/" has three.
TEST(ValidName, Slashes) {
  EXPECT_TRUE(valid_name("John /Smith/"));
  EXPECT_TRUE(valid_name("John /Smith"));
  EXPECT_TRUE(valid_name("John"));
  EXPECT_FALSE(valid_name("A /B/ C/"));
  EXPECT_FALSE(valid_name("A /B/ /C/"));
  EXPECT_FALSE(valid_name(""));
}

// The number of lines counts as well: I1 alone does not match I1 and I2, although its one line has
// a partner.
TEST(IsoList, OrderFreeComparisonOfTagsAndValues) {
  struct Case {
    const char* a;
    const char* b;
    bool alike;
  };
  const Case cases[] = {
      {nullptr, nullptr, true},
      {"1 CHIL @I1@\n", nullptr, false},
      {nullptr, "1 CHIL @I1@\n", false},
      {"1 CHIL @I1@\n1 CHIL @I2@\n", "1 CHIL @I2@\n1 CHIL @I1@\n", true},
      {"1 CHIL @I1@\n", "1 CHIL @I1@\n1 CHIL @I2@\n", false},
      {"1 CHIL @I1@\n", "1 HUSB @I1@\n", false},
      {"1 CHIL @I1@\n", "1 CHIL @I2@\n", false},
      {"1 BIRT\n", "1 BIRT\n", true},
      {"1 BIRT\n2 DATE 1900\n", "1 BIRT\n2 DATE 1901\n", true},  // sub-lines not compared
      {"1 @X1@ NOTE a\n", "1 NOTE a\n", true},                    // nor cross-references
      // Every line of a needs a partner in b; b's lines may serve twice.
      {"1 CHIL @I1@\n1 CHIL @I1@\n", "1 CHIL @I1@\n1 CHIL @I2@\n", true},
      {"1 CHIL @I1@\n1 CHIL @I2@\n", "1 CHIL @I1@\n1 CHIL @I1@\n", false},
  };
  for (const Case& c : cases) {
    NodePtr a = c.a ? tree(c.a) : nullptr;
    NodePtr b = c.b ? tree(c.b) : nullptr;
    // The arguments must stay in this order, because the comparison is not symmetric. I1 twice
    // against I1 and I2 is alike, since both lines find I1; the other way round I2 finds no
    // partner.
    EXPECT_EQ(iso_list(a.get(), b.get()), c.alike)
        << (c.a ? c.a : "null") << "vs " << (c.b ? c.b : "null");
  }
}

}  // namespace
