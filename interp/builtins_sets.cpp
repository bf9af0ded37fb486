// Builtins of the report language: sets of persons and their GEDCOM output.
//
// A set is a sequence of persons (gedlib/indiseq.h), each with a value of
// the program's. The builtins evaluate their set first; nothing for a set
// gives nothing, without an error.
#include <string>

#include "gedlib/gen_gedcom.h"
#include "gedlib/indiseq.h"
#include "gedlib/node.h"
#include "gedlib/relatives.h"
#include "interp/builtins.h"
#include "interp/builtins_util.h"
#include "interp/output.h"

namespace {

// The set of argument i (null for nothing), kept by held while it is used.
bool set_arg(Call& c, int i, Value& held, INDISEQ* out) {
  if (!c.set(i, held)) return false;
  *out = held.is_none() ? nullptr : held.as_set();
  return true;
}

// A builtin that changes its set in place.
Value in_place(Call& c, void (*op)(INDISEQ)) {
  Value held;
  INDISEQ seq;
  if (!set_arg(c, 0, held, &seq)) return c.fail();
  op(seq);
  return Value();
}

// A builtin that makes a new set from one.
Value derived(Call& c, IndiseqPtr (*op)(INDISEQ)) {
  Value held;
  INDISEQ seq;
  if (!set_arg(c, 0, held, &seq)) return c.fail();
  return seq ? Value::set(op(seq)) : Value();
}

// A builtin that makes a new set from two.
Value combined(Call& c, IndiseqPtr (*op)(INDISEQ, INDISEQ)) {
  Value ha, hb;
  INDISEQ a, b;
  if (!set_arg(c, 0, ha, &a) || !set_arg(c, 1, hb, &b)) return c.fail();
  return a && b ? Value::set(op(a, b)) : Value();
}

IndiseqPtr siblings_and_selves(INDISEQ seq) { return sibling_indiseq(seq, true); }

}  // namespace

namespace bi {

Value __indiset(Call& c) {
  if (!c.variable(0)) return c.fail();
  c.assign(0, Value::set(create_indiseq()));
  return Value();
}

// addtoset(set, indi, value): the person with the value, unless the person
// is in the set already (whose value then stays).
Value __addtoset(Call& c) {
  Value held, v;
  INDISEQ seq;
  CacheRef indi;
  if (!set_arg(c, 0, held, &seq) || !c.person(1, indi) || !c.value(2, v)) return c.fail();
  NODE root = tree_of(indi);
  if (!seq || !root || in_indiseq(seq, indi.key())) return Value();
  NODE name = find_tag(root->n_child, "NAME");
  append_indiseq(seq, indi.key(), name ? name->n_val : std::string(), to_seq_value(v), true);
  return Value();
}

// deletefromset(set, indi, all): the first element of the person, or all
// of them.
Value __deletefromset(Call& c) {
  Value held;
  INDISEQ seq;
  CacheRef indi;
  bool all;
  if (!set_arg(c, 0, held, &seq) || !c.person(1, indi) || !truth_arg(c, 2, &all)) return c.fail();
  if (!seq || !indi) return Value();
  while (delete_indiseq(seq, indi.key(), "", 0) && all) {
  }
  return Value();
}

Value __lengthset(Call& c) {
  Value held;
  INDISEQ seq;
  if (!set_arg(c, 0, held, &seq)) return c.fail();
  return seq ? Value::integer(seq->is_size()) : Value();
}

Value __namesort(Call& c) { return in_place(c, namesort_indiseq); }
Value __keysort(Call& c) { return in_place(c, keysort_indiseq); }
Value __valuesort(Call& c) { return in_place(c, valuesort_indiseq); }

// uniqueset(set): the set itself, without repeated persons.
Value __uniqueset(Call& c) {
  Value v;
  if (!c.set(0, v)) return c.fail();
  if (!v.is_none()) unique_indiseq(v.as_set());
  return v;
}

Value __union(Call& c) { return combined(c, union_indiseq); }
Value __intersect(Call& c) { return combined(c, intersect_indiseq); }
Value __difference(Call& c) { return combined(c, difference_indiseq); }

Value __parentset(Call& c) { return derived(c, parent_indiseq); }
Value __childset(Call& c) { return derived(c, child_indiseq); }
Value __spouseset(Call& c) { return derived(c, spouse_indiseq); }
Value __siblingset(Call& c) { return derived(c, siblings_and_selves); }
Value __ancestorset(Call& c) { return derived(c, ancestor_indiseq); }
Value __descendentset(Call& c) { return derived(c, descendent_indiseq); }

// genindiset(name, var): the persons a name search finds, sorted by name,
// or nothing when it finds none.
Value __genindiset(Call& c) {
  Value name;
  if (!c.text(0, name) || !c.variable(1)) return c.fail();
  if (name.as_text().empty()) return Value();
  c.assign(1, Value::set(name_to_indiseq(name.as_text())));
  return Value();
}

Value __gengedcom(Call& c) {
  Value held;
  INDISEQ seq;
  if (!set_arg(c, 0, held, &seq)) return c.fail();
  gen_gedcom(seq, [](std::string_view text) { poutput(text); });
  return Value();
}

}  // namespace bi
