// Builtins of the report language: lists and tables.
#include "interp/builtins.h"

namespace bi {

Value __list(Call& c) {
  if (!c.variable(0)) return c.fail();
  c.assign(0, Value::new_list());
  return Value();
}

Value __table(Call& c) {
  if (!c.variable(0)) return c.fail();
  c.assign(0, Value::new_table());
  return Value();
}

// push and enqueue: x is added at the end of the walk (the last element).
Value __push(Call& c) {
  Value list, x;
  if (!c.list(0, list) || !c.value(1, x)) return c.fail();
  if (!list.is_none()) list.as_list().items.push(std::move(x));
  return Value();
}

Value __length(Call& c) {
  Value list;
  if (!c.list(0, list)) return c.fail();
  return Value::integer(list.is_none() ? 0 : list.as_list().items.length());
}

Value __insert(Call& c) {
  Value table, key, v;
  if (!c.table(0, table) || !c.text(1, key) || !c.value(2, v)) return c.fail();
  if (table.is_none() || key.is_none()) return Value();
  table.as_table().insert(key.as_text(), std::move(v));
  return Value();
}

Value __lookup(Call& c) {
  Value table, key;
  if (!c.table(0, table) || !c.text(1, key)) return c.fail();
  if (table.is_none() || key.is_none()) return Value();
  Value* v = table.as_table().find(key.as_text());
  return v ? *v : Value();
}

KL_NOT_BUILT(__dequeue)
KL_NOT_BUILT(__empty)
KL_NOT_BUILT(__getel)
KL_NOT_BUILT(__pop)
KL_NOT_BUILT(__requeue)
KL_NOT_BUILT(__setel)

}  // namespace bi
