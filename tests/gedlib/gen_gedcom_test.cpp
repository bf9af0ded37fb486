// The GEDCOM text of a set of persons: the links kept and dropped, and the
// two ways of reading the records (one at a time, or in one walk of the
// store), which must write the same bytes.
#include "gedlib/gen_gedcom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/gedlib/nav_db.h"

namespace {

class GenGedcom : public NavDb {
 protected:
  void SetUp() override {
    NavDb::SetUp();
    put_smiths();
    // Sub-lines of a link go with it; a link to a person of a key of an
    // unusual form is passed over like any other outside the set.
    put("0 @F3@ FAM|1 HUSB @I4@|1 CHIL @I7@|2 PEDI adopted|1 CHIL @I0007@|1 NOTE kept");
    put("0 @I7@ INDI|1 NAME Dan /Smith/|1 NOTE long|2 CONT note|1 FAMC @F3@");
    put("0 @I4@ INDI|1 NAME Bob /Smith/|1 SEX M|1 FAMC @F1@|1 FAMS @F3@");
  }
  static IndiseqPtr set_of(const Keys& ks) {
    IndiseqPtr seq = create_indiseq();
    for (const auto& k : ks) append_indiseq(seq.get(), k, "", {}, true);
    return seq;
  }
  static std::string gedcom(const Keys& ks, GedcomReading reading) {
    IndiseqPtr seq = set_of(ks);
    std::string out;
    gen_gedcom(seq.get(), [&](std::string_view t) { out += t; }, reading);
    return out;
  }
};
using GenGedcomDeathTest = GenGedcom;

TEST_F(GenGedcom, LinksInsideTheSet) {
  EXPECT_EQ(gedcom({"I4", "I1"}, GedcomReading::by_key),
            "0 @I4@ INDI\n1 NAME Bob /Smith/\n1 SEX M\n1 FAMC @F1@\n"
            "0 @I1@ INDI\n1 NAME John /Smith/\n1 SEX M\n1 BIRT\n2 DATE 3 MAR 1891\n"
            "2 PLAC Boston, Suffolk, Massachusetts\n1 FAMS @F1@\n"
            "0 @F1@ FAM\n1 HUSB @I1@\n1 MARR\n2 DATE 1920\n1 CHIL @I4@\n");
  EXPECT_EQ(gedcom({"I7", "I4", "I7"}, GedcomReading::by_key),
            "0 @I7@ INDI\n1 NAME Dan /Smith/\n1 NOTE long\n2 CONT note\n1 FAMC @F3@\n"
            "0 @I4@ INDI\n1 NAME Bob /Smith/\n1 SEX M\n1 FAMS @F3@\n"
            "0 @F3@ FAM\n1 HUSB @I4@\n1 CHIL @I7@\n2 PEDI adopted\n1 NOTE kept\n");
  EXPECT_EQ(gedcom({"I4"}, GedcomReading::by_key), "0 @I4@ INDI\n1 NAME Bob /Smith/\n1 SEX M\n");
  EXPECT_EQ(gen_gedcom(nullptr, [](std::string_view) {}), nullptr);
}

TEST_F(GenGedcom, TheWalkWritesWhatLookingUpWrites) {
  for (const Keys& ks : {Keys{"I1", "I2", "I3", "I4", "I5", "I6", "I7"}, Keys{"I6", "I2", "I1"},
                         Keys{"I3", "I3", "I4", "I7"}, Keys{"I5"}, Keys{}}) {
    std::string by_key = gedcom(ks, GedcomReading::by_key);
    EXPECT_EQ(gedcom(ks, GedcomReading::by_walk), by_key) << ks.size();
    EXPECT_EQ(gedcom(ks, GedcomReading::automatic), by_key) << ks.size();
  }
}

// Enough records for several blocks, some holding no family and some no
// person: the walk reads only the blocks it needs, and a set in any order
// (persons met before their turn are kept for it) comes out as looked up.
TEST_F(GenGedcom, TheWalkOverManyBlocksWritesWhatLookingUpWrites) {
  Keys all, reversed, some;
  for (int k = 0; k < 600; ++k) {
    const std::string key = "I" + std::to_string(1000 + k), fam = "F" + std::to_string(100 + k / 2);
    put("0 @" + key + "@ INDI|1 NAME P" + std::to_string(k) + " /Many/|1 SEX " + (k % 2 ? "F" : "M") +
        "|1 FAMS @" + fam + "@");
    if (k % 2) put("0 @" + fam + "@ FAM|1 HUSB @I" + std::to_string(999 + k) + "@|1 WIFE @" + key + "@");
    all.push_back(key);
    if (k % 3 == 0) some.push_back(key);
  }
  reversed.assign(all.rbegin(), all.rend());
  std::reverse(some.begin(), some.end());
  some.insert(some.begin() + 50, {"I1", "I4", "I1"});
  for (const Keys& ks : {all, reversed, some}) {
    std::string by_key = gedcom(ks, GedcomReading::by_key);
    EXPECT_EQ(gedcom(ks, GedcomReading::by_walk), by_key) << ks.size();
  }
}

TEST_F(GenGedcomDeathTest, AFamilyWithoutItsRecordIsFatal) {
  StderrPort err;
  set_user_port(&err);
  put("0 @I8@ INDI|1 NAME Lost /Link/|1 FAMS @F9@");
  EXPECT_DEATH(gedcom({"I8", "I1"}, GedcomReading::by_key), "FATAL: gen_gedcom.cpp: line [0-9]+");
  EXPECT_DEATH(gedcom({"I8", "I1"}, GedcomReading::by_walk), "FATAL: gen_gedcom.cpp: line [0-9]+");
  set_user_port(&port);
}

TEST_F(GenGedcomDeathTest, APersonWithoutItsRecordIsFatal) {
  StderrPort err;
  set_user_port(&err);
  IndiseqPtr seq = set_of({"I1", "I2"});
  append_indiseq(seq.get(), "I99", "Not /Stored/", {}, true);
  for (GedcomReading reading : {GedcomReading::by_key, GedcomReading::by_walk})
    EXPECT_DEATH(gen_gedcom(seq.get(), [](std::string_view) {}, reading), "FATAL: gen_gedcom.cpp: line [0-9]+");
  set_user_port(&port);
}

}  // namespace
