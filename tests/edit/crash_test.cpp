// The operations that change several records, killed at every change
// they make to the disk: the database opens sound, with every link
// two-sided and both indexes backed by the records, and holds what it held
// before the operation or what it holds after it, never a part of it.
// (Adding a child has its own in add_child_test.cpp.)
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/crash_harness.h"
#include "common/editor_port.h"
#include "common/library_db.h"
#include "edit/add_child.h"
#include "edit/add_family.h"
#include "edit/add_spouse.h"
#include "edit/edit_indi.h"

namespace {

constexpr const char* kPeople =
    "0 @I1@ INDI\n1 NAME John /Smith/\n1 NAME Jack /Smith/\n1 REFN js-1\n1 SEX M\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Mary /Jones/\n1 SEX F\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Ann /Smith/\n1 SEX F\n1 FAMC @F1@\n"
    "0 @I4@ INDI\n1 NAME Bob /Brown/\n1 SEX M\n"
    "0 @I5@ INDI\n1 NAME Pat /Brown/\n1 SEX M\n"
    "0 @I6@ INDI\n1 NAME Sue /Gray/\n1 SEX F\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n";

class Crash : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.ok());
    load_records(kPeople);
    ASSERT_TRUE(db.copy_to(work / "template"));
    db.close();
  }
  std::string tmpl() const { return work / "template"; }
  ScratchDir work;
  LibraryDb db;
};

// Ends the child when an operation did not do what it was scripted to.
void must(bool done) {
  if (!done) _exit(5);
}

TEST_F(Crash, AddingASpouse) {
  stop_at_every_write(tmpl(), [] {
    EditorPort port;
    must(add_spouse(key_to_indi("I6"), key_to_fam("F1"), false));
  });
}

TEST_F(Crash, ANewFamilyWithTwoSpousesThenAChild) {
  stop_at_every_write(tmpl(), {[] {
                                 EditorPort port;
                                 port.will_write("0 FAM\n1 REFN bg-1\n1 HUSB @I4@\n1 WIFE @I6@\n");
                                 port.answers = {"y"};
                                 must(add_family(key_to_indi("I4"), key_to_indi("I6"), nullptr));
                               },
                               [] {
                                 EditorPort port;
                                 port.answers = {"y"};
                                 must(add_child(key_to_indi("I5"), key_to_fam("F2")));
                               }});
}

TEST_F(Crash, APersonEditThatChangesNamesAndReference) {
  stop_at_every_write(tmpl(), [] {
    EditorPort port;
    port.will_write(
        "0 @I1@ INDI\n1 NAME John /Smyth/\n1 NAME Jack /Smith/\n1 REFN js-2\n1 SEX M\n"
        "1 FAMS @F1@\n");
    port.answers = {"y"};
    must(edit_indi(key_to_indi("I1"), true));
  });
}

}  // namespace
