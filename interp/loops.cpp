// The loops of the report language. Each binds its variables in the
// current locals (insert_local) and runs its body by the rules of
// loop_stops. Loops over relatives take the keys they walk before the first
// iteration and fetch each record when its turn comes, so no loop keeps a
// tree that a lookup in its body could drop; loops over nodes and lists
// hold the value they walk for the whole loop.
#include <optional>
#include <string>
#include <vector>

#include "gedlib/cache.h"
#include "gedlib/nav.h"
#include "gedlib/node.h"
#include "interp/loops.h"
#include "interp/records.h"
#include "support/messages.h"

namespace {

// Evaluates a loop's expression, which must be of kind k; nothing is
// allowed when none_ok. False (with the message shown) otherwise.
bool loop_value(INTERP node, const char* loop, Frame& fr, Kind k, bool none_ok, Value& v) {
  if (!evaluate(node->i_expr, fr, v)) return false;
  if (v.is(k) || (none_ok && v.is_none())) return true;
  run_error(node, lopknd, loop, kind_name(k), kind_name(v.kind()));
  return false;
}

// The tree of a person or family value; null for nothing, for a record of
// the other kind, and for a record no longer in the cache.
NODE record_tree(const Value& v, Kind k) { return v.is(k) ? v.as_record().node() : nullptr; }

// A person or family value, by a kind check that lets the other record
// kind and nothing through as no iteration.
bool record_loop_value(INTERP node, const char* loop, Frame& fr, Kind k, Kind other, Value& v) {
  if (!evaluate(node->i_expr, fr, v)) return false;
  if (v.is(k) || v.is(other) || v.is_none()) return true;
  run_error(node, lopknd, loop, kind_name(k), kind_name(v.kind()));
  return false;
}

// The spouse a person has in a family: the wife when the person is male,
// else the husband; a null handle when the family has none.
CacheRef spouse_in(const CacheRef& fam, bool male) {
  std::string key = first_link_key(fam.node(), male ? "WIFE" : "HUSB");
  return key.empty() ? CacheRef() : CacheRef(key_to_indi_cacheel(key));
}

bool is_male(NODE indi) { return val_to_sex(find_tag(indi->n_child, "SEX")) == 1; }

// spouses and families: the families in which the person is a spouse.
Code spouse_loop(INTERP node, Frame& fr, Value& pval, const char* loop, bool skip_alone) {
  Value v;
  if (!record_loop_value(node, loop, fr, Kind::person, Kind::family, v)) return FAILED;
  NODE indi = record_tree(v, Kind::person);
  if (!indi) return OKAY;
  bool male = is_male(indi);
  std::vector<std::string> fams = link_run(indi, "FAMS");
  int n = 0;
  for (const std::string& key : fams) {
    CacheRef fam(key_to_fam_cacheel(key));
    CacheRef spouse = spouse_in(fam, male);
    if (skip_alone && !spouse) continue;
    insert_local(fr, node->i_var2, Value::person(std::move(spouse)));
    insert_local(fr, node->i_var3, Value::family(std::move(fam)));
    insert_local(fr, node->i_var4, Value::integer(++n));
    Code result;
    if (loop_stops(loop_body(node, fr, pval), &result)) return result;
  }
  return OKAY;
}

// forindi and forfam: key numbers 1, 2, ... up to the first without a
// record, passing over records that are not of the kind.
Code all_records(INTERP node, Frame& fr, Value& pval, CACHE cache, char letter, Kind kind) {
  KindWalk walk(cache, letter);
  CacheRef rec;
  int num;
  while (walk.next(&rec, &num)) {
    insert_local(fr, node->i_var2,
                 kind == Kind::person ? Value::person(std::move(rec)) : Value::family(std::move(rec)));
    walk.release_passed();
    insert_local(fr, node->i_var4, Value::integer(num));
    Code result;
    if (loop_stops(loop_body(node, fr, pval), &result)) return result;
  }
  return OKAY;
}

// fornotes and fornodes: the direct children of a node, taken before the
// first iteration; bind gives the loop variable's value for a child, or
// nothing to pass the child over.
template <class Bind>
Code child_loop(INTERP node, Frame& fr, Value& pval, const char* loop, Bind bind) {
  Value v;
  if (!loop_value(node, loop, fr, Kind::node, false, v)) return FAILED;
  std::vector<NODE> kids;
  for (NODE c = v.as_node()->n_child; c; c = c->n_sibling) kids.push_back(c);
  for (NODE kid : kids) {
    std::optional<Value> bound = bind(kid, v);
    if (!bound) continue;
    insert_local(fr, node->i_var2, std::move(*bound));
    Code result;
    if (loop_stops(loop_body(node, fr, pval), &result)) return result;
  }
  return OKAY;
}

}  // namespace

Code interp_children(INTERP node, Frame& fr, Value& pval) {
  Value v;
  if (!record_loop_value(node, "children", fr, Kind::family, Kind::person, v)) return FAILED;
  std::vector<std::string> kids = link_run(record_tree(v, Kind::family), "CHIL");
  int n = 0;
  for (const std::string& key : kids) {
    insert_local(fr, node->i_var2, Value::person(CacheRef(key_to_indi_cacheel(key))));
    insert_local(fr, node->i_var4, Value::integer(++n));
    Code result;
    if (loop_stops(loop_body(node, fr, pval), &result)) return result;
  }
  return OKAY;
}

Code interp_spouses(INTERP node, Frame& fr, Value& pval) {
  return spouse_loop(node, fr, pval, "spouses", true);
}

Code interp_families(INTERP node, Frame& fr, Value& pval) {
  return spouse_loop(node, fr, pval, "families", false);
}

Code interp_indisetloop(INTERP node, Frame& fr, Value& pval) {
  Value v;
  if (!loop_value(node, "forindiset", fr, Kind::set, false, v)) return FAILED;
  // The elements as they are now: the body may change the set.
  struct Element {
    std::string key;
    SeqValue val;
  };
  std::vector<Element> elements;
  INDISEQ seq = v.as_set();
  elements.reserve(static_cast<std::size_t>(seq->is_size()));
  for (int i = 0; i < seq->is_size(); ++i) elements.push_back({(*seq)[i].s_key, (*seq)[i].s_val});
  int n = 0;
  for (const Element& e : elements) {
    insert_local(fr, node->i_var2, Value::person(CacheRef(key_to_indi_cacheel(e.key))));
    insert_local(fr, node->i_var3, from_seq_value(e.val));
    insert_local(fr, node->i_var4, Value::integer(++n));
    Code result;
    if (loop_stops(loop_body(node, fr, pval), &result)) return result;
  }
  return OKAY;
}

Code interp_forindi(INTERP node, Frame& fr, Value& pval) {
  return all_records(node, fr, pval, indicache, 'I', Kind::person);
}

Code interp_forfam(INTERP node, Frame& fr, Value& pval) {
  return all_records(node, fr, pval, famcache, 'F', Kind::family);
}

Code interp_forlist(INTERP node, Frame& fr, Value& pval) {
  Value v;
  if (!loop_value(node, "forlist", fr, Kind::list, false, v)) return FAILED;
  ListObj& list = v.as_list();
  // By position, so that a body that changes the list ends the walk where
  // the list now ends.
  for (int i = 0; i < list.items.length(); ++i) {
    insert_local(fr, node->i_var2, list.items[i]);
    insert_local(fr, node->i_var4, Value::integer(i + 1));
    Code result;
    if (loop_stops(loop_body(node, fr, pval), &result)) return result;
  }
  return OKAY;
}

Code interp_fornotes(INTERP node, Frame& fr, Value& pval) {
  return child_loop(node, fr, pval, "fornotes", [](NODE kid, const Value&) -> std::optional<Value> {
    if (kid->n_tag != "NOTE") return std::nullopt;
    std::optional<std::string> text = full_value(kid);
    return text ? Value::text(std::move(*text)) : Value();
  });
}

Code interp_fornodes(INTERP node, Frame& fr, Value& pval) {
  return child_loop(node, fr, pval, "fornodes", [](NODE kid, const Value& v) -> std::optional<Value> {
    return Value::node_near(kid, v);
  });
}

Code interp_traverse(INTERP node, Frame& fr, Value& pval) {
  Value v;
  if (!loop_value(node, "traverse", fr, Kind::node, false, v)) return FAILED;
  // Pre-order from the node, on into its following siblings; one entry of
  // the stack for each level, as deep as the tree goes.
  std::vector<NODE> levels{v.as_node()};
  for (;;) {
    NODE cur = levels.back();
    insert_local(fr, node->i_var2, Value::node_near(cur, v));
    insert_local(fr, node->i_var3, Value::integer(static_cast<std::int32_t>(levels.size() - 1)));
    Code result;
    if (loop_stops(loop_body(node, fr, pval), &result)) return result;
    if (cur->n_child) {
      levels.push_back(cur->n_child);
      continue;
    }
    while (!levels.back()->n_sibling) {
      levels.pop_back();
      if (levels.empty()) return OKAY;
    }
    levels.back() = levels.back()->n_sibling;
  }
}
