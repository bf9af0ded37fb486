// The builtins that need no database: arithmetic, logic, number words,
// texts, lists and tables, with their errors.
#include <string>
#include <vector>

#include "tests/interp/program_cases.h"

namespace {

using CoreBuiltins = ProgramCases;

// Results wrap at 32 bits: 65536 * 65536 * 3 is a multiple of 2^32, so mul gives 0, and 2147483648
// is read as -2147483648. Division truncates toward zero and mod takes the sign of the dividend,
// so -7 by 2 gives -3 and -1. The smallest integer divided by -1 needs its own handling, since the
// plain C++ division overflows; the quotient must wrap to itself and the remainder be 0. The unset
// j counts as 0 for decr.
TEST_F(CoreBuiltins, Arithmetic) {
  // Values are written without separators, so "-31" is -3 from div and 1 from mod. The last exp is
  // the inverse of 3 modulo 2^32: 3 * -1431655765 is -4294967295, which wraps to 1.
  expect_cases({
      {"d(add(1, 2, 3))", "6"},
      {"d(sub(2, 5))", "-3"},
      {"d(mul(2, 3, 4))", "24"},
      {"d(mul(65536, 65536, 3))", "0"},
      {"d(div(neg(7), 2)) d(mod(neg(7), 2))", "-3-1"},
      {"d(div(7, neg(2))) d(mod(7, neg(2)))", "-31"},
      {"d(div(2147483648, neg(1))) d(mod(2147483648, neg(1)))", "-21474836480"},
      {"d(exp(2, 10)) d(exp(neg(3), 3)) d(exp(2, 31)) d(exp(3, 2147483647))", "1024-27-2147483648-1431655765"},
      {"d(neg(5)) d(neg(2147483648))", "-5-2147483648"},
      {"set(i, 1) incr(i) incr(i) decr(j) d(i) d(j)", "3-1"},
      {"set(i, 2147483647) incr(i) d(i)", "-2147483648"},
  });
}

TEST_F(CoreBuiltins, ArithmeticErrors) {
  // Messages number the arguments from 1. exp takes exponents from 1 up, so exp(5, 0) is an error
  // and not 1.
  expect_error("d(div(1, 0))", "argument 2 of `div' is zero.");
  expect_error("d(mod(1, 0))", "argument 2 of `mod' is zero.");
  expect_error("d(exp(5, 0))", "argument 2 of `exp' must be at least 1, not 0.");
  expect_error("incr(add(1, 2))", "argument 1 of `incr' must be a variable.");
  // incr makes two checks: add(1, 2) fails as no variable, while s passes that one and fails for
  // the text it holds.
  expect_error("set(s, \"a\") incr(s)", "argument 1 of `incr' must be an integer, not a text.");
  expect_error("d(mul(2, \"x\"))", "argument 2 of `mul' must be an integer, not a text.");
  // The builtins evaluated in place name themselves as the others do.
  expect_error("decr(3)", "argument 1 of `decr' must be a variable.");
  expect_error("d(strcmp(\"a\", 1))", "argument 2 of `strcmp' must be a text, not an integer.");
  expect_error("d(nestr(2, \"a\"))", "argument 1 of `nestr' must be a text, not an integer.");
  expect_error("d(eqstr(\"a\", 5))", "argument 2 of `eqstr' must be a text, not an integer.");
  expect_error("d(strlen(3))", "argument 1 of `strlen' must be a text, not an integer.");
  expect_error("enqueue(1, 2)", "argument 1 of `enqueue' must be a list, not an integer.");
  // The bad argument belongs to the inner call, so the message must name getel and not the set
  // around it.
  expect_error("set(x, getel(\"l\", 1))", "argument 1 of `getel' must be a list, not a text.");
}

// Truth is not emptiness: 0 and the unset x are false, but the empty text is true, so or(0, "", 0)
// gives 1 and not("") gives 0. The answer is 1 or 0, not the deciding argument: and(1, 2, 3) is 1.
// For texts eq compares identity, so two equal literals give 0 and s against itself gives 1; eqstr
// compares the letters.
TEST_F(CoreBuiltins, Logic) {
  expect_cases({
      {"d(and(1, 2, 3)) d(and(1, 0, 3)) d(or(0, 0)) d(or(0, \"\", 0))", "1001"},
      {"d(not(0)) d(not(\"\")) d(not(x)) d(not(1))", "1010"},
      {"d(eq(\"a\", \"a\")) d(eqstr(\"a\", \"a\")) set(s, \"a\") d(eq(s, s))", "011"},
  });
}

// What f prints goes to shown() and not to the report, so it counts the calls. The 0 ends the and,
// the 1 ends the first or, and or(0, f()) alone has to call f, hence a single "called".
TEST_F(CoreBuiltins, AndAndOrStopAtTheirAnswer) {
  EXPECT_TRUE(run("func f() { print(\"called\") return(1) }"
                  "proc main() { d(and(1, 0, f())) d(or(1, f())) d(or(0, f())) }"))
      << shown();
  EXPECT_EQ(output(), "011");
  EXPECT_EQ(shown(), "called");
}

// The same as the conditions of if and while, which take their truth
// without making a value.
TEST_F(CoreBuiltins, AndOrAndNotAsConditions) {
  // The empty text is true here too, so or("", f()) writes "b" without calling f. The while
  // condition has to be taken anew in each round, or the loop would not stop once i is 3.
  EXPECT_TRUE(run("func f() { print(\"called\") return(1) }"
                  "proc main() { if (and(1, 0, f())) { \"a\" } if (or(\"\", f())) { \"b\" } if (or(0, f())) { \"e\" }"
                  " if (not(x)) { \"c\" } if (not(and(1, 2))) { \"d\" }"
                  " set(i, 0) while (not(eq(i, 3))) { incr(i) d(i) } }"))
      << shown();
  EXPECT_EQ(output(), "bec123");
  EXPECT_EQ(shown(), "called");
}

// ord and card have words up to twelve and go over to digits at 13. For 0 and below, ord writes
// nothing, while card still answers with "zero" or the digits. roman converts 98 but gives 99 and
// 0 as plain digits, and alpha answers XX for 27 and 0, which makes the run "XXXX".
TEST_F(CoreBuiltins, NumberWords) {
  expect_cases({
      {"ord(3) \",\" ord(12) \",\" ord(13) \",\" ord(21) \",\" ord(0) ord(neg(4))", "third,twelfth,13th,21th,"},
      {"card(0) \",\" card(12) \",\" card(13) \",\" card(neg(1))", "zero,twelve,13,-1"},
      {"roman(4) \",\" roman(98) \",\" roman(99) \",\" roman(0) \",\" roman(49)", "iv,xcviii,99,0,xlix"},
      {"alpha(1) alpha(26) alpha(27) alpha(0)", "azXXXX"},
      {"d(neg(12)) version()", "-123.0.2"},
  });
}

// Lengths and positions count bytes, but a cut must not split a UTF-8 letter: trim of a three-byte
// text to 2 keeps just the "a", and rjustify to 4 cuts a five-byte text to three bytes and then
// pads with one space. Positions start at 1 and both ends belong to the piece; a range that leaves
// the text gives nothing. strcmp must compare unsigned bytes, or a letter beyond ASCII would sort
// before "z".
TEST_F(CoreBuiltins, Texts) {
  // The third argument of index is which occurrence to find, and occurrences may overlap: "ana" is
  // at 2 and again at 4 in "banana". No match, an empty pattern or occurrence 0 gives 0. atoi
  // stops at the first character that is no digit and wraps, so 4294967297, or 2^32 + 1, becomes
  // 1.
  expect_cases({
      {"d(strcmp(\"a\", \"b\")) d(strcmp(\"b\", \"a\")) d(strcmp(x, \"\")) d(nestr(\"a\", \"a\"))", "-1100"},
      {"d(strcmp(\"\303\251\", \"z\"))", "1"},
      {"d(eqstr(x, \"\")) d(eqstr(\"ab\", \"abc\"))", "10"},
      {"d(strlen(\"abc\")) d(strlen(x)) d(strlen(\"\303\251\"))", "302"},
      {"d(atoi(\"  -42x\")) d(strtoint(\"+7\")) d(atoi(\"x1\")) d(atoi(x)) d(atoi(\"4294967297\"))", "-427001"},
      {"concat(\"a\", x, \"b\", \"c\") strconcat(\"d\", \"e\")", "abcde"},
      {"lower(\"AbC1\") upper(\"aBc\303\251\") capitalize(\"hELLO wORLD\") lower(x)", "abc1ABC\303\251Hello world"},
      {"trim(\"abcdef\", 3) \",\" trim(\"abc\", neg(1)) \",\" trim(\"abc\", 9) \",\" trim(\"a\303\251\", 2)", "abc,,abc,a"},
      {"rjustify(\"abc\", 5) \",\" rjustify(\"abc\", 2) \",\" rjustify(\"abc\", 0) rjustify(\"abc\", 513)", "  abc,ab,"},
      {"rjustify(\"\303\251t\303\251\", 4)", " \303\251t"},
      {"substring(\"Johnson\", 2, 4) \",\" substring(\"Johnson\", 5, 8) substring(\"Johnson\", 0, 2)"
       " substring(\"Johnson\", 3, 2) substring(\"\", 1, 1) \",\" substring(\"Johnson\", 7, 7)", "ohn,,n"},
      {"substring(\"a\303\251b\", 2, 2) \",\" substring(\"a\303\251b\", 3, 4) \",\" substring(\"a\303\251b\", 2, 3)", ",b,\303\251"},
      {"d(index(\"banana\", \"ana\", 1)) d(index(\"banana\", \"ana\", 2)) d(index(\"banana\", \"ana\", 3))", "240"},
      {"d(index(\"banana\", \"a\", 1)) d(index(\"banana\", \"a\", 3)) d(index(\"banana\", \"a\", 4)) d(index(\"banana\", \"n\", 2))", "2605"},
      {"d(index(\"aaaa\", \"aa\", 3)) d(index(\"abc\", \"\", 1)) d(index(\"abc\", \"b\", 0)) d(index(x, \"a\", 1))", "3000"},
      {"save(\"kept\") strsave(x)", "kept"},
      {"nl() sp() qt()", "\n \""},
  });
}

// The text has 601 bytes. The pattern of 300 letters and a "b" has 301 and can match only at the
// very end, so it starts at 601 - 301 + 1 = 301; a text cut short anywhere would lose the match.
TEST_F(CoreBuiltins, LongTextsAreHandledWhole) {
  std::string a(600, 'a'), pattern(300, 'a');
  EXPECT_TRUE(run("proc main() { set(s, \"" + a + "b\") d(strlen(upper(s))) \",\" d(strlen(trim(s, 550)))"
                  " \",\" d(strlen(substring(s, 2, 601))) \",\" d(index(s, \"" + pattern + "b\", 1)) }"))
      << shown();
  EXPECT_EQ(output(), "601,550,600,301");
}

// Tokens lose the blanks around them, and the empty one between two delimiters is kept, so the
// first text gives four. Without delimiters the whole text is one token. An empty text sets n to 0
// but leaves one element in the list, so a program has to go by n and not by the length.
TEST_F(CoreBuiltins, ExtractTokens) {
  expect_cases({
      {"list(l) extracttokens(\" a , b;;c \", l, n, \",;\") d(n) forlist(l, e, i) { \"[\" e \"]\" }", "4[a][b][][c]"},
      {"list(l) enqueue(l, \"old\") set(n, 5) extracttokens(\"\", l, n, \",\") d(n) d(length(l))", "01"},
      {"list(l) extracttokens(\"a b\", l, n, \"\") d(n) forlist(l, e, i) { e }", "1a b"},
      // The text and the delimiters taken from the very list that is refilled.
      {"list(l) enqueue(l, concat(\"x-y\", \"-z\")) enqueue(l, \"-\") "
       "extracttokens(getel(l, 1), l, n, getel(l, 2)) d(n) forlist(l, e, i) { e }",
       "3xyz"},
  });
  expect_error("list(l) extracttokens(\"a\", l, 3, \",\")", "argument 3 of `extracttokens' must be a variable.");
}

// enqueue and push add at the back, requeue at the front; dequeue takes from the front and pop
// from the back. getel and setel lengthen the list to reach a position, so getel(l, 4) makes two
// elements four, but position 0 does nothing. Position -1 reads the last element. Taking from an
// empty list gives nothing, and an unset variable is accepted in place of a list, though empty(x)
// is 0.
TEST_F(CoreBuiltins, ListsAsQueuesAndStacks) {
  expect_cases({
      {"list(l) enqueue(l, \"a\") enqueue(l, \"b\") enqueue(l, \"c\") dequeue(l) pop(l) d(length(l))", "ac1"},
      {"list(l) enqueue(l, \"a\") push(l, \"b\") requeue(l, \"z\") forlist(l, e, n) { e d(n) }", "z1a2b3"},
      {"list(l) d(empty(l)) push(l, 1) d(empty(l)) d(empty(x)) d(pop(l)) d(pop(l)) dequeue(l) d(length(x))", "100100"},
      {"list(l) enqueue(l, \"a\") enqueue(l, \"b\") getel(l, 4) d(length(l)) getel(l, 1) getel(l, 2)", "4ab"},
      {"list(l) getel(l, 0) setel(l, 0, \"x\") d(length(l)) setel(l, 3, \"c\") d(length(l)) getel(l, 3)", "03c"},
      {"list(l) enqueue(l, \"a\") enqueue(l, \"b\") getel(l, neg(1)) setel(l, 1, \"A\") getel(l, 1)", "bA"},
      {"getel(x, 1) setel(x, 1, 2) push(x, 1) requeue(x, 1)", ""},
  });
  // getel and setel lengthen a list to ten million elements at most.
  expect_error("list(l) getel(l, 10000001)",
               "argument 2 of `getel' is 10000001: a list is lengthened to 10000000 elements at most.");
  // The position fits an integer, so only the bound on the length keeps one mistyped number from
  // asking for two thousand million elements.
  expect_error("list(l) setel(l, 2000000000, 1)",
               "argument 2 of `setel' is 2000000000: a list is lengthened to 10000000 elements at most.");
}

TEST_F(CoreBuiltins, SortOrdersTextsOrIntegersInPlace) {
  // Byte order: capitals before small letters, a text before its
  // continuations, UTF-8 letters after ASCII.
  expect_cases({
      {"list(l) enqueue(l, \"b\") enqueue(l, \"\xc3\x89\") enqueue(l, \"a\") enqueue(l, \"\") enqueue(l, \"B\") "
       "enqueue(l, \"ab\") sort(l) forlist(l, x, n) { \"[\" x \"]\" }",
       "[][B][a][ab][b][\xc3\x89]"},
      {"list(l) enqueue(l, 10) enqueue(l, neg(2)) enqueue(l, 3) enqueue(l, 3) sort(l) forlist(l, x, n) { d(x) \" \" }",
       "-2 3 3 10 "},
      {"list(l) sort(l) d(length(l)) sort(x)", "0"},
  });
  // Kinds may not mix because there is no order between them. The message names the first element
  // that does not fit: the integer after a text, or the list in front.
  expect_error("list(l) enqueue(l, \"b\") enqueue(l, 1) sort(l)",
               "the list of `sort' must hold texts only or integers only; element 2 is an integer.");
  expect_error("list(l) list(m) enqueue(l, m) sort(l)",
               "the list of `sort' must hold texts only or integers only; element 1 is a list.");
  expect_error("list(l) sort(l, 2)", "sort: must have 1 to 1 parameters.");
  // A program's own sort is called, even when it is defined after the call.
  port.out.clear();
  // The program's function must win over the builtin of the same name. As it stands after main,
  // the choice cannot rest on what has been read when the call is met.
  EXPECT_TRUE(run("proc main() { list(l) \"[\" sort(l) \"]\" }\nfunc sort(l) { return(\"mine\") }")) << shown();
  EXPECT_EQ(output(), "[mine]");
}

// Keys are compared by their letters, so the joined "ab" and the literal are one key and the
// second insert replaces the first. A key that is not there gives nothing. A list stored in a
// table is shared and not copied: what is enqueued through lookup shows in l.
TEST_F(CoreBuiltins, TablesKeepTheirOwnKeys) {
  expect_cases({
      {"table(t) insert(t, concat(\"a\", \"b\"), \"1\") insert(t, \"ab\", \"2\") lookup(t, \"ab\") lookup(t, \"x\")", "2"},
      {"table(t) list(l) insert(t, \"k\", l) enqueue(lookup(t, \"k\"), \"v\") d(length(l))", "1"},
  });
  expect_error("table(t) insert(t, 1, 2)", "argument 2 of `insert' must be a text, not an integer.");
}

// The line of 3000 characters and the missing last newline check that the file comes through byte
// for byte. Nothing as a name is passed over silently, unlike a file that is not there.
TEST_F(CoreBuiltins, CopyFile) {
  std::string big(3000, 'x');
  write("part", "line one\n" + big + "\nend");
  EXPECT_TRUE(run("proc main() { \"[\" copyfile(\"part\") \"]\" copyfile(x) }")) << shown();
  EXPECT_EQ(output(), "[line one\n" + big + "\nend]");
  expect_error("copyfile(\"missing\")", "`copyfile' could not open file \"missing\".");
}

// Messages and the report are separate streams; other tests rely on this to count calls without
// disturbing output().
TEST_F(CoreBuiltins, Print) {
  EXPECT_TRUE(run("proc main() { print(\"a\", x, \"b\") }"));
  EXPECT_EQ(shown(), "ab");
  EXPECT_EQ(output(), "");
}

}  // namespace
