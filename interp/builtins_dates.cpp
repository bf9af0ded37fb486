// Builtins of the report language: dates and date formats.
#include <cstdint>
#include <optional>
#include <string>

#include "gedlib/nav.h"
#include "gedlib/node.h"
#include "gedlib/translat.h"
#include "interp/builtins.h"
#include "interp/builtins_util.h"
#include "interp/dates.h"
#include "support/messages.h"

namespace {

// The value of the event's first DATE line; nullopt without one (or with
// an empty one).
std::optional<std::string_view> date_value(NODE event) {
  NODE date = event ? find_tag(event->n_child, "DATE") : nullptr;
  if (!date || date->n_val.empty()) return std::nullopt;
  return std::string_view(date->n_val);
}

Value text_or_none(std::optional<std::string> s) { return s ? Value::text(whole_chars(std::move(*s))) : Value(); }

// dayformat, monthformat and dateformat.
Value set_code(Call& c, void (*set)(int)) {
  std::int32_t n;
  if (!c.integer(0, n)) return c.fail();
  set(n);
  return Value();
}

}  // namespace

namespace bi {

// date(event): the value of the first DATE line, through the report table.
Value __date(Call& c) {
  Value held;
  NODE ev;
  if (!event_arg(c, 0, held, &ev)) return c.fail();
  return ev ? text_or_none(event_to_date(ev, tran_tables[MINRP].get(), false)) : Value();
}

// year(event): the year of the first DATE line.
Value __year(Call& c) {
  Value held;
  NODE ev;
  if (!event_arg(c, 0, held, &ev)) return c.fail();
  // A year is three or four digits, whole characters already.
  std::optional<std::string_view> y = ev ? event_year(ev) : std::nullopt;
  return y ? Value::text(*y) : Value();
}

// stddate(event): the first DATE line's value under the format codes.
Value __stddate(Call& c) {
  Value held;
  NODE ev;
  if (!event_arg(c, 0, held, &ev)) return c.fail();
  std::optional<std::string_view> date = date_value(ev);
  if (!date) return Value();
  const DateCodes& k = date_codes();
  return Value::text(format_date(*date, k.day, k.month, 1, k.date));
}

Value __dayformat(Call& c) { return set_code(c, set_day_code); }
Value __monthformat(Call& c) { return set_code(c, set_month_code); }
Value __dateformat(Call& c) { return set_code(c, set_date_code); }

// extractdate(node, day, month, year): the numbers of a DATE line's value
// (or of an event's first DATE line), 0 for a part not found.
Value __extractdate(Call& c) {
  Value held;
  NODE node;
  if (!node_arg(c, 0, held, &node) || !c.variable(1) || !c.variable(2) || !c.variable(3)) return c.fail();
  if (!node) return c.fail(nulnod, 1, c.name());
  std::string_view text;
  if (node->n_tag == "DATE") text = node->n_val;
  else if (std::optional<std::string_view> d = date_value(node)) text = *d;
  const DateParts p = extract_date(text);
  c.assign(1, Value::integer(p.day));
  c.assign(2, Value::integer(p.month));
  c.assign(3, Value::integer(p.year));
  return Value();
}

// gettoday(): a new event whose DATE line holds today's date.
Value __gettoday(Call&) {
  NODE even = create_node("", "EVEN", "", nullptr);
  even->n_child = create_node("", "DATE", get_date(), even);
  return own_chain(even);
}

}  // namespace bi
