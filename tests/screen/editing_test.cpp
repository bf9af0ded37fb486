// Editing and adding as the user sees it: the real program on the Smiths,
// its editor the scripted one (fake_editor.sh), each operation started
// from its menu key and its browse key; the questions, the messages, the
// editing again after a refused text, the screens after the change; what
// the database holds afterwards; the refusals of a read-only session.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "btree/btree.h"
#include "common/smiths.h"
#include "gedlib/db_check.h"
#include "screen/browse_session.h"

namespace {

namespace fs = std::filesystem;

class Editing : public BrowseSession {
 protected:
  void SetUp() override {
    fs::create_directories(edits());
    editor = "sh " KL_SOURCE_DIR "/tests/screen/fake_editor.sh " + edits();
  }
  std::string edits() const { return dir / "edits"; }
  // The text the scripted editor's run n writes; what run n was given.
  void will_write(int n, const std::string& text) {
    write_file(edits() + "/edit." + std::to_string(n), text);
  }
  std::string seen(int n) const { return read_file(edits() + "/seen." + std::to_string(n)); }
  bool editor_ran(int n) const { return fs::exists(edits() + "/seen." + std::to_string(n)); }

  // Ends the session from the main menu.
  void quit() {
    ASSERT_TRUE(keys("q", main_title));
    term->type("q");
    ASSERT_EQ(term->wait_exit(), 0) << term->screen();
  }
  // After the session: a record as stored, and the problems of the
  // database ("" when sound).
  static std::string stored(const std::string& db, const char* key) {
    BTR = openbtree(db, false, false);
    std::string rec = BTR ? retrieve_record(key) : "(no database)";
    if (BTR) closebtree(BTR);
    BTR = nullptr;
    return rec;
  }
  static std::string problems(const std::string& db) {
    BTR = openbtree(db, false, false);
    if (!BTR) return "(no database)";
    std::string out;
    for (const DbProblem& p : check_database()) out += p.text + "\n";
    closebtree(BTR);
    BTR = nullptr;
    return out;
  }
  std::string db() const { return dir / "db"; }
  // Answers a person prompt and waits for text anywhere on the screen.
  ::testing::AssertionResult reply(std::string_view answer, std::string_view text) {
    if (!term->wait_for("enter name"))
      return ::testing::AssertionFailure() << "no prompt:\n" << term->screen();
    return keys_then(std::string(answer) + "\r", text);
  }
};

TEST_F(Editing, ANewPersonFromTheAddMenuThenEditedAgainAfterARefusedText) {
  start(smiths_ged);
  will_write(1, "0 INDI\n1 NAME Zoe /Quill/\n1 SEX F\n1 REFN zq-1\n");
  ASSERT_TRUE(keys_then("a", "What do you want to add?"));
  ASSERT_TRUE(keys_then("p", "Do you really want to add this person to the database?"));
  EXPECT_EQ(seen(1),
            "0 INDI\n1 NAME Fname /Surname/\n1 SEX MF\n1 BIRT\n  2 DATE\n  2 PLAC\n  2 SOUR\n"
            "1 DEAT\n  2 DATE\n  2 PLAC\n  2 SOUR\n");
  ASSERT_TRUE(keys_row("y", 1, "person: Zoe QUILL (zq-1)"));
  EXPECT_EQ(message_line(), "Zoe QUILL was added to the database.");

  // Edited on the person screen: a text without a name is refused, the
  // user edits again and renames her.
  will_write(2, "0 @I11@ INDI\n1 SEX F\n");
  will_write(3, "0 @I11@ INDI\n1 NAME Zoe /Quincy/\n1 REFN zq-2\n1 SEX F\n");
  ASSERT_TRUE(keys_then("e", "Do you want to edit the person again?"));
  EXPECT_TRUE(term->wait_for("This person record does not have a name line."));
  EXPECT_EQ(seen(2), "0 @I11@ INDI\n1 NAME Zoe /Quill/\n1 REFN zq-1\n1 SEX F\n");
  ASSERT_TRUE(keys_then("y", "Do you really want to update this person?"));
  EXPECT_EQ(seen(3), "0 @I11@ INDI\n1 SEX F\n");  // the text left by the run before
  ASSERT_TRUE(keys_row("y", 1, "person: Zoe QUINCY (zq-2)"));
  EXPECT_EQ(message_line(), "Zoe QUINCY was modified in the database.");

  // Found by the new name and the new reference, not by the old ones.
  ASSERT_TRUE(keys("q", main_title));
  ASSERT_TRUE(browse_to("zq-2", person_title));
  EXPECT_EQ(content(1), "person: Zoe QUINCY (zq-2)");
  ASSERT_TRUE(keys("q", main_title));
  ASSERT_TRUE(keys_then("b", "Please identify person or persons to browse to."));
  ASSERT_TRUE(answer("Zoe/Quill", main_title));
  EXPECT_EQ(message_line(), "There is no one in the database with that name or key.");
  // And in the GEDCOM file the database is saved in.
  const std::string saved = dir / "saved.ged";
  ASSERT_TRUE(keys_then("us", "Enter name of output archive file."));
  ASSERT_TRUE(keys_then(saved + "\r", "has been saved in"));
  EXPECT_NE(read_file(saved).find("0 @I11@ INDI\n1 NAME Zoe /Quincy/\n1 REFN zq-2\n1 SEX F\n"),
            std::string::npos);
  term->type("q");  // the standard-output window goes
  ASSERT_TRUE(term->wait_quiet());
  term->type("q");
  ASSERT_EQ(term->wait_exit(), 0) << term->screen();
  EXPECT_EQ(stored(db(), "I11"), "0 @I11@ INDI\n1 NAME Zoe /Quincy/\n1 REFN zq-2\n1 SEX F\n");
  EXPECT_EQ(problems(db()), "");
}

TEST_F(Editing, AFamilyAChildAndASpouseFromTheAddMenu) {
  start(smiths_ged);
  // Pat Roe and Eve Brown (confirmed, as a second spouse is) found a
  // family; the editor adds its marriage date.
  will_write(1, "0 FAM\n1 HUSB @I10@\n1 WIFE @I5@\n1 MARR\n  2 DATE 1950\n");
  ASSERT_TRUE(keys_then("af", "Identify a spouse/parent for the new family."));
  ASSERT_TRUE(reply("Pat/Roe", "Identify the second spouse/parent, if known."));
  ASSERT_TRUE(reply("Eve/Brown", "Is this the person?  Select if so."));
  ASSERT_TRUE(keys_then("i", "Do you really want to add this family to the database?"));
  EXPECT_EQ(seen(1), "0 FAM\n1 HUSB @I10@\n1 WIFE @I5@\n1 MARR\n  2 DATE\n  2 PLAC\n  2 SOUR\n");
  ASSERT_TRUE(keys("y", "The new family was added to the database."));

  // Dan Doe as their child: the family chosen through his mother.
  ASSERT_TRUE(keys_then("ac", "Please identify the child."));
  ASSERT_TRUE(reply("Dan/Doe", "Is this the person?  Select if so."));
  ASSERT_TRUE(keys_then("i", "Identify one of the child's parents, if known."));
  ASSERT_TRUE(reply("Eve/Brown", "Is this the person?  Select if so."));
  ASSERT_TRUE(keys_then("i", "Pat ROE"));
  term->type("j");
  ASSERT_TRUE(keys_then("i", "Do you really want to add this child to the family?"));
  ASSERT_TRUE(keys("y", "Dan DOE was added as a child."));

  // Ann Smith as a second wife in F1: asked, and refused when done twice.
  ASSERT_TRUE(keys_then("as", "Identify spouse/parent to add to an existing family."));
  ASSERT_TRUE(reply("Ann/Smith", "Is this the person?  Select if so."));
  ASSERT_TRUE(keys_then("i", "Identify spouse/parent already in family, if known."));
  ASSERT_TRUE(reply("Mary/Jones", "Is this the person?  Select if so."));
  ASSERT_TRUE(keys_then("i", "Do you really want to add this spouse/parent to the family?"));
  ASSERT_TRUE(keys("y", "Ann SMITH was added as a spouse and/or parent."));
  ASSERT_TRUE(keys_then("as", "Identify spouse/parent to add to an existing family."));
  ASSERT_TRUE(reply("Ann/Smith", "Is this the person?  Select if so."));
  ASSERT_TRUE(keys_then("i", "Identify spouse/parent already in family, if known."));
  ASSERT_TRUE(reply("Mary/Jones", "Is this the person?  Select if so."));
  ASSERT_TRUE(keys("i", "Ann SMITH is already a spouse/parent in this family."));

  // The family screen shows it all.
  ASSERT_TRUE(browse_to("Pat/Roe", person_title));
  ASSERT_TRUE(keys_then("g", "Please choose the family to browse to."));
  term->type("j");
  ASSERT_TRUE(keys("i", family_title));
  EXPECT_EQ(content(1), "father: Pat ROE (I10) (F6)");
  EXPECT_EQ(content(4), "mother: Eve BROWN (I5)");
  EXPECT_EQ(content(7), "married: 1950.");
  EXPECT_EQ(content(8), "   child: Dan DOE (I9)");
  quit();
  EXPECT_EQ(stored(db(), "F6"),
            "0 @F6@ FAM\n1 HUSB @I10@\n1 WIFE @I5@\n1 MARR\n2 DATE 1950\n1 CHIL @I9@\n");
  EXPECT_EQ(stored(db(), "I9"), "0 @I9@ INDI\n1 NAME Dan /Doe/\n1 FAMC @F4@\n1 FAMC @F6@\n");
  EXPECT_EQ(problems(db()), "");
}

TEST_F(Editing, SourceEventAndOtherRecordsFromTheRecordsMenu) {
  start(smiths_ged);
  will_write(1, "0 SOUR\n1 REFN parish\n1 TITL Parish book\n");
  ASSERT_TRUE(keys_then("x", "What activity do you want to perform?"));
  ASSERT_TRUE(keys_then("1", "Do you really want to add this source to the database?"));
  EXPECT_EQ(seen(1), "0 SOUR\n1 REFN\n1 TITL Title\n1 AUTH Author\n");
  ASSERT_TRUE(keys("y", main_title));

  // Edited, found by its reference.
  will_write(2, "0 @S1@ SOUR\n1 REFN parish\n1 TITL Parish register\n");
  ASSERT_TRUE(keys_then("x2", "Which source record do you want to edit?"));
  ASSERT_TRUE(term->wait_for("enter key or refn:"));
  ASSERT_TRUE(keys_then("parish\r", "Do you really want to update this source?"));
  EXPECT_EQ(seen(2), "0 @S1@ SOUR\n1 REFN parish\n1 TITL Parish book\n");
  ASSERT_TRUE(keys("y", "The source was modified in the database."));

  // An event that is not one: refused, and given up.
  will_write(3, "0 SOUR\n1 DATE 1900\n");
  ASSERT_TRUE(keys_then("x3", "Do you want to edit the event again?"));
  EXPECT_TRUE(term->wait_for("The record does not begin with an EVEN line"));
  ASSERT_TRUE(keys("n", main_title));

  // An other record, added and edited by key.
  will_write(4, "0 NOTE\n1 CONT A note\n");
  ASSERT_TRUE(keys_then("x5", "Do you really want to add this record to the database?"));
  ASSERT_TRUE(keys("y", main_title));
  will_write(5, "0 @X1@ NOTE\n1 CONT A longer note\n");
  ASSERT_TRUE(keys_then("x6", "What record do you want to edit?"));
  ASSERT_TRUE(term->wait_for("enter key or refn:"));
  ASSERT_TRUE(keys_then("X1\r", "Do you really want to update this record?"));
  ASSERT_TRUE(keys("y", "The record was modified in the database."));
  // An edit of an event that does not exist asks nothing more.
  ASSERT_TRUE(keys_then("x4", "Which event record do you want to edit?"));
  ASSERT_TRUE(term->wait_for("enter key or refn:"));
  ASSERT_TRUE(keys("E7\r", main_title));
  EXPECT_FALSE(editor_ran(6));
  quit();
  EXPECT_EQ(stored(db(), "S1"), "0 @S1@ SOUR\n1 REFN parish\n1 TITL Parish register\n");
  EXPECT_EQ(stored(db(), "X1"), "0 @X1@ NOTE\n1 CONT A longer note\n");
  EXPECT_EQ(stored(db(), "E1"), "");
  EXPECT_EQ(problems(db()), "");
}

TEST_F(Editing, TheBrowseKeysThatAddPersonsFamiliesChildrenAndSpouses) {
  start(smiths_ged);
  ASSERT_TRUE(browse_to("Pat/Roe", person_title));
  // n: a new person, who becomes current; a then offers Pat as her spouse.
  will_write(1, "0 INDI\n1 NAME Kim /Roe/\n1 SEX F\n");
  ASSERT_TRUE(keys_then("n", "Do you really want to add this person to the database?"));
  ASSERT_TRUE(keys_row("y", 1, "person: Kim ROE (I11)"));
  ASSERT_TRUE(keys_then("a", "Please choose family create operation."));
  term->type("j");
  ASSERT_TRUE(keys_then("i", "Is this the new spouse? Pat ROE (10)"));
  ASSERT_TRUE(keys_then("y", "Do you really want to add this family to the database?"));
  EXPECT_EQ(seen(2), "0 FAM\n1 HUSB @I10@\n1 WIFE @I11@\n1 MARR\n  2 DATE\n  2 PLAC\n  2 SOUR\n");
  ASSERT_TRUE(keys_row("y", 1, "father: Pat ROE (I10) (F6)"));
  EXPECT_EQ(content(4), "mother: Kim ROE (I11)");

  // On the family screen: n, then a offers the new person as the child.
  will_write(3, "0 INDI\n1 NAME Lou /Roe/\n1 SEX M\n");
  ASSERT_TRUE(keys_then("n", "Do you really want to add this person to the database?"));
  ASSERT_TRUE(keys("y", "Lou ROE was added to the database."));
  ASSERT_TRUE(keys_then("a", "Is this the new child? Lou ROE (12)"));
  ASSERT_TRUE(keys_then("y", "Do you really want to add this child to the family?"));
  ASSERT_TRUE(keys("y", "Lou ROE was added as a child."));
  EXPECT_EQ(content(8), "   child: Lou ROE (I12)");
  // s without a new person asks for the spouse.
  ASSERT_TRUE(keys_then("s", "Identify spouse/parent to add to an existing family."));
  ASSERT_TRUE(reply("Sarah/Lee", "Is this the person?  Select if so."));
  ASSERT_TRUE(keys_then("i", "Do you really want to add this spouse/parent to the family?"));
  ASSERT_TRUE(keys("y", "Sarah LEE was added as a spouse and/or parent."));
  // e edits the family.
  will_write(4,
             "0 @F6@ FAM\n1 HUSB @I10@\n1 WIFE @I11@\n1 WIFE @I8@\n1 MARR\n  2 DATE 1975\n"
             "1 CHIL @I12@\n");
  ASSERT_TRUE(keys_then("e", "Do you really want to update this family?"));
  ASSERT_TRUE(keys("y", "The family was modified in the database."));
  EXPECT_EQ(content(7), "married: 1975.");

  // On Pat's person screen: h adds him as a spouse, i as a child, placed
  // last among his new siblings.
  ASSERT_TRUE(keys("f", person_title));
  ASSERT_TRUE(keys_then("h", "Identify spouse/parent already in family, if known."));
  ASSERT_TRUE(reply("Eve/Brown", "Is this the person?  Select if so."));
  ASSERT_TRUE(keys_then("i", "Do you really want to add this spouse/parent to the family?"));
  ASSERT_TRUE(keys("y", "Pat ROE was added as a spouse and/or parent."));
  ASSERT_TRUE(keys_then("i", "Identify one of the child's parents, if known."));
  ASSERT_TRUE(reply("William/Smith", "Is this the person?  Select if so."));
  ASSERT_TRUE(keys_then("i", "Select the child the new child precedes or select last."));
  EXPECT_TRUE(term->wait_for("Place the child last in the family."));
  term->type("j");
  ASSERT_TRUE(keys("i", "Pat ROE was added as a child."));
  EXPECT_EQ(content(4), "  father: William SMITH (I7)");

  // A: the expanded view, which changes nothing.
  ASSERT_TRUE(keys("A", person_title));
  EXPECT_NE(seen(5).find("1 @F3@ FAM @F3@\n  2 REFN FAM-3\n"), std::string::npos) << seen(5);
  quit();
  EXPECT_EQ(stored(db(), "F3"),
            "0 @F3@ FAM\n1 REFN FAM-3\n1 HUSB @I7@\n1 WIFE @I8@\n1 CHIL @I1@\n1 CHIL @I10@\n");
  EXPECT_EQ(stored(db(), "I10"),
            "0 @I10@ INDI\n1 NAME Pat /Roe/\n1 SEX M\n1 FAMC @F3@\n1 FAMS @F5@\n1 FAMS @F6@\n"
            "1 FAMS @F2@\n");
  EXPECT_EQ(problems(db()), "");
}

TEST_F(Editing, EditingFromThePedigreeTandemListAndTwoFamilyScreens) {
  start(smiths_ged);
  ASSERT_TRUE(browse_to("John/Smith", person_title));
  ASSERT_TRUE(keys("p", pedigree_title));
  ASSERT_TRUE(keys("e", pedigree_title));
  EXPECT_EQ(seen(1).substr(0, 12), "0 @I1@ INDI\n");
  // Tandem: e edits the top person; a makes a family of the two.
  ASSERT_TRUE(keys("i", person_title));
  ASSERT_TRUE(keys_then("t", "Identify second person to browse to."));
  ASSERT_TRUE(answer("Sarah/Lee", tandem_title));
  ASSERT_TRUE(keys("e", tandem_title));
  EXPECT_EQ(seen(2).substr(0, 12), "0 @I1@ INDI\n");
  ASSERT_TRUE(keys_then("a", "Do you really want to add this family to the database?"));
  EXPECT_EQ(seen(3).substr(0, 36), "0 FAM\n1 HUSB @I1@\n1 WIFE @I8@\n1 MARR");
  ASSERT_TRUE(keys_row("y", 1, "father: John SMITH (I1) (F6)"));
  // Two families: e edits the top one.
  ASSERT_TRUE(keys_then("t", "Identify spouse/parent in second family, if known."));
  ASSERT_TRUE(reply("Pat/Roe", "Is this the person?  Select if so."));
  ASSERT_TRUE(keys("i", twofam_title));
  ASSERT_TRUE(keys("e", twofam_title));
  EXPECT_EQ(seen(4).substr(0, 11), "0 @F6@ FAM\n");
  // The list: e edits the current person.
  ASSERT_TRUE(keys("q", main_title));
  will_write(5, "0 INDI\n1 NAME Jane /Smith/\n1 SEX F\n");
  ASSERT_TRUE(keys_then("ap", "Do you really want to add this person to the database?"));
  ASSERT_TRUE(keys("y", "Jane SMITH was added to the database."));
  ASSERT_TRUE(keys("q", main_title));
  ASSERT_TRUE(browse_to("j/smith", list_title));
  ASSERT_TRUE(keys("e", list_title));
  EXPECT_EQ(seen(6).substr(0, 2), "0 ");
  quit();
  EXPECT_EQ(problems(db()), "");
}

TEST_F(Editing, AReadOnlySessionRefusesEveryChange) {
  start(smiths_ged, {"-r"});
  for (const char* keys_ : {"ap", "af", "x1", "x3", "x5"}) {
    ASSERT_TRUE(keys(keys_, "The database is read only; you may not add records.")) << keys_;
  }
  for (const char* keys_ : {"ac", "as"}) {
    ASSERT_TRUE(keys(keys_, "The database is read only; you may not change records.")) << keys_;
  }
  EXPECT_FALSE(editor_ran(1));
  // Editing shows the record; a changed text is refused.
  will_write(1, "0 @I1@ INDI\n1 NAME Jim /Smith/\n");
  ASSERT_TRUE(browse_to("John/Smith", person_title));
  ASSERT_TRUE(keys("e", "The database is read only; you may not change records."));
  EXPECT_EQ(content(1), "person: John SMITH (I1)");
  ASSERT_TRUE(keys("a", "The database is read only; you may not add records."));
  for (const char* k : {"h", "i"}) {
    ASSERT_TRUE(keys(k, "The database is read only; you may not change records.")) << k;
  }
  ASSERT_TRUE(keys("u", family_title));
  for (const char* k : {"a", "s"}) {
    ASSERT_TRUE(keys(k, "The database is read only; you may not change records.")) << k;
  }
  quit();
  EXPECT_EQ(stored(db(), "I1").substr(0, 32), "0 @I1@ INDI\n1 NAME John /Smith/\n");
}

}  // namespace
