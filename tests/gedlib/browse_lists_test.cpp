// Named browse lists, and keeping them in step with deleted and edited
// persons.
#include "gedlib/browse_lists.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/gedlib/nav_db.h"

namespace {

// Tests a table of named person lists: adding, replacing, removing and finding lists by name, then
// carrying a person's new name or deletion into the lists that hold that person. The fixture
// starts each test with an empty table on top of the NavDb database, and the tests build their
// lists with list_of. The table browse_lists and the pointer current_seq are globals, so TearDown
// resets both before the database goes away.
class BrowseLists : public NavDb {
 protected:
  void SetUp() override {
    NavDb::SetUp();
    init_browse_lists();
  }
  void TearDown() override {
    init_browse_lists();
    current_seq = nullptr;
    NavDb::TearDown();
  }
  static IndiseqPtr list_of(const Keys& ks) {
    IndiseqPtr seq = create_indiseq();
    // Each entry gets the same name whatever its record says, so a renamed entry can be told from
    // an untouched one.
    for (const auto& k : ks) append_indiseq(seq.get(), k, "Some /One/", {}, true);
    return seq;
  }
  // The names of the entries, "-" for a free slot.
  static Keys entry_names() {
    Keys n;
    for (const auto& el : browse_lists) n.push_back(el.bl_name.empty() ? "-" : el.bl_name);
    return n;
  }
};

TEST_F(BrowseLists, NamesAreUniqueAndFreedSlotsReused) {
  add_browse_list("a", list_of({"I1"}));
  add_browse_list("b", list_of({"I2"}));
  add_browse_list("c", list_of({"I3"}));
  add_browse_list("b", list_of({"I4", "I5"}));  // replaces b's list
  EXPECT_EQ(entry_names(), (Keys{"a", "b", "c"}));
  EXPECT_EQ(keys(find_named_seq("b").get()), (Keys{"I4", "I5"}));
  // The list passed in holds I9, not b's keys: removal goes by the name.
  remove_browse_list("b", list_of({"I9"}));
  EXPECT_EQ(entry_names(), (Keys{"a", "-", "c"}));
  EXPECT_EQ(find_named_seq("b"), nullptr);
  // The free slot is filled before the table grows, so d lands between a and c.
  add_browse_list("d", list_of({"I6"}));
  EXPECT_EQ(entry_names(), (Keys{"a", "d", "c"}));
  add_browse_list("", list_of({"I7"}));  // no name: nothing
  remove_browse_list("", nullptr);
  EXPECT_EQ(entry_names(), (Keys{"a", "d", "c"}));
  EXPECT_EQ(find_named_seq(""), nullptr);
  EXPECT_EQ(find_named_seq("A"), nullptr);  // names compare exactly
  init_browse_lists();
  EXPECT_TRUE(browse_lists.empty());
}

TEST_F(BrowseLists, FoundListsAreCopies) {
  add_browse_list("kin", list_of({"I1", "I2"}));
  IndiseqPtr copy = find_named_seq("kin");
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(delete_indiseq(copy.get(), "I1", "", 0));
  EXPECT_EQ(keys(find_named_seq("kin").get()), (Keys{"I1", "I2"}));
}

TEST_F(BrowseLists, DeletedAndEditedPersonsAreKeptInStep) {
  put_all({"0 @I1@ INDI|1 NAME Old /Name/", "0 @I2@ INDI|1 NAME Other /One/"});
  add_browse_list("one", list_of({"I1", "I2", "I1"}));
  add_browse_list("two", list_of({"I2"}));
  add_browse_list("three", list_of({"I1"}));
  // I1 stands twice, here and in "one", so stopping at the first match would fail.
  IndiseqPtr shown = list_of({"I2", "I1", "I1"});
  // A plain pointer: shown still owns the list.
  current_seq = shown.get();

  // The edit is made in the cached tree and not stored, so the rename has to take the name from
  // there.
  key_to_indi("I1")->n_child->n_val = "New /Name/";
  rename_from_browse_lists("I1");
  EXPECT_EQ((*browse_lists[0].bl_seq)[0].s_nam, "New /Name/");
  EXPECT_EQ((*browse_lists[0].bl_seq)[2].s_nam, "New /Name/");
  EXPECT_EQ((*browse_lists[0].bl_seq)[1].s_nam, "Some /One/");
  EXPECT_EQ((*shown)[2].s_nam, "New /Name/");

  remove_from_browse_lists("I1");
  EXPECT_EQ(keys(find_named_seq("one").get()), (Keys{"I2"}));
  EXPECT_EQ(keys(find_named_seq("two").get()), (Keys{"I2"}));
  // A list that loses its last person stays in the table as an empty list.
  EXPECT_EQ(find_named_seq("three")->is_size(), 0);
  EXPECT_EQ(keys(shown.get()), (Keys{"I2"}));

  current_seq = nullptr;  // nothing shown: the named lists alone
  remove_from_browse_lists("I2");
  EXPECT_EQ(find_named_seq("one")->is_size(), 0);
  EXPECT_EQ(keys(shown.get()), (Keys{"I2"}));
}

}  // namespace
