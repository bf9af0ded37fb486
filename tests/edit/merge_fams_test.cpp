// Merging two families: the combined record in the editor (children in
// birth order), the kept family and key, every person of both re-pointed,
// the family merged away deleted with its reference, the refusals, links
// held on one side only, and all or nothing when the process is killed.
#include "edit/merge_fams.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "edit_fixture.h"
#include "gedlib/refn_index.h"
#include "gedlib/xref.h"
#include "support/messages.h"

namespace {

using Strings = std::vector<std::string>;

// F1 entered a second time (F6, from a cousin's file): John's marriage of
// 1919 with his daughters Liz (I12, b. 1921) and Ann (I3, also of F1).
constexpr const char* kTwice =
    "0 @I12@ INDI\n1 NAME Liz /Smith/\n1 SEX F\n1 BIRT\n2 DATE 1921\n1 FAMC @F6@\n"
    "0 @F6@ FAM\n1 REFN fam-6\n1 HUSB @I1@\n1 MARR\n2 DATE 1919\n1 CHIL @I12@\n1 CHIL @I3@\n";

constexpr const char* kCombined =
    "0 @F1@ FAM\n1 REFN fam-6\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n  2 DATE 1919\n"
    "1 CHIL @I12@\n1 CHIL @I3@\n1 CHIL @I4@\n1 CHIL @I5@\n";

class MergeFams : public EditFixture {
 protected:
  void SetUp() override {
    load(kFamilies, kTwice);
    add_one_sided("I1", "FAMS", "@F6@");
    add_one_sided("I3", "FAMC", "@F6@");
    ASSERT_EQ(database_problems(), "");
    ASSERT_TRUE(db.save());
  }
  NODE merged(const char* old_key, const char* kept_key) {
    script_edits(port, {std::nullopt});
    port.answers = {"y"};
    return merge_fams(fam(old_key), fam(kept_key));
  }
};

TEST_F(MergeFams, TheKeptFamilyTakesBothRecordsAndTheirPersons) {
  EXPECT_EQ(merged("F6", "F1"), fam("F1"));
  EXPECT_EQ(port.seen, Strings{kCombined});
  EXPECT_EQ(port.prompts, Strings{cffmrg});
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(retrieve_record("F1"),
            "0 @F1@ FAM\n1 REFN fam-6\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 DATE 1919\n"
            "1 CHIL @I12@\n1 CHIL @I3@\n1 CHIL @I4@\n1 CHIL @I5@\n");
  // Linked to both: one line is left.
  EXPECT_EQ(retrieve_record("I1"),
            "0 @I1@ INDI\n1 NAME John /Smith/\n1 REFN js-1\n1 SEX M\n1 FAMC @F3@\n1 FAMS @F1@\n"
            "1 FAMS @F2@\n");
  EXPECT_EQ(retrieve_record("I3"),
            "0 @I3@ INDI\n1 NAME Ann /Smith/\n1 SEX F\n1 BIRT\n2 DATE 1922\n1 FAMC @F1@\n");
  EXPECT_EQ(retrieve_record("I12"),
            "0 @I12@ INDI\n1 NAME Liz /Smith/\n1 SEX F\n1 BIRT\n2 DATE 1921\n1 FAMC @F1@\n");
  EXPECT_TRUE(deleted("F6"));
  EXPECT_EQ(get_refns("fam-6", 'F'), Strings{"F1"});
  EXPECT_EQ(database_problems(), "");
  EXPECT_EQ(getfxref(), "@F6@");
}

TEST_F(MergeFams, RefusedOrAbandonedChangesNothing) {
  const std::string f1 = retrieve_record("F1"), f6 = retrieve_record("F6");
  EXPECT_EQ(merge_fams(fam("F1"), fam("F1")), nullptr);
  EXPECT_EQ(port.messages, Strings{nofmrg});
  script_edits(port, {std::nullopt});
  port.answers = {"n"};
  EXPECT_EQ(merge_fams(fam("F6"), fam("F1")), nullptr);
  // The children may not be changed in the editor.
  std::string fewer = kCombined;
  fewer.erase(fewer.find("1 CHIL @I5@\n"));
  script_edits(port, {fewer});
  port.answers = {"n"};
  EXPECT_EQ(merge_fams(fam("F6"), fam("F1")), nullptr);
  EXPECT_EQ(port.messages.back(), badchl);
  EXPECT_EQ(port.prompts.back(), fredit);
  EXPECT_EQ(retrieve_record("F1"), f1);
  EXPECT_EQ(retrieve_record("F6"), f6);
  EXPECT_EQ(database_problems(), "");
}

TEST_F(MergeFams, OneSidedLinksAreMended) {
  // F7 lists Kim (I13), who does not name it, and has only a wife.
  load_records(
      "0 @I13@ INDI\n1 NAME Kim /Lee/\n1 SEX F\n"
      "0 @F7@ FAM\n1 WIFE @I8@\n1 CHIL @I13@\n");
  add_one_sided("I8", "FAMS", "@F7@");
  EXPECT_EQ(merged("F7", "F4"), fam("F4"));
  EXPECT_EQ(port.messages, Strings{"The records were merged; links held on one side only were "
                                   "mended or dropped: I13."});
  EXPECT_EQ(retrieve_record("F4"), "0 @F4@ FAM\n1 HUSB @I9@\n1 WIFE @I8@\n1 CHIL @I13@\n");
  EXPECT_EQ(retrieve_record("I13"), "0 @I13@ INDI\n1 NAME Kim /Lee/\n1 SEX F\n1 FAMC @F4@\n");
  EXPECT_EQ(retrieve_record("I8"), "0 @I8@ INDI\n1 NAME Pat /Lee/\n1 FAMS @F4@\n");
  EXPECT_EQ(database_problems(), "");
}

TEST_F(MergeFams, AllOrNothingWhenKilledAtAnyWrite) {
  stop_at_every_write_of([] {
    EditorPort quiet;
    script_edits(quiet, {std::nullopt});
    quiet.answers = {"y"};
    if (!merge_fams(key_to_fam("F6"), key_to_fam("F1"))) _exit(5);
  });
}

}  // namespace
