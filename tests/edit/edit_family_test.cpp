// Editing a family: its lines in the editor, its links kept, its
// reference moved in the reference index, the family chosen through a
// spouse.
#include "edit/edit_family.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/editor_port.h"
#include "common/library_db.h"
#include "gedlib/refn_index.h"
#include "support/messages.h"

namespace {

using Strings = std::vector<std::string>;

constexpr const char* kFamily =
    "0 @I1@ INDI\n1 NAME John /Smith/\n1 SEX M\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Mary /Jones/\n1 SEX F\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Ann /Smith/\n1 SEX F\n1 FAMC @F1@\n"
    "0 @I4@ INDI\n1 NAME Lone /Man/\n1 SEX M\n"
    "0 @F1@ FAM\n1 CHIL @I3@\n1 MARR\n2 DATE 1920\n1 WIFE @I2@\n1 REFN f-1\n1 HUSB @I1@\n";

constexpr const char* kShown =
    "0 @F1@ FAM\n1 REFN f-1\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n  2 DATE 1920\n1 CHIL @I3@\n";

class EditFamily : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.ok());
    load_records(kFamily);
    stored = retrieve_record("F1");
  }
  NODE f1() { return key_to_fam("F1"); }
  EditorPort port;
  LibraryDb db;
  std::string stored;
};

TEST_F(EditFamily, TheNewTextIsStoredAndTheReferenceMoves) {
  port.will_write(
      "0 @F1@ FAM\n1 REFN f-2\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n  2 DATE 1921\n  2 PLAC Salem\n"
      "1 CHIL @I3@\n");
  port.answers = {"y"};
  EXPECT_EQ(edit_family(f1(), true), f1());
  EXPECT_EQ(port.seen, Strings{kShown});
  EXPECT_EQ(port.prompts, Strings{cffupt});
  EXPECT_EQ(port.messages, Strings{gdfmod});
  EXPECT_EQ(retrieve_record("F1"),
            "0 @F1@ FAM\n1 REFN f-2\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 DATE 1921\n2 PLAC Salem\n"
            "1 CHIL @I3@\n");
  // The reference index follows the family (as it does a person).
  EXPECT_TRUE(get_refns("f-1", 0).empty());
  EXPECT_EQ(get_refns("f-2", 'F'), Strings{"F1"});
  EXPECT_EQ(database_problems(), "");
}

TEST_F(EditFamily, ItsLinksCannotBeEdited) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"0 @F1@ FAM\n1 HUSB @I4@\n1 WIFE @I2@\n1 CHIL @I3@\n", badhsb},
      {"0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I3@\n", badwif},
      {"0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n", badchl},
      {"0 @F1@ FAM value\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n", badfam},
      {"0 @I1@ INDI\n1 NAME X\n", badfm0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    port.reset();
    port.will_write(c.text);
    port.answers = {"n"};
    edit_family(f1(), true);
    EXPECT_EQ(port.prompts, Strings{fredit});
    EXPECT_EQ(retrieve_record("F1"), stored);
  }
}

TEST_F(EditFamily, TheFamilyIsChosenThroughASpouse) {
  // A person who is no spouse: ntprnt. A spouse of one family: that one.
  port.answers = {"Lone/Man"};
  EXPECT_EQ(edit_family(nullptr, true), nullptr);
  EXPECT_EQ(port.prompts, Strings{idspse});
  EXPECT_EQ(port.messages, Strings{ntprnt});
  port.reset();
  port.answers = {"Mary/Jones"};
  port.runs.push_back({});
  EXPECT_EQ(edit_family(nullptr, true), f1());
  EXPECT_EQ(port.seen, Strings{kShown});
}

TEST_F(EditFamily, ReadOnlyAChangeIsRefusedAndTheOrderOfLinesIsNoChange) {
  // The family written back in the order it is stored is the same family.
  port.will_write(stored);
  edit_family(f1(), false);
  EXPECT_TRUE(port.messages.empty());
  port.will_write(std::string(kShown) + "1 NOTE new\n");
  edit_family(f1(), false);
  EXPECT_EQ(port.messages, Strings{ronlye});
  EXPECT_EQ(retrieve_record("F1"), stored);
}

}  // namespace

namespace {

TEST_F(EditFamily, AFamilyWithAOneSidedLinkIsEditedAsAnyOther) {
  // F1 lists I4 as a child, who does not name it (another program's file).
  NODE fam = f1();
  {
    RecordChange change;
    change.store(fam);
    NODE chil = create_node("", "CHIL", "@I4@", fam);
    chil->n_sibling = fam->n_child;
    fam->n_child = chil;
    change.commit();
  }
  port.will_write(
      "0 @F1@ FAM\n1 REFN f-1\n1 HUSB @I1@\n1 WIFE @I2@\n1 NOTE mended later\n1 CHIL @I4@\n"
      "1 CHIL @I3@\n");
  port.answers = {"y"};
  EXPECT_EQ(edit_family(f1(), true), f1());
  EXPECT_NE(retrieve_record("F1").find("1 NOTE mended later\n"), std::string::npos);
  EXPECT_EQ(database_problems(), "I4: 0 FAMC line(s) for F1, but F1 has 1 CHIL line(s) for I4.\n");
}

}  // namespace
