// The interpreter: statements and loops, scoping, calls and returns, the
// error trace of failures, the kinds of values, and the limits of a run.
#include <string>

#include "tests/interp/report_fixture.h"

namespace {

struct RunCase {
  const char* program;
  bool ok;
  const char* output;  // what the report wrote
  const char* shown;   // what the standard-output window showed
};


class Interp : public ReportTest {
 protected:
  void check(std::initializer_list<RunCase> cases) {
    for (const RunCase& c : cases) {
      port.out.clear();
      std::remove(out_path().c_str());
      EXPECT_EQ(run(c.program), c.ok) << c.program << "\n" << shown();
      EXPECT_EQ(output(), c.output) << c.program;
      EXPECT_EQ(shown(), c.shown) << c.program;
    }
  }
};

TEST_F(Interp, Statements) {
  check({
      {"proc main() { \"a\" \"\" \"b\" }", true, "ab", ""},
      {"proc main() { set(x, \"t\") x set(y, undefined) y }", true, "t", ""},
      {"proc main() { if (1) { \"y\" } else { \"n\" } if (0) { \"y\" } else { \"n\" } }", true, "yn", ""},
      {"proc main() { if (\"\") { \"empty text is true\" } }", true, "empty text is true", ""},
      {"proc main() { if (undefined) { \"y\" } elsif (0) { \"1\" } elsif (2) { \"2\" } else { \"e\" } }",
       true, "2", ""},
      {"proc main() { set(i, 0) while (lt(i, 3)) { d(i) incr(i) } }", true, "012", ""},
      {"proc main() { set(i, 0) while (1) { incr(i) if (eq(i, 2)) { continue() } if (eq(i, 4)) { break() } d(i) } \"/\" d(i) }",
       true, "13/4", ""},
      {"proc main() { return() \"not reached\" }", true, "", ""},
      {"proc main() { call p(\"x\") \"after\" } proc p(a) { a return() \"not reached\" }", true, "xafter", ""},
  });
}

TEST_F(Interp, FunctionsAndRecursion) {
  check({
      {"func f(a, b) { return(concat(a, b)) } proc main() { f(\"x\", \"y\") }", true, "xy", ""},
      {"func none() { \"side\" } proc main() { set(x, none()) if (x) { \"set\" } }", true, "side", ""},
      {"func fib(n) { if (lt(n, 2)) { return(n) } return(add(fib(sub(n, 1)), fib(sub(n, 2)))) }"
       "proc main() { d(fib(15)) }",
       true, "610", ""},
      // A return inside loops and ifs ends the function.
      {"func first(n) { set(i, 0) while (1) { if (eq(i, n)) { return(i) } incr(i) } }"
       "proc main() { d(first(5)) }",
       true, "5", ""},
      // A function may be defined after its first use.
      {"proc main() { d(later(2)) } func later(x) { return(add(x, 1)) }", true, "3", ""},
  });
}

TEST_F(Interp, Scoping) {
  check({
      // Globals are shared; a caller's locals are not seen by the callee.
      {"global(g) proc main() { set(g, \"G\") set(l, \"L\") call p() g } proc p() { g l set(g, \"H\") }",
       true, "GH", ""},
      // A parameter or a local shadows a global of the same name.
      {"global(g) proc main() { set(g, \"G\") call p(\"P\") g } proc p(g) { g set(g, \"Q\") g }", true,
       "PQG", ""},
      // Loop variables are locals and keep their last values.
      {"global(i) proc main() { set(i, \"global\") list(l) enqueue(l, \"a\") enqueue(l, \"b\")"
       " forlist(l, i, n) { i } i d(n) call p() } proc p() { i }",
       true, "abb2global", ""},
      // A condition in two parts stores its value in a local, even when
      // the name is a global.
      {"global(x) proc main() { set(x, \"g\") if (x, \"c\") { x } call p() } proc p() { x }", true, "cg",
       ""},
      // Arguments are passed by value.
      {"proc main() { set(a, 1) call p(a) d(a) } proc p(a) { set(a, 2) }", true, "1", ""},
  });
}

TEST_F(Interp, StartingProcedure) {
  EXPECT_FALSE(run("proc other() { \"x\" }"));
  EXPECT_EQ(last_message(), "Report program needs a starting procedure.");
  EXPECT_FALSE(run("proc main(a) { \"x\" }"));
  EXPECT_EQ(last_message(), "Proc main must be called with 1 (not 0) parameters.");
  EXPECT_FALSE(run("proc main() {"));
  EXPECT_EQ(last_message(), "The program contains errors.\n");
  EXPECT_EQ(shown(), "Syntax Error: prog: line 1\n");
}

TEST_F(Interp, ErrorTraces) {
  check({
      // A failure prints one line for each statement around it, innermost
      // first, each with its own line.
      {"proc main() {\n while (1) {\n  if (1) {\n   call p()\n  }\n }\n}\n"
       "proc p() {\n forlist(undefined, e, n) { e }\n}",
       false, "",
       "Error: file \"prog\": line 9: the forlist loop needs a list, not nothing.\n"
       "Error: file \"prog\": line 9: in forlist loop\n"
       "Error: file \"prog\": line 4: in procedure call\n"
       "Error: file \"prog\": line 3: in if statement\n"
       "Error: file \"prog\": line 2: in while statement\n"},
      {"proc main() {\n call nosuch()\n}", false, "",
       "``nosuch'': undefined procedure\nError: file \"prog\": line 2: in procedure call\n"},
      {"proc main() {\n nosuch(1)\n}", false, "",
       "Error: line 2: `nosuch': undefined function\nError: file \"prog\": line 2: in function: `nosuch'\n"},
      {"proc main() { call p(1) } proc p() { \"x\" }", false, "",
       "``p'': mismatched args and params\nError: file \"prog\": line 1: in procedure call\n"},
      {"func f(a) { return(a) } proc main() { f() }", false, "",
       "``f'': mismatched args and params\nError: file \"prog\": line 1: in function: `f'\n"},
      // A value of the wrong kind names what was expected.
      {"proc main() { \"a\" set(x, add(1, \"two\")) }", false, "a",
       "Error: file \"prog\": line 1: argument 2 of `add' must be an integer, not a text.\n"
       "Error: file \"prog\": line 1: in function: `set'\n"},
      {"proc main() { set(x, 3) x }", false, "",
       "Error: file \"prog\": line 1: only a text can be written, not an integer.\n"},
      {"proc main() { add(1, 2) }", false, "",
       "Error: file \"prog\": line 1: only a text can be written, not an integer.\n"
       "Error: file \"prog\": line 1: in function: `add'\n"},
      {"proc main() { set(1, 2) }", false, "",
       "Error: file \"prog\": line 1: argument 1 of `set' must be a variable.\n"
       "Error: file \"prog\": line 1: in function: `set'\n"},
      // A failing argument of and, or and not fails the condition they make.
      {"proc main() { if (and(1, not(add(1, \"x\")))) { \"y\" } }", false, "",
       "Error: file \"prog\": line 1: argument 2 of `add' must be an integer, not a text.\n"
       "Error: file \"prog\": line 1: in if statement\n"},
      {"proc main() { set(i, 0) while (or(0, set(1, 1))) { \"w\" } }", false, "",
       "Error: file \"prog\": line 1: argument 1 of `set' must be a variable.\n"
       "Error: file \"prog\": line 1: in while statement\n"},
      {"proc main() { children(\"F1\", c, n) { c } }", false, "",
       "Error: file \"prog\": line 1: the children loop needs a family, not a text.\n"
       "Error: file \"prog\": line 1: in children loop\n"},
      {"proc main() { if (\"x\", 1) { 1 } }", false, "",
       "Error: file \"prog\": line 1: a condition in two parts must begin with a variable.\n"
       "Error: file \"prog\": line 1: in if statement\n"},
      // A failing return value fails the return.
      {"func f() { return(add(\"x\", 1)) } proc main() { set(y, f()) }", false, "",
       "Error: file \"prog\": line 1: argument 1 of `add' must be an integer, not a text.\n"
       "Error: file \"prog\": line 1: in return statement\n"
       "Error: file \"prog\": line 1: in function: `set'\n"},
      {"func f(a) {\n if (a) {\n  return(add(\"x\", 1))\n } else { return(a) }\n}\nproc main() { set(y, f(1)) }",
       false, "",
       "Error: file \"prog\": line 3: argument 1 of `add' must be an integer, not a text.\n"
       "Error: file \"prog\": line 3: in return statement\n"
       "Error: file \"prog\": line 2: in if statement\n"
       "Error: file \"prog\": line 6: in function: `set'\n"},
      // break and continue outside any loop end the routine with an error.
      {"proc main() { \"a\" break() \"b\" }", false, "a", "Error: file \"prog\": line 1: `break' outside any loop.\n"},
      {"proc main() { call p() } proc p() {\n if (1) { continue() } }", false, "",
       "Error: file \"prog\": line 2: `continue' outside any loop.\n"
       "Error: file \"prog\": line 1: in procedure call\n"},
      // An integer constant as a statement.
      {"proc main() { 3 }", false, "", "itype(node) is 9\nHUH, HUH, HUH, HUNH!\n"},
  });
  EXPECT_EQ(last_message(), "The program was not run because of errors.");
}

TEST_F(Interp, ErrorsNameTheFileOfTheStatement) {
  write("lib", "proc failing() {\n\n set(1, 1)\n}");
  EXPECT_FALSE(run("include(\"lib\") proc main() {\n call failing()\n}"));
  EXPECT_EQ(shown(),
            "Error: file \"lib\": line 3: argument 1 of `set' must be a variable.\n"
            "Error: file \"lib\": line 3: in function: `set'\n"
            "Error: file \"prog\": line 2: in procedure call\n");
}

TEST_F(Interp, IncludesAreReadOnceEach) {
  write("a", "include(\"b\") include(\"prog\") proc pa() { \"a\" }");
  write("b", "include(\"a\") proc pb() { \"b\" }\nproc twice() { \"from b\" }");
  write("c", "proc twice() { \"from c\" }");
  EXPECT_TRUE(run("include(\"a\") include(\"c\") include(\"a\") proc main() { call pa() call pb() call twice() }"))
      << shown();
  // The queue: prog, a, c, b: the definition read last wins.
  EXPECT_EQ(output(), "abfrom b");
  EXPECT_FALSE(run("include(\"missing\") proc main() { \"x\" }"));
  EXPECT_EQ(shown(), "Error: file \"missing\" not found.\n");
  EXPECT_EQ(last_message(), "The program contains errors.\n");
}

TEST_F(Interp, ProgramsAreFoundThroughTheSearchPath) {
  ScratchDir other;
  write_file(other / "found", "proc main() { \"found\" }");
  klprograms = dir.path() + ":" + other.path();
  EXPECT_TRUE(interp_program("main", {}, {"found"}));
  EXPECT_EQ(output(), "found");
}

TEST_F(Interp, AskedForTheProgram) {
  write("asked", "proc main() { \"asked\" }");
  port.answers = {"asked"};
  EXPECT_TRUE(interp_main());
  EXPECT_EQ(port.prompts, std::vector<std::string>{"What is the name of the program?"});
  EXPECT_EQ(output(), "asked");
  port.answers = {""};
  EXPECT_FALSE(interp_main());
  EXPECT_EQ(last_message(), "Report program needs a starting procedure.");
}

TEST_F(Interp, DeepRecursionUpToTheLimit) {
  const char* prog =
      "func down(n) { if (eq(n, 0)) { return(0) } return(add(1, down(sub(n, 1)))) }"
      "proc main() { d(down(9999)) }";
  EXPECT_TRUE(run(prog)) << shown().substr(0, 300);
  EXPECT_EQ(output(), "9999");
  port.out.clear();
  EXPECT_FALSE(run("proc main() { call down(10000) } proc down(n) { if (n) { call down(sub(n, 1)) } }"));
  const std::string want =
      "Error: file \"prog\": line 1: calls are nested more than 10000 deep.\n"
      "Error: file \"prog\": line 1: in procedure call\n";
  EXPECT_EQ(shown().substr(0, want.size()), want);
}

TEST_F(Interp, IntegersWrapAround) {
  check({
      {"proc main() { d(add(2147483647, 1)) \" \" d(sub(0, 2147483647, )) }", false, "", "Syntax Error: prog: line 1\n"},
      {"proc main() { d(add(2147483647, 1)) \" \" d(sub(sub(0, 2147483647), 2)) \" \" d(4294967297) }", true,
       "-2147483648 2147483647 1", ""},
  });
}

TEST_F(Interp, StepBound) {
  RunOptions opts;
  opts.max_steps = 1000;
  EXPECT_FALSE(run("proc main() { while (1) { \"\" } }", opts));
  EXPECT_EQ(shown(), "Error: file \"prog\": line 1: the program has run 1000 steps, as many as it may.\n"
                     "Error: file \"prog\": line 1: in while statement\n");
}

}  // namespace

namespace {

TEST_F(Interp, TablesListsAndIdentity) {
  check({
      // Later inserts replace; a missing key gives nothing; the table keeps
      // every key however many there are.
      {"proc main() { table(t) set(i, 0) while (lt(i, 5000)) { insert(t, d(i), i) incr(i) }"
       " insert(t, \"7\", \"seven\") lookup(t, \"7\") if (lookup(t, \"x\")) { \"?\" }"
       " d(lookup(t, \"4999\")) d(lookup(t, \"0\")) }",
       true, "seven49990", ""},
      // Lists and tables are shared, not copied, by assignment and insert.
      {"proc main() { list(l) table(t) insert(t, \"l\", l) set(m, l) enqueue(m, \"x\")"
       " d(length(lookup(t, \"l\"))) d(length(undefined)) }",
       true, "10", ""},
      // eq compares numbers by value and other values by identity.
      {"proc main() { set(a, \"x\") set(b, a) if (eq(a, b)) { \"same\" } if (ne(a, \"x\")) { \" other\" }"
       " if (eq(nl(), nl())) { \" shared\" } if (eq(undefined, 0)) { \" zero\" } }",
       true, "same other shared zero", ""},
  });
}

// Containers that hold themselves or one another are freed when the run
// ends; what the caller still holds stays as the program left it.
TEST_F(Interp, ContainersInCyclesAreFreedWhenTheRunEnds) {
  const long before = containers_alive();
  for (const char* program : {
           "proc main() { list(l) enqueue(l, l) }",
           "proc main() { table(t) insert(t, \"a\", t) insert(t, \"b\", 1) }",
           "proc main() { list(a) list(b) table(t) enqueue(a, b) enqueue(b, t) insert(t, \"a\", a)"
           " list(c) enqueue(c, a) set(a, 0) }",
           "global(g) proc main() { list(g) enqueue(g, g) enqueue(g, \"x\") }",
       }) {
    EXPECT_TRUE(run(program)) << program << "\n" << shown();
    EXPECT_EQ(containers_alive(), before) << program;
  }
  Value l = Value::new_list();
  write("prog", "proc main(l) { list(m) enqueue(m, l) enqueue(l, m) enqueue(l, l) table(t) insert(t, \"t\", t) }");
  EXPECT_TRUE(interp_program("main", {l}, {"prog"})) << shown();
  EXPECT_EQ(containers_alive(), before + 2);
  List<Value>& items = l.as_list().items;
  ASSERT_EQ(items.length(), 2);
  ASSERT_TRUE(items[0].is(Kind::list));
  ASSERT_EQ(items[0].as_list().items.length(), 1);
  EXPECT_TRUE(items[0].as_list().items[0].same(l));
  EXPECT_TRUE(items[1].same(l));
  items.clear();
  EXPECT_EQ(containers_alive(), before + 1);
}

TEST_F(Interp, SystemRunsTheCommandThroughThePort) {
  EXPECT_TRUE(run("proc main() { system(\"echo hi\") system(\"\") system(undefined) }")) << shown();
  EXPECT_EQ(port.commands, std::vector<std::string>{"echo hi"});
}

}  // namespace
