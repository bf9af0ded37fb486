// Builtins of the report language: lists and tables.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "interp/builtins.h"
#include "interp/builtins_util.h"
#include "interp/fast_ops.h"
#include "support/messages.h"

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
Value __push(Call& c) { return through(c, fast_push); }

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

// requeue: x is added at the start of the walk, becoming element 1.
Value __requeue(Call& c) {
  Value list, x;
  if (!c.list(0, list) || !c.value(1, x)) return c.fail();
  if (!list.is_none()) list.as_list().items.back(std::move(x));
  return Value();
}

// pop: the last element pushed or enqueued; dequeue: element 1.
Value __pop(Call& c) {
  Value list;
  if (!c.list(0, list)) return c.fail();
  return list.is_none() ? Value() : list.as_list().items.pop();
}

Value __dequeue(Call& c) {
  Value list;
  if (!c.list(0, list)) return c.fail();
  return list.is_none() ? Value() : list.as_list().items.dequeue();
}

Value __empty(Call& c) {
  Value list;
  if (!c.list(0, list)) return c.fail();
  return Value::boolean(!list.is_none() && list.as_list().items.empty());
}

// getel(list, n): element n, the list first lengthened with nothing up to
// n elements; for n < 1 the last element.
Value __getel(Call& c) { return through(c, fast_getel); }

Value __setel(Call& c) {
  Value list, x;
  std::int32_t n;
  if (!c.list(0, list) || !c.integer(1, n) || !c.value(2, x) || !within_reach(c.node(), list, n))
    return c.fail();
  if (!list.is_none() && n >= 1) list.as_list().items.set(n, std::move(x));
  return Value();
}

// sort(list): puts the elements in order in place, texts in byte order
// (the order of strcmp) or integers by value. A list of anything else, or
// of both, is an error.
Value __sort(Call& c) {
  Value list;
  if (!c.list(0, list)) return c.fail();
  if (list.is_none()) return Value();
  List<Value>& items = list.as_list().items;
  if (items.empty()) return Value();
  const Kind kind = items[0].kind();
  for (int i = 0; i < items.length(); ++i) {
    Kind k = items[i].kind();
    if (k != kind || (k != Kind::text && k != Kind::integer)) return c.fail(srtkind, i + 1, kind_name(k));
  }
  const std::size_t n = static_cast<std::size_t>(items.length());
  if (kind == Kind::integer) {
    std::vector<std::int32_t> ints;
    ints.reserve(n);
    for (const Value& x : items) ints.push_back(x.as_int());
    std::sort(ints.begin(), ints.end());
    std::size_t i = 0;
    for (Value& x : items) x = Value::integer(ints[i++]);
    return Value();
  }
  // Texts are sorted as small entries that view them, each with the text's
  // first eight bytes as a number in the same order, so that most
  // comparisons need neither the text nor a call; the values are then put
  // in their new places.
  struct Entry {
    std::uint64_t head;
    std::string_view text;
    std::size_t at;
  };
  std::vector<Entry> entries;
  entries.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string_view t = items[static_cast<int>(i)].as_text();
    std::uint64_t head = 0;
    for (std::size_t k = 0; k < 8; ++k)
      head = head << 8 | (k < t.size() ? static_cast<unsigned char>(t[k]) : 0u);
    entries.push_back({head, t, i});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.head != b.head) return a.head < b.head;
    return a.text < b.text;
  });
  std::vector<Value> sorted;
  sorted.reserve(n);
  for (const Entry& e : entries) sorted.push_back(std::move(items[static_cast<int>(e.at)]));
  std::size_t i = 0;
  for (Value& x : items) x = std::move(sorted[i++]);
  return Value();
}

}  // namespace bi
