// The table of operations: the read-only refusals, done once there; the
// editing of records running read-only as a view; and the expanded view
// of a person.
#include "edit/operations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/editor_port.h"
#include "common/library_db.h"
#include "edit/advanced_edit.h"
#include "support/messages.h"
#include "support/session.h"

namespace {

using Strings = std::vector<std::string>;

// I1 and I2 are the couple of F1. S1 is cited three times: by I1 itself, under its BIRT and by F1.
// X9 is referred to but has no record.
constexpr const char* kRecords =
    "0 @I1@ INDI\n1 NAME John /Smith/\n1 SEX M\n1 SOUR @S1@\n1 BIRT\n2 SOUR @S1@\n"
    "2 NOTE @X9@\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Mary /Jones/\n1 SEX F\n1 FAMS @F1@\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 SOUR @S1@\n2 PAGE 3\n"
    "0 @S1@ SOUR\n1 TITL Book\n";

class Operations : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.ok());
    load_records(kRecords);
  }
  // The flag is global and outlives the fixture, so a test that leaves it at 1 would make the
  // following ones read-only.
  void TearDown() override { readonly = 0; }
  EditorPort port;
  LibraryDb db;
};

TEST_F(Operations, AReadOnlySessionIsRefusedOnceWithThePartsTexts) {
  readonly = 1;
  struct Case {
    EditOp op;
    const char* refusal;
  } cases[] = {
      {EditOp::add_indi, ronlya},   {EditOp::add_family, ronlya}, {EditOp::add_source, ronlya},
      {EditOp::add_event, ronlya},  {EditOp::add_other, ronlya},  {EditOp::add_child, ronlye},
      {EditOp::add_spouse, ronlye}, {EditOp::remove_child, ronlye},
      {EditOp::remove_spouse, ronlye}, {EditOp::delete_indi, ronlye},
      {EditOp::swap_children, ronlye}, {EditOp::swap_families, ronlye},
      {EditOp::merge_indis, ronlym}, {EditOp::merge_fams, ronlym},
  };
  for (const Case& c : cases) {
    port.reset();
    // A person and a family are both passed, so the nullptr comes from the refusal and not from a
    // missing argument.
    EXPECT_EQ(run_edit(c.op, {.indi = key_to_indi("I1"), .fam = key_to_fam("F1")}), nullptr);
    EXPECT_EQ(port.messages, Strings{c.refusal});
    // The refusal comes before any question is asked or any record is shown.
    EXPECT_TRUE(port.prompts.empty());
    EXPECT_TRUE(port.seen.empty());
    EXPECT_TRUE(edit_refused(c.op));
  }
  readonly = 0;
  EXPECT_FALSE(edit_refused(EditOp::add_indi));
}

TEST_F(Operations, ReadOnlyTheRecordsAreShownAndAChangeRefused) {
  readonly = 1;
  const std::string stored = retrieve_record("F1");
  // This text lacks F1's SOUR and PAGE lines, so storing it would show in the comparison with the
  // old record.
  port.will_write("0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n");
  EXPECT_EQ(run_edit(EditOp::edit_family, {.fam = key_to_fam("F1")}), key_to_fam("F1"));
  EXPECT_EQ(port.messages, Strings{ronlye});
  EXPECT_EQ(retrieve_record("F1"), stored);
  EXPECT_FALSE(edit_refused(EditOp::edit_indi));
}

TEST_F(Operations, TheMayChangeFlagFollowsTheSession) {
  // The lambda captures nothing and reaches the vector because it is static; clearing it keeps a
  // repeated run from adding to old values.
  static std::vector<bool> seen;
  seen.clear();
  EditFunction before = set_edit_function(EditOp::edit_other, [](const EditArgs&, bool may) {
    seen.push_back(may);
    return static_cast<NODE>(nullptr);
  });
  run_edit(EditOp::edit_other);
  readonly = 1;
  run_edit(EditOp::edit_other);
  // The table outlives this test, so the function it held before is put back.
  set_edit_function(EditOp::edit_other, before);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(Operations, TheExpandedViewShowsEachRecordReferredToOnceAndChangesNothing) {
  readonly = 1;  // it runs in a read-only session too
  const std::string stored = retrieve_record("I1");
  port.will_write("0 @I1@ INDI\n1 NAME Changed /Name/\n");
  run_edit(EditOp::advanced_person_edit, {.indi = key_to_indi("I1")});
  ASSERT_EQ(port.seen.size(), 1u);
  // S1 and F1 are expanded in place with their lines one level deeper, so F1's PAGE goes from 2 to
  // 3. The second S1 under BIRT and the unknown X9 stay plain lines.
  EXPECT_EQ(port.seen[0],
            "0 @I1@ INDI\n1 NAME John /Smith/\n1 SEX M\n1 @S1@ SOUR @S1@\n  2 TITL Book\n1 BIRT\n"
            "  2 SOUR @S1@\n  2 NOTE @X9@\n1 @F1@ FAM @F1@\n  2 HUSB @I1@\n  2 WIFE @I2@\n"
            "  2 SOUR @S1@\n    3 PAGE 3\n");
  EXPECT_EQ(retrieve_record("I1"), stored);
  EXPECT_TRUE(port.messages.empty());
}

}  // namespace
