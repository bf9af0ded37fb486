// Merging two persons: the combined record in the editor, the kept person
// and key, the families of both re-pointed, the person merged away
// deleted with its names and reference, the refusals, an edit abandoned
// or done again, spouses of unknown sex, links held on one side only, and
// all or nothing when the process is killed.
#include "edit/merge_indis.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "edit_fixture.h"
#include "gedlib/name_index.h"
#include "gedlib/nav.h"
#include "gedlib/refn_index.h"
#include "gedlib/xref.h"
#include "support/messages.h"

namespace {

using Strings = std::vector<std::string>;

// John entered a second time (I12), from a cousin's file: a son of F6
// (Old John, I13), husband of Liz (I14) in F7 with their son Max (I15).
// Bob entered again (I16) as a second child of F1; Pat Lee entered again
// (I17) as a woman, the wife of F8.
constexpr const char* kTwice =
    "0 @I12@ INDI\n1 NAME John /Smith/\n1 NAME Johnny /Smith/\n1 REFN js-2\n1 SEX M\n"
    "1 BIRT\n2 DATE 1890\n1 FAMC @F6@\n1 FAMS @F7@\n"
    "0 @I13@ INDI\n1 NAME Old John /Smith/\n1 SEX M\n1 FAMS @F6@\n"
    "0 @I14@ INDI\n1 NAME Liz /Smith/\n1 SEX F\n1 FAMS @F7@\n"
    "0 @I15@ INDI\n1 NAME Max /Smith/\n1 SEX M\n1 FAMC @F7@\n"
    "0 @I16@ INDI\n1 NAME Bob /Smith/\n1 SEX M\n1 FAMC @F1@\n"
    "0 @I17@ INDI\n1 NAME Pat /Lee/\n1 SEX F\n1 FAMS @F8@\n"
    "0 @F6@ FAM\n1 HUSB @I13@\n1 CHIL @I12@\n"
    "0 @F7@ FAM\n1 HUSB @I12@\n1 WIFE @I14@\n1 CHIL @I15@\n"
    "0 @F8@ FAM\n1 WIFE @I17@\n";

// The combined John as the editor is given it.
constexpr const char* kCombinedJohn =
    "0 @I1@ INDI\n1 NAME John /Smith/\n1 NAME Johnny /Smith/\n1 REFN js-1\n1 REFN js-2\n"
    "1 SEX M\n1 BIRT\n  2 DATE 1890\n1 FAMC @F3@\n1 FAMC @F6@\n1 FAMS @F1@\n1 FAMS @F2@\n"
    "1 FAMS @F7@\n";

class MergeIndis : public EditFixture {
 protected:
  void SetUp() override {
    load(kFamilies, kTwice);
    add_one_sided("F1", "CHIL", "@I16@");
    ASSERT_TRUE(db.save());
  }
  // Merges old into kept with the editor's text left as it is, confirmed.
  NODE merged(const char* old_key, const char* kept_key) {
    script_edits(port, {std::nullopt});
    port.answers = {"y"};
    return merge_indis(indi(old_key), indi(kept_key));
  }
};

TEST_F(MergeIndis, TheKeptPersonTakesBothRecordsAndTheirFamilies) {
  EXPECT_EQ(merged("I12", "I1"), indi("I1"));
  EXPECT_EQ(port.seen, Strings{kCombinedJohn});
  EXPECT_EQ(port.prompts, Strings{cfpmrg});
  EXPECT_TRUE(port.messages.empty());
  // The second reference stays as a line of the record.
  EXPECT_EQ(retrieve_record("I1"),
            "0 @I1@ INDI\n1 NAME John /Smith/\n1 NAME Johnny /Smith/\n1 REFN js-1\n1 SEX M\n"
            "1 REFN js-2\n1 BIRT\n2 DATE 1890\n1 FAMC @F3@\n1 FAMC @F6@\n1 FAMS @F1@\n"
            "1 FAMS @F2@\n1 FAMS @F7@\n");
  EXPECT_EQ(retrieve_record("F6"), "0 @F6@ FAM\n1 HUSB @I13@\n1 CHIL @I1@\n");
  EXPECT_EQ(retrieve_record("F7"), "0 @F7@ FAM\n1 HUSB @I1@\n1 WIFE @I14@\n1 CHIL @I15@\n");
  EXPECT_TRUE(deleted("I12"));
  // The names and references of the kept person only (John/Smith finds
  // both of John's names).
  Strings keys;
  get_names("John/Smith", &keys);
  EXPECT_EQ(keys, (Strings{"I1", "I1"}));
  get_names("Johnny/Smith", &keys);
  EXPECT_EQ(keys, Strings{"I1"});
  EXPECT_TRUE(get_refns("js-2", 'I').empty());
  EXPECT_EQ(get_refns("js-1", 'I'), Strings{"I1"});
  EXPECT_EQ(database_problems(), "");
  EXPECT_EQ(getixref(), "@I12@");
}

TEST_F(MergeIndis, ChildrenOfOneFamilyAndOfTwo) {
  // Bob twice in F1: one CHIL line is left, the kept person's.
  EXPECT_EQ(merged("I16", "I4"), indi("I4"));
  EXPECT_EQ(retrieve_record("F1"),
            "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n1 CHIL @I5@\n");
  EXPECT_EQ(link_count(indi("I4"), "FAMC", "@F1@"), 1);
  // A child of F2 into a child of F1: F2's line names the kept person,
  // who is now a child of both.
  EXPECT_EQ(merged("I7", "I5"), indi("I5"));
  EXPECT_EQ(retrieve_record("F2"), "0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I6@\n1 CHIL @I5@\n");
  EXPECT_EQ(retrieve_record("I5"),
            "0 @I5@ INDI\n1 NAME Cal /Smith/\n1 NAME Dan /Smith/\n1 SEX M\n1 FAMC @F1@\n"
            "1 FAMC @F2@\n");
  EXPECT_EQ(database_problems(), "");
}

TEST_F(MergeIndis, SpousesOfUnknownSexAndOfTheSameFamily) {
  // Pat, of unknown sex, the wife of F4, into Pat the wife of F8.
  EXPECT_EQ(merged("I8", "I17"), indi("I17"));
  EXPECT_EQ(retrieve_record("F4"), "0 @F4@ FAM\n1 HUSB @I9@\n1 WIFE @I17@\n");
  EXPECT_EQ(retrieve_record("I17"),
            "0 @I17@ INDI\n1 NAME Pat /Lee/\n1 SEX F\n1 FAMS @F8@\n1 FAMS @F4@\n");
  // Jim into Tom, both men and spouses of F5: F5 keeps one spouse line.
  EXPECT_EQ(merged("I11", "I10"), indi("I10"));
  EXPECT_EQ(retrieve_record("F5"), "0 @F5@ FAM\n1 HUSB @I10@\n");
  EXPECT_EQ(link_count(indi("I10"), "FAMS", "@F5@"), 1);
  EXPECT_EQ(database_problems(), "");
}

TEST_F(MergeIndis, TheKeptPersonMayTakeTheOtherOnesReference) {
  // Bob (I4) has no reference, the other Bob (I16) has bob-2, Rob (I18)
  // has bob-9.
  load_records("0 @I18@ INDI\n1 NAME Rob /Smith/\n1 REFN bob-9\n");
  NODE other = indi("I16");
  RecordChange change;
  NODE refn = create_node("", "REFN", "bob-2", other);
  refn->n_sibling = other->n_child->n_sibling;
  other->n_child->n_sibling = refn;
  change.store(other);
  change.commit();
  const std::string combined =
      "0 @I4@ INDI\n1 NAME Bob /Smith/\n1 REFN bob-2\n1 SEX M\n1 BIRT\n  2 DATE 1920\n"
      "1 FAMC @F1@\n";
  std::string robs = combined;
  robs.replace(robs.find("bob-2"), 5, "bob-9");
  script_edits(port, {robs, combined});
  port.answers = {"y", "y"};
  EXPECT_EQ(merge_indis(other, indi("I4")), indi("I4"));
  EXPECT_EQ(port.seen[0], combined);
  EXPECT_EQ(port.messages, Strings{badirf});  // Rob's is still his
  EXPECT_EQ(get_refns("bob-2", 'I'), Strings{"I4"});
  EXPECT_EQ(database_problems(), "");
}

TEST_F(MergeIndis, RefusedOrAbandonedChangesNothing) {
  const std::string john = retrieve_record("I1"), mary = retrieve_record("I2");
  EXPECT_EQ(merge_indis(indi("I1"), indi("I1")), nullptr);
  EXPECT_EQ(merge_indis(indi("I2"), indi("I1")), nullptr);
  EXPECT_EQ(port.messages, (Strings{nopmrg, noxmrg}));
  EXPECT_TRUE(port.seen.empty());
  // Declined after the editor.
  script_edits(port, {std::nullopt});
  port.answers = {"n"};
  EXPECT_EQ(merge_indis(indi("I12"), indi("I1")), nullptr);
  // A record without a name, not edited again.
  script_edits(port, {"0 @I1@ INDI\n1 SEX M\n"});
  port.answers = {"n"};
  EXPECT_EQ(merge_indis(indi("I12"), indi("I1")), nullptr);
  EXPECT_EQ(port.messages.back(), badnnm);
  EXPECT_EQ(port.prompts.back(), iredit);
  // An empty file, and a file that cannot be read.
  script_edits(port, {"", "0 @I1@ INDI\nx NAME y\n"});
  port.answers = {"y", "n"};
  EXPECT_EQ(merge_indis(indi("I12"), indi("I1")), nullptr);
  EXPECT_EQ(port.messages[port.messages.size() - 2], bademp);
  EXPECT_TRUE(port.answers.empty());
  EXPECT_EQ(retrieve_record("I1"), john);
  EXPECT_EQ(retrieve_record("I2"), mary);
  EXPECT_NE(retrieve_record("I12"), "DELE\n");
}

TEST_F(MergeIndis, EditedAgainUntilTheRecordIsGood) {
  // The names taken down to one, after a changed family line was refused.
  std::string changed = kCombinedJohn;
  changed.replace(changed.find("@F7@"), 4, "@F9@");
  std::string one_name = kCombinedJohn;
  one_name.erase(one_name.find("1 NAME Johnny /Smith/\n"), 22);
  script_edits(port, {changed, one_name});
  port.answers = {"y", "y"};
  EXPECT_EQ(merge_indis(indi("I12"), indi("I1")), indi("I1"));
  EXPECT_EQ(port.messages, Strings{badfms});
  EXPECT_EQ(port.seen.size(), 2u);
  EXPECT_EQ(indi_to_name(indi("I1"), nullptr, 40), "John SMITH");
  EXPECT_EQ(link_count(indi("I1"), "NAME", "Johnny /Smith/"), 0);
  Strings keys;
  get_names("Johnny/Smith", &keys);
  EXPECT_TRUE(keys.empty());
}

TEST_F(MergeIndis, OneSidedLinksAreMendedAndLinksToNothingDropped) {
  // Rex (I18) into Sam (I9): F9 lists Rex, who does not name it; Rex names
  // F20, which does not exist, and F10, which does not list him.
  load_records(
      "0 @I18@ INDI\n1 NAME Rex /Roe/\n1 SEX M\n1 FAMC @F20@\n1 FAMS @F10@\n"
      "0 @F9@ FAM\n1 HUSB @I18@\n"
      "0 @F10@ FAM\n1 WIFE @I6@\n");
  EXPECT_EQ(merged("I18", "I9"), indi("I9"));
  EXPECT_EQ(port.messages, Strings{"The records were merged; links held on one side only "
                                   "were mended or dropped: F20, F10."});
  EXPECT_EQ(retrieve_record("I9"),
            "0 @I9@ INDI\n1 NAME Sam /Lee/\n1 NAME Rex /Roe/\n1 SEX M\n1 FAMS @F4@\n"
            "1 FAMS @F10@\n");
  EXPECT_EQ(retrieve_record("F10"), "0 @F10@ FAM\n1 HUSB @I9@\n1 WIFE @I6@\n");
  // F9 named the person merged away, which the merge could not know of.
  EXPECT_EQ(retrieve_record("F9"), "0 @F9@ FAM\n1 HUSB @I18@\n");
}

TEST_F(MergeIndis, AllOrNothingWhenKilledAtAnyWrite) {
  stop_at_every_write_of([] {
    EditorPort quiet;
    script_edits(quiet, {std::nullopt});
    quiet.answers = {"y"};
    if (!merge_indis(key_to_indi("I12"), key_to_indi("I1"))) _exit(5);
  });
}

}  // namespace
