// Editing a person: what the editor is given, the checks and the question
// to edit again, the update in place with the name and reference indexes,
// the read-only view, and what an editor that fails or writes nonsense
// leaves (nothing changed).
#include "edit/edit_indi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/editor_port.h"
#include "common/library_db.h"
#include "gedlib/name_index.h"
#include "gedlib/refn_index.h"
#include "gedlib/translat.h"
#include "support/messages.h"

namespace {

using Strings = std::vector<std::string>;

constexpr const char* kPeople =
    "0 @I1@ INDI\n1 SEX M\n1 NAME John /Smith/\n1 BIRT\n2 DATE 1900\n1 REFN js-1\n"
    "1 NAME Jack /Smith/\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Mary /Jones/\n1 SEX F\n1 REFN mj-1\n1 FAMS @F1@\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n";

// John as the editor is given him: his lines in canonical order.
constexpr const char* kJohn =
    "0 @I1@ INDI\n1 NAME John /Smith/\n1 NAME Jack /Smith/\n1 REFN js-1\n1 SEX M\n1 BIRT\n"
    "  2 DATE 1900\n1 FAMS @F1@\n";

Strings keys_named(const char* name) {
  Strings keys;
  get_names(name, &keys);
  return keys;
}

class EditIndi : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.ok());
    load_records(kPeople);
    stored = retrieve_record("I1");
  }
  NODE john() { return key_to_indi("I1"); }
  EditorPort port;
  LibraryDb db;
  std::string stored;
};

TEST_F(EditIndi, ARenameAndANewReferenceAreStoredAndFiled) {
  // Jack goes, Ivan comes, John stays; the reference moves.
  port.will_write(
      "0 @I1@ INDI\n1 NAME John /Smith/\n1 NAME Ivan /Smith/\n1 REFN js-2\n1 SEX M\n1 BIRT\n"
      "  2 DATE 1901\n1 FAMS @F1@\n");
  port.answers = {"y"};
  EXPECT_EQ(edit_indi(john(), true), john());
  EXPECT_EQ(port.seen, Strings{kJohn});
  EXPECT_EQ(port.prompts, Strings{cfpupt});
  EXPECT_EQ(port.messages, Strings{"John SMITH was modified in the database."});
  EXPECT_EQ(retrieve_record("I1"),
            "0 @I1@ INDI\n1 NAME John /Smith/\n1 NAME Ivan /Smith/\n1 REFN js-2\n1 SEX M\n"
            "1 BIRT\n2 DATE 1901\n1 FAMS @F1@\n");
  EXPECT_EQ(node_to_string(john()), retrieve_record("I1"));
  EXPECT_EQ(keys_named("John /Smith/"), Strings{"I1"});
  EXPECT_EQ(keys_named("Ivan /Smith/"), Strings{"I1"});
  EXPECT_TRUE(keys_named("Jack /Smith/").empty());
  EXPECT_TRUE(get_refns("js-1", 0).empty());
  EXPECT_EQ(get_refns("js-2", 0), Strings{"I1"});
  EXPECT_EQ(database_problems(), "");
}

TEST_F(EditIndi, AnUnchangedTextOrAnUnconfirmedOneChangesNothing) {
  port.runs.push_back({});  // saved as it was
  EXPECT_EQ(edit_indi(john(), true), john());
  EXPECT_TRUE(port.prompts.empty());
  EXPECT_TRUE(port.messages.empty());
  port.will_write(std::string(kJohn) + "1 NOTE new\n");
  port.answers = {"n"};
  edit_indi(john(), true);
  EXPECT_EQ(retrieve_record("I1"), stored);
  EXPECT_TRUE(port.messages.empty());
}

TEST_F(EditIndi, ARefusedTextIsOfferedForEditingAgain) {
  struct Case {
    const char* what;
    EditorPort::Run first;
    const char* reason;
  } cases[] = {
      {"a FAMS line taken out", {std::string("0 @I1@ INDI\n1 NAME John /Smith/\n1 SEX M\n")}, badfms},
      {"a parent's sex changed", {std::string("0 @I1@ INDI\n1 NAME John /Smith/\n1 SEX F\n1 FAMS @F1@\n")}, badpsx},
      {"another person's reference", {std::string("0 @I1@ INDI\n1 NAME John /Smith/\n1 REFN mj-1\n1 FAMS @F1@\n")}, badirf},
      {"a bad line", {std::string("0 @I1@ INDI\n1NAME\n")}, "Line 2: This line needs white space before tag."},
      {"an emptied file", {std::string("")}, bademp},
      {"text that is not UTF-8", {std::string("0 @I1@ INDI\n1 NAME J\xf6rg /Smith/\n1 SEX M\n1 FAMS @F1@\n")}, badutf},
      {"an editor that failed", {std::string(kJohn) + "1 NOTE half done\n", false}, edfail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    port.reset();
    // The first text is refused; asked again, the user edits once more
    // and then gives up.
    port.runs = {c.first, {std::string("0 @I1@ INDI\n")}};
    port.answers = {"y", "n"};
    EXPECT_EQ(edit_indi(john(), true), john());
    ASSERT_EQ(port.prompts.size(), 2u);
    EXPECT_EQ(port.prompts[0], iredit);
    EXPECT_EQ(port.prompts[1], iredit);
    EXPECT_EQ(port.seen.size(), 2u);
    EXPECT_EQ(retrieve_record("I1"), stored);
    EXPECT_EQ(node_to_string(john()), stored);
  }
}

TEST_F(EditIndi, EditedAgainAfterARefusalTheGoodTextIsTaken) {
  port.runs = {{std::string("0 @I1@ INDI\n1 SEX M\n1 FAMS @F1@\n")},
               {std::string(kJohn) + "1 NOTE mended\n"}};
  port.answers = {"y", "y"};
  edit_indi(john(), true);
  // The second run starts from the text the user left.
  EXPECT_EQ(port.seen[1], "0 @I1@ INDI\n1 SEX M\n1 FAMS @F1@\n");
  EXPECT_NE(retrieve_record("I1").find("1 NOTE mended\n"), std::string::npos);
}

TEST_F(EditIndi, TheEditorSeesTextThroughTheEditorTables) {
  // Internal to editor: \xc3\xb6 (o with diaeresis) as "o:"; back again.
  tran_tables[MINED] = init_map_from_str("\xc3\xb6\to:\n", MINED, nullptr);
  tran_tables[MEDIN] = init_map_from_str("o:\t\xc3\xb6\n", MEDIN, nullptr);
  load_records("0 @I3@ INDI\n1 NAME J\xc3\xb6rg /Bl\xc3\xb6m/\n");
  port.will_write("0 @I3@ INDI\n1 NAME Jo:rgen /Blo:m/\n");
  port.answers = {"y"};
  edit_indi(key_to_indi("I3"), true);
  tran_tables[MINED].reset();
  tran_tables[MEDIN].reset();
  EXPECT_EQ(port.seen, Strings{"0 @I3@ INDI\n1 NAME Jo:rg /Blo:m/\n"});
  EXPECT_EQ(retrieve_record("I3"), "0 @I3@ INDI\n1 NAME J\xc3\xb6rgen /Bl\xc3\xb6m/\n");
  EXPECT_EQ(keys_named("J\xc3\xb6rgen /Bl\xc3\xb6m/"), Strings{"I3"});
}

TEST_F(EditIndi, ReadOnlyTheEditorShowsThePersonAndAChangeIsRefused) {
  port.runs.push_back({});
  EXPECT_EQ(edit_indi(john(), false), john());
  EXPECT_TRUE(port.messages.empty());
  port.will_write("0 @I1@ INDI\n1 NAME Jim /Smith/\n");
  edit_indi(john(), false);
  EXPECT_EQ(port.messages, Strings{ronlye});
  EXPECT_TRUE(port.prompts.empty());
  EXPECT_EQ(retrieve_record("I1"), stored);
}

TEST_F(EditIndi, APersonIsAskedForWhenNoneIsGiven) {
  port.answers = {""};
  EXPECT_EQ(edit_indi(nullptr, true), nullptr);
  EXPECT_EQ(port.prompts, Strings{idpedt});
  EXPECT_TRUE(port.seen.empty());
}

TEST_F(EditIndi, APersonWithAOneSidedLinkIsEditedAsAnyOther) {
  // A FAMS line whose family does not name the person (from another
  // program's file): the edit goes through and leaves the link as it was.
  load_records("0 @I3@ INDI\n1 NAME Odd /One/\n1 SEX M\n1 FAMS @F1@\n");
  port.will_write("0 @I3@ INDI\n1 NAME Odd /Other/\n1 SEX M\n1 FAMS @F1@\n");
  port.answers = {"y"};
  EXPECT_NE(edit_indi(key_to_indi("I3"), true), nullptr);
  EXPECT_EQ(keys_named("Odd /Other/"), Strings{"I3"});
  EXPECT_EQ(database_problems(), "I3: 1 FAMS line(s) for F1, but F1 has 0 HUSB or WIFE line(s) for I3.\n");
}

}  // namespace
