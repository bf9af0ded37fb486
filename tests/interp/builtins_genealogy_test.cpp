// The genealogy builtins on a small family: records by key, names, sexes,
// relatives, events and places, and the node trees a program reads and
// makes.
#include <string>

#include "btree/btree.h"
#include "support/session.h"
#include "tests/interp/family_fixture.h"

namespace {

// The tests lean on the family's shape. I1 and I2 in F1 have I3 and I4; I1 and I6 in F2 have I7;
// I4 alone in F3 has I8, who has neither name nor sex; I4 and I9 in F4 have no child. There is no
// I5, which gives the walks by key a gap to pass. The base set-up comes first, so that the records
// are put into a ready database.
class Genealogy : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    put_family();
  }
};

// indi goes by the first run of digits and not by the letter, so "I3x4" and even "@F3@" find I3. A
// number without a record gives nothing, and key of nothing writes nothing. With a second argument
// of 1, key drops the letter and F4 becomes "4". The walks skip the gap at I5 and give nothing
// past either end. reference, in contrast, is strict: it wants the @ signs and something between
// them.
TEST_F(Genealogy, RecordsByKey) {
  expect_cases({
      {"key(indi(\"@I3@\")) key(indi(\"I3\")) key(indi(\"3\")) key(indi(\"I3x4\")) key(indi(\"@F3@\"))", "I3I3I3I3I3"},
      {"key(indi(\"I5\")) key(indi(\"x\")) key(indi(x)) key(indi(\"1234567890\")) key(fam(\"@F2@\"))", "F2"},
      {"key(indi(\"I12\"), 1) \",\" key(fam(\"F4\"), 1) \",\" key(indi(\"I12\"))", ",4,"},
      {"key(firstindi(0)) key(nextindi(indi(\"I4\"))) key(previndi(indi(\"I6\"))) key(previndi(indi(\"I1\")))", "I1I6I4"},
      {"key(nextindi(indi(\"I9\"))) key(nextindi(x)) key(firstfam(0)) key(nextfam(fam(\"F3\"))) key(prevfam(fam(\"F1\")))", "F1F4"},
      {"d(reference(\"@I1@\")) d(reference(\"@@\")) d(reference(\"I1\")) d(reference(x))", "1000"},
  });
}

TEST_F(Genealogy, FirstIndiPassesOverDeletedRecords) {
  // A deleted record is marked by the text DELE under its key, so the walks must look at what is
  // stored and not just at which keys exist.
  ASSERT_TRUE(store_record("I1", "DELE\n"));
  expect_cases({{"key(firstindi(0)) key(previndi(indi(\"I2\")))", "I2"}});
}

// This uses FamilyTest itself, without put_family, so there is no record at all. The nothing that
// comes back equals 0, which is how a program can test for it.
TEST_F(FamilyTest, EmptyDatabase) {
  expect_cases({{"key(firstindi(0)) key(firstfam(0)) d(eq(firstindi(0), 0))", "1"}});
}

TEST_F(Genealogy, GetRecordReadsAFreshTree) {
  // put takes the lines of a record with "|" between them. The record is a source, which getrecord
  // must read as well as persons and families; the tree from dereference is a new one, so it is
  // not the same node as fnode gives.
  put("0 @S4@ SOUR|1 TITL Parish book");
  expect_cases({
      {"set(r, getrecord(\"@S4@\")) xref(r) tag(r) value(child(r)) set(f, dereference(\"F1\")) d(eq(f, fnode(fam(\"F1\"))))",
       "@S4@SOURParish book0"},
      {"getrecord(\"S9\") getrecord(\"I5\") getrecord(\"I100000000\") getrecord(x)", ""},
  });
  // A letter that names no kind of record is an error, whereas a well-formed key without a record,
  // such as I5, just gives nothing.
  expect_error("getrecord(\"Q12\")", "`getrecord' needs a record key (I, F, S, E or X and its number), not \"Q12\".");
  expect_error("dereference(\"@VPLAC@\")", "`dereference' needs a record key");
}

// name puts the surname in capitals unless its second argument is 0. fullname takes capitals,
// natural order and a length: 1, 0, 20 gives "SMITH, John". Shortening turns given names into
// initials before it cuts, so 6 gives "B SMIT". trimname keeps "B Smith" even for 5, so its length
// is not a hard bound. For the nameless I8 surname, givens and soundex write ERROR, while fullname
// and trimname stop the program.
TEST_F(Genealogy, Names) {
  expect_cases({
      {"name(indi(\"I1\")) \",\" name(indi(\"I1\"), 0) \",\" name(indi(\"I8\")) name(fam(\"F1\")) name(x)", "John SMITH,John Smith,"},
      {"fullname(indi(\"I1\"), 1, 0, 20) \",\" fullname(indi(\"I4\"), 0, 1, 30) \",\" fullname(indi(\"I4\"), 1, 1, 6)",
       "SMITH, John,Bob Smith Jr,B SMIT"},
      {"surname(indi(\"I4\")) givens(indi(\"I4\")) soundex(indi(\"I1\")) strsoundex(\"Doe\") strsoundex(x)", "SmithBob JrS530D000"},
      {"surname(indi(\"I8\")) givens(indi(\"I8\")) soundex(indi(\"I8\")) surname(x)", "ERRORERRORERROR"},
      {"trimname(indi(\"I4\"), 30) \",\" trimname(indi(\"I4\"), 10) \",\" trimname(indi(\"I4\"), 5)", "Bob Smith Jr,B Smith Jr,B Smith"},
      {"title(indi(\"I1\")) title(indi(\"I2\"))", "Dr."},
  });
  expect_error("fullname(indi(\"I8\"), 1, 1, 20)", "`fullname' needs a person with a name.");
  expect_error("trimname(indi(\"I8\"), 20)", "`trimname' needs a person with a name.");
  expect_error("name(\"I1\")", "argument 1 of `name' must be a person, not a text.");
}

TEST_F(Genealogy, NamesAreCutOnCharacterBoundaries) {
  // A surname of 67 letters and a character of two bytes: the 68-byte
  // bound of name falls inside that character.
  put("0 @I10@ INDI|1 NAME /" + std::string(67, 'a') + "\303\251/");
  // The surname has 69 bytes. Byte 68 is the first half of its last letter, so that letter goes as
  // a whole and 67 remain.
  expect_cases({{"d(strlen(name(indi(\"I10\"))))", "67"}});
}

// n becomes the number of parts and s the position of the surname among them: "32" is three parts
// with Smith second. The person's root node and the NAME line itself both serve. Without a name n
// keeps its old 7, so a program must not read it as a count then.
TEST_F(Genealogy, ExtractNames) {
  expect_cases({
      {"list(l) extractnames(inode(indi(\"I4\")), l, n, s) d(n) d(s) forlist(l, p, i) { \"[\" p \"]\" }", "32[Bob][Smith][Jr]"},
      {"list(l) extractnames(child(inode(indi(\"I1\"))), l, n, s) d(n) d(s)", "22"},
      {"list(l) set(n, 7) extractnames(inode(indi(\"I8\")), l, n, s) d(n) extractnames(x, l, n, s) d(length(l))", "70"},
  });
  expect_error("list(l) extractnames(inode(indi(\"I4\")), l, 1, s)", "argument 3 of `extractnames' must be a variable.");
}

// I8 has no SEX line and is U, neither male nor female, but pn still gives the masculine form. The
// codes of pn run from 0 to 4; 5 and -1 write nothing.
TEST_F(Genealogy, SexesAndPronouns) {
  expect_cases({
      {"sex(indi(\"I1\")) sex(indi(\"I2\")) sex(indi(\"I8\")) sex(x)", "MFU"},
      {"d(male(indi(\"I1\"))) d(female(indi(\"I1\"))) d(female(indi(\"I2\"))) d(male(indi(\"I8\"))) d(female(indi(\"I8\")))", "10100"},
      {"pn(indi(\"I2\"), 3) pn(indi(\"I1\"), 0) pn(indi(\"I8\"), 2) pn(indi(\"I2\"), 4) pn(indi(\"I1\"), 5) pn(indi(\"I1\"), neg(1))", "herHeHisher"},
  });
}

// Siblings are the children of one family: I7 shares a father with I3 and I4, yet has no previous
// sibling. Families and spouses are counted apart, so I4 has two families but one spouse. A family
// given where a person is wanted, or the reverse, yields nothing, while a text is an error.
TEST_F(Genealogy, Relatives) {
  expect_cases({
      {"key(father(indi(\"I3\"))) key(mother(indi(\"I3\"))) key(mother(indi(\"I7\"))) key(father(indi(\"I1\"))) key(parents(indi(\"I7\")))", "I1I2I6F2"},
      {"key(nextsib(indi(\"I3\"))) key(prevsib(indi(\"I4\"))) key(nextsib(indi(\"I4\"))) key(prevsib(indi(\"I7\")))", "I4I3"},
      {"key(husband(fam(\"F3\"))) key(wife(fam(\"F3\"))) key(wife(fam(\"F4\"))) key(firstchild(fam(\"F1\"))) key(lastchild(fam(\"F1\"))) key(firstchild(fam(\"F4\")))", "I4I9I3I4"},
      {"d(nchildren(fam(\"F1\"))) d(nchildren(fam(\"F4\"))) d(nfamilies(indi(\"I1\"))) d(nfamilies(indi(\"I3\")))", "2020"},
      {"d(nspouses(indi(\"I1\"))) d(nspouses(indi(\"I4\"))) d(nfamilies(indi(\"I4\"))) d(nspouses(indi(\"I9\")))", "2121"},
      {"key(father(fam(\"F1\"))) key(husband(indi(\"I1\"))) d(nchildren(x))", "0"},
  });
  expect_error("father(\"I1\")", "argument 1 of `father' must be a person, not a text.");
}

// long writes the date and the whole place, short the year and the last part of the place, and a
// missing half leaves no stray comma. extractplaces takes the event or its PLAC line. For an event
// without a place it sets n to 0, yet the list still has one element, so n is what counts.
TEST_F(Genealogy, EventsAndPlaces) {
  expect_cases({
      {"long(birth(indi(\"I1\"))) \"|\" short(birth(indi(\"I1\"))) \"|\" place(birth(indi(\"I1\")))",
       "2 JAN 1850, Boston, Suffolk, Massachusetts|1850, Massachusetts|Boston, Suffolk, Massachusetts"},
      {"long(death(indi(\"I1\"))) \"|\" long(baptism(indi(\"I2\"))) \"|\" long(marriage(fam(\"F1\"))) \"|\" place(death(indi(\"I1\")))",
       "1920|3 MAR 1855, Salem|1875, Salem|"},
      {"long(burial(indi(\"I1\"))) long(death(indi(\"I2\"))) long(marriage(fam(\"F2\"))) tag(birth(x))", ""},
      {"list(l) extractplaces(birth(indi(\"I1\")), l, n) d(n) forlist(l, p, i) { \"[\" p \"]\" }", "3[Boston][Suffolk][Massachusetts]"},
      {"list(l) extractplaces(sibling(child(baptism(indi(\"I2\")))), l, n) d(n) set(n, 4) extractplaces(death(indi(\"I1\")), l, n) d(n) d(length(l))", "101"},
  });
  expect_error("list(l) extractplaces(birth(indi(\"I1\")), l, add(1, 2))", "argument 3 of `extractplaces' must be a variable.");
}

// The text builtins of an event read birth(p) and the like of a person
// variable straight from the tree: the same as through a node value, for
// every event, a person without it, nothing and a family, and the same
// message for an integer.
TEST_F(Genealogy, EventsOfAPersonVariable) {
  // Six text builtins, four events and four values of p give 96 comparisons. The answer by way of
  // n is the standard and birth(p) written in place must match it, so a change to either path
  // shows here.
  for (const char* f : {"date", "year", "stddate", "long", "short", "place"}) {
    for (const char* e : {"birth", "death", "baptism", "burial"}) {
      const std::string direct = std::string(f) + "(" + e + "(p))";
      const std::string held = std::string("set(n, ") + e + "(p)) " + f + "(n)";
      // nothing_here is a variable that is never set, which makes p nothing.
      for (const char* who : {"indi(\"I1\")", "indi(\"I2\")", "nothing_here", "fam(\"F1\")"}) {
        const std::string set = std::string("set(p, ") + who + ") ";
        port.out.clear();
        ASSERT_TRUE(run("proc main() { " + set + held + " }")) << held << "\n" << shown();
        const std::string want = output();
        port.out.clear();
        ASSERT_TRUE(run("proc main() { " + set + direct + " }")) << direct << "\n" << shown();
        EXPECT_EQ(output(), want) << set + direct;
      }
      // The message must name the inner builtin, as birth(p) would have refused the integer before
      // date or place saw anything.
      expect_error("set(p, 5) " + direct, std::string("argument 1 of `") + e + "' must be a person, not an integer.");
    }
  }
}

// root, inode and fnode give the record's shared tree, so climbing from the DATE line by parent
// reaches the very node that root returns, and eq gives 1. getrecord, which reads a new tree,
// gives 0 in the same comparison.
TEST_F(Genealogy, ReadingNodes) {
  expect_cases({
      {"set(r, inode(indi(\"I1\"))) xref(r) tag(r) value(r) \"|\" tag(child(r)) value(child(r)) \"|\" tag(sibling(child(r)))",
       "@I1@INDI|NAMEJohn /Smith/|SEX"},
      {"set(d, child(birth(indi(\"I1\")))) tag(parent(d)) tag(parent(parent(d))) d(eq(parent(parent(d)), root(indi(\"I1\"))))", "BIRTINDI1"},
      {"tag(root(fam(\"F2\"))) xref(fnode(fam(\"F2\"))) tag(inode(fam(\"F2\"))) xref(root(x))", "FAM@F2@"},
  });
}

TEST_F(Genealogy, Database) {
  // database writes the last part of this path unless its argument is 1. The path is emptied again
  // at the end.
  readpath = "/some/where/family";
  expect_cases({{"database() \",\" database(1) \",\" database(0)", "family,/some/where/family,family"}});
  readpath = "";
}

// The third argument of addnode is the line to follow, and 0 puts the new line first. So PLAC goes
// in, DATE goes before it, and NOTE after DATE, which reads DATE, NOTE, PLAC.
TEST_F(Genealogy, ProgramTreesAreTheProgramsOwn) {
  // A deleted line stays usable as long as a variable holds it: its parent and sibling become
  // nothing, and deleting it again, or a top line, does no harm. createnode with an empty or
  // missing tag gives nothing. The line added to the tree from getrecord does not appear in the
  // record's shared tree.
  expect_cases({
      // A copy of a line takes its sub-lines and the lines that follow it,
      // which the copy's parent does not show.
      {"set(b, savenode(birth(indi(\"I1\")))) traverse(b, n, l) { d(l) tag(n) } \"|\" tag(sibling(b)) d(eq(parent(b), 0))",
       "0BIRT1DATE1PLAC0DEAT1DATE0FAMS0FAMS|DEAT1"},
      {"set(e, createnode(\"EVEN\", \"\")) addnode(createnode(\"PLAC\", \"Here\"), e, 0)"
       " set(d, createnode(\"DATE\", \"1900\")) addnode(d, e, 0) addnode(createnode(\"NOTE\", \"n\"), e, d)"
       " fornodes(e, s) { tag(s) value(s) \",\" } long(e)",
       "DATE1900,NOTEn,PLACHere,1900, Here"},
      // A line moved from one tree to another leaves the first.
      {"set(b, savenode(birth(indi(\"I1\")))) set(d, sibling(b)) set(p, child(b)) addnode(p, d, 0)"
       " fornodes(b, s) { tag(s) } \"|\" fornodes(d, s) { tag(s) } \"|\" tag(parent(p))",
       "PLAC|DATEDATE|DEAT"},
      {"set(b, savenode(birth(indi(\"I1\")))) set(p, child(b)) deletenode(p) fornodes(b, s) { tag(s) } d(eq(parent(p), 0))"
       " d(eq(sibling(p), 0)) deletenode(p) deletenode(b) deletenode(x)",
       "PLAC11"},
      // A following line of a copy is moved out of its chain safely.
      {"set(b, savenode(child(inode(indi(\"I1\"))))) set(l, sibling(sibling(b))) addnode(l, b, 0)"
       " traverse(b, n, k) { tag(n) \" \" }",
       "NAME TITL SEX BIRT DATE PLAC DEAT DATE FAMS FAMS "},
      {"createnode(\"\", \"x\") createnode(x, \"y\") tag(createnode(\"NOTE\", x)) value(createnode(\"NOTE\", x))", "NOTE"},
      {"set(g, getrecord(\"I2\")) addnode(createnode(\"NOTE\", \"added\"), g, 0) value(child(g)) \"|\" tag(child(inode(indi(\"I2\"))))",
       "added|NAME"},
  });
}

TEST_F(Genealogy, DatabaseRecordsCannotBeEdited) {
  // Both roles are refused: a database node as the place to add to, and, in the next call, as the
  // line to be added, since that would take it out of its record.
  expect_error("addnode(createnode(\"NOTE\", \"x\"), inode(indi(\"I1\")), 0)",
               "`addnode' changes only the program's own nodes (made by savenode, createnode, getrecord or gettoday), "
               "not the records of the database.");
  // The text given here is only the start of the message, which is enough for expect_error.
  expect_error("set(n, createnode(\"NOTE\", \"x\")) addnode(birth(indi(\"I1\")), n, 0)", "`addnode' changes only");
  expect_error("deletenode(birth(indi(\"I1\")))", "`deletenode' changes only");
  // The tree in memory is looked at first and the stored text after it, because an edit could
  // reach the one without the other.
  expect_cases({{"traverse(inode(indi(\"I1\")), n, l) { tag(n) \" \" }",
                 "INDI NAME SEX TITL BIRT DATE PLAC DEAT DATE FAMS FAMS "}});
  EXPECT_EQ(retrieve_record("I1").find("NOTE"), std::string::npos);
}

// A node below itself would make a ring, and a walk such as traverse would not come to an end. The
// check has to climb from the new parent upward: b already hangs below a when a is to go below b.
// The line to follow must be a child of the parent, so neither b itself nor a loose node will do.
TEST_F(Genealogy, AddNodeRefusesToMakeLoops) {
  expect_error("set(a, createnode(\"A\", \"\")) set(b, createnode(\"B\", \"\")) addnode(b, a, 0) addnode(a, b, 0)",
               "`addnode' cannot put a node below itself.");
  expect_error("set(a, createnode(\"A\", \"\")) addnode(a, a, 0)", "`addnode' cannot put a node below itself.");
  expect_error("set(a, createnode(\"A\", \"\")) set(b, createnode(\"B\", \"\")) addnode(b, a, b)",
               "argument 3 of `addnode' must be a line directly below argument 2.");
  expect_error("set(a, createnode(\"A\", \"\")) set(b, createnode(\"B\", \"\")) addnode(b, a, createnode(\"C\", \"\"))",
               "argument 3 of `addnode' must be a line directly below argument 2.");
}

// The calls need not pair up: the second unlock is accepted, and so are nothing and a family.
TEST_F(Genealogy, LockAndUnlockChangeNothing) {
  expect_cases({{"set(i, indi(\"I1\")) lock(i) unlock(i) unlock(i) lock(x) lock(fam(\"F1\")) name(i)", "John SMITH"}});
  expect_error("lock(\"I1\")", "argument 1 of `lock' must be a person or a family, not a text.");
}

}  // namespace

namespace {

// Arguments evaluated after a person, node or set may read more records
// than the cache keeps trees for; what the first argument gave must stay
// valid all the same.
TEST_F(Genealogy, ArgumentsOutliveLookupsInLaterArguments) {
  // This makes 321 more persons, and touch and touchlist walk through them before they hand back
  // their value.
  for (int i = 10; i <= 330; ++i)
    ASSERT_TRUE(store_record("I" + std::to_string(i),
                             "0 @I" + std::to_string(i) + "@ INDI\n1 NAME P" + std::to_string(i) + " /Q/\n"));
  // The first argument is evaluated before touch runs, so a bare pointer into the cache could
  // dangle by the time the builtin uses it. The last part nests sets the same way: the parents of
  // I3 are I1 and I2, and with their children I3, I4 and I7 the union has five.
  EXPECT_TRUE(run("func touch(x) { forindi(i, n) { set(z, n) } return(x) }"
                  "func touchlist() { list(l) forindi(i, n) { set(z, n) } return(l) }"
                  "proc main() { fullname(indi(\"I1\"), touch(1), touch(0), touch(40)) \"|\""
                  " name(indi(\"I2\"), touch(0)) \"|\" pn(indi(\"I2\"), touch(2)) \"|\" trimname(indi(\"I4\"), touch(30)) \"|\""
                  " extractplaces(birth(indi(\"I1\")), touchlist(), n) d(n) \"|\""
                  " indiset(s) addtoset(s, indi(\"I3\"), touch(5)) d(lengthset(parentset(s))) \"|\""
                  " forindiset(union(parentset(s), childset(parentset(s))), p, v, k) { key(p) } }"))
      << shown();
  EXPECT_EQ(output(), "SMITH, John|Mary Jones|Her|Bob Smith Jr|3|2|I1I2I3I4I7");
}

}  // namespace
