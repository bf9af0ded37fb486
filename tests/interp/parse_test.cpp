// The lexer and the parser: tokens, comments, escapes and long names; the
// trees programs parse into, with the lines of their statements; syntax
// errors with their file and line; argument counts of builtins; include
// declarations.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "common/scripted_port.h"
#include "interp/builtins.h"
#include "interp/grammar.h"
#include "interp/parse.h"
#include "interp/tree.h"

namespace {

// The tokens of text, one word each: the code's name, with the text or
// value where a token has one.
std::string tokens(std::string_view text) {
  // The lexer works on a ParseState tied to a Program, so both are built afresh here, and no line
  // count or name carries over from one text to the next.
  Program prog;
  ParseState ps(prog, text);
  std::string out;
  for (;;) {
    Token t = lex_token(ps);
    // The blank goes in front of each token but the first, so an empty text gives just "END@1",
    // with nothing before it.
    if (!out.empty()) out += ' ';
    switch (t.code) {
      // Code 0 is the end of the text and the one way out of the loop. The number is the line the
      // lexer has reached, not that of the last token: "\n\n  x\n" has three newlines, so it ends
      // as END@4.
      case 0: return out + "END@" + std::to_string(ps.Plineno);
      case TOK_IDEN: out += "IDEN:" + t.text; break;
      // The line shown is the token's own. For a literal that spans lines it is the line of the
      // closing quote, so "two\nlines" comes out with @2.
      case TOK_LITERAL: out += "LIT:" + t.text + "@" + std::to_string(t.line); break;
      case TOK_ICONS: out += "ICONS:" + std::to_string(t.ival); break;
      default:
        // Codes below 256 are the characters themselves, as with "(" or a lone "/"; reserved words
        // have codes from 256 up.
        if (t.code < 256) {
          out += static_cast<char>(t.code);
        } else {
          bool found = false;
          // The code is turned back into its word by asking reserved() for the code of each word
          // in turn. The loop doesn't stop at a match, so two words with one code would both be
          // written and the comparison would fail. A reserved word must be in this list to show as
          // KW.
          for (const char* w : {"proc", "func", "children", "spouses", "if", "else", "elsif",
                                "families", "while", "call", "forindiset", "forindi", "fornotes",
                                "traverse", "fornodes", "forlist", "forfam", "break", "continue",
                                "return"}) {
            int code;
            if (reserved(w, &code) && code == t.code) {
              out += std::string("KW:") + w;
              found = true;
            }
          }
          // An unknown code is written as a number, so that a failed comparison names it.
          if (!found) out += "?" + std::to_string(t.code);
        }
    }
  }
}

struct LexCase {
  const char* text;
  const char* want;
};

TEST(Lexer, Tokens) {
  const std::string long_name(1000, 'x');
  const LexCase cases[] = {
      {"", "END@1"},
      {"proc func if else elsif while call break continue return",
       "KW:proc KW:func KW:if KW:else KW:elsif KW:while KW:call KW:break KW:continue KW:return END@1"},
      {"children spouses families forindiset forindi fornotes traverse fornodes forlist forfam",
       "KW:children KW:spouses KW:families KW:forindiset KW:forindi KW:fornotes KW:traverse "
       "KW:fornodes KW:forlist KW:forfam END@1"},
      // Reserved words are case-sensitive.
      {"If WHILE Proc", "IDEN:If IDEN:WHILE IDEN:Proc END@1"},
      {"a_1 b2c", "IDEN:a_1 IDEN:b2c END@1"},
      // An underscore cannot start a word; a digit starts a number.
      {"_a 1a", "_ IDEN:a ICONS:1 IDEN:a END@1"},
      {"( ) , { } - ;", "( ) , { } - ; END@1"},
      {"007 2147483647 2147483648 4294967297", "ICONS:7 ICONS:2147483647 ICONS:-2147483648 ICONS:1 END@1"},
      {"a/*c*/b", "IDEN:a IDEN:b END@1"},
      {"a/**/b /***/c /*/ still comment */d", "IDEN:a IDEN:b IDEN:c IDEN:d END@1"},
      {"a/b", "IDEN:a / IDEN:b END@1"},
      {"a /* never closed\n\n", "IDEN:a END@3"},
      {"/* one\ntwo */ x", "IDEN:x END@2"},
      {"\"a\\nb\\tc\\\\d\\\"e\\qf\"", "LIT:a\nb\tc\\d\"eqf@1 END@1"},
      {"\"\\v\\b\\r\\f\"", "LIT:\v\b\r\f@1 END@1"},
      {"\"two\nlines\" x", "LIT:two\nlines@2 IDEN:x END@2"},
      {"\"unclosed", "LIT:unclosed@1 END@1"},
      {"\"ends in a backslash\\", "LIT:ends in a backslash@1 END@1"},
      {"\n\n  x\n", "IDEN:x END@4"},
  };
  for (const LexCase& c : cases) EXPECT_EQ(tokens(c.text), c.want) << c.text;
  // At 1000 characters, both a word and a literal must come through whole, not cut to some
  // buffer's size. These two texts are built at run time, so they stand outside the table.
  EXPECT_EQ(tokens(long_name), "IDEN:" + long_name + " END@1");
  EXPECT_EQ(tokens("\"" + long_name + "\""), "LIT:" + long_name + "@1 END@1");
}

// A program tree written out: statements as keyword@line with their parts,
// builtin calls as name(...), user function calls as &name(...).
std::string dump(INTERP n);

// A variable the statement doesn't have is a null name and is written "-", which keeps the three
// places of a loop's variables apart.
std::string var(const Var& v) { return v.name ? *v.name : "-"; }

// Writes n and all that follow it through i_next, calling dump for each, which calls back here for
// nested lists. A null n gives an empty string, so an empty argument list becomes "()".
std::string chain(INTERP n, const char* sep = " ") {
  std::string s;
  for (; n; n = n->i_next) {
    if (!s.empty()) s += sep;
    s += dump(n);
  }
  return s;
}

std::string args(INTERP n) { return "(" + chain(n, ",") + ")"; }
std::string body(INTERP n) { return " {" + chain(n) + "}"; }
std::string at(const char* kw, INTERP n) { return std::string(kw) + "@" + std::to_string(n->i_line); }

// n must not be null, as its type is read at once; chain stops before a null, and the loop case
// below tests i_expr first.
std::string dump(INTERP n) {
  switch (n->i_type) {
    case ILITERAL: return "\"" + std::string(n->i_value.as_text()) + "\"";
    case IIDENT: return *n->i_name;
    case IICONS: return std::to_string(n->i_value.as_int());
    // The two kinds of call differ only in the "&", which is how the tests see which one the
    // parser chose. Neither shows its line.
    case IBCALL: return *n->i_name + args(n->i_args);
    case IFCALL: return "&" + *n->i_name + args(n->i_args);
    case IPCALL: return at("call", n) + " " + *n->i_name + args(n->i_args);
    case IRETURN: return at("return", n) + args(n->i_args);
    case IBREAK: return at("break", n);
    case ICONTINUE: return at("continue", n);
    // The statements of the true branch hang on i_args here, not on i_body as in the loops. An
    // elsif is a further IIF in i_else, so "if (a) { 1 } elsif (b) { 2 }" is written if@1(a) {1}
    // else {if@1(b) {2}}.
    case IIF: {
      std::string s = at("if", n) + args(n->i_expr) + body(n->i_args);
      if (n->i_else) s += " else" + body(n->i_else);
      return s;
    }
    case IWHILE: return at("while", n) + args(n->i_expr) + body(n->i_body);
    case ICHILDREN:
    case ISPOUSES:
    case IFAMILIES:
    case IFORINDISET:
    case IFORINDI:
    case IFORFAM:
    case IFORNOTES:
    case IFORNODES:
    case IFORLIST:
    case ITRAVERSE: {
      // All loops share one layout: the expression, a semicolon, then i_var2 to i_var4, and the
      // body. children(f, c, n) becomes children@1(f;c,-,n), since it leaves i_var3 unset.
      static const std::pair<std::uint8_t, const char*> names[] = {
          {ICHILDREN, "children"}, {ISPOUSES, "spouses"}, {IFAMILIES, "families"},
          {IFORINDISET, "forindiset"}, {IFORINDI, "forindi"}, {IFORFAM, "forfam"},
          {IFORNOTES, "fornotes"}, {IFORNODES, "fornodes"}, {IFORLIST, "forlist"},
          {ITRAVERSE, "traverse"}};
      const char* kw = "?";
      for (auto& [t, name] : names)
        if (t == n->i_type) kw = name;
      // forindi and forfam take no expression, so i_expr is null for them.
      std::string e = n->i_expr ? dump(n->i_expr) : "-";
      return at(kw, n) + "(" + e + ";" + var(n->i_var2) + "," + var(n->i_var3) + "," +
             var(n->i_var4) + ")" + body(n->i_body);
    }
    // A kind without a case above is written by number, so it shows up in a failed comparison.
    default: return "kind" + std::to_string(n->i_type);
  }
}

// Parses text as the file "prog": what it shows, and the tree of proc (or
// func) name.
struct Parsed {
  Program prog;
  std::deque<std::string> queue;
  int errors = 0;
  std::string shown;

  // A name that isn't in the table gives "none", so a test fails on the comparison instead of
  // reading past the table's end.
  std::string proc(const std::string& name) {
    auto it = prog.proctab.find(name);
    if (it == prog.proctab.end()) return "none";
    INTERP def = it->second;
    return "proc" + args(def->i_args) + body(def->i_body);
  }
  std::string func(const std::string& name) {
    auto it = prog.functab.find(name);
    if (it == prog.functab.end()) return "none";
    INTERP def = it->second;
    return "func" + args(def->i_args) + body(def->i_body);
  }
};

void parse(Parsed& p, std::string_view text) {
  // The port isn't passed to parse_text, so it has to exist before the call to catch the messages.
  // It goes away on return, which is why its text is copied to p.shown.
  ScriptedPort port;
  parse_text(p.prog, "prog", text, p.queue, p.errors);
  p.shown = port.out;
}

struct TreeCase {
  const char* text;
  const char* main;
};

TEST(Parser, Trees) {
  const TreeCase cases[] = {
      {"proc main() { \"\" }", "proc() {\"\"}"},
      {"proc main(a, b) { a b 3 }", "proc(a,b) {a b 3}"},
      {"proc main() { set(x, add(1, 2)) f(x) }", "proc() {set(x,add(1,2)) &f(x)}"},
      {"proc main() {\n  call p(1,\n \"a\")\n}", "proc() {call@2 p(1,\"a\")}"},
      // Statements carry the line of their keyword; function calls the
      // line on which their "(" was read.
      {"proc main() {\n while\n\n (x) {\n  f\n  (\n  ) } }", "proc() {while@2(x) {&f()}}"},
      {"proc main() { if (a) { 1 } elsif (b) { 2 } elsif (c, d) { 3 } else { 4 } }",
       "proc() {if@1(a) {1} else {if@1(b) {2} else {if@1(c,d) {3} else {4}}}}"},
      {"proc main() { if (x, y) { 1 } }", "proc() {if@1(x,y) {1}}"},
      {"proc main() { children(f, c, n) { c } spouses(i, s, f, n) { s } }",
       "proc() {children@1(f;c,-,n) {c} spouses@1(i;s,f,n) {s}}"},
      // families names the family before the spouse, but keeps them as
      // spouses does.
      {"proc main() { families(i, f, s, n) { f } }", "proc() {families@1(i;s,f,n) {f}}"},
      {"proc main() { forindiset(s, i, v, n) { i } forlist(l, e, n) { e } }",
       "proc() {forindiset@1(s;i,v,n) {i} forlist@1(l;e,-,n) {e}}"},
      {"proc main() { forindi(i, n) { i } forfam(f, n) { f } }",
       "proc() {forindi@1(-;i,-,n) {i} forfam@1(-;f,-,n) {f}}"},
      {"proc main() { fornotes(x, t) { t } fornodes(x, s) { s } traverse(x, s, l) { l } }",
       "proc() {fornotes@1(x;t,-,-) {t} fornodes@1(x;s,-,-) {s} traverse@1(x;s,l,-) {l}}"},
      {"proc main() { while (1) { break() continue() } return() return(1, 2) }",
       "proc() {while@1(1) {break@1 continue@1} return@1() return@1(1,2)}"},
      // If, WHILE and Proc are identifiers.
      {"proc main() { If(WHILE, Proc) }", "proc() {&If(WHILE,Proc)}"},
      // A call of "global" inside a body is an ordinary call.
      {"proc main() { global(x) }", "proc() {&global(x)}"},
  };
  // Each case gets its own Parsed, since all of them define main and the error count must start
  // from 0.
  for (const TreeCase& c : cases) {
    Parsed p;
    parse(p, c.text);
    EXPECT_EQ(p.errors, 0) << c.text << "\n" << p.shown;
    EXPECT_EQ(p.proc("main"), c.main) << c.text;
  }
}

TEST(Parser, DefinitionsAndDeclarations) {
  Parsed p;
  // The text mixes declarations with definitions in any order. other(x), other("y") and include(z)
  // parse without error but leave no trace: only global with a name adds to globtab, and only
  // include with a literal adds to the queue, in the order read.
  parse(p,
        "global(g) proc main() { \"1\" } func f(a) { return(a) } global(h) include(\"lib\")\n"
        "other(x) other(\"y\") include(z) proc main() { \"2\" } include(\"more\")");
  EXPECT_EQ(p.errors, 0) << p.shown;
  // The later definition of a name wins.
  EXPECT_EQ(p.proc("main"), "proc() {\"2\"}");
  EXPECT_EQ(p.func("f"), "func(a) {return@1(a)}");
  EXPECT_EQ(p.prog.globtab.size(), 2u);
  EXPECT_TRUE(p.prog.globtab.count("g") && p.prog.globtab.count("h"));
  EXPECT_EQ(std::vector<std::string>(p.queue.begin(), p.queue.end()),
            (std::vector<std::string>{"lib", "more"}));
}

TEST(Parser, UserFunctionOrBuiltin) {
  // A user function defined before a call shadows the builtin of its name;
  // defined after it, the builtin is called.
  Parsed p;
  // The choice is made while the call is being read. In a, d isn't yet defined, so d(1) is the
  // builtin; in main it has been, so the same text gives &d(1). A name that is neither, such as
  // undefined, also becomes a user call.
  parse(p, "proc a() { d(1) } func d(x) { return(x) } proc main() { d(1) undefined(2) }");
  EXPECT_EQ(p.proc("a"), "proc() {d(1)}");
  EXPECT_EQ(p.proc("main"), "proc() {&d(1) &undefined(2)}");
}

struct ErrorCase {
  const char* text;
  const char* shown;
};

TEST(Parser, SyntaxErrors) {
  const ErrorCase cases[] = {
      {"", "Syntax Error: prog: line 1\n"},
      {"/* only\na comment */\n", "Syntax Error: prog: line 3\n"},
      {"proc main() {\n}", "Syntax Error: prog: line 2\n"},
      {"proc main() { f(1,) }", "Syntax Error: prog: line 1\n"},
      {"proc main(a,) { 1 }", "Syntax Error: prog: line 1\n"},
      {"proc main() {\n d(-1) }", "Syntax Error: prog: line 2\n"},
      {"proc main() { if (1) { 2 } else { 3 } elsif (4) { 5 } }", "Syntax Error: prog: line 1\n"},
      {"proc main() { set(x, 1); }", "Syntax Error: prog: line 1\n"},
      {"proc main() { if = 1 }", "Syntax Error: prog: line 1\n"},
      {"proc main() { (1) }", "Syntax Error: prog: line 1\n"},
      {"proc main() { call f }", "Syntax Error: prog: line 1\n"},
      {"proc main() { _x }", "Syntax Error: prog: line 1\n"},
      {"proc main() { \"a\" }\n\n\nproc", "Syntax Error: prog: line 4\n"},
      {"proc main() { \"a\n\nb\" x(", "Syntax Error: prog: line 3\n"},
      // An unclosed comment ends the file.
      {"proc main() { /* \"a\" }", "Syntax Error: prog: line 1\n"},
  };
  for (const ErrorCase& c : cases) {
    Parsed p;
    parse(p, c.text);
    // Parsing stops at the first syntax error, so there is exactly one error and one message.
    EXPECT_EQ(p.errors, 1) << c.text;
    EXPECT_EQ(p.shown, c.shown) << c.text;
  }
}

TEST(Parser, BuiltinArgumentCounts) {
  Parsed p;
  std::string many = "1";
  // Starts from one argument and adds 32, which makes 33, one more than add takes.
  for (int i = 1; i < 33; ++i) many += ",1";
  parse(p, "proc main() {\n name()\n name(a, 1, 2)\n add(" + many + ")\n add(1, 1)\n}");
  // Unlike a syntax error, a wrong count doesn't end the parse: all three bad calls are reported,
  // each with its own line, and add(1, 1), at the lower limit, is accepted.
  EXPECT_EQ(p.errors, 3);
  EXPECT_EQ(p.shown,
            "Error: file \"prog\": line 2: name: must have 1 to 2 parameters.\n"
            "Error: file \"prog\": line 3: name: must have 1 to 2 parameters.\n"
            "Error: file \"prog\": line 4: add: must have 2 to 32 parameters.\n");
}

TEST(Parser, DeepNestingIsAnErrorNotACrash) {
  // Far beyond any real program: the parser's stacks stop growing and the
  // file is refused with the syntax-error message.
  std::string text = "proc main() { ";
  for (int i = 0; i < 300000; ++i) text += "f(";
  Parsed p;
  parse(p, text);
  EXPECT_EQ(p.errors, 1);
  // Only the start of the output is compared, so more text may follow the message. The failure
  // note is cut to 200 characters because the output could be very long.
  EXPECT_EQ(p.shown.rfind("Syntax Error: prog: line 1\n", 0), 0u) << p.shown.substr(0, 200);
}

TEST(BuiltinTable, EveryRowIsFoundByName) {
  // The size is fixed here on purpose to the test: adding or removing a builtin means changing
  // this number too.
  EXPECT_EQ(nobuiltins, 174);
  for (int i = 0; i < nobuiltins; ++i) {
    const Builtin* b = find_builtin(builtins[i].ft_name);
    // Compares addresses, not names, so a name that stood in two rows would fail for one of them.
    // It is an ASSERT because b is dereferenced on the next line.
    ASSERT_EQ(b, &builtins[i]) << builtins[i].ft_name;
    EXPECT_LE(b->ft_nparms_min, b->ft_nparms_max);
  }
  EXPECT_EQ(find_builtin("nosuch"), nullptr);
  EXPECT_EQ(find_builtin(""), nullptr);
  // Names that share a function.
  EXPECT_EQ(find_builtin("atoi")->ft_eval, find_builtin("strtoint")->ft_eval);
  EXPECT_EQ(find_builtin("enqueue")->ft_eval, find_builtin("push")->ft_eval);
  EXPECT_EQ(find_builtin("getindimsg")->ft_eval, find_builtin("getindi")->ft_eval);
}

}  // namespace
