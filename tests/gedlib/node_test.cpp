// Nodes: creation, the tag table, writers, lengths, copies, traversal,
// the small utilities, and storing records.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "btree/btree.h"
#include "common/scratch_dir.h"
#include "common/scripted_port.h"
#include "gedlib/node.h"
#include "gedlib/translat.h"
#include "tests/gedlib/scratch_db.h"

namespace {

// Runs node trees through a round trip: record text is parsed into a tree, a library call works on
// it, and the result is mostly judged by turning it back into text and comparing strings. The tree
// helper does the parsing and hands back an owning NodePtr; a parse failure is reported there but
// does not stop the test. Trees built by hand link raw nodes from create_node under a root, which
// is then held by a NodePtr or given to free_nodes. Some state outlives a single call, namely the
// tag table, the counter tlineno and the user port, so tests compare against an earlier reading,
// reset it or set it in a child process. The storing tests need a ScratchDb alive before any
// record is stored.
NodePtr tree(const std::string& text) {
  NodePtr t(string_to_node(text));
  EXPECT_TRUE(t) << text;
  return t;
}

// Sends the tree through a real file because write_nodes takes a FILE pointer. The file is closed
// before it is read back, since buffered text might not have reached it yet, and the scratch
// directory has to live until the read is done.
std::string written(NODE node, int levl, bool indent, bool kids, bool sibs) {
  ScratchDir dir;
  std::FILE* fp = std::fopen((dir / "out").c_str(), "w");
  write_nodes(levl, fp, nullptr, node, indent, kids, sibs);
  std::fclose(fp);
  return read_file(dir / "out");
}

// Checks that every node's parent is the node it hangs under.
bool parents_ok(NODE node, NODE parent) {
  // Siblings are walked in the loop and share one expected parent; only children recurse. An empty
  // list passes, and a top-level call with a null parent requires every top-level sibling to have
  // none either.
  for (; node; node = node->n_sibling) {
    if (node->n_parent != parent) return false;
    if (!parents_ok(node->n_child, node)) return false;
  }
  return true;
}

TEST(Nodes, CreateKeepsNoEmptyTextAndSharesTags) {
  NodePtr a(create_node("", "NAME", "", nullptr));
  // The tag is joined at run time so that it has an address of its own. Equal data pointers below
  // can then only come from interning, not from the compiler merging two equal literals.
  NodePtr b(create_node("@I1@", std::string("NA") + "ME", "John", a.get()));
  EXPECT_EQ(a->n_xref, "");
  EXPECT_EQ(a->n_val, "");
  EXPECT_EQ(a->n_tag.data(), b->n_tag.data());  // one interned copy
  EXPECT_EQ(b->n_parent, a.get());
  EXPECT_EQ(a->n_child, nullptr);  // the caller links it
  // Measured after NAME is already in the table, so looking it up again must add nothing. The
  // absolute size depends on which tags were used earlier in the process.
  std::size_t before = tagtable().size();
  fixtag("NAME");
  EXPECT_EQ(tagtable().size(), before);
}

TEST(Nodes, FreedNodesComeBackClean) {
  NODE n = create_node("@I1@", "INDI", std::string(100, 'v'), nullptr);
  n->n_child = create_node("", "NAME", "x", n);
  // Texts short enough that a freed node keeps their room.
  n->n_child->n_sibling = create_node("@" + std::string(30, 'x') + "@", "NOTE", std::string(30, 'w'), n);
  free_nodes(n);
  // Each node is freed before the next is taken, so a text or link left behind by an earlier use
  // would show up here.
  for (int i = 0; i < 250; ++i) {
    NODE m = alloc_node();
    EXPECT_TRUE(m->n_xref.empty() && m->n_val.empty() && m->n_tag.empty());
    EXPECT_TRUE(!m->n_parent && !m->n_child && !m->n_sibling);
    free_node(m);
  }
  // A node taken again holds only the texts it is given.
  std::vector<NODE> again;
  // The four nodes cover every mix: 0 has neither text, 1 only the xref, 2 only the value, 3 both.
  // All are held at once, so they are distinct nodes.
  for (int i = 0; i < 4; ++i) again.push_back(create_node(i % 2 ? "@I2@" : "", "SEX", i < 2 ? "" : "M", nullptr));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(again[i]->n_xref, i % 2 ? "@I2@" : "");
    EXPECT_EQ(again[i]->n_val, i < 2 ? "" : "M");
    free_node(again[i]);
  }
}

TEST(Writers, DatabaseTextAndItsLength) {
  NodePtr root(create_node("@I1@", "INDI", "", nullptr));
  root->n_child = create_node("", "NAME", "A", root.get());
  EXPECT_EQ(node_to_string(root.get()), "0 @I1@ INDI\n1 NAME A\n");
  // The first line is 12 characters with its newline and the second is 9, making 21. The second
  // line grows to 10 when measured at level 10, because the level number takes two digits.
  EXPECT_EQ(tree_strlen(0, root.get()), 21u);
  EXPECT_EQ(node_strlen(0, root.get()), 12u);
  EXPECT_EQ(node_strlen(10, root->n_child), 10u);
}

TEST(Writers, DatabaseTextOfDeepTreesAndSiblings) {
  // Levels of two digits, lines with and without labels and values, a
  // line after a deep one, and records after the first: the text made in
  // place is the text written line by line, of the length measured.
  NodePtr root(create_node("@I1@", "INDI", "", nullptr));
  NODE n = root.get();
  // Every third level has an xref and every odd level a value. Level 3 becomes "3 @X3@ T3 vxxx",
  // while level 12 has an xref but no value.
  for (int l = 1; l <= 12; ++l) {
    n->n_child = create_node(l % 3 ? "" : "@X" + std::to_string(l) + "@", "T" + std::to_string(l),
                             l % 2 ? "v" + std::string(l, 'x') : "", n);
    n = n->n_child;
  }
  root->n_child->n_sibling = create_node("", "NAME", "A /B/", root.get());
  root->n_sibling = create_node("@F1@", "FAM", "", nullptr);
  root->n_sibling->n_child = create_node("", "HUSB", "@I1@", root->n_sibling);
  std::string written;
  swrite_nodes(0, root.get(), written);
  EXPECT_EQ(node_to_string(root.get()), written);
  EXPECT_EQ(written.size(), tree_strlen(0, root.get()));
  EXPECT_NE(written.find("\n12 @X12@ T12\n1 NAME A /B/\n0 @F1@ FAM\n1 HUSB @I1@\n"), std::string::npos);
  EXPECT_EQ(node_to_string(nullptr), "");
}

TEST(Writers, IndentKidsAndSiblings) {
  // Indentation is two spaces for each level beyond the first, so levels 0 and 1 start at the
  // margin, level 2 gets two spaces and level 3 gets four.
  NodePtr t = tree("0 @I1@ INDI\n1 BIRT\n2 DATE 1900\n3 NOTE deep\n1 SEX M\n0 @I2@ INDI\n");
  EXPECT_EQ(written(t.get(), 0, true, true, true),
            "0 @I1@ INDI\n1 BIRT\n  2 DATE 1900\n    3 NOTE deep\n1 SEX M\n0 @I2@ INDI\n");
  // Turning siblings off affects only the top node: the second INDI is dropped, yet SEX, a sibling
  // further down, is still written.
  EXPECT_EQ(written(t.get(), 0, false, true, false),
            "0 @I1@ INDI\n1 BIRT\n2 DATE 1900\n3 NOTE deep\n1 SEX M\n");
  EXPECT_EQ(written(t.get(), 0, false, false, true), "0 @I1@ INDI\n0 @I2@ INDI\n");
  EXPECT_EQ(written(t->n_child, 1, true, false, true), "1 BIRT\n1 SEX M\n");
  EXPECT_EQ(written(t->n_child->n_child, 2, true, false, false), "  2 DATE 1900\n");
  EXPECT_EQ(written(nullptr, 0, true, true, true), "");
}

// Each a in a value becomes bb, so 400 of them would give 800 characters, and the bound of 513
// cuts that to between 501 and 512. The xref @a1@ and the tag aTAG keep their letters.
TEST(Writers, TranslateOnlyTheValueWithinItsBound) {
  auto tt = create_trantable({"a"}, {"bb"});
  NodePtr t = tree("0 @a1@ aTAG a\n1 NOTE " + std::string(400, 'a') + "\n");
  ScratchDir dir;
  std::FILE* fp = std::fopen((dir / "out").c_str(), "w");
  write_nodes(0, fp, tt.get(), t.get(), false, true, true);
  std::fclose(fp);
  std::string value = translate_string(tt.get(), std::string(400, 'a'), 513);
  EXPECT_GT(value.size(), 500u);
  EXPECT_LT(value.size(), 513u);
  EXPECT_EQ(read_file(dir / "out"), "0 @a1@ aTAG bb\n1 NOTE " + value + "\n");
}

TEST(Writers, LengthAgreesWithTextAndTextReadsBack) {
  // Random trees with long and empty texts; the text of a tree is its
  // length long and reads back into the same text.
  std::mt19937 rng(5);
  for (int round = 0; round < 200; ++round) {
    NODE root = create_node("@X1@", "ROOT", "", nullptr);
    std::vector<std::pair<NODE, int>> open{{root, 0}};
    NODE last = root;
    int n = 1 + static_cast<int>(rng() % 60);
    for (int i = 0; i < n; ++i) {
      // The new level is between 1 and one below the previous node. After a node at level 2 it may
      // be 1, 2 or 3; drawing 2 pops the old level 2 node and leaves its parent on top. The root
      // sits at level 0 and is therefore never popped.
      int lev = 1 + static_cast<int>(rng() % static_cast<unsigned>(open.back().second + 1));
      while (open.back().second >= lev) open.pop_back();
      NODE parent = open.back().first;
      std::string val(rng() % 3 == 0 ? 0 : rng() % 490, 'v');
      std::string xref = rng() % 4 == 0 ? "@R" + std::to_string(i) + "@" : "";
      NODE node = create_node(xref, "T" + std::to_string(rng() % 5), val, parent);
      if (!parent->n_child) {
        parent->n_child = node;
      } else {
        NODE c = parent->n_child;
        while (c->n_sibling) c = c->n_sibling;
        c->n_sibling = node;
      }
      open.push_back({node, lev});
      last = node;
    }
    (void)last;
    std::string text = node_to_string(root);
    ASSERT_EQ(text.size(), tree_strlen(0, root));
    // Starting at 7 or 12 changes how many digits the level numbers take: from 7, a node three
    // levels down is written as level 10.
    for (int levl : {0, 7, 12}) {
      std::string s;
      swrite_nodes(levl, root, s);
      EXPECT_EQ(s.size(), tree_strlen(levl, root));
    }
    NodePtr back(string_to_node(text));
    ASSERT_TRUE(back);
    EXPECT_EQ(node_to_string(back.get()), text);
    EXPECT_TRUE(parents_ok(back.get(), nullptr));
    free_nodes(root);
  }
}

// A tree nested depth levels deep as record text.
std::string deep_text(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += std::to_string(i) + " N v\n";
  return text;
}

// One call frame per level would mean 200000 nested calls, which can exhaust the stack. The helper
// parents_ok recurses that way, so it is unsuitable for a tree of this depth.
TEST(DeepTrees, EveryOperationCopes) {
  const int depth = 200000;
  std::string text = deep_text(depth);
  NodePtr t(string_to_node(text));
  ASSERT_TRUE(t);
  EXPECT_EQ(node_to_string(t.get()), text);
  EXPECT_EQ(tree_strlen(0, t.get()), text.size());
  NodePtr copy(copy_nodes(t.get(), true, true));
  EXPECT_EQ(node_to_string(copy.get()), text);
  // The counter is global and traverse_nodes only adds to it, so it must be zeroed before an exact
  // count is expected.
  tlineno = 0;
  EXPECT_TRUE(traverse_nodes(copy.get(), [](NODE) { return true; }));
  EXPECT_EQ(tlineno, depth);
  EXPECT_EQ(written(t.get(), 0, false, true, true), text);
  // Freed through the owners at the end of the test.
}

TEST(Copies, KidsAndSiblings) {
  NodePtr t = tree("0 A\n1 B x\n2 C\n1 D\n0 E\n1 F\n");
  NodePtr all(copy_nodes(t.get(), true, true));
  EXPECT_EQ(node_to_string(all.get()), "0 A\n1 B x\n2 C\n1 D\n0 E\n1 F\n");
  // Parent links in the copy must lead to copied nodes, not back into the source tree.
  EXPECT_TRUE(parents_ok(all.get(), nullptr));
  NodePtr kids(copy_nodes(t.get(), true, false));
  EXPECT_EQ(node_to_string(kids.get()), "0 A\n1 B x\n2 C\n1 D\n");
  NodePtr sibs(copy_nodes(t.get(), false, true));
  EXPECT_EQ(node_to_string(sibs.get()), "0 A\n0 E\n");
  NodePtr inner(copy_nodes(t->n_child, true, false));  // a copy's top has no parent
  EXPECT_EQ(inner->n_parent, nullptr);
  EXPECT_EQ(inner->n_child->n_parent, inner.get());
  EXPECT_EQ(copy_nodes(nullptr, true, true), nullptr);
  NodePtr one(copy_node(t->n_child));
  EXPECT_EQ(one->n_val, "x");
  EXPECT_TRUE(!one->n_child && !one->n_sibling && !one->n_parent);
}

TEST(Traverse, PreOrderAndStop) {
  NodePtr t = tree("0 A\n1 B\n2 C\n1 D\n0 E\n");
  std::string seen;
  tlineno = 0;
  EXPECT_TRUE(traverse_nodes(t.get(), [&](NODE n) {
    seen += n->n_tag;
    return true;
  }));
  EXPECT_EQ(seen, "ABCDE");
  EXPECT_EQ(tlineno, 5);
  seen.clear();
  EXPECT_FALSE(traverse_nodes(t.get(), [&](NODE n) {
    seen += n->n_tag;
    return n->n_tag != "C";
  }));
  EXPECT_EQ(seen, "ABC");
  // The second walk starts from the 5 left by the first and adds 3, so the node whose callback
  // returns false is counted too.
  EXPECT_EQ(tlineno, 8);
}

TEST(Utilities, FindNodeAndTag) {
  NodePtr t = tree("0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I2@\n1 NOTE\n1 CHIL @I3@\n");
  NODE last = t.get();
  // The last argument receives the sibling before the match, here HUSB. It is null when the match
  // is the first child or nothing is found, and passing null for it is allowed.
  EXPECT_EQ(find_node(t.get(), "CHIL", nullptr, &last), t->n_child->n_sibling);
  EXPECT_EQ(last, t->n_child);
  EXPECT_EQ(find_node(t.get(), "CHIL", "@I3@", &last)->n_val, "@I3@");
  EXPECT_EQ(last->n_tag, "NOTE");
  EXPECT_EQ(find_node(t.get(), nullptr, "@I1@", &last), t->n_child);
  EXPECT_EQ(last, nullptr);
  last = t.get();
  EXPECT_EQ(find_node(t.get(), nullptr, nullptr, &last), nullptr);
  EXPECT_EQ(last, nullptr);
  EXPECT_EQ(find_node(t.get(), "NOTE", "", nullptr), nullptr);  // no value never matches
  EXPECT_EQ(find_node(nullptr, "CHIL", nullptr, nullptr), nullptr);
  EXPECT_EQ(find_tag(t->n_child, "NOTE")->n_tag, "NOTE");
  EXPECT_EQ(find_tag(t->n_child, "WIFE"), nullptr);
  EXPECT_EQ(node_list_length(t->n_child), 4);
  EXPECT_EQ(node_list_length(nullptr), 0);
}

TEST(Utilities, SexCodes) {
  struct {
    const char* text;
    int sex;
  } cases[] = {{"1 SEX M", 1}, {"1 SEX F", 2}, {"1 SEX m", 3},
               {"1 SEX MALE", 3}, {"1 SEX", 3}, {"1 SEX U", 3}};
  // Only the exact values M and F give 1 and 2. Lower case, longer words, a missing value and a
  // null node all give 3.
  for (const auto& c : cases) EXPECT_EQ(val_to_sex(tree(c.text).get()), c.sex) << c.text;
  EXPECT_EQ(val_to_sex(nullptr), 3);
}

TEST(Utilities, FullValue) {
  struct {
    const char* text;
    std::optional<std::string> value;
  } cases[] = {
      {"1 NOTE abc\n2 CONT def\n2 CONT\n", "abc\ndef\n"},
      {"1 NOTE abc\n2 CONT def\n", "abc\ndef"},
      {"1 NOTE\n2 CONT x\n", "x"},
      {"1 NOTE abc\n2 SOUR s\n2 CONT def\n", "abc"},
      {"1 NOTE\n2 SOUR s\n", std::nullopt},
      {"1 NOTE\n2 CONT\n", ""},
      {"1 NOTE solo\n", "solo"},
  };
  // Only the CONT lines that come first among the children are joined, so a SOUR ahead of them
  // ends the value. A node with neither a value nor a leading CONT gives nullopt, which differs
  // from the empty string given by a single empty CONT.
  for (const auto& c : cases) EXPECT_EQ(full_value(tree(c.text).get()), c.value) << c.text;
  EXPECT_EQ(full_value(nullptr), std::nullopt);
}

TEST(Utilities, AtSigns) {
  EXPECT_EQ(rmvat("@F12@"), "F12");
  EXPECT_EQ(addat("F12"), "@F12@");
  EXPECT_EQ(rmvat("@"), "");
  EXPECT_EQ(rmvat(""), "");
  std::string long_key(300, 'k');
  EXPECT_EQ(rmvat(addat(long_key)), long_key);
  // xref_is(x, k) is rmvat(x) == k.
  for (std::string_view x : {"@F12@", "@F1@", "@F123@", "F12", "@", "", "@@"})
    for (std::string_view k : {"F12", "", "F1"}) EXPECT_EQ(xref_is(x, k), rmvat(x) == k) << x << " " << k;
}

// Storing records ------------------------------------------------------

struct StderrPort : StdioPort {
  // Death tests match their pattern against the child's stderr only, so text the port would put on
  // stdout is redirected there. It is written by length because a string_view need not end in a
  // null.
  void stdout_text(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
};

TEST(Storing, RecordTextUnderItsKey) {
  ScratchDb db;
  ASSERT_TRUE(db.ok());
  NodePtr t = tree("0 @I7@ INDI\n1 NAME A /B/\n");
  // The record is stored under its xref without the at signs, so @I7@ is fetched as I7. Storing it
  // again through othr_to_dbase is accepted for an INDI record and leaves the same text.
  indi_to_dbase(t.get());
  othr_to_dbase(t.get());
  EXPECT_EQ(retrieve_record("I7"), "0 @I7@ INDI\n1 NAME A /B/\n");
  NodePtr f = tree("0 @S3@ SOUR\n");
  sour_to_dbase(f.get());
  EXPECT_EQ(retrieve_record("S3"), "0 @S3@ SOUR\n");
}

TEST(StoringDeathTest, Misuse) {
  static StderrPort port;
  struct {
    const char* text;  // null for no tree
    void (*store)(NODE);
  } cases[] = {
      {"0 @F1@ FAM\n", indi_to_dbase},         // a record of another kind
      {nullptr, fam_to_dbase},                  // no tree
      {"0 FAM\n", fam_to_dbase},                // no key
      {"0 @F12345678@ FAM\n", fam_to_dbase},    // a key longer than the store keeps
  };
  for (const auto& c : cases) {
    // The statement runs in a child process, so the port set there does not carry over to the
    // parent or to later cases. With null text no parsing happens and the store function itself
    // receives a null node.
    EXPECT_DEATH(
        {
          set_user_port(&port);
          ScratchDb db;
          NodePtr t(c.text ? string_to_node(std::string(c.text)) : nullptr);
          c.store(t.get());
        },
        "FATAL: node_write.cpp: line [0-9]+")
        << (c.text ? c.text : "no tree");
  }
}

}  // namespace
