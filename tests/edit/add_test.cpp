// Adding persons, spouses and families: the templates, the questions and
// refusals, both sides of every new link, the new keys only after the user
// confirmed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/editor_port.h"
#include "common/library_db.h"
#include "edit/add_family.h"
#include "edit/add_indi.h"
#include "edit/add_spouse.h"
#include "edit/links.h"
#include "gedlib/name_index.h"
#include "gedlib/refn_index.h"
#include "support/messages.h"

namespace {

using Strings = std::vector<std::string>;

// I4, I5 and I6 belong to no family, and I5 has no SEX line, for the refusals. The highest keys
// are I6 and F1, so the tests expect I7 and F2 for the next new records.
constexpr const char* kPeople =
    "0 @I1@ INDI\n1 NAME John /Smith/\n1 SEX M\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Mary /Jones/\n1 SEX F\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Ann /Smith/\n1 SEX F\n1 FAMC @F1@\n"
    "0 @I4@ INDI\n1 NAME Bob /Brown/\n1 SEX M\n"
    "0 @I5@ INDI\n1 NAME Pat /Doe/\n"
    "0 @I6@ INDI\n1 NAME Sue /Gray/\n1 SEX F\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n";

// The text the editor is expected to show. Its level 2 lines are indented, while stored records
// have no indentation.
constexpr const char* kPersonTemplate =
    "0 INDI\n1 NAME Fname /Surname/\n1 SEX MF\n1 BIRT\n  2 DATE\n  2 PLAC\n  2 SOUR\n"
    "1 DEAT\n  2 DATE\n  2 PLAC\n  2 SOUR\n";

// Each test starts from kPeople in a database of its own. The port is declared before the
// database, so it is built first and destroyed last and exists for as long as the database does.
class Add : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.ok());
    load_records(kPeople);
    ASSERT_TRUE(db.save());
  }
  static NODE indi(const char* key) { return key_to_indi(key); }
  EditorPort port;
  LibraryDb db;
};

// ---------------------------------------------------------------------
// New persons

TEST_F(Add, ANewPersonGetsAKeyItsNamesAndNoFamilyLines) {
  // The typed key I99 is not kept: the person gets I7, the next one after kPeople. The second NAME
  // line, typed after SEX, is stored directly below the first.
  port.will_write("0 @I99@ INDI\n1 NAME Zoe /Quill/\n1 REFN zq-1\n1 SEX F\n1 NAME Zed /Quill/\n");
  port.answers = {"y"};
  NODE zoe = add_indi_by_edit();
  ASSERT_NE(zoe, nullptr);
  EXPECT_EQ(port.seen, Strings{kPersonTemplate});
  EXPECT_EQ(port.prompts, Strings{cfpadd});
  EXPECT_EQ(port.messages, Strings{"Zoe QUILL was added to the database."});
  EXPECT_EQ(zoe->n_xref, "@I7@");
  EXPECT_EQ(retrieve_record("I7"),
            "0 @I7@ INDI\n1 NAME Zoe /Quill/\n1 NAME Zed /Quill/\n1 REFN zq-1\n1 SEX F\n");
  EXPECT_EQ(key_to_indi("I7"), zoe);
  Strings keys;
  // Looking up the second name shows that a person is filed under more than the first NAME line.
  get_names("Zed /Quill/", &keys);
  EXPECT_EQ(keys, Strings{"I7"});
  EXPECT_EQ(get_refns("zq-1", 'I'), Strings{"I7"});
  EXPECT_EQ(database_problems(), "");
}

TEST_F(Add, FamilyLinesOfANewPersonAreDropped) {
  // The record is passed in directly, with no editor or question. Its FAMS and FAMC lines must go
  // because F1 does not list I7, so keeping them would leave links held on one side only.
  NODE p = add_unlinked_indi(string_to_node(std::string(
      "0 INDI\n1 FAMS @F1@\n1 NAME Al /Bo/\n1 FAMC @F1@\n1 SEX M\n")));
  EXPECT_EQ(retrieve_record("I7"), "0 @I7@ INDI\n1 NAME Al /Bo/\n1 SEX M\n");
  EXPECT_EQ(key_to_indi("I7"), p);
  EXPECT_EQ(database_problems(), "");
}

TEST_F(Add, TheNewPersonTemplateFromTheUserOptionAndDecliningUsesNoKey) {
  useropts->insert("INDIREC", "0 INDI\n1 NAME\n1 SEX");
  // The first text has no NAME line and is refused; "y" to iredit opens the editor again. The
  // second text is accepted as a record, and "n" then answers cfpadd.
  port.runs = {{std::string("0 INDI\n1 SEX M\n")}, {std::string("0 INDI\n1 NAME Al /Bo/\n")}};
  port.answers = {"y", "n"};
  EXPECT_EQ(add_indi_by_edit(), nullptr);
  EXPECT_EQ(port.seen[0], "0 INDI\n1 NAME\n1 SEX\n");
  EXPECT_EQ(port.prompts, (Strings{iredit, cfpadd}));  // badnnm, then declined
  // I7 is still the next key on offer, so neither the refused text nor the declined one used it
  // up.
  EXPECT_EQ(getixref(), "@I7@");
}

// ---------------------------------------------------------------------
// Spouses

TEST_F(Add, ASpouseIsAddedOnTheSideOfItsSex) {
  // A second husband: the family then has two HUSB lines, as a family of
  // another program's file may.
  port.answers = {"y"};
  EXPECT_EQ(add_spouse(indi("I4"), key_to_fam("F1"), true), key_to_fam("F1"));
  EXPECT_EQ(port.prompts, Strings{cfsadd});
  EXPECT_EQ(port.messages, Strings{"Bob BROWN was added as a spouse and/or parent."});
  // The new HUSB line goes below the existing one and above WIFE, not at the end of the record.
  EXPECT_EQ(retrieve_record("F1"),
            "0 @F1@ FAM\n1 HUSB @I1@\n1 HUSB @I4@\n1 WIFE @I2@\n1 CHIL @I3@\n");
  EXPECT_EQ(retrieve_record("I4"), "0 @I4@ INDI\n1 NAME Bob /Brown/\n1 SEX M\n1 FAMS @F1@\n");
  // A woman without the question.
  port.reset();
  EXPECT_NE(add_spouse(indi("I6"), key_to_fam("F1"), false), nullptr);
  EXPECT_TRUE(port.prompts.empty());
  // A count of exactly one rules out both a missing line and a doubled one.
  EXPECT_EQ(link_count(key_to_fam("F1"), "WIFE", "@I6@"), 1);
  EXPECT_EQ(database_problems(), "");
}

TEST_F(Add, ASpouseOfUnknownSexADoubledSpouseOrADeclinedOneChangesNothing) {
  const std::string f1 = retrieve_record("F1");
  // This refusal and the next come with no answer scripted, so they must happen before any
  // question is asked. Only the third call, for I4, gets as far as the confirmation.
  EXPECT_EQ(add_spouse(indi("I5"), key_to_fam("F1"), true), nullptr);
  EXPECT_EQ(port.messages.back(), nosex);
  EXPECT_EQ(add_spouse(indi("I1"), key_to_fam("F1"), true), nullptr);
  EXPECT_EQ(port.messages.back(), "John SMITH is already a spouse/parent in this family.");
  port.answers = {"n"};
  EXPECT_EQ(add_spouse(indi("I4"), key_to_fam("F1"), true), nullptr);
  EXPECT_EQ(retrieve_record("F1"), f1);
}

TEST_F(Add, ASpouseLinkHeldOnOneSideIsMended) {
  // I4 names F1 without being named by it; F1 names I6 without I6 naming it.
  NODE bob = indi("I4"), f1 = key_to_fam("F1");
  {
    // Both records are handed to store before append_link alters them, and one commit covers both.
    // This leaves the two one-sided links that the calls below have to mend.
    RecordChange change;
    change.store(bob);
    change.store(f1);
    append_link(bob, "FAMS", "@F1@");
    append_link(f1, "WIFE", "@I6@");
    change.commit();
  }
  // One "y" for each mending: the first gives F1 its missing HUSB line for I4, the second gives I6
  // its missing FAMS line.
  port.answers = {"y", "y"};
  EXPECT_NE(add_spouse(indi("I4"), key_to_fam("F1"), true), nullptr);
  EXPECT_EQ(port.prompts[0], mndspr);
  EXPECT_NE(add_spouse(indi("I6"), key_to_fam("F1"), true), nullptr);
  EXPECT_EQ(port.prompts[1], mndsfm);
  EXPECT_EQ(retrieve_record("F1"),
            "0 @F1@ FAM\n1 HUSB @I1@\n1 HUSB @I4@\n1 WIFE @I2@\n1 WIFE @I6@\n1 CHIL @I3@\n");
  // I4 already named F1, so mending must add only the family's side; a second FAMS line here would
  // be a doubled link.
  EXPECT_EQ(link_count(indi("I4"), "FAMS", "@F1@"), 1);
  EXPECT_EQ(database_problems(), "");
}

// ---------------------------------------------------------------------
// Families

TEST_F(Add, AFamilyOfTwoSpouses) {
  // Given wife first: the template still has the husband's line first.
  port.will_write("0 FAM\n1 REFN bs-1\n1 HUSB @I4@\n1 WIFE @I6@\n1 MARR\n  2 DATE 1950\n");
  port.answers = {"y"};
  NODE fam = add_family(indi("I6"), indi("I4"), nullptr);
  ASSERT_NE(fam, nullptr);
  EXPECT_EQ(port.seen, Strings{"0 FAM\n1 HUSB @I4@\n1 WIFE @I6@\n1 MARR\n  2 DATE\n  2 PLAC\n"
                               "  2 SOUR\n"});
  EXPECT_EQ(port.prompts, Strings{cffadd});
  EXPECT_EQ(port.messages, Strings{gdfadd});
  EXPECT_EQ(fam->n_xref, "@F2@");
  // The indentation of the typed DATE line is gone in the stored record.
  EXPECT_EQ(retrieve_record("F2"),
            "0 @F2@ FAM\n1 REFN bs-1\n1 HUSB @I4@\n1 WIFE @I6@\n1 MARR\n2 DATE 1950\n");
  EXPECT_EQ(retrieve_record("I4"), "0 @I4@ INDI\n1 NAME Bob /Brown/\n1 SEX M\n1 FAMS @F2@\n");
  EXPECT_EQ(link_count(indi("I6"), "FAMS", "@F2@"), 1);
  EXPECT_EQ(key_to_fam("F2"), fam);
  EXPECT_EQ(get_refns("bs-1", 'F'), Strings{"F2"});  // the family's reference is filed
  EXPECT_EQ(database_problems(), "");
}

TEST_F(Add, AFamilyForAChildAloneOrOneSpouse) {
  // An empty run leaves the template as it was shown, so F3 below is stored with its DATE, PLAC
  // and SOUR lines still blank.
  port.runs = {{}, {}};
  // The first "y" confirms the child's family. The empty string then answers the question for a
  // second spouse, leaving it out, and the last "y" confirms the family of I4 alone.
  port.answers = {"y", "", "y"};
  NODE fam = add_family(nullptr, nullptr, indi("I5"));  // no sex test
  ASSERT_NE(fam, nullptr);
  EXPECT_EQ(port.seen[0], "0 FAM\n1 MARR\n  2 DATE\n  2 PLAC\n  2 SOUR\n1 CHIL @I5@\n");
  EXPECT_EQ(link_count(indi("I5"), "FAMC", "@F2@"), 1);
  // One spouse asked for, the second left out.
  NODE two = add_family(indi("I4"), nullptr, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(port.prompts[1], idsps2);
  EXPECT_EQ(retrieve_record("F3"), "0 @F3@ FAM\n1 HUSB @I4@\n1 MARR\n2 DATE\n2 PLAC\n2 SOUR\n");
  EXPECT_EQ(database_problems(), "");
}

TEST_F(Add, AFamilyNeedsSpousesOfKnownAndOppositeSex) {
  EXPECT_EQ(add_family(indi("I5"), nullptr, nullptr), nullptr);
  EXPECT_EQ(port.messages.back(), unksex);
  EXPECT_EQ(add_family(indi("I1"), indi("I4"), nullptr), nullptr);
  EXPECT_EQ(port.messages.back(), notopp);
  EXPECT_EQ(add_family(indi("I1"), indi("I1"), nullptr), nullptr);
  EXPECT_EQ(port.messages.back(), notopp);
  // I5 has no SEX line. As the first spouse that gives unksex, but as the second it counts as not
  // opposite and gives notopp.
  EXPECT_EQ(add_family(indi("I6"), indi("I5"), nullptr), nullptr);
  EXPECT_EQ(port.messages.back(), notopp);
  // No template was ever shown: the spouses are checked before the editor opens.
  EXPECT_TRUE(port.seen.empty());
}

TEST_F(Add, TheNewFamilysLinksCannotBeChangedAndDecliningUsesNoKey) {
  // The first text names I1 as husband where I4 was given, so it is refused and "y" to fredit
  // reopens the editor. The second keeps the links as given, and "n" declines the family itself.
  port.runs = {{std::string("0 FAM\n1 HUSB @I1@\n1 WIFE @I6@\n")},
               {std::string("0 FAM\n1 HUSB @I4@\n1 WIFE @I6@\n")}};
  port.answers = {"y", "n"};
  EXPECT_EQ(add_family(indi("I4"), indi("I6"), nullptr), nullptr);
  EXPECT_EQ(port.prompts, (Strings{fredit, cffadd}));
  EXPECT_EQ(getfxref(), "@F2@");
  // The spouse's own record has gained no FAMS line either, so declining leaves no half of a link
  // behind.
  EXPECT_EQ(retrieve_record("I4"), "0 @I4@ INDI\n1 NAME Bob /Brown/\n1 SEX M\n");
}

}  // namespace
