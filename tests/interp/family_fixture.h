// Report programs run against a small scratch database: a family with
// half-siblings, a man with two wives, a man married twice of whom one
// family has no wife, persons without a name, a sex or dates.
#pragma once

#include <string>
#include <vector>

#include "btree/btree.h"
#include "gedlib/cache.h"
#include "gedlib/name_index.h"
#include "interp/interp.h"
#include "tests/gedlib/scratch_db.h"
#include "tests/interp/program_cases.h"

class FamilyTest : public ProgramCases {
 protected:
  void SetUp() override {
    ProgramCases::SetUp();
    ASSERT_TRUE(db.ok());
    init_caches();
  }
  void TearDown() override {
    close_caches();
    ProgramCases::TearDown();
  }

  // Stores a record ('|' ends a line) and files the names of a person in
  // the name index.
  static void put(std::string text) {
    for (char& c : text)
      if (c == '|') c = '\n';
    const std::size_t at = text.find('@');
    const std::size_t end = text.find('@', at + 1);
    const std::string key = text.substr(at + 1, end - at - 1);
    ASSERT_TRUE(store_record(key, text + "\n"));
    for (std::size_t p = text.find("\n1 NAME "); p != std::string::npos; p = text.find("\n1 NAME ", p + 1)) {
      const std::size_t b = p + 8, e = text.find('\n', b);
      ASSERT_TRUE(add_name(text.substr(b, e == std::string::npos ? e : e - b), key));
    }
  }

  // I1 John Smith (M) married Mary Jones (I2, F) in F1: children Ann (I3)
  // and Bob (I4); and Sarah Brown (I6) in F2: child Tom (I7), half-brother
  // of Ann and Bob. I5 was deleted. Bob has F3 without a wife (child I8,
  // who has no name and no sex) and F4 with Pat Doe (I9, no sex).
  void put_family() {
    put("0 @I1@ INDI|1 NAME John /Smith/|1 SEX M|1 TITL Dr.|1 BIRT|2 DATE 2 JAN 1850"
        "|2 PLAC Boston, Suffolk, Massachusetts|1 DEAT|2 DATE 1920|1 FAMS @F1@|1 FAMS @F2@");
    put("0 @I2@ INDI|1 NAME Mary /Jones/|1 SEX F|1 BIRT|2 DATE ABT 1855|1 CHR|2 DATE 3 MAR 1855"
        "|2 PLAC Salem|1 FAMS @F1@");
    put("0 @I3@ INDI|1 NAME Ann /Smith/|1 SEX F|1 FAMC @F1@");
    put("0 @I4@ INDI|1 NAME Bob /Smith/ Jr|1 SEX M|1 FAMC @F1@|1 FAMS @F3@|1 FAMS @F4@");
    ASSERT_TRUE(store_record("I5", "DELE\n"));
    put("0 @I6@ INDI|1 NAME Sarah /Brown/|1 SEX F|1 FAMS @F2@");
    put("0 @I7@ INDI|1 NAME Tom /Smith/|1 SEX M|1 FAMC @F2@");
    put("0 @I8@ INDI|1 FAMC @F3@");
    put("0 @I9@ INDI|1 NAME Pat /Doe/|1 FAMS @F4@");
    put("0 @F1@ FAM|1 HUSB @I1@|1 WIFE @I2@|1 MARR|2 DATE 1875|2 PLAC Salem|1 CHIL @I3@|1 CHIL @I4@");
    put("0 @F2@ FAM|1 HUSB @I1@|1 WIFE @I6@|1 CHIL @I7@");
    put("0 @F3@ FAM|1 HUSB @I4@|1 CHIL @I8@");
    put("0 @F4@ FAM|1 HUSB @I4@|1 WIFE @I9@");
  }

  bool run_with(std::string_view text, std::vector<Value> args) {
    write("prog", text);
    return interp_program("main", std::move(args), {"prog"});
  }

  ScratchDb db;
};
