// The set builtins on a small family: making, changing, sorting and
// combining sets, the sets of relatives with their values, name searches,
// and the GEDCOM text of a set.
#include <string>
#include <vector>

#include "gedlib/gen_gedcom.h"
#include "gedlib/indiseq.h"
#include "tests/interp/family_fixture.h"

namespace {

// The sets are drawn from the same family as in the genealogy tests: F1 joins I1 and I2 with I3
// and I4, F2 joins I1 and I6 with I7, F3 has I4 and I8, and F4 has I4 and I9.
class Sets : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    put_family();
  }
};

// Writes the keys of set s with their values: "I1=v ...".
constexpr const char* show_set =
    "proc show(s) { forindiset(s, p, v, n) { key(p) \"=\" if (v) { d(v) } \" \" } \"|\" }";

// A second addtoset of I3 is ignored and its first value stays. A family, nothing, or an unset set
// is passed over without an error, as is deleting someone who is not in the set. show_set writes
// no value for 0 or nothing, so "I4=" stands for either.
TEST_F(Sets, AddingAndDeleting) {
  EXPECT_TRUE(run(std::string(show_set) +
                  "proc main() { indiset(s) d(lengthset(s)) d(lengthset(x)) \"|\""
                  " addtoset(s, indi(\"I3\"), 1) addtoset(s, indi(\"I1\"), 2) addtoset(s, indi(\"I3\"), 3)"
                  " addtoset(s, fam(\"F1\"), 4) addtoset(s, x, 5) addtoset(x, indi(\"I1\"), 6) call show(s)"
                  " deletefromset(s, indi(\"I3\"), 0) deletefromset(s, indi(\"I7\"), 1) deletefromset(s, x, 1)"
                  " call show(s) }"))
      << shown();
  EXPECT_EQ(output(), "00|I3=1 I1=2 |I1=2 |");
}

// Sets that hold themselves in their values, directly or through copies
// that share those values, are freed at the end of the run unless the
// caller's set still reaches them.
TEST_F(Sets, SetsInCyclesAreFreedWhenTheRunEnds) {
  // Counting references alone would not free a set that holds itself, so the count of living
  // containers has to come back to where it was.
  const long before = containers_alive();
  EXPECT_TRUE(run("proc main() { indiset(s) addtoset(s, indi(\"I1\"), s) set(u, union(s, s))"
                  " list(l) addtoset(s, indi(\"I2\"), l) enqueue(l, u) }"))
      << shown();
  EXPECT_EQ(containers_alive(), before);
  // This set belongs to the test and outlives the run, so what the program hangs on it must
  // survive the clean-up.
  Value caller = Value::set(create_indiseq());
  write("prog", "proc main(c) { indiset(t) addtoset(t, indi(\"I1\"), t) set(u, union(t, t))"
                " addtoset(c, indi(\"I2\"), u) }");
  EXPECT_TRUE(interp_program("main", {caller}, {"prog"})) << shown();
  ASSERT_EQ(caller.as_set()->is_size(), 1);
  // The path is followed from outside: the caller's set holds u as the value of I2, and u holds t
  // as the value of I1.
  Value u = from_seq_value((*caller.as_set())[0].s_val);
  ASSERT_TRUE(u.is(Kind::set));
  ASSERT_EQ(u.as_set()->is_size(), 1);
  Value t = from_seq_value((*u.as_set())[0].s_val);
  ASSERT_TRUE(t.is(Kind::set));
  EXPECT_EQ((*t.as_set())[0].s_key, "I1");
  // The ring must be whole, with t still holding itself. The value is emptied afterwards to open
  // the ring, as the run that could have cleared it is over.
  EXPECT_TRUE(from_seq_value((*t.as_set())[0].s_val).same(t));
  (*t.as_set())[0].s_val = SeqValue();
}

TEST_F(Sets, DeletingOneOrAll) {
  // The sets are built here because addtoset would not take I3 a second time.
  IndiseqPtr twice = create_indiseq();
  for (const char* k : {"I3", "I4", "I3", "I3"}) append_indiseq(twice.get(), k, "", {}, true);
  // Two deletions are tried on equal sets, so the copy is made before the first is moved into the
  // program. With 0 just the first I3 goes and two stay; with 1 they all go.
  IndiseqPtr again = copy_indiseq(twice.get());
  EXPECT_TRUE(run_with(std::string(show_set) +
                           "proc main(s, t) { deletefromset(s, indi(\"I3\"), 0) call show(s)"
                           " deletefromset(t, indi(\"I3\"), 1) call show(t) }",
                       {Value::set(std::move(twice)), Value::set(std::move(again))}))
      << shown();
  EXPECT_EQ(output(), "I4= I3= I3= |I4= |");
}

// keysort goes by the number in the key: I9, I10, I100, where text order would put I9 last.
// valuesort goes by the values 1, 2, 3, and namesort puts Adams before Smith. The values travel
// with their persons.
TEST_F(Sets, Sorting) {
  put("0 @I10@ INDI|1 NAME Zed /Smith/");
  put("0 @I100@ INDI|1 NAME Al /Adams/");
  EXPECT_TRUE(run(std::string(show_set) +
                  "proc main() { indiset(s) addtoset(s, indi(\"I10\"), 3) addtoset(s, indi(\"I9\"), 1)"
                  " addtoset(s, indi(\"I100\"), 2) keysort(s) call show(s) valuesort(s) call show(s)"
                  " namesort(s) call show(s) keysort(x) }"))
      << shown();
  EXPECT_EQ(output(), "I9=1 I10=3 I100=2 |I9=1 I100=2 I10=3 |I100=2 I9=1 I10=3 |");
}

// Where a person is in both sets, the value of the first set is kept: I1 is 2 and not 6. The
// operations leave their operands sorted by key, as the two later show calls reveal, so a program
// cannot count on the order of adding afterwards. With nothing as an operand the union is nothing,
// and uniqueset returns the very set it was given.
TEST_F(Sets, Combining) {
  EXPECT_TRUE(run(std::string(show_set) +
                  "proc main() { indiset(a) indiset(b)"
                  " addtoset(a, indi(\"I4\"), 1) addtoset(a, indi(\"I1\"), 2) addtoset(a, indi(\"I3\"), 3)"
                  " addtoset(b, indi(\"I3\"), 4) addtoset(b, indi(\"I7\"), 5) addtoset(b, indi(\"I1\"), 6)"
                  " call show(union(a, b)) call show(intersect(a, b)) call show(difference(a, b))"
                  " call show(a) call show(b) d(eq(union(a, x), 0)) d(eq(uniqueset(a), a)) }"))
      << shown();
  EXPECT_EQ(output(), "I1=2 I3=3 I4=1 I7=5 |I1=2 I3=3 |I4=1 |I1=2 I3=3 I4=1 |I1=6 I3=4 I7=5 |11");
}

// Parents, children and spouses inherit the value of the person they were found through; I1 is
// reached from I3 and I7 and keeps the 1 of the first. Siblings come without a value and include
// the person. Ancestors and descendants get the number of generations instead, so for I8 the
// father I4 is 1 and the grandparents are 2. Both spellings of descendantset must give the same.
TEST_F(Sets, Relatives) {
  EXPECT_TRUE(run(std::string(show_set) +
                  "proc main() { indiset(s) addtoset(s, indi(\"I3\"), 1) addtoset(s, indi(\"I7\"), 2)"
                  " call show(parentset(s)) call show(siblingset(s))"
                  " indiset(t) addtoset(t, indi(\"I7\"), 0) call show(siblingset(t))"
                  " indiset(j) addtoset(j, indi(\"I1\"), 7) call show(childset(j)) call show(spouseset(j))"
                  " indiset(p) addtoset(p, indi(\"I9\"), 0) call show(spouseset(p))"
                  " indiset(g) addtoset(g, indi(\"I8\"), 0) call show(ancestorset(g))"
                  " indiset(c) addtoset(c, indi(\"I1\"), 0) addtoset(c, indi(\"I2\"), 0)"
                  " call show(descendantset(c)) call show(descendentset(c)) d(eq(parentset(x), 0)) }"))
      << shown();
  EXPECT_EQ(output(),
            "I1=1 I2=1 I6=2 |I3= I4= I7= |I7= |I3=7 I4=7 I7=7 |I2=7 I6=7 |I4= |I4=1 I1=2 I2=2 |"
            "I3=1 I4=1 I7=1 I8=2 |I3=1 I4=1 I7=1 I8=2 |1");
}

// The persons found stand in the order of their names: Ann, Bob, John, Tom. A search that finds
// nobody sets the variable to nothing, but an empty name leaves it alone, so t keeps its 5. An
// initial is enough for the given name, and "M" finds Mary.
TEST_F(Sets, NameSearch) {
  EXPECT_TRUE(run(std::string(show_set) +
                  "proc main() { genindiset(\"*/Smith/\", s) call show(s) genindiset(\"Nobody\", s) d(eq(s, 0))"
                  " set(t, 5) genindiset(\"\", t) d(t) genindiset(\"M /Jones/\", u) call show(u) }"))
      << shown();
  EXPECT_EQ(output(), "I3= I4= I1= I7= |15I2= |");
}

TEST_F(Sets, Errors) {
  expect_error("indiset(add(1, 2))", "argument 1 of `indiset' must be a variable.");
  expect_error("lengthset(indi(\"I1\"))", "argument 1 of `lengthset' must be a set, not a person.");
  expect_error("genindiset(\"Smith\", \"s\")", "argument 2 of `genindiset' must be a variable.");
}

// gengedcom of husband and wife whose child is not in the set: their own
// lines, the link to their family, and the family without the child.
TEST_F(Sets, GedcomOfACouple) {
  // I1 was added twice but is written once. His link to F2 is dropped, since nobody else of that
  // family is in the set.
  EXPECT_TRUE(run("proc main() { indiset(s) addtoset(s, indi(\"I1\"), 0) addtoset(s, indi(\"I2\"), 0)"
                  " addtoset(s, indi(\"I1\"), 0) gengedcom(s) gengedcom(x) }"))
      << shown();
  EXPECT_EQ(output(),
            "0 @I1@ INDI\n1 NAME John /Smith/\n1 SEX M\n1 TITL Dr.\n1 BIRT\n2 DATE 2 JAN 1850\n"
            "2 PLAC Boston, Suffolk, Massachusetts\n1 DEAT\n2 DATE 1920\n1 FAMS @F1@\n"
            "0 @I2@ INDI\n1 NAME Mary /Jones/\n1 SEX F\n1 BIRT\n2 DATE ABT 1855\n1 CHR\n2 DATE 3 MAR 1855\n"
            "2 PLAC Salem\n1 FAMS @F1@\n"
            "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 DATE 1875\n2 PLAC Salem\n");
}

// I3 is in the sequence twice and must still come out once. A family is written when two of its
// members are there: I3 and I4 bring in F1 without husband and wife, I4 and I8 bring in F3, and F4
// is left out because I9 is missing.
TEST_F(Sets, GedcomKeepsOnlyLinksInsideTheSet) {
  IndiseqPtr twice = create_indiseq();
  for (const char* k : {"I3", "I4", "I3", "I8"}) append_indiseq(twice.get(), k, "", {}, true);
  EXPECT_TRUE(run_with("proc main(s) { gengedcom(s) }", {Value::set(std::move(twice))})) << shown();
  EXPECT_EQ(output(),
            "0 @I3@ INDI\n1 NAME Ann /Smith/\n1 SEX F\n1 FAMC @F1@\n"
            "0 @I4@ INDI\n1 NAME Bob /Smith/ Jr\n1 SEX M\n1 FAMC @F1@\n1 FAMS @F3@\n"
            "0 @I8@ INDI\n1 FAMC @F3@\n"
            "0 @F1@ FAM\n1 MARR\n2 DATE 1875\n2 PLAC Salem\n1 CHIL @I3@\n1 CHIL @I4@\n"
            "0 @F3@ FAM\n1 HUSB @I4@\n1 CHIL @I8@\n");
  // With I7 alone no family has two members, so even the link to the parents goes.
  EXPECT_TRUE(run("proc main() { indiset(s) addtoset(s, indi(\"I7\"), 0) gengedcom(s) }")) << shown();
  EXPECT_EQ(output(), "0 @I7@ INDI\n1 NAME Tom /Smith/\n1 SEX M\n");
}

// A set whose text is many times the size of the pieces the output is
// written in: the report's file holds what gen_gedcom gives, whole and in
// order, the pieces joined where they meet.
TEST_F(Sets, GedcomLargerThanItsPiecesOfOutputComesWhole) {
  // The 3000 lines take about 230000 bytes, more than the 196608 asked for below.
  std::string note = "0 @I10@ INDI|1 NAME Long /Note/|1 SEX F|1 NOTE start";
  for (int i = 0; i < 3000; ++i) note += "|2 CONT line " + std::to_string(i) + std::string(60, 'x');
  put(note + "|1 FAMS @F5@");
  put("0 @F5@ FAM|1 HUSB @I1@|1 WIFE @I10@");
  IndiseqPtr seq = create_indiseq();
  for (const char* k : {"I1", "I10", "I2", "I10", "I4"}) append_indiseq(seq.get(), k, "", {}, true);
  std::string expected;
  // The expected text comes from gen_gedcom on the same sequence, taken before that is moved into
  // the program. The test therefore checks how the text is passed on, not what it says.
  gen_gedcom(seq.get(), [&](std::string_view t) { expected += t; });
  // Without this the test could pass on a text too small to be split.
  ASSERT_GT(expected.size(), 3u * 65536);
  EXPECT_TRUE(run_with("proc main(s) { \"head\\n\" gengedcom(s) \"tail\\n\" }", {Value::set(std::move(seq))}))
      << shown();
  // The head and tail show that the large text keeps its place among what the program writes
  // around it.
  EXPECT_EQ(output(), "head\n" + expected + "tail\n");
}

}  // namespace
