// Source, event and other records: added from their templates (or the
// user options that replace them), edited by key or reference, their
// references filed; the finding of a record by key.
#include "edit/edit_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/editor_port.h"
#include "common/library_db.h"
#include "gedlib/refn_index.h"
#include "support/messages.h"

namespace {

using Strings = std::vector<std::string>;

// No records are loaded here, so each test loads what it needs, and the first record added of a
// kind is expected to get number 1.
class Records : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(db.ok()); }
  EditorPort port;
  LibraryDb db;
};

TEST_F(Records, EachKindIsAddedFromItsTemplate) {
  struct Case {
    NODE (*add)();
    const char* tmpl;
    const char* text;
    const char* question;
    const char* key;
  } cases[] = {
      {add_source, rstr, "0 SOUR\n1 REFN parish\n1 TITL Parish book\n", cfradd, "S1"},
      {add_event, estr, "0 EVEN\n1 REFN flood-1\n1 DATE 1900\n", cfeadd, "E1"},
      {add_other, xstr, "0 @X7@ NOTE\n1 REFN note-1\n1 CONT text\n", cfxadd, "X1"},
  };
  // The three cases share one database. They don't disturb each other because each adds a
  // different kind, whose keys are numbered on their own: S1, E1 and X1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Without this, the prompts and texts seen in the case before would still be listed, and the
    // whole-list comparisons below would fail.
    port.reset();
    port.will_write(c.text);
    port.answers = {"y"};
    NODE rec = c.add();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(port.seen, Strings{std::string(c.tmpl) + "\n"});
    EXPECT_EQ(port.prompts, Strings{c.question});
    EXPECT_EQ(rec->n_xref, addat(c.key));  // a key of its own, whatever was typed
    // The expected record is the typed text parsed, given the new key and written out again. So "0
    // SOUR" is compared as "0 @S1@ SOUR", and the typed @X7@ as @X1@.
    NODE text = string_to_node(std::string(c.text));
    text->n_xref = addat(c.key);
    EXPECT_EQ(retrieve_record(c.key), node_to_string(text));
    free_nodes(text);
    EXPECT_EQ(key_to_record(c.key, c.key[0]), rec);  // in the cache
    EXPECT_EQ(get_refns(find_tag(rec->n_child, "REFN")->n_val, c.key[0]), Strings{c.key});
  }
  EXPECT_EQ(database_problems(), "");
}

TEST_F(Records, AUserOptionReplacesTheTemplateAndDecliningAddsNothing) {
  useropts->insert("EVENREC", "0 EVEN\n1 TYPE Flood");
  // An empty run leaves the edit file alone, so what is declined here is the option's text itself.
  port.runs.push_back({});
  port.answers = {"n"};
  EXPECT_EQ(add_event(), nullptr);
  EXPECT_EQ(port.seen, Strings{"0 EVEN\n1 TYPE Flood\n"});
  EXPECT_FALSE(isrecord(BTR, str2rkey("E1")));
  EXPECT_EQ(getexref(), "@E1@");  // no key was used up
}

TEST_F(Records, ARecordOfTheWrongKindOrOfTwoRecordsIsRefused) {
  // The first text has the wrong kind, the second two level-0 records. "y" leads from the first to
  // the second and "n" gives up, so two prompts show that both were refused.
  port.runs = {{std::string("0 EVEN\n1 DATE 1900\n")},
               {std::string("0 SOUR\n1 TITL A\n0 SOUR\n1 TITL B\n")}};
  port.answers = {"y", "n"};
  EXPECT_EQ(add_source(), nullptr);
  EXPECT_EQ(port.prompts, (Strings{rredit, rredit}));
  EXPECT_FALSE(isrecord(BTR, str2rkey("S1")));
}

TEST_F(Records, AnEditedRecordKeepsItsKeyAndItsReferenceMoves) {
  load_records("0 @S1@ SOUR\n1 REFN old-ref\n1 TITL Old\n");
  // Asked for by reference.
  port.answers = {"old-ref", "y"};
  port.will_write("0 @S1@ SOUR\n1 TITL New\n1 REFN new-ref\n");
  // With no record given, the first scripted answer says which record to edit and the second
  // confirms the change.
  NODE rec = edit_source(nullptr, true);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(port.prompts, (Strings{idredt, cfrupt}));
  EXPECT_EQ(port.seen, Strings{"0 @S1@ SOUR\n1 REFN old-ref\n1 TITL Old\n"});
  EXPECT_EQ(port.messages, Strings{gdrmod});
  // The lines are stored in the order typed, with TITL now ahead of REFN.
  EXPECT_EQ(retrieve_record("S1"), "0 @S1@ SOUR\n1 TITL New\n1 REFN new-ref\n");
  EXPECT_TRUE(get_refns("old-ref", 0).empty());
  EXPECT_EQ(get_refns("new-ref", 'S'), Strings{"S1"});
  // The reference taken out: the record leaves the index.
  port.reset();
  port.answers = {"S1", "y"};
  port.will_write("0 @S1@ SOUR\n1 TITL New\n");
  edit_source(nullptr, true);
  EXPECT_TRUE(get_refns("new-ref", 0).empty());
  EXPECT_EQ(database_problems(), "");
}

TEST_F(Records, ReadOnlyAnEditedRecordIsRefused) {
  load_records("0 @E1@ EVEN\n1 DATE 1900\n");
  const std::string stored = retrieve_record("E1");
  port.will_write("0 @E1@ EVEN\n1 DATE 1901\n");
  // The record is still returned when the change is refused, so the result alone doesn't tell
  // whether anything was stored.
  EXPECT_NE(edit_event(key_to_record("E1", 'E'), false), nullptr);
  EXPECT_EQ(port.messages, Strings{ronlye});
  EXPECT_EQ(retrieve_record("E1"), stored);
}

TEST_F(Records, KeyToRecord) {
  load_records("0 @S1@ SOUR\n1 TITL A\n0 @S2@ SOUR\n1 TITL B\n");
  // S2 stays in the database but holds only the deletion marker, which must count as not found.
  ASSERT_TRUE(store_record("S2", "DELE\n"));
  struct Case {
    const char* text;
    bool found;
  } cases[] = {
      {"S1", true},  {"1", true},      {"s1", false}, {"S1x", false}, {"S9", false},
      {"", false},   {"S2", false},    // deleted
      {"S00000001", false},            // more digits than a key holds
      {"I1", false},
  };
  for (const Case& c : cases) {
    // The letter passed completes a bare number, so "1" finds S1, while "I1" carries another
    // kind's letter and finds nothing.
    NODE rec = key_to_record(c.text, 'S');
    EXPECT_EQ(rec != nullptr, c.found) << c.text;
    if (rec) {
      EXPECT_EQ(rec->n_xref, "@S1@") << c.text;
    }
  }
}

}  // namespace
