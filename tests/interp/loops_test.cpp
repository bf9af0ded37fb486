// The loops over the database and over values: persons and families by
// key number, children, spouses and families of a person, sets, lists,
// notes, nodes and traversals; and values that stay valid while a program
// touches more records than the caches hold.
#include <string>
#include <vector>

#include "btree/btree.h"
#include "gedlib/cache.h"
#include "gedlib/indiseq.h"
#include "tests/gedlib/scratch_db.h"
#include "tests/interp/report_fixture.h"

namespace {

class Loops : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    ASSERT_TRUE(db.ok());
    init_caches();
  }
  void TearDown() override {
    close_caches();
    ReportTest::TearDown();
  }

  // Stores a record; '|' ends a line.
  static void put(std::string text) {
    for (char& c : text)
      if (c == '|') c = '\n';
    const std::size_t at = text.find('@');
    const std::size_t end = text.find('@', at + 1);
    ASSERT_TRUE(store_record(text.substr(at + 1, end - at - 1), text + "\n"));
  }

  // John Smith (I1, male) married Mary (I2) in F1 with children Ann (I3)
  // and Bob (I4), and is in F2 without a wife; I5 was deleted; I6 is
  // Mary's second husband in F3.
  void put_family() {
    put("0 @I1@ INDI|1 NAME John /Smith/|1 SEX M|1 NOTE First note|2 CONT goes on|1 BIRT|2 DATE 1900"
        "|1 NOTE Second|1 FAMS @F1@|1 FAMS @F2@");
    put("0 @I2@ INDI|1 NAME Mary /Jones/|1 SEX F|1 FAMS @F1@|1 FAMS @F3@");
    put("0 @I3@ INDI|1 NAME Ann /Smith/|1 SEX F|1 FAMC @F1@");
    put("0 @I4@ INDI|1 NAME Bob /Smith/|1 SEX M|1 FAMC @F1@");
    ASSERT_TRUE(store_record("I5", "DELE\n"));
    put("0 @I6@ INDI|1 NAME Carl /Brown/|1 SEX M|1 FAMS @F3@");
    put("0 @F1@ FAM|1 HUSB @I1@|1 WIFE @I2@|1 CHIL @I3@|1 CHIL @I4@");
    put("0 @F2@ FAM|1 HUSB @I1@");
    put("0 @F3@ FAM|1 HUSB @I6@|1 WIFE @I2@");
  }

  bool run_with(std::string_view text, std::vector<Value> args) {
    write("prog", text);
    return interp_program("main", args, {"prog"});
  }

  ScratchDb db;
};

TEST_F(Loops, ForindiAndForfam) {
  put_family();
  EXPECT_TRUE(run("proc main() { forindi(i, n) { d(n) \":\" name(i, 0) \";\" } }")) << shown();
  EXPECT_EQ(output(), "1:John Smith;2:Mary Jones;3:Ann Smith;4:Bob Smith;6:Carl Brown;");
  EXPECT_TRUE(run("proc main() { forfam(f, n) { d(n) children(f, c, k) { \"-\" d(k) } \" \" } }")) << shown();
  EXPECT_EQ(output(), "1-1-2 2 3 ");
}

// A database of several blocks: the loops give every record in key order
// whatever the cache holds of them (on the direct list, remembered by key,
// or held by a value after the cache let it go), pass over deleted
// records and records of other kinds, and stop at the first number
// without a record.
TEST_F(Loops, ForindiAndForfamOverManyBlocks) {
  remove_cache(indicache);
  indicache = create_cache(4, 100, "INDI");
  std::string persons, families;
  for (int n = 1; n <= 700; ++n) {
    const std::string k = std::to_string(n);
    if (n == 70)
      ASSERT_TRUE(store_record("I70", "DELE\n"));
    else if (n == 150)
      put("0 @I150@ FAM|1 HUSB @I1@");
    else if (n == 151)
      ASSERT_TRUE(store_record("I151", "0 @I9@ INDI\n1 NAME Stray /One/\n"));
    else if (n != 601)
      put("0 @I" + k + "@ INDI|1 NAME G" + k + " /S/");
    if (n <= 600 && n != 70 && n != 150 && n != 151) persons += "I" + k + "=G" + k + " S;";
    if (n <= 300) {
      const std::string h = n == 70 || n == 150 || n == 151 ? "I1" : "I" + k;
      put("0 @F" + k + "@ FAM|1 HUSB @" + h + "@");
      families += "F" + k + "=" + h + ";";
    }
  }
  // early is let go by the cache in the first walk and held by its value
  // when the second meets it; I66 is remembered by key, I68 on the direct
  // list when the second walk reaches them.
  const std::string walk = "forindi(p, n) { if (eq(n, 67)) { set(z, indi(\"I68\")) } key(p) \"=\" name(p) \";\" } \"|\"";
  EXPECT_TRUE(run("proc main() { set(early, indi(\"I100\")) " + walk + " set(x, name(indi(\"I66\"))) " + walk +
                  " forfam(f, n) { key(f) \"=\" key(husband(f)) \";\" } \"|\" name(early) }"))
      << shown();
  EXPECT_EQ(output(), persons + "|" + persons + "|" + families + "|G100 S");
}

TEST_F(Loops, ForindiStopsAtTheFirstNumberNeverUsed) {
  put("0 @I1@ INDI|1 NAME A /B/");
  put("0 @I2@ INDI|1 NAME C /D/");
  put("0 @I4@ INDI|1 NAME E /F/");
  EXPECT_TRUE(run("proc main() { forindi(i, n) { d(n) } forfam(f, n) { \"none\" } }"));
  EXPECT_EQ(output(), "12");
}

TEST_F(Loops, RelativesOfAPerson) {
  put_family();
  EXPECT_TRUE(run("proc main() { set(j, indi(\"I1\")) set(m, indi(\"@I2@\"))"
                  " spouses(j, s, f, n) { d(n) name(s) } \"|\""
                  " families(j, f, s, n) { d(n) if (s) { name(s, 0) } else { \"alone\" } } \"|\""
                  " spouses(m, s, f, n) { d(n) name(s, 0) } \"|\""
                  " children(f, c, n) { \"after\" } }"))
      << shown();
  // John's second family has no wife: spouses passes it over, families
  // not. The loop variables keep their last values.
  EXPECT_EQ(output(), "1Mary JONES|1Mary Jones2alone|1John Smith2Carl Brown|");
  // Nothing and the other kind of record give no iteration.
  EXPECT_TRUE(run("proc main() { children(undefined, c, n) { \"x\" } children(indi(\"1\"), c, n) { \"y\" }"
                  " spouses(undefined, s, f, n) { \"z\" } \"done\" }"))
      << shown();
  EXPECT_EQ(output(), "done");
}

TEST_F(Loops, ForindisetWalksWhatTheSetHeldAtTheStart) {
  put_family();
  IndiseqPtr seq = create_indiseq();
  append_indiseq(seq.get(), "I3", "", SeqValue(7), true);
  append_indiseq(seq.get(), "I1", "", to_seq_value(Value::text("t")), true);
  Value set = Value::set(std::move(seq));
  INDISEQ held = set.as_set();
  EXPECT_TRUE(run_with("proc main(s) { forindiset(s, i, v, n) { d(n) name(i, 0) \"=\""
                       " if (eq(n, 1)) { d(v) } else { v } \";\" } }",
                       {set}))
      << shown();
  EXPECT_EQ(output(), "1Ann Smith=7;2John Smith=t;");
  EXPECT_EQ(held->is_size(), 2);
  // A body that changes the set (deletes the person at hand and the next
  // one, adds others, gives a person a new value, sorts) walks what the set
  // held at the start, with the values it had; the set keeps the changes.
  std::remove(out_path().c_str());
  EXPECT_TRUE(run_with("proc main(s) { forindiset(s, i, v, n) { key(i) \"=\" if (eq(n, 1)) { d(v) } else { v } \";\""
                       " deletefromset(s, i, 1) deletefromset(s, indi(\"I1\"), 1) addtoset(s, indi(\"I4\"), d(n))"
                       " addtoset(s, indi(\"I2\"), \"new\") namesort(s) }"
                       " forindiset(s, i, v, n) { key(i) \"=\" v \";\" } }",
                       {set}))
      << shown();
  EXPECT_EQ(output(), "I3=7;I1=t;I2=new;I4=1;");
  EXPECT_EQ(held->is_size(), 2);
  EXPECT_FALSE(run_with("proc main(s) { forindiset(undefined, i, v, n) { v } }", {set}));
  EXPECT_EQ(shown().substr(shown().rfind("Error: file \"prog\": line 1: the")),
            "Error: file \"prog\": line 1: the forindiset loop needs a set, not nothing.\n"
            "Error: file \"prog\": line 1: in indiset loop\n");
}

TEST_F(Loops, NotesNodesAndTraversal) {
  put_family();
  CacheRef john(key_to_indi_cacheel("I1"));
  Value root = Value::tree_node(john.node(), john);
  EXPECT_TRUE(run_with("proc main(r) { fornotes(r, t) { t \";\" } }", {root})) << shown();
  EXPECT_EQ(output(), "First note\ngoes on;Second;");
  EXPECT_TRUE(run_with("proc main(r) { set(k, 0) fornodes(r, s) { incr(k) } d(k)"
                       " set(k, 0) traverse(r, s, l) { incr(k) set(deepest, add(l, 0)) } \" \" d(k) }",
                       {root}))
      << shown();
  // Seven lines under the root; the traversal visits the root and its ten
  // lines.
  EXPECT_EQ(output(), "7 10");
}

TEST_F(Loops, TraverseOfAnyDepth) {
  // A tree of the run, each line the only child of the one before.
  NODE root = create_node("", "ROOT", "", nullptr);
  NODE at = root;
  for (int i = 0; i < 200000; ++i) {
    NODE kid = create_node("", "DEEP", "", at);
    at->n_child = kid;
    at = kid;
  }
  adopt_tree(root);
  EXPECT_TRUE(run_with("proc main(r) { set(k, 0) traverse(r, s, l) { incr(k) set(deepest, l) } d(k) \" \" d(deepest) }",
                       {Value::run_node(root)}))
      << shown();
  EXPECT_EQ(output(), "200001 200000");
}

TEST_F(Loops, ForlistVisitsTheListAsItIsNow) {
  EXPECT_TRUE(run("proc main() { list(l) enqueue(l, \"a\") enqueue(l, \"b\")"
                  " forlist(l, e, n) { d(n) e if (eq(n, 1)) { enqueue(l, \"c\") } } }"))
      << shown();
  EXPECT_EQ(output(), "1a2b3c");
}

TEST_F(Loops, ValuesOutliveTheCache) {
  // More persons than the cache keeps trees (300) and keys (3000) for.
  put("0 @I1@ INDI|1 NAME First /Person/|1 NOTE kept");
  for (int i = 2; i <= 3400; ++i)
    put("0 @I" + std::to_string(i) + "@ INDI|1 NAME P" + std::to_string(i) + " /Q/");
  CacheRef first(key_to_indi_cacheel("I1"));
  Value root = Value::tree_node(first.node(), first);
  EXPECT_TRUE(run_with("proc main(r) { set(p, indi(\"I1\")) list(all)"
                       " forindi(i, n) { enqueue(all, i) }"
                       " name(p, 0) \";\" fornotes(r, t) { t } \";\" d(length(all)) }",
                       {root}))
      << shown();
  EXPECT_EQ(output(), "First Person;kept;3400");
}

// A walk over every person lets go of the records it brought in as it
// passes them, unless the program holds on to one (the person, or a node
// of its tree): the cache is left with no more than it had, and every
// record held is still there to read.
TEST_F(Loops, AWalkLetsGoOfTheRecordsItPasses) {
  for (int i = 1; i <= 3400; ++i)
    put("0 @I" + std::to_string(i) + "@ INDI|1 NAME P" + std::to_string(i) + " /Q/|1 BIRT|2 DATE " +
        std::to_string(1000 + i));
  EXPECT_TRUE(run("proc main() { set(seen, indi(\"I2000\")) list(some)"
                  " forindi(p, n) { if (eq(0, mod(n, 1000))) { enqueue(some, p) }"
                  " if (eq(n, 2500)) { set(b, birth(p)) } if (eq(n, 3000)) { set(q, p) set(p, 0) } }"
                  " forlist(some, p, n) { name(p) \";\" } date(b) \";\" name(q) \";\" name(seen) }"))
      << shown();
  EXPECT_EQ(output(), "P1000 Q;P2000 Q;P3000 Q;3500;P3000 Q;P2000 Q");
  // The first records the walk looked up one by one, the one the program
  // looked up, the last one, and those held until the program ended.
  EXPECT_LT(indicache->c_data.size(), 100u);
  EXPECT_LT(indicache->c_sizedir + indicache->c_sizeind, 100);
}

}  // namespace
