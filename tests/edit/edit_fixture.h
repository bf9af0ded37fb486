// The fixture of the tests of the operations that remove, delete, swap
// and merge: a scratch database holding the records of kFamilies (and of
// what a test adds), saved so that each case of a table can start again
// from it, and a user port whose answers and editor runs are scripted
// (common/editor_port.h).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

#include "common/crash_harness.h"
#include "common/editor_port.h"
#include "common/library_db.h"
#include "edit/links.h"
#include "gedlib/cache.h"
#include "support/session.h"

// John Smith (I1) is the son of F3, which links nobody else, and married
// Mary Jones (I2; F1: Ann I3, b. 1922, Bob I4, b. 1920, and Cal I5,
// undated) and then Eve Brown (I6; F2: Dan I7). Pat Lee (I8), of unknown
// sex, is the wife of Sam Lee (I9) in F4; Tom (I10) and Jim Gray (I11),
// both men, are the husband and wife of F5.
inline constexpr const char* kFamilies =
    "0 @I1@ INDI\n1 NAME John /Smith/\n1 REFN js-1\n1 SEX M\n1 FAMC @F3@\n1 FAMS @F1@\n"
    "1 FAMS @F2@\n"
    "0 @I2@ INDI\n1 NAME Mary /Jones/\n1 SEX F\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Ann /Smith/\n1 SEX F\n1 BIRT\n2 DATE 1922\n1 FAMC @F1@\n"
    "0 @I4@ INDI\n1 NAME Bob /Smith/\n1 SEX M\n1 BIRT\n2 DATE 1920\n1 FAMC @F1@\n"
    "0 @I5@ INDI\n1 NAME Cal /Smith/\n1 SEX M\n1 FAMC @F1@\n"
    "0 @I6@ INDI\n1 NAME Eve /Brown/\n1 SEX F\n1 FAMS @F2@\n"
    "0 @I7@ INDI\n1 NAME Dan /Smith/\n1 SEX M\n1 FAMC @F2@\n"
    "0 @I8@ INDI\n1 NAME Pat /Lee/\n1 FAMS @F4@\n"
    "0 @I9@ INDI\n1 NAME Sam /Lee/\n1 SEX M\n1 FAMS @F4@\n"
    "0 @I10@ INDI\n1 NAME Tom /Gray/\n1 SEX M\n1 FAMS @F5@\n"
    "0 @I11@ INDI\n1 NAME Jim /Gray/\n1 SEX M\n1 FAMS @F5@\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n1 CHIL @I5@\n"
    "0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I6@\n1 CHIL @I7@\n"
    "0 @F3@ FAM\n1 CHIL @I1@\n"
    "0 @F4@ FAM\n1 HUSB @I9@\n1 WIFE @I8@\n"
    "0 @F5@ FAM\n1 HUSB @I10@\n1 WIFE @I11@\n";

// Scripts the editor's next runs: each writes its text (none: leaves the
// edit file as it was) and ends well.
inline void script_edits(EditorPort& port,
                         std::initializer_list<std::optional<std::string>> texts) {
  for (const std::optional<std::string>& t : texts) port.runs.push_back({t, true});
}

class EditFixture : public testing::Test {
 protected:
  // Loads the records (then more, when given) and saves the database.
  void load(const char* records, const char* more = nullptr) {
    ASSERT_TRUE(db.ok());
    editfile = db.dir() / "edit";
    editstr = "editor " + editfile;
    load_records(records);
    if (more) load_records(more);
    ASSERT_TRUE(db.save());
  }
  void TearDown() override {
    editfile.clear();
    editstr.clear();
  }
  static NODE indi(const char* key) { return key_to_indi(key); }
  static NODE fam(const char* key) { return key_to_fam(key); }
  // Adds the link line "1 tag xref" to the record of key alone, as a
  // file of another program may hold it.
  static void add_one_sided(const char* key, const char* tag, const char* xref) {
    NODE root = key[0] == 'I' ? key_to_indi(key) : key_to_fam(key);
    RecordChange change;
    append_link(root, tag, xref);
    change.store(root);
    change.commit();
  }
  // True when the record is the deletion marker and no longer cached.
  static bool deleted(const char* key) {
    CACHE cache = key[0] == 'I' ? indicache : famcache;
    return retrieve_record(key) == "DELE\n" && !cached_element(cache, key);
  }
  // Runs op as a session on a copy of the database, stopped at each of its
  // writes in turn (common/crash_harness.h).
  void stop_at_every_write_of(const std::function<void()>& op) {
    ScratchDir work;
    ASSERT_TRUE(db.copy_to(work / "template"));
    db.close();
    stop_at_every_write(work / "template", op);
    ASSERT_TRUE(db.reopen());
  }

  EditorPort port;
  LibraryDb db;
};
