// Browsing without a terminal: the list screen's position and the commands
// around the editing operations (with stand-in operations that record
// what they were given).
#include "ui/browse.h"

#include "edit/operations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gedlib/browse_lists.h"
#include "gedlib/cache.h"
#include "gedlib/nav.h"
#include "support/messages.h"
#include "support/session.h"
#include "tests/ui/family_db.h"
#include "ui/display.h"

namespace {

// ---------------------------------------------------------------------
// The list screen's position

// Moves down n times in a list of len; the number of moves refused.
int downs(ListView& v, int len, int n) {
  int refused = 0;
  for (int i = 0; i < n; ++i) refused += !v.down(len);
  return refused;
}

TEST(ListViewTest, ScrollsByOneAfterThirteen) {
  struct Case {
    int len, moves;
    int cur, top, refused;
  };
  const Case cases[] = {
      {20, 12, 12, 0, 0},  // the 13th element is the last one in view
      {20, 13, 13, 1, 0},  // the 14th scrolls the view by one
      {20, 19, 19, 7, 0},  // the last element
      {20, 25, 19, 7, 6},  // "You are at the bottom of the list."
      {13, 13, 12, 0, 1},  // 13 elements all fit; the 13th move is refused
      {1, 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    ListView v;
    EXPECT_EQ(downs(v, c.len, c.moves), c.refused) << c.len << " " << c.moves;
    EXPECT_EQ(v.cur, c.cur) << c.len << " " << c.moves;
    EXPECT_EQ(v.top, c.top) << c.len << " " << c.moves;
  }
}

TEST(ListViewTest, UpScrollsBackAndStopsAtTheTop) {
  ListView v;
  downs(v, 20, 19);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(v.up());
  EXPECT_EQ(v.cur, 13);
  EXPECT_EQ(v.top, 7);  // still in view
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(v.up());
  EXPECT_EQ(v.cur, 7);
  EXPECT_EQ(v.top, 7);
  EXPECT_TRUE(v.up());  // left the view at its top
  EXPECT_EQ(v.top, 6);
  while (v.cur > 0) EXPECT_TRUE(v.up());
  EXPECT_EQ(v.top, 0);
  EXPECT_FALSE(v.up());  // "You are at the top of the list."
}

TEST(ListViewTest, DeletingMovesTheMark) {
  struct Case {
    int cur, mark, len_after;
    int want_cur, want_mark;
  };
  const Case cases[] = {
      {3, 3, 9, 3, -1},  // the marked element itself: no mark
      {3, 5, 9, 3, 4},   // an element above the mark: the mark moves up
      {5, 3, 9, 5, 3},   // below the mark: the mark stays
      {9, 2, 9, 8, 2},   // the last element: the current one moves up
  };
  for (const Case& c : cases) {
    ListView v;
    v.cur = c.cur;
    v.mark = c.mark;
    v.deleted(c.len_after);
    EXPECT_EQ(v.cur, c.want_cur) << c.cur << " " << c.mark;
    EXPECT_EQ(v.mark, c.want_mark) << c.cur << " " << c.mark;
  }
  // A last element deleted at the top of the view brings the view up.
  ListView v;
  v.cur = v.top = 13;
  v.deleted(13);
  EXPECT_EQ(v.cur, 12);
  EXPECT_EQ(v.top, 12);
}

TEST(ListViewTest, MarkAndSwap) {
  ListView v;
  EXPECT_FALSE(v.swap_mark());  // no mark: nothing
  v.toggle_mark();
  EXPECT_EQ(v.mark, 0);
  v.toggle_mark();
  EXPECT_EQ(v.mark, -1);
  v.toggle_mark();
  downs(v, 30, 20);  // cur 20, top 8
  ASSERT_EQ(v.top, 8);
  EXPECT_TRUE(v.swap_mark());
  EXPECT_EQ(v.cur, 0);
  EXPECT_EQ(v.mark, 20);
  EXPECT_EQ(v.top, 0);  // the current element is brought into view
  EXPECT_TRUE(v.swap_mark());
  EXPECT_EQ(v.cur, 20);
  EXPECT_EQ(v.top, 20);  // ... at the top of the view
}

TEST(ListViewTest, FitsAListThatShrankBeneathIt) {
  ListView v;
  downs(v, 30, 25);
  v.mark = 28;
  v.fit(10);
  EXPECT_EQ(v.cur, 9);
  EXPECT_EQ(v.mark, -1);
  EXPECT_LE(v.top, v.cur);
  EXPECT_GT(v.top + LIST_ROWS, v.cur);
}

// ---------------------------------------------------------------------
// Commands around the editing operations

// What the stand-in operations were given.
struct Calls {
  std::vector<std::string> log;
  NODE result = nullptr;
};
Calls calls;

std::string k(NODE n) { return n ? rmvat(n->n_xref) : "-"; }

class BrowseOps : public FamilyDb {
 protected:
  void SetUp() override {
    FamilyDb::SetUp();
    load(smiths_ged);
    calls = Calls();
    stand_in(EditOp::add_family, [](const EditArgs& a, bool) {
      calls.log.push_back("add_family " + k(a.indi) + " " + k(a.indi2) + " " + k(a.child));
      return calls.result;
    });
    stand_in(EditOp::add_child, [](const EditArgs& a, bool) {
      calls.log.push_back("add_child " + k(a.indi) + " " + k(a.fam));
      return a.fam;
    });
    stand_in(EditOp::add_spouse, [](const EditArgs& a, bool) {
      calls.log.push_back("add_spouse " + k(a.indi) + " " + k(a.fam) + (a.flag ? " conf" : ""));
      return a.fam;
    });
    stand_in(EditOp::remove_spouse, [](const EditArgs& a, bool) {
      calls.log.push_back("remove_spouse " + k(a.indi) + " " + k(a.fam) + (a.flag ? " nolast" : ""));
      return a.fam;
    });
    stand_in(EditOp::remove_child, [](const EditArgs& a, bool) {
      calls.log.push_back("remove_child " + k(a.indi) + " " + k(a.fam) + (a.flag ? " nolast" : ""));
      return a.indi;
    });
  }
  void TearDown() override {
    for (auto& [op, fn] : saved_) set_edit_function(op, fn);
    readonly = 0;
    FamilyDb::TearDown();
  }
  void stand_in(EditOp op, EditFunction fn) { saved_.emplace_back(op, set_edit_function(op, fn)); }
  std::vector<std::pair<EditOp, EditFunction>> saved_;
};

TEST_F(BrowseOps, NewPersonQuestion) {
  NODE eve = key_to_indi("I5");
  EXPECT_EQ(new_person_question(issnew, eve, 55), "Is this the new spouse? Eve BROWN (5)");
  keyflag = 0;
  EXPECT_EQ(new_person_question(iscnew, eve, 56), "Is this the new child? Eve BROWN");
}

TEST_F(BrowseOps, CreateFamilyFromThePersonScreen) {
  NODE john = key_to_indi("I1");
  NODE eve = key_to_indi("I5");
  calls.result = key_to_fam("F2");
  // As a child.
  port.answers = {"0"};
  EXPECT_EQ(create_family_from_person(john, nullptr), key_to_fam("F2"));
  EXPECT_EQ(port.prompts.back(), idfcop);
  EXPECT_EQ(port.lists.back(), (std::vector<std::string>{crtcfm, crtsfm}));
  // As a spouse, with and without the person created just before.
  port.answers = {"1", "y", "1", "n", "1", "q"};
  create_family_from_person(john, eve);
  EXPECT_EQ(port.prompts.back(), "Is this the new spouse? Eve BROWN (5)");
  create_family_from_person(john, eve);
  create_family_from_person(john, nullptr);  // no question
  EXPECT_EQ(create_family_from_person(john, eve), nullptr);  // quit: nothing
  EXPECT_EQ(calls.log, (std::vector<std::string>{"add_family - - I1", "add_family I1 I5 -",
                                                 "add_family I1 - -", "add_family I1 - -"}));
}

TEST_F(BrowseOps, ReadOnlyRefusesFamilyChanges) {
  readonly = 1;
  NODE fam = key_to_fam("F1");
  create_family_from_person(key_to_indi("I1"), nullptr);
  add_child_to_family(fam, nullptr);
  add_spouse_to_family(fam, nullptr);
  remove_spouse_from_family(fam);
  remove_child_from_family(fam);
  EXPECT_TRUE(calls.log.empty());
  EXPECT_EQ(port.messages, (std::vector<std::string>{ronlya, ronlye, ronlye, ronlye, ronlye}));
}

TEST_F(BrowseOps, AddChildAndSpouseOfferTheNewPerson) {
  NODE fam = key_to_fam("F1");
  NODE eve = key_to_indi("I5");
  port.answers = {"y", "n", "y", "n"};
  add_child_to_family(fam, eve);
  EXPECT_EQ(port.prompts.back(), "Is this the new child? Eve BROWN (5)");
  add_child_to_family(fam, eve);
  add_child_to_family(fam, nullptr);
  add_spouse_to_family(fam, eve);
  EXPECT_EQ(port.prompts.back(), "Is this the new spouse? Eve BROWN (5)");
  add_spouse_to_family(fam, eve);
  EXPECT_EQ(calls.log,
            (std::vector<std::string>{"add_child I5 F1", "add_child - F1", "add_child - F1",
                                      "add_spouse I5 F1", "add_spouse - F1 conf"}));
}

TEST_F(BrowseOps, RemoveSpouseChoosesAmongHusbandAndWife) {
  port.answers = {"1"};
  remove_spouse_from_family(key_to_fam("F1"));
  EXPECT_EQ(port.prompts.back(), idsrmv);
  EXPECT_EQ(port.lists.back(), (std::vector<std::string>{
                                   "John SMITH, b. 1891, Massachusetts. (I1)",
                                   "Mary JONES, b. 1895. (I2)"}));
  remove_spouse_from_family(key_to_fam("F4"));  // neither
  EXPECT_EQ(port.messages.back(), hasnei);
  EXPECT_EQ(calls.log, (std::vector<std::string>{"remove_spouse I2 F1 nolast"}));
}

TEST_F(BrowseOps, RemoveChildFromThisFamily) {
  // The only child is confirmed first; the child leaves this family.
  port.answers = {"0"};
  EXPECT_EQ(remove_child_from_family(key_to_fam("F3")), key_to_indi("I1"));
  EXPECT_EQ(port.prompts.back(), idcrmv);
  port.answers = {"q"};
  EXPECT_EQ(remove_child_from_family(key_to_fam("F3")), nullptr);
  EXPECT_EQ(calls.log, (std::vector<std::string>{"remove_child I1 F3 nolast"}));
}

TEST_F(BrowseOps, KeysWithoutOperationsDoNothing) {
  for (EditOp op : {EditOp::add_family, EditOp::remove_spouse}) stand_in(op, nullptr);
  readonly = 1;
  EXPECT_EQ(create_family_from_person(key_to_indi("I1"), nullptr), nullptr);
  EXPECT_EQ(remove_spouse_from_family(key_to_fam("F1")), nullptr);
  EXPECT_TRUE(port.messages.empty());
  EXPECT_TRUE(port.prompts.empty());
}

}  // namespace
