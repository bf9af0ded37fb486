// Builtins of the report language: values, arithmetic, comparison, logic, texts and the shell.
#include <cstdint>
#include <string>

#include "interp/builtins.h"
#include "interp/fast_ops.h"
#include "support/session.h"
#include "support/user_port.h"

namespace {

// 32-bit arithmetic that wraps around, without overflow in C++.
std::int32_t wrap(std::uint32_t v) { return static_cast<std::int32_t>(v); }
std::int32_t add32(std::int32_t a, std::int32_t b) {
  return wrap(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// A builtin that the evaluator also calls directly (interp/fast_ops.h).
Value through(Call& c, EvalFn fn) {
  Value out;
  if (!fn(c.node(), c.frame(), out)) return c.fail();
  return out;
}

}  // namespace

namespace bi {

Value __add(Call& c) { return through(c, fast_add); }

Value __sub(Call& c) { return through(c, fast_sub); }

Value __incr(Call& c) {
  if (!c.variable(0)) return c.fail();
  std::int32_t v;
  if (!c.integer(0, v)) return c.fail();
  c.assign(0, Value::integer(add32(v, 1)));
  return Value();
}

Value __eq(Call& c) { return through(c, fast_eq); }

Value __ne(Call& c) { return through(c, fast_ne); }

Value __lt(Call& c) { return through(c, fast_lt); }

Value __d(Call& c) {
  std::int32_t n;
  if (!c.integer(0, n)) return c.fail();
  return Value::text(std::to_string(n));
}

Value __set(Call& c) {
  Value v;
  if (!c.variable(0)) return c.fail();
  if (!c.value(1, v)) return c.fail();
  c.assign(0, std::move(v));
  return Value();
}

Value __print(Call& c) {
  for (int i = 0; i < c.nargs(); ++i) {
    Value v;
    if (!c.text(i, v)) return c.fail();
    if (!v.is_none()) stdout_printf("%.*s", static_cast<int>(v.as_text().size()), v.as_text().data());
  }
  return Value();
}

// nl, sp and qt give one shared text each, as the same text every time.
Value __nl(Call&) {
  static const Value text = Value::text("\n");
  return text;
}

Value __space(Call&) {
  static const Value text = Value::text(" ");
  return text;
}

Value __qt(Call&) {
  static const Value text = Value::text("\"");
  return text;
}

Value __concat(Call& c) {
  std::string s;
  for (int i = 0; i < c.nargs(); ++i) {
    Value v;
    if (!c.text(i, v)) return c.fail();
    s += v.as_text();
  }
  return Value::text(std::move(s));
}

Value __version(Call&) { return Value::text(version); }

Value __system(Call& c) {
  Value cmd;
  if (!c.text(0, cmd)) return c.fail();
  if (!cmd.as_text().empty()) run_command(std::string(cmd.as_text()));
  return Value();
}

KL_NOT_BUILT(__alpha)
KL_NOT_BUILT(__and)
KL_NOT_BUILT(__capitalize)
KL_NOT_BUILT(__card)
KL_NOT_BUILT(__copyfile)
KL_NOT_BUILT(__decr)
KL_NOT_BUILT(__div)
KL_NOT_BUILT(__eqstr)
KL_NOT_BUILT(__exp)
KL_NOT_BUILT(__extracttokens)
Value __ge(Call& c) { return through(c, fast_ge); }
Value __gt(Call& c) { return through(c, fast_gt); }
KL_NOT_BUILT(__index)
Value __le(Call& c) { return through(c, fast_le); }
KL_NOT_BUILT(__lower)
KL_NOT_BUILT(__mod)
KL_NOT_BUILT(__mul)
KL_NOT_BUILT(__neg)
KL_NOT_BUILT(__not)
KL_NOT_BUILT(__or)
KL_NOT_BUILT(__ord)
KL_NOT_BUILT(__rjustify)
KL_NOT_BUILT(__roman)
KL_NOT_BUILT(__save)
KL_NOT_BUILT(__strcmp)
KL_NOT_BUILT(__strlen)
KL_NOT_BUILT(__strtoint)
KL_NOT_BUILT(__substring)
KL_NOT_BUILT(__trim)
KL_NOT_BUILT(__upper)

}  // namespace bi
