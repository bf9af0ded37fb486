// The change service: what one commit stores, files in the name and
// reference indexes, and leaves in the cache and the browse lists.
#include "gedlib/record_change.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/library_db.h"
#include "common/scripted_port.h"
#include "gedlib/indiseq.h"
#include "gedlib/name.h"
#include "gedlib/name_index.h"
#include "gedlib/name_record.h"
#include "gedlib/refn_index.h"

namespace {

using Strings = std::vector<std::string>;

Strings keys_named(const char* name) {
  Strings keys;
  get_names(name, &keys);
  return keys;
}

// The lines of a cached record, as text.
std::string cached_text(NODE root) { return root ? node_to_string(root) : "(none)"; }

class Change : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(db.ok()); }
  void TearDown() override { EXPECT_EQ(database_problems(), ""); }
  ScriptedPort port;
  LibraryDb db;
};

TEST(NameDifferences, TheNamesRemovedAndTheNamesAdded) {
  struct Case {
    Strings old_names, new_names, removed, added;
  } cases[] = {
      {{"A", "B"}, {"B", "C"}, {"A"}, {"C"}},
      {{"A", "B", "A"}, {"B"}, {"A"}, {}},        // a name twice in one version
      {{"A"}, {"A", "A"}, {}, {}},                 // there before and after: left alone
      {{}, {"C", "D", "C"}, {}, {"C", "D"}},
      {{"a"}, {"A"}, {"a"}, {"A"}},                // exact texts
  };
  for (Case& c : cases) {
    remove_duplicate_names(&c.old_names, &c.new_names);
    EXPECT_EQ(c.old_names, c.removed);
    EXPECT_EQ(c.new_names, c.added);
  }
}

TEST_F(Change, ANewPersonIsStoredFiledAndCached) {
  NODE indi = string_to_node(std::string(
      "0 @I1@ INDI\n1 NAME Ann /Oak/\n1 NAME Ann /Oak/\n1 NAME Nan /Oak/\n1 REFN oak-1\n"
      "1 REFN oak-2\n"));
  ASSERT_EQ(getixref(), "@I1@");
  RecordChange change;
  change.add(indi);
  EXPECT_EQ(retrieve_record("I1"), "");  // nothing before the commit
  change.commit();
  EXPECT_EQ(retrieve_record("I1"), node_to_string(indi));
  EXPECT_EQ(keys_named("Ann /Oak/"), Strings{"I1"});  // once, though named twice
  EXPECT_EQ(keys_named("Nan /Oak/"), Strings{"I1"});
  EXPECT_EQ(get_refns("oak-1", 'I'), Strings{"I1"});
  EXPECT_TRUE(get_refns("oak-2", 0).empty());  // only the first REFN is filed
  EXPECT_EQ(key_to_indi("I1"), indi);           // the tree is the cache's
}

TEST_F(Change, ChangedNamesAndReferencesMoveInTheIndexes) {
  load_records(
      "0 @I1@ INDI\n1 NAME Ann /Oak/\n1 NAME Bea /Oak/\n1 NAME Ann /Oak/\n1 REFN r-1\n"
      "0 @I2@ INDI\n1 NAME Bea /Oak/\n1 FAMS @F1@\n"
      "0 @F1@ FAM\n1 REFN f-1\n1 HUSB @I2@\n"
      "0 @S1@ SOUR\n1 REFN s-1\n");
  // The same edit, filed one name at a time with remove_name and
  // add_name, gives the index records the change must leave byte for byte.
  auto index_records = [] {
    NameRecord a, b;
    a.load(name2rkey("Ann /Oak/"));
    b.load(name2rkey("Cy /Oak/"));
    return a.encode() + "|" + b.encode();
  };
  std::string want;
  {
    ScratchDir copy;
    db.close();
    std::filesystem::copy(db.path(), copy / "db", std::filesystem::copy_options::recursive);
    BTR = openbtree(copy / "db", false, true);
    remove_name("Ann /Oak/", "I1");
    add_name("Cy /Oak/", "I1");
    want = index_records();
    closebtree(BTR);
    BTR = nullptr;
    ASSERT_TRUE(db.reopen());
  }

  // Bea stays (also a name of I2), Ann goes, Cy comes; the person's
  // reference moves; the family's and the source's references move or go.
  NODE indi = key_to_indi("I1");
  NODE fam = key_to_fam("F1");
  NODE sour = key_to_sour("S1");
  RecordChange change;
  change.store(indi);
  change.store(fam);
  change.store(sour);
  free_nodes(indi->n_child);
  indi->n_child = string_to_node(std::string("1 NAME Bea /Oak/\n1 NAME Cy /Oak/\n1 REFN r-2\n"));
  for (NODE n = indi->n_child; n; n = n->n_sibling) n->n_parent = indi;
  find_tag(fam->n_child, "REFN")->n_val = "f-2";
  find_tag(sour->n_child, "REFN")->n_val.clear();
  change.commit();

  EXPECT_TRUE(keys_named("Ann /Oak/").empty());
  EXPECT_EQ(keys_named("Bea /Oak/"), (Strings{"I1", "I2"}));
  EXPECT_EQ(keys_named("Cy /Oak/"), Strings{"I1"});
  EXPECT_EQ(index_records(), want);
  EXPECT_TRUE(get_refns("r-1", 0).empty());
  EXPECT_EQ(get_refns("r-2", 0), Strings{"I1"});
  EXPECT_TRUE(get_refns("f-1", 0).empty());
  EXPECT_EQ(get_refns("f-2", 0), Strings{"F1"});
  EXPECT_TRUE(get_refns("s-1", 0).empty());
  // What the cache holds is what is stored.
  EXPECT_EQ(cached_text(key_to_indi("I1")), retrieve_record("I1"));
  EXPECT_EQ(cached_text(key_to_fam("F1")), retrieve_record("F1"));
}

TEST_F(Change, ARenamedPersonIsRenamedInTheBrowseLists) {
  load_records("0 @I1@ INDI\n1 NAME Ann /Oak/\n");
  IndiseqPtr seq = create_indiseq();
  append_indiseq(seq.get(), "I1", "Ann /Oak/", SeqValue(), true);
  add_browse_list("oaks", std::move(seq));
  NODE indi = key_to_indi("I1");
  RecordChange change;
  change.store(indi);
  indi->n_child->n_val = "Cy /Oak/";
  change.commit();
  IndiseqPtr found = find_named_seq("oaks");
  ASSERT_TRUE(found);
  EXPECT_EQ((*found)[0].s_nam, "Cy /Oak/");
}

TEST_F(Change, ARemovedRecordIsMarkedUnfiledAndItsKeyFreed) {
  load_records(
      "0 @I1@ INDI\n1 NAME Ann /Oak/\n1 REFN r-1\n"
      "0 @I2@ INDI\n1 NAME Bo /Oak/\n");
  RecordChange change;
  change.remove(key_to_indi("I1"));
  change.commit();
  EXPECT_EQ(retrieve_record("I1"), "DELE\n");
  EXPECT_TRUE(keys_named("Ann /Oak/").empty());
  EXPECT_TRUE(get_refns("r-1", 0).empty());
  EXPECT_EQ(cached_element(indicache, "I1"), nullptr);
  EXPECT_EQ(num_indis(), 1);
  EXPECT_EQ(getixref(), "@I1@");  // issued again
}

TEST_F(Change, AChangeDroppedWithoutItsCommitStoresNothing) {
  load_records("0 @I1@ INDI\n1 NAME Ann /Oak/\n");
  const std::string before = retrieve_record("I1");
  {
    RecordChange change;
    change.add(string_to_node(std::string("0 @I2@ INDI\n1 NAME Bo /Oak/\n")));
    change.store(key_to_indi("I1"));
  }
  EXPECT_EQ(retrieve_record("I1"), before);
  EXPECT_FALSE(isrecord(BTR, str2rkey("I2")));
  EXPECT_TRUE(keys_named("Bo /Oak/").empty());
}

TEST_F(Change, ALockedTreeStaysWhileTheCacheFillsAndATreeNotTheCachesIsRefused) {
  load_records("0 @I1@ INDI\n1 NAME Ann /Oak/\n");
  NODE indi = key_to_indi("I1");
  RecordChange change;
  change.store(indi);
  // More persons than the cache keeps trees: the locked one stays.
  std::string more;
  for (int i = 2; i <= 320; ++i) more += strprintf("0 @I%d@ INDI\n1 NAME P%d /Oak/\n", i, i);
  load_records(more);
  for (int i = 2; i <= 320; ++i) key_to_indi(strprintf("I%d", i));
  EXPECT_EQ(key_to_indi("I1"), indi);
  change.commit();

  NODE copy = copy_nodes(key_to_indi("I1"), true, false);
  RecordChange other;
  EXPECT_DEATH(other.store(copy), "");
  free_nodes(copy);
}

}  // namespace
