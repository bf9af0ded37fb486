// The interactive builtins, answered by the scripted user port: numbers,
// texts, persons, families and lists of persons asked for, and choices
// from sets, relatives and menus.
#include <string>
#include <vector>

#include "support/messages.h"
#include "tests/interp/family_fixture.h"

namespace {

class Ask : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    put_family();
  }
  // Runs body with the answers given, expecting success.
  void answer(std::vector<std::string> answers, const std::string& body, const std::string& out) {
    port.answers.assign(answers.begin(), answers.end());
    port.prompts.clear();
    port.lists.clear();
    EXPECT_TRUE(run("proc main() { " + body + " }")) << body << "\n" << shown();
    EXPECT_EQ(output(), out) << body;
    EXPECT_TRUE(port.answers.empty()) << body;
  }
  using Prompts = std::vector<std::string>;
};

TEST_F(Ask, Numbers) {
  answer({"x", "42", "-7"}, "getint(n) getintmsg(m, \"How many?\") d(n) \",\" d(m)", "42,-7");
  EXPECT_EQ(port.prompts, (Prompts{"Enter integer for report program", "Enter integer for report program",
                                   "How many?"}));
}

TEST_F(Ask, Texts) {
  answer({"one", "two"}, "getstr(a) getstr(b) a \",\" b", "one,two");
  EXPECT_EQ(port.prompts, (Prompts{"Enter string for report program", "Enter string for report program"}));
  // A prompt given once is the prompt of the calls without one after it.
  answer({"three", "", "four"}, "getstrmsg(a, \"Which?\") getstr(b) getstr(c, x) a \",\" b \",\" c", "three,,four");
  EXPECT_EQ(port.prompts, (Prompts{"Which?", "Which?", "Which?"}));
  expect_error("getstr(\"a\")", "argument 1 of `getstr' must be a variable.");
  expect_error("getint(n, 5)", "argument 2 of `getint' must be a text, not an integer.");
}

TEST_F(Ask, Persons) {
  // A key that names one person, confirmed; then a name nobody has, which
  // leaves the variable as it was.
  answer({"I3", "0", "Nobody /Atall/"}, "getindi(p) name(p) \",\" set(q, 5) getindimsg(q, \"Who?\") d(q)",
         "Ann SMITH,5");
  EXPECT_EQ(port.prompts[0], "Identify person for report program:");
  EXPECT_EQ(port.prompts.back(), "Who?");
  // Bob is in two families; the second is chosen.
  answer({"I4", "0", "1"}, "getfam(f) key(f)", "F4");
  EXPECT_EQ(port.prompts[0], "Enter a spouse from family.");
  // Nobody as spouse, then a child: its family of birth.
  answer({"", "I7", "0"}, "getfam(f) key(f)", "F2");
  EXPECT_EQ(port.prompts[1], "Enter a sibling from family.");
}

TEST_F(Ask, ListsOfPersons) {
  answer({"*/Smith/", "d 1", "i"}, "getindiset(s) forindiset(s, p, v, n) { key(p) }", "I3I1I7");
  EXPECT_EQ(port.prompts[0], "Identify person list for report program:");
  answer({""}, "set(s, 1) getindiset(s, \"Whom?\") d(eq(s, 0))", "1");
  EXPECT_EQ(port.prompts[0], "Whom?");
}

TEST_F(Ask, ChoosingFromSets) {
  // An empty set shows nothing.
  answer({}, "indiset(s) d(eq(chooseindi(s), 0)) d(eq(choosesubset(s), 0)) d(eq(chooseindi(x), 0))", "111");
  EXPECT_TRUE(port.lists.empty());
  answer({"1"}, "indiset(s) addtoset(s, indi(\"I1\"), 0) addtoset(s, indi(\"I2\"), 0) key(chooseindi(s))", "I2");
  EXPECT_EQ(port.prompts, (Prompts{notone}));
  // One person is confirmed.
  answer({"q"}, "indiset(s) addtoset(s, indi(\"I1\"), 0) d(eq(chooseindi(s), 0))", "1");
  EXPECT_EQ(port.prompts, (Prompts{ifone}));
  // The subset is a new set; the given one keeps both persons.
  answer({"d 0", "i"},
         "indiset(s) addtoset(s, indi(\"I1\"), 0) addtoset(s, indi(\"I2\"), 0) set(t, choosesubset(s))"
         " d(lengthset(t)) d(lengthset(s)) forindiset(t, p, v, n) { key(p) }",
         "12I2");
  answer({"q"}, "indiset(s) addtoset(s, indi(\"I1\"), 0) d(eq(choosesubset(s), 0)) d(lengthset(s))", "11");
  EXPECT_EQ(port.prompts, (Prompts{ifone}));
}

TEST_F(Ask, ChoosingRelatives) {
  answer({"2"}, "key(choosechild(indi(\"I1\")))", "I7");
  EXPECT_EQ(port.lists[0].size(), 3u);
  answer({"0"}, "key(choosechild(fam(\"F3\")))", "I8");
  answer({}, "d(eq(choosechild(indi(\"I3\")), 0)) d(eq(choosechild(x), 0)) d(eq(choosespouse(indi(\"I3\")), 0))", "111");
  answer({"1"}, "key(choosespouse(indi(\"I1\")))", "I6");
  answer({"0"}, "key(choosefam(indi(\"I4\")))", "F3");
  EXPECT_EQ(port.lists[0].size(), 2u);
  expect_error("choosechild(\"I1\")", "argument 1 of `choosechild' must be a person or a family, not a text.");
}

TEST_F(Ask, Menus) {
  answer({"1", "q"},
         "list(l) enqueue(l, \"a\") enqueue(l, \"b\") enqueue(l, \"c\") d(menuchoose(l)) d(menuchoose(l, \"Pick\"))"
         " list(e) d(menuchoose(e)) d(menuchoose(x))",
         "2000");
  EXPECT_EQ(port.prompts, (Prompts{"Please choose from the following list.", "Pick"}));
  EXPECT_EQ(port.lists[0], (std::vector<std::string>{"a", "b", "c"}));
  expect_error("list(l) enqueue(l, 3) d(menuchoose(l))", "the list of `menuchoose' must hold texts, not an integer.");
}

}  // namespace
