// The loading pass: new keys in the order met, pointers rewritten,
// canonical persons, names and references filed, the counts; refused files
// and read-only sessions change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gedcom/counters.h"
#include "gedlib/bulk_index_batch.h"
#include "gedlib/index_batch.h"
#include "gedcom/validate.h"
#include "gedcom_fixture.h"
#include "gedlib/name_index.h"
#include "gedlib/refn_index.h"
#include "gedlib/translat.h"
#include "support/messages.h"

namespace {

using Strings = std::vector<std::string>;

const char* small_file =
    "0 HEAD\n1 SOUR TEST\n"
    "0 @F7@ FAM\n1 HUSB @P2@\n1 WIFE @P1@\n1 CHIL @P3@\n1 MARR\n2 SOUR @S9@\n"
    "0 @P1@ INDI\n1 NAME Ann /Smith/\n1 FAMS @F7@\n"
    "0 @P2@ INDI\n1 SEX M\n1 FAMS @F7@\n1 NAME Bob /Jones/\n1 REFN bob-1\n1 NAME Robert /Jones/\n"
    "1 REFN bob-2\n"
    "0 @P3@ INDI\n1 FAMC @F7@\n1 NAME Cy /Jones/\n"
    "0 @S9@ SOUR\n1 TITL Book\n1 REFN src-9\n"
    "0 @N1@ NOTE Some text\n1 CONT @N1@ more\n"
    "0 TRLR\n";

Strings keys_named(std::string_view name) {
  Strings keys;
  get_names(name, &keys);
  return keys;
}

class Import : public GedcomTest {};

TEST_F(Import, KeysInTheOrderMetAndEveryPointerRewritten) {
  ASSERT_TRUE(import_text(small_file));
  EXPECT_EQ(record("F1"),
            "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 SOUR @S1@\n1 CHIL @I3@\n");
  // Persons in canonical order: names, first reference, sex, the rest,
  // family links.
  EXPECT_EQ(record("I1"),
            "0 @I1@ INDI\n1 NAME Bob /Jones/\n1 NAME Robert /Jones/\n1 REFN bob-1\n1 SEX M\n"
            "1 REFN bob-2\n1 FAMS @F1@\n");
  EXPECT_EQ(record("I2"), "0 @I2@ INDI\n1 NAME Ann /Smith/\n1 FAMS @F1@\n");
  EXPECT_EQ(record("I3"), "0 @I3@ INDI\n1 NAME Cy /Jones/\n1 FAMC @F1@\n");
  EXPECT_EQ(record("S1"), "0 @S1@ SOUR\n1 TITL Book\n1 REFN src-9\n");
  // "@N1@ more" is not a pointer.
  EXPECT_EQ(record("X1"), "0 @X1@ NOTE Some text\n1 CONT @N1@ more\n");
  EXPECT_EQ(port.messages.back(), "Added (3P, 1F, 1S, 0E, 1X) records from file `in.ged'.");
  EXPECT_EQ(num_indis(), 3);
  EXPECT_EQ(num_fams(), 1);
  EXPECT_EQ(num_sours(), 1);
  EXPECT_EQ(num_othrs(), 1);
  EXPECT_FALSE(has_errlog());
}

TEST_F(Import, NamesAndFirstReferencesAreFiled) {
  ASSERT_TRUE(import_text(small_file));
  EXPECT_EQ(keys_named("Bob /Jones/"), Strings{"I1"});
  EXPECT_EQ(keys_named("Robert /Jones/"), Strings{"I1"});
  EXPECT_EQ(keys_named("Cy /Jones/"), Strings{"I3"});
  EXPECT_EQ(get_refns("bob-1", 0), Strings{"I1"});
  EXPECT_TRUE(get_refns("bob-2", 0).empty());
  EXPECT_EQ(get_refns("src-9", 0), Strings{"S1"});
}

TEST_F(Import, FamiliesAndOtherRecordsHaveTheirFirstReferenceFiled) {
  ASSERT_TRUE(import_text("0 @a@ INDI\n1 NAME A\n1 FAMS @b@\n0 @b@ FAM\n1 REFN fam-b\n1 REFN x\n"
                          "1 HUSB @a@\n0 @c@ EVEN\n1 REFN ev-c\n0 @d@ _LOC\n1 REFN loc-d\n"
                          "0 @e@ SOUR\n1 REFN\n0 TRLR\n"));
  EXPECT_EQ(get_refns("fam-b", 0), Strings{"F1"});
  EXPECT_TRUE(get_refns("x", 0).empty());
  EXPECT_EQ(get_refns("ev-c", 0), Strings{"E1"});
  EXPECT_EQ(get_refns("loc-d", 0), Strings{"X1"});
}

TEST_F(Import, CounterRows) {
  ASSERT_TRUE(import_text(small_file));
  EXPECT_EQ(port.rows_text(9, 14),
            "No errors; adding records to database.\n      3 Persons\n      1 Families\n"
            "      0 Events\n      1 Sources\n      1 Others\n");
  EXPECT_EQ(port.row(1), "      3 Persons");
  EXPECT_EQ(port.row(6), "      0 Errors");
  EXPECT_EQ(port.out, "Checking GEDCOM file in.ged for errors.\n");
}

TEST_F(Import, KeysFollowThoseInUseAndReuseFreedOnes) {
  for (int i = 1; i <= 10; ++i) {
    std::string key = rmvat(getixref());
    ASSERT_TRUE(store_record(key, "0 @" + key + "@ INDI\n1 NAME Old /One/\n"));
  }
  ASSERT_TRUE(import_text(small_file));
  EXPECT_EQ(record("F1"),
            "0 @F1@ FAM\n1 HUSB @I11@\n1 WIFE @I12@\n1 MARR\n2 SOUR @S1@\n1 CHIL @I13@\n");
  EXPECT_EQ(record("I13"), "0 @I13@ INDI\n1 NAME Cy /Jones/\n1 FAMC @F1@\n");
  EXPECT_EQ(keys_named("Bob /Jones/"), Strings{"I11"});

  // A freed key is issued first.
  ASSERT_TRUE(store_record("I4", "DELE\n"));
  addixref(4);
  ASSERT_TRUE(import_text("0 @A@ INDI\n1 NAME Dee /Pi/\n0 @B@ INDI\n1 NAME Eve /Pi/\n0 TRLR\n"));
  EXPECT_EQ(keys_named("Dee /Pi/"), Strings{"I4"});
  EXPECT_EQ(keys_named("Eve /Pi/"), Strings{"I14"});
}

// An err.log that cannot be made is said with its reason; the problems
// are still counted, so the file is still refused.
TEST_F(Import, AnErrLogThatCannotBeMadeIsSaid) {
  ASSERT_TRUE(std::filesystem::create_directory(dir / "err.log"));
  std::string text = small_file;
  text.insert(text.rfind("0 TRLR"), "0 @P4@ INDI\n1 NAME Dan\n1 FAMS @F8@\n");
  EXPECT_FALSE(import_text(text));
  EXPECT_EQ(port.row(9), "Because of errors the GEDCOM file was not loaded.");
  EXPECT_NE(port.out.find("Could not write file err.log (Is a directory).\n"), std::string::npos)
      << port.out;
}

TEST_F(Import, TextThatLooksLikeAPointerKeepsItsValue) {
  // Two persons first, so that the file's I1 and F1 get other keys.
  ASSERT_TRUE(import_text("0 @a@ INDI\n1 NAME Old /One/\n0 @b@ INDI\n1 NAME Old /Two/\n"));
  ASSERT_TRUE(import_text("0 @I1@ INDI\n1 NAME @I1@\n1 SEX @I1@\n1 NOTE On @home@\n2 CONT @I1@\n"
                          "2 CONT @home@\n2 CONC @F1@\n1 BIRT\n2 DATE @F1@\n2 PLAC @home@\n"
                          "1 FAMS @F1@\n"
                          "0 @F1@ FAM\n1 HUSB @I1@\n1 NOTE @N1@\n1 _WITN @I1@\n"
                          "0 @N1@ NOTE @I1@\n1 CONT @F1@\n0 TRLR\n"))
      << errlog();
  // Names, sexes, continuations, dates and places are text; the values of
  // pointer lines (FAMS, HUSB, NOTE, and a tag of another program) are
  // pointers; a record's own value is text.
  EXPECT_EQ(record("I3"),
            "0 @I3@ INDI\n1 NAME @I1@\n1 SEX @I1@\n1 NOTE On @home@\n2 CONT @I1@\n"
            "2 CONT @home@\n2 CONC @F1@\n1 BIRT\n2 DATE @F1@\n2 PLAC @home@\n1 FAMS @F1@\n");
  EXPECT_EQ(record("F1"), "0 @F1@ FAM\n1 HUSB @I3@\n1 NOTE @X1@\n1 _WITN @I3@\n");
  EXPECT_EQ(record("X1"), "0 @X1@ NOTE @I1@\n1 CONT @F1@\n");
  EXPECT_FALSE(has_errlog());
}

TEST_F(Import, TheLogIsPutInPlaceOfALinkNotWrittenThroughIt) {
  ScratchDir outside;
  const std::string target = outside / "precious";
  write_file(target, "keep me\n");
  ASSERT_EQ(symlink(target.c_str(), path("err.log").c_str()), 0);
  EXPECT_FALSE(import_text("0 @P1@ INDI\n1 NAME A /B/\n1 FAMS @F9@\n0 TRLR\n"));
  EXPECT_EQ(read_file(target), "keep me\n");
  struct stat st;
  ASSERT_EQ(lstat(path("err.log").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(errlog(), "Error: Family F9 is referred to but not defined.\n");
}

TEST_F(Import, NoLogIsWrittenInsideADatabaseDirectory) {
  ASSERT_EQ(chdir(dbdir().c_str()), 0);
  write_file(path("in.ged"), "0 @P1@ INDI\n1 NAME A /B/\n0 TRLR\n");
  port.answers = {path("in.ged")};
  EXPECT_FALSE(import_from_file());
  EXPECT_EQ(port.messages, Strings{strprintf(indbdr, "err.log", dbdir().c_str())});
  EXPECT_EQ(num_indis(), 0);
  EXPECT_FALSE(std::filesystem::exists(dbdir() + "/err.log"));
}

TEST_F(Import, ARefusedFileChangesNothing) {
  ASSERT_TRUE(import_text(small_file));
  std::map<std::string, std::string> before = all_records(BTR);
  std::string xrefs = read_file(dbdir() + "/xrefs");
  port.messages.clear();
  std::string text = small_file;
  text.insert(text.rfind("0 TRLR"), "0 @P4@ INDI\n1 NAME Dan\n1 FAMS @F8@\n");
  EXPECT_FALSE(import_text(text));
  EXPECT_EQ(port.row(9), "Because of errors the GEDCOM file was not loaded.");
  EXPECT_EQ(errlog(), "Error: Family F8 is referred to but not defined.\n");
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(all_records(BTR), before);
  EXPECT_EQ(read_file(dbdir() + "/xrefs"), xrefs);
  close_db();
  open_db(false);
  EXPECT_EQ(all_records(BTR), before);
}

TEST_F(Import, PointersToRecordsThatAreDroppedAreTakenOut) {
  // F1 links no one and, without mending, the last person (no trailer
  // follows) has no name: both are dropped when loading, and so is every
  // line that points at them, at any level and with the lines below it.
  set_import_mending(false);
  ASSERT_TRUE(import_text("0 @I1@ INDI\n1 NAME A /B/\n1 FAMS @F1@\n1 FAMS @F2@\n1 NOTE @F1@\n"
                          "1 BIRT\n2 DATE 1901\n2 ASSO @I2@\n3 RELA witness\n2 PLAC Here\n"
                          "0 @F1@ FAM\n1 MARR\n2 DATE 1900\n"
                          "0 @F2@ FAM\n1 HUSB @I1@\n1 CHIL @I2@\n"
                          "0 @N1@ NOTE @I2@\n1 CONT @F1@\n1 CONC about her\n"
                          "0 @I3@ INDI\n1 NAME @F1@\n1 SEX @F1@\n"
                          "0 @I2@ INDI\n1 SEX F\n1 FAMC @F2@\n"));
  // Dropped records get no keys: F2 of the file is F1 of the database.
  EXPECT_EQ(record("I1"),
            "0 @I1@ INDI\n1 NAME A /B/\n1 BIRT\n2 DATE 1901\n2 PLAC Here\n1 FAMS @F1@\n");
  EXPECT_EQ(record("F1"), "0 @F1@ FAM\n1 HUSB @I1@\n");
  // Text that names a dropped record stays as the file has it.
  EXPECT_EQ(record("X1"), "0 @X1@ NOTE @I2@\n1 CONT @F1@\n1 CONC about her\n");
  EXPECT_EQ(record("I2"), "0 @I2@ INDI\n1 NAME @F1@\n1 SEX @F1@\n");
  EXPECT_FALSE(isrecord(BTR, str2rkey("I3")));
  EXPECT_FALSE(isrecord(BTR, str2rkey("F2")));
  EXPECT_NE(port.out.find(noiref), std::string::npos);
  EXPECT_NE(port.out.find(misnam), std::string::npos);
  EXPECT_EQ(port.messages.back(), "Added (2P, 1F, 0S, 0E, 1X) records from file `in.ged'.");
  // The statistics count what the database holds.
  EXPECT_EQ(num_indis(), 2);
  EXPECT_EQ(num_fams(), 1);
  EXPECT_EQ(getfxref(), "@F2@");
}

TEST_F(Import, AFamilyWhoseLinksAllLeadToDroppedPersonsIsDroppedToo) {
  // Without mending, F1's only child has no name (the last person, with
  // no trailer after it, is not checked for one): stored, F1 would have no
  // links left, and a saved copy of the database would drop it on loading.
  set_import_mending(false);
  ASSERT_TRUE(import_text("0 @A@ INDI\n1 NAME Ann /Lee/\n1 FAMS @F2@\n1 ASSO @F1@\n"
                          "0 @F1@ FAM\n1 CHIL @C@\n1 MARR\n2 DATE 1900\n"
                          "0 @F2@ FAM\n1 WIFE @A@\n1 CHIL @C@\n"
                          "0 @C@ INDI\n1 FAMC @F1@\n1 FAMC @F2@\n"));
  EXPECT_EQ(record("I1"), "0 @I1@ INDI\n1 NAME Ann /Lee/\n1 FAMS @F1@\n");
  EXPECT_EQ(record("F1"), "0 @F1@ FAM\n1 WIFE @I1@\n");
  EXPECT_FALSE(isrecord(BTR, str2rkey("F2")));
  EXPECT_EQ(port.messages.back(), "Added (1P, 1F, 0S, 0E, 0X) records from file `in.ged'.");
  EXPECT_EQ(num_fams(), 1);
  std::size_t first = port.out.find(noiref);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(port.out.find(noiref, first + 1), std::string::npos);  // F1 alone
}

TEST_F(Import, AFamilyIsKeptOrDroppedWhicheverComesFirstInTheFile) {
  // Whether a family is kept follows from its persons' NAME lines, known
  // when they come before it and only at the end when they come after.
  // Without mending, a person without a name can only be the last record
  // of a file without a trailer.
  set_import_mending(false);
  const std::string named = "0 @C@ INDI\n1 NAME Cy /Lee/\n1 FAMC @F@\n";
  const std::string unnamed = "0 @C@ INDI\n1 FAMC @F@\n";
  const std::string wife = "0 @A@ INDI\n1 NAME Ann /Lee/\n1 FAMS @F@\n";
  const std::string family = "0 @F@ FAM\n1 CHIL @C@\n";
  const std::string two = "0 @F@ FAM\n1 CHIL @C@\n1 WIFE @A@\n";
  struct {
    const char* name;
    std::string text;
    int families;
  } cases[] = {
      {"named child before", named + family + "0 TRLR\n", 1},
      {"named child after", family + named + "0 TRLR\n", 1},
      {"unnamed child after", family + unnamed, 0},
      {"named wife before", wife + two + unnamed, 1},
      {"named wife after", two + wife + unnamed, 1},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    switch_db("order" + std::to_string(++n));
    ASSERT_TRUE(import_text(c.text)) << errlog();
    EXPECT_EQ(num_fams(), c.families);
    EXPECT_EQ(isrecord(BTR, str2rkey("F1")), c.families == 1);
  }
}

TEST_F(Import, MendedProblemsAreStoredAsTheWarningsSay) {
  std::string note;
  for (int i = 0; i < 120; ++i) note += "word ";
  note += "end";
  ASSERT_TRUE(import_text("0 HEAD\n1 GEDC\n2 VERS 7.0\n"
                          "0 @A@ INDI\n1 SEX F\n1 FAMS @U@\n1 FAMC @VOID@\n2 PEDI birth\n"
                          "0 @B@ INDI\n1 NAME Gerald R/Jr/Ford/\n1 NOTE " + note + "\n1 FAMS @U@\n"
                          "0 @U@ FAM\n1 HUSB @B@\n1 WIFE @A@\n1 CHIL @VOID@\n2 PHRASE a child\n"
                          "0 _EVDEF BIRT\n1 NOTE how births are shown\n"
                          "0 @N@ SNOTE Shared\n0 @C@ INDI\n1 NAME\n1 SNOTE @N@\n0 TRLR\n"))
      << errlog();
  // A person without a name has an empty one; pointers to no record are
  // gone with the lines below them.
  EXPECT_EQ(record("I1"), "0 @I1@ INDI\n1 NAME\n1 SEX F\n1 FAMS @F1@\n");
  EXPECT_EQ(record("F1"), "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n");
  // A long line goes on in CONC lines, cut between two letters.
  EXPECT_EQ(record("I2"), "0 @I2@ INDI\n1 NAME Gerald R/Jr/Ford/\n1 NOTE " + note.substr(0, 503) +
                              "\n2 CONC " + note.substr(503) + "\n1 FAMS @F1@\n");
  // Records without keys and GEDCOM 7's shared notes are other records.
  EXPECT_EQ(record("X1"), "0 @X1@ _EVDEF BIRT\n1 NOTE how births are shown\n");
  EXPECT_EQ(record("X2"), "0 @X2@ SNOTE Shared\n");
  EXPECT_EQ(record("I3"), "0 @I3@ INDI\n1 NAME\n1 SNOTE @X2@\n");
  EXPECT_EQ(port.messages.back(), "Added (3P, 1F, 0S, 0E, 2X) records from file `in.ged'.");
  // A name of unusual syntax is filed as the name routines take it.
  EXPECT_EQ(keys_named("Gerald R/Jr/Ford/"), Strings{"I2"});
  EXPECT_EQ(port.row(7), "      7 Warnings (see log file `err.log')");
}

// The value of a line with its CONC lines.
std::string joined_value(NODE line) {
  std::string v = line->n_val;
  for (NODE c = line->n_child; c && c->n_tag == "CONC"; c = c->n_sibling) v += c->n_val;
  return v;
}

TEST_F(Import, AGedcom7FileLoadsWithItsStructures) {
  const std::string file = KL_SOURCE_DIR "/tests/gedcom/data/gedcom7.ged";
  FilePtr fp(std::fopen(file.c_str(), "r"));
  ASSERT_TRUE(fp);
  ASSERT_TRUE(import_gedcom(fp.get(), "gedcom7.ged")) << errlog();
  const char* gone = "line points to no record (@VOID@); it was taken out with its sub-lines.\n";
  const char* split = "This line is too long; the rest of its value was moved to CONC lines.\n";
  EXPECT_EQ(errlog(), std::string("Warning: Line 14: This FAMC ") + gone + "Warning: Line 18: " + split +
                          "Warning: Line 19: This OBJE " + gone + "Warning: Line 27: This ASSO " + gone +
                          "Warning: Line 33: This CHIL " + gone + "Warning: Line 43: " + split);
  EXPECT_EQ(port.messages.back(), "Added (2P, 1F, 0S, 0E, 2X) records from file `gedcom7.ged'.");

  NodePtr i1(string_to_node(record("I1")));
  ASSERT_TRUE(i1);
  std::string tags;
  for (NODE n = i1->n_child; n; n = n->n_sibling) tags += std::string(n->n_tag) + " ";
  EXPECT_EQ(tags, "NAME SEX SNOTE NOTE EXID FAMS ");
  EXPECT_EQ(find_tag(i1->n_child, "NAME")->n_val, "J\u00FCrgen /Wei\u00DF/");
  EXPECT_EQ(find_tag(i1->n_child, "SNOTE")->n_val, "@X1@");
  std::string note;
  for (int i = 1; i < 40; ++i)
    note += strprintf("%sDie Kirchenb\u00FCcher von Gro\u00DFenhain nennen ihn %d.", i > 1 ? " " : "", i);
  EXPECT_EQ(joined_value(find_tag(i1->n_child, "NOTE")), note);

  EXPECT_EQ(record("F1"),
            "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 DATE 3 MAY 1851\n2 PLAC Gro\u00DFenhain\n"
            "3 _LOC @X2@\n");
  EXPECT_EQ(record("X1"), "0 @X1@ SNOTE Seen in the register of 1851.\n1 CONT A second line of the shared note.\n");
  NodePtr x2(string_to_node(record("X2")));
  ASSERT_TRUE(x2);
  EXPECT_EQ(x2->n_tag, "_LOC");
  EXPECT_EQ(joined_value(find_tag(x2->n_child, "NOTE")).size(), 839u);
  EXPECT_EQ(record("I2").find("ASSO"), std::string::npos);
}

TEST_F(Import, LinesThatWritingLengthensGoOnInConcLines) {
  // Both lines are 512 characters in the file. Stored, the note's key is
  // one character longer and the person's line gets the blank after its
  // level: the rest of each value goes on in a CONC line, cut where no
  // blank and no character is split, so that every stored line is a line
  // a file may hold.
  const std::string note = std::string(499, 'y') + " z";
  const std::string text = std::string(504, 'w') + "\xc3\xa9";
  ASSERT_TRUE(import_text("0 @N@ NOTE " + note + "\n0 @A@ INDI\n1 NAME Ann /Lee/\n1NOTE " + text +
                          "\n2 CONT more\n0 TRLR\n"));
  EXPECT_EQ(record("X1"), "0 @X1@ NOTE " + std::string(498, 'y') + "\n1 CONC y z\n");
  EXPECT_EQ(record("I1"), "0 @I1@ INDI\n1 NAME Ann /Lee/\n1 NOTE " + std::string(504, 'w') +
                              "\n2 CONC \xc3\xa9\n2 CONT more\n");
}

TEST_F(Import, ValuesTheValidationDidNotRegisterStayAsTheyAre) {
  ASSERT_TRUE(import_text("0 @P@ INDI\n1 NAME @Q@\n1 SEX @Z@\n0 @N@ NOTE @P@\n0 TRLR\n"));
  EXPECT_EQ(record("I1"), "0 @I1@ INDI\n1 NAME @Q@\n1 SEX @Z@\n");
  // A level-0 value is text too, even one naming a label of the file.
  EXPECT_EQ(record("X1"), "0 @X1@ NOTE @P@\n");
}

TEST_F(Import, GedcomTranslationTableAppliesToBothPasses) {
  bool err = false;
  tran_tables[MGDIN] = init_map_from_str("Smyth\tSmith\n@P9@\t@P1@\n", MGDIN, &err);
  ASSERT_FALSE(err);
  // Without the table, P9 would be an undefined person.
  bool ok = import_text("0 @P1@ INDI\n1 NAME Jo /Smyth/\n1 FAMS @F1@\n0 @F1@ FAM\n1 HUSB @P9@\n"
                        "0 TRLR\n");
  tran_tables[MGDIN].reset();
  ASSERT_TRUE(ok) << errlog();
  EXPECT_EQ(record("I1"), "0 @I1@ INDI\n1 NAME Jo /Smith/\n1 FAMS @F1@\n");
  EXPECT_EQ(record("F1"), "0 @F1@ FAM\n1 HUSB @I1@\n");
}

TEST_F(Import, GedcomTranslationTableAppliesToTheDecodedText) {
  // The table's sides are UTF-8, as the text it is given: an ANSI file is
  // decoded first.
  bool err = false;
  tran_tables[MGDIN] = init_map_from_str("M\u00FCller\tMueller\n", MGDIN, &err);
  ASSERT_FALSE(err);
  bool ok = import_text("0 HEAD\n1 CHAR ANSI\n0 @P1@ INDI\n1 NAME Jo /M\xFCller/\n2 NOTE M\xFCller, M\xE9ril\n0 TRLR\n");
  tran_tables[MGDIN].reset();
  ASSERT_TRUE(ok) << errlog();
  EXPECT_EQ(record("I1"), "0 @I1@ INDI\n1 NAME Jo /Mueller/\n2 NOTE Mueller, M\u00E9ril\n");
}

TEST_F(Import, AFileThatCannotBeDecodedForWantOfRoomIsRefused) {
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", path("none").c_str(), 1);
  const bool ok = import_text("0 HEAD\n1 CHAR ANSI\n0 @P1@ INDI\n1 NAME Jo /M\xFCller/\n0 TRLR\n");
  if (old)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_FALSE(ok);
  EXPECT_EQ(port.messages.back(), "A UTF-8 copy of in.ged could not be written in " + path("none") + ".");
  EXPECT_EQ(num_indis(), 0);
  EXPECT_FALSE(has_errlog());
}

TEST_F(Import, ReadOnlySessionIsRefusedWithoutAPrompt) {
  close_db();
  open_db(false, false);
  readonly = 1;
  EXPECT_FALSE(import_from_file());
  readonly = 0;
  EXPECT_EQ(port.messages, Strings{ronlya});
  EXPECT_TRUE(port.prompts.empty());
}

TEST_F(Import, FromTheMenuPrompt) {
  write_file(path("good.ged"), small_file);
  ASSERT_EQ(mkdir(path("adir").c_str(), 0700), 0);
  port.answers = {"", "missing.ged", path("adir"), path("good.ged")};
  EXPECT_FALSE(import_from_file());  // no name: nothing said
  EXPECT_TRUE(port.messages.empty());
  EXPECT_FALSE(import_from_file());
  EXPECT_FALSE(import_from_file());
  EXPECT_TRUE(import_from_file());
  EXPECT_EQ(port.prompts, Strings(4, idgedf));
  ASSERT_EQ(port.messages.size(), 3u);
  EXPECT_EQ(port.messages[0], "Could not open file missing.ged (No such file or directory).");
  EXPECT_EQ(port.messages[1], path("adir") + " is not a plain file; it cannot be loaded.");
  EXPECT_EQ(port.messages[2],
            "Added (3P, 1F, 1S, 0E, 1X) records from file `" + path("good.ged") + "'.");
  EXPECT_FALSE(has_errlog());
}

TEST_F(Import, BadInputIsRefusedWhole) {
  struct Bad {
    const char* name;
    std::string text;
  };
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) % 256);
  const Bad bad[] = {
      {"binary bytes", binary},
      {"NUL bytes", std::string("0 @I1@ INDI\n1 NAME A\0B\n0 TRLR\n", 28)},
      {"a line too long with no place to cut it",
       "0 @I1@ INDI\n1 NAME A\n1 NOTE n" + std::string(70000, ' ') + "n\n"},
      {"undefined pointer", "0 @I1@ INDI\n1 NAME A\n1 ASSO @nobody@\n0 TRLR\n"},
      {"person and family", "0 @X@ INDI\n1 NAME A\n0 @X@ FAM\n1 HUSB @X@\n0 TRLR\n"},
  };
  ASSERT_TRUE(import_text("0 @I1@ INDI\n1 NAME Kept\n0 TRLR\n"));
  std::map<std::string, std::string> before = all_records(BTR);
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    EXPECT_FALSE(import_text(b.text));
    EXPECT_TRUE(has_errlog());
    EXPECT_EQ(all_records(BTR), before);
  }
  EXPECT_EQ(num_indis(), 1);
}

TEST_F(Import, AnEmptyFileAddsNothing) {
  EXPECT_TRUE(import_text(""));
  EXPECT_EQ(port.messages.back(), "Added (0P, 0F, 0S, 0E, 0X) records from file `in.ged'.");
  EXPECT_FALSE(has_errlog());
}

TEST_F(Import, AddLinkedIndiFilesAndStoresInCanonicalOrder) {
  NODE indi = string_to_node(std::string(
      "0 @I7@ INDI\n1 FAMS @F2@\n1 SEX F\n1 NAME Zoe /Quill/\n1 BIRT\n2 DATE 1901\n1 REFN z-7\n"
      "1 FAMC @F1@\n1 NAME Zed /Quill/\n1 REFN z-8\n"));
  RecordChange loading(RecordChange::Mode::bulk);
  add_linked_indi(loading, indi);
  loading.commit();
  free_nodes(indi);
  EXPECT_EQ(record("I7"),
            "0 @I7@ INDI\n1 NAME Zoe /Quill/\n1 NAME Zed /Quill/\n1 REFN z-7\n1 SEX F\n1 BIRT\n"
            "2 DATE 1901\n1 REFN z-8\n1 FAMC @F1@\n1 FAMS @F2@\n");
  EXPECT_EQ(keys_named("Zed /Quill/"), Strings{"I7"});
  EXPECT_EQ(get_refns("z-7", 'I'), Strings{"I7"});
  EXPECT_TRUE(get_refns("z-8", 0).empty());
}

// The batch leaves the index records exactly as filing one name at a time
// would, also where the records held entries before.
TEST(IndexBatchTest, SameRecordsAsFilingOneAtATime) {
  struct Filing {
    bool refn;
    const char* text;
    const char* key;
  };
  const Filing before[] = {{false, "John /Smith/", "I1"}, {false, "Jon /Smyth/", "I2"},
                           {true, "sm-1", "I1"}};
  const Filing filed[] = {
      {false, "Jane /Smith/", "I3"}, {false, "Jane /Smith/", "I3"},  // the same pair twice
      {false, "J. /Smith/", "I3"},   {false, "John /Smith/", "I1"},  // filed before
      {false, "Jon /Smyth/", "I4"},  {false, "", "I4"},
      {true, "sm-1", "I4"},          {true, "sm-1", "I1"},
      {true, "sm-2", "F1"},          {false, "Al /Zed/", "I5"},
      {false, "John /Smith/", "I6"}, {false, "Jane /Smith/", "I3"},  // I3 again, later
  };
  // The batch of one change, which keeps the records it touched; bulk
  // batches with their entries in memory, or moved to a file after a few,
  // stored at the end, or also part way; index records stored a few at a
  // time.
  struct Way {
    std::size_t spill_bytes, group_bytes;
    std::size_t store_after;  // also stored after this many filings
  };
  const Way ways[] = {{BulkIndexBatch::SPILLBYTES, BulkIndexBatch::GROUPBYTES, 0}, {40, 1, 0},
                      {100, 60, 5}, {BulkIndexBatch::SPILLBYTES, BulkIndexBatch::GROUPBYTES, 7}};
  enum class By { one_at_a_time, change, bulk };
  auto records_after = [&](By by, const Way& way) {
    ScratchDir dir;
    BTR = openbtree(dir / "db", true, true);
    for (const Filing& f : before) f.refn ? add_refn(f.text, f.key) : add_name(f.text, f.key);
    IndexBatch change;
    BulkIndexBatch bulk(way.spill_bytes, way.group_bytes);
    std::size_t n = 0;
    for (const Filing& f : filed) {
      if (by == By::bulk)
        f.refn ? bulk.add_refn(f.text, f.key) : bulk.add_name(f.text, f.key);
      else if (by == By::change)
        f.refn ? change.add_refn(f.text, f.key) : change.add_name(f.text, f.key);
      else
        f.refn ? add_refn(f.text, f.key) : add_name(f.text, f.key);
      if (by == By::bulk && ++n == way.store_after) bulk.store();
    }
    change.store();
    bulk.store();
    std::map<std::string, std::string> recs = all_records(BTR);
    closebtree(BTR);
    BTR = nullptr;
    return recs;
  };
  std::map<std::string, std::string> one_at_a_time = records_after(By::one_at_a_time, ways[0]);
  EXPECT_EQ(one_at_a_time.size(), 3u);
  EXPECT_EQ(records_after(By::change, ways[0]), one_at_a_time);
  for (const Way& way : ways)
    EXPECT_EQ(records_after(By::bulk, way), one_at_a_time)
        << way.spill_bytes << " " << way.group_bytes << " " << way.store_after;
}

TEST_F(Import, RecordsWrittenAsideWhileLoadingMakeTheSameDatabase) {
  // With room for a few records only, the loading pass has most of them
  // written into new files as it goes; the database it commits is the
  // same, record for record, as one loaded all in memory.
  write_file(path("p.ged"), people_file(400));
  auto load = [&](std::size_t memory) {
    close_db();
    std::filesystem::remove_all(dbdir());
    open_db(true);
    set_import_memory(memory);
    FilePtr fp(std::fopen(path("p.ged").c_str(), "r"));
    EXPECT_TRUE(import_gedcom(fp.get(), "p.ged"));
    set_import_memory(0);
    std::string why;
    EXPECT_TRUE(checkbtree(BTR, &why)) << why;
    return all_records(BTR);
  };
  std::map<std::string, std::string> in_memory = load(0);
  EXPECT_GT(in_memory.size(), 400u + 100u);  // persons, families, index records
  EXPECT_EQ(load(2048), in_memory);
}

TEST_F(Import, UnknownLabelIsFatal) {
  EXPECT_DEATH(translate_key("never-seen"), "");
}

}  // namespace

// The counter rows keep a blank between the count and its label whatever
// its number of digits.
TEST(Counters, KeepABlankBeforeTheLabel) {
  WindowPort port;
  struct Case {
    int count;
    const char* row;
  };
  for (Case c : {Case{0, "     0 Persons"}, Case{999999, "999999 Persons"},
                 Case{1000000, "1000000 Persons"}, Case{1234567, "1234567 Persons"}}) {
    port.rows.clear();
    RowCounter counter(3, "Persons");
    counter.start();
    for (int i = 0; i < c.count; ++i) counter.bump();
    counter.show();
    EXPECT_EQ(port.row(3), std::string(" ") + c.row) << c.count;
  }
}

// The sample family of the README loads without an error or a warning.
TEST_F(Import, TheSampleFamilyLoads) {
  ASSERT_TRUE(import_text(read_file(KL_SOURCE_DIR "/samples/harrow-family.ged"))) << errlog();
  EXPECT_FALSE(has_errlog()) << errlog();
  EXPECT_EQ(port.messages.back(), "Added (13P, 4F, 1S, 0E, 0X) records from file `in.ged'.");
  EXPECT_EQ(keys_named("Åsa Kristina /Lindqvist/"), Strings{"I6"});
}
