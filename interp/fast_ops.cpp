#include "interp/fast_ops.h"

#include "interp/builtins.h"
#include "support/messages.h"

namespace {

// Argument i of node as an integer (nothing is 0); false after the error
// (the argument failed, or is of another kind).
inline bool int_arg(INTERP node, int i, Frame& fr, std::int32_t& out) {
  INTERP a = node->i_argv[static_cast<std::size_t>(i)];
  if (a->i_type == IICONS) {
    out = a->i_value.as_int();
    return true;
  }
  Value tmp;
  const Value* v;
  if (a->i_type == IIDENT) {
    v = &valueof_iden(fr, a->i_var2);
  } else {
    if (!evaluate(a, fr, tmp)) return false;
    v = &tmp;
  }
  if (v->is(Kind::integer) || v->is_none()) {
    out = v->as_int();
    return true;
  }
  run_error(node, argknd, i + 1, node->i_name->c_str(), kind_name(Kind::integer), kind_name(v->kind()));
  return false;
}

// Argument i of node into out, a variable or constant read in place;
// false when it fails.
inline bool arg_value(INTERP node, int i, Frame& fr, Value& out) {
  INTERP a = node->i_argv[static_cast<std::size_t>(i)];
  if (const Value* v = plain_value(fr, a)) {
    out = *v;
    return true;
  }
  return evaluate(a, fr, out);
}

// Argument i of node into out, which must then be of kind k or nothing;
// false after the error.
inline bool kind_arg(INTERP node, int i, Frame& fr, Kind k, Value& out) {
  if (!arg_value(node, i, fr, out)) return false;
  if (out.is(k) || out.is_none()) return true;
  run_error(node, argknd, i + 1, node->i_name->c_str(), kind_name(k), kind_name(out.kind()));
  return false;
}

inline bool two_texts(INTERP node, Frame& fr, Value& a, Value& b) {
  return kind_arg(node, 0, fr, Kind::text, a) && kind_arg(node, 1, fr, Kind::text, b);
}

// getel and setel lengthen a list to the element they name. Past this many
// elements (a quarter of a gigabyte of nothing) that is an error instead:
// an index in the thousands of millions would otherwise try to make that
// many elements. Lists made longer by push and enqueue are read as usual.
constexpr std::int32_t LIST_LENGTH_BOUND = 10'000'000;

inline std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

enum class Cmp { lt, le, gt, ge };

template <Cmp op>
inline bool compare(INTERP node, Frame& fr, bool* truth) {
  std::int32_t a, b;
  // The second argument is evaluated only when the first succeeded.
  if (!int_arg(node, 0, fr, a) || !int_arg(node, 1, fr, b)) return false;
  switch (op) {
    case Cmp::lt: *truth = a < b; break;
    case Cmp::le: *truth = a <= b; break;
    case Cmp::gt: *truth = a > b; break;
    case Cmp::ge: *truth = a >= b; break;
  }
  return true;
}

template <Cmp op>
bool compare_value(INTERP node, Frame& fr, Value& out) {
  bool t;
  if (!compare<op>(node, fr, &t)) return false;
  out = Value::boolean(t);
  return true;
}

template <Cmp op>
bool compare_cond(INTERP node, Frame& fr, bool* truth) {
  return compare<op>(node, fr, truth);
}

inline bool same_args(INTERP node, Frame& fr, bool* same) {
  Value a, b;
  if (!evaluate(node->i_argv[0], fr, a) || !evaluate(node->i_argv[1], fr, b)) return false;
  *same = a.same(b);
  return true;
}

// The truth of expression a (a variable read without a copy).
inline bool truth_of(INTERP a, Frame& fr, bool* truth) {
  if (const Value* v = plain_value(fr, a)) {
    *truth = v->truthy();
    return true;
  }
  Value v;
  if (!evaluate(a, fr, v)) return false;
  *truth = v.truthy();
  return true;
}

// and / or: the arguments in order up to the first whose truth is stop.
template <bool stop>
bool logic(INTERP node, Frame& fr, bool* truth) {
  const int n = static_cast<int>(node->i_argv.size());
  for (int i = 0; i < n; ++i) {
    bool t;
    if (!truth_of(node->i_argv[static_cast<std::size_t>(i)], fr, &t)) return false;
    if (t == stop) {
      *truth = stop;
      return true;
    }
  }
  *truth = !stop;
  return true;
}

bool negation(INTERP node, Frame& fr, bool* truth) {
  if (!truth_of(node->i_argv[0], fr, truth)) return false;
  *truth = !*truth;
  return true;
}

template <CondFn cond>
bool truth_value(INTERP node, Frame& fr, Value& out) {
  bool t;
  if (!cond(node, fr, &t)) return false;
  out = Value::boolean(t);
  return true;
}

// A condition in two parts (a variable, then the expression whose value
// it takes).
bool cond_pair(INTERP cond, Frame& fr, bool* truth) {
  Value v;
  if (!evaluate_pair(cond, fr, v)) return false;
  *truth = v.truthy();
  return true;
}

}  // namespace

bool fast_add(INTERP node, Frame& fr, Value& out) {
  std::int32_t sum = 0;
  const int n = static_cast<int>(node->i_argv.size());
  for (int i = 0; i < n; ++i) {
    std::int32_t v;
    if (!int_arg(node, i, fr, v)) return false;
    sum = wrap_add(sum, v);
  }
  out = Value::integer(sum);
  return true;
}

bool fast_sub(INTERP node, Frame& fr, Value& out) {
  std::int32_t a, b;
  if (!int_arg(node, 0, fr, a) || !int_arg(node, 1, fr, b)) return false;
  out = Value::integer(
      static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)));
  return true;
}

bool fast_lt(INTERP node, Frame& fr, Value& out) { return compare_value<Cmp::lt>(node, fr, out); }
bool fast_le(INTERP node, Frame& fr, Value& out) { return compare_value<Cmp::le>(node, fr, out); }
bool fast_gt(INTERP node, Frame& fr, Value& out) { return compare_value<Cmp::gt>(node, fr, out); }
bool fast_ge(INTERP node, Frame& fr, Value& out) { return compare_value<Cmp::ge>(node, fr, out); }

bool fast_eq(INTERP node, Frame& fr, Value& out) {
  bool same;
  if (!same_args(node, fr, &same)) return false;
  out = Value::boolean(same);
  return true;
}

bool fast_ne(INTERP node, Frame& fr, Value& out) {
  bool same;
  if (!same_args(node, fr, &same)) return false;
  out = Value::boolean(!same);
  return true;
}

bool within_reach(INTERP node, const Value& list, std::int32_t n) {
  if (list.is_none() || n <= LIST_LENGTH_BOUND || n <= list.as_list().items.length()) return true;
  run_error(node, lstbig, node->i_name->c_str(), n, LIST_LENGTH_BOUND);
  return false;
}

bool fast_strcmp(INTERP node, Frame& fr, Value& out) {
  Value a, b;
  if (!two_texts(node, fr, a, b)) return false;
  const int r = a.as_text().compare(b.as_text());
  out = Value::integer(r < 0 ? -1 : r > 0 ? 1 : 0);
  return true;
}

bool fast_eqstr(INTERP node, Frame& fr, Value& out) {
  Value a, b;
  if (!two_texts(node, fr, a, b)) return false;
  out = Value::boolean(a.as_text() == b.as_text());
  return true;
}

bool fast_strlen(INTERP node, Frame& fr, Value& out) {
  Value s;
  if (!kind_arg(node, 0, fr, Kind::text, s)) return false;
  out = Value::integer(static_cast<std::int32_t>(s.as_text().size()));
  return true;
}

bool fast_getel(INTERP node, Frame& fr, Value& out) {
  Value list;
  std::int32_t n;
  if (!kind_arg(node, 0, fr, Kind::list, list) || !int_arg(node, 1, fr, n) || !within_reach(node, list, n))
    return false;
  out = list.is_none() ? Value() : list.as_list().items.get(n);
  return true;
}

bool fast_push(INTERP node, Frame& fr, Value& out) {
  Value list, x;
  if (!kind_arg(node, 0, fr, Kind::list, list) || !arg_value(node, 1, fr, x)) return false;
  if (!list.is_none()) list.as_list().items.push(std::move(x));
  out.clear();
  return true;
}

// The variable that is the first argument of node (set, incr, decr);
// null after the error when the argument is not a variable.
inline INTERP variable_arg(INTERP node) {
  INTERP var = node->i_argv[0];
  if (var->i_type == IIDENT) return var;
  run_error(node, argvar, 1, node->i_name->c_str());
  return nullptr;
}

// incr and decr: the variable's integer (nothing is 0) stepped by.
template <std::int32_t by>
bool step_variable(INTERP node, Frame& fr, Value& out) {
  INTERP var = variable_arg(node);
  if (!var) return false;
  std::int32_t v;
  if (!int_arg(node, 0, fr, v)) return false;
  assign_iden(fr, var->i_var2, Value::integer(wrap_add(v, by)));
  out.clear();
  return true;
}

bool fast_incr(INTERP node, Frame& fr, Value& out) { return step_variable<1>(node, fr, out); }
bool fast_decr(INTERP node, Frame& fr, Value& out) { return step_variable<-1>(node, fr, out); }

bool fast_and(INTERP node, Frame& fr, Value& out) { return truth_value<logic<false>>(node, fr, out); }
bool fast_or(INTERP node, Frame& fr, Value& out) { return truth_value<logic<true>>(node, fr, out); }
bool fast_not(INTERP node, Frame& fr, Value& out) { return truth_value<negation>(node, fr, out); }

bool fast_set(INTERP node, Frame& fr, Value& out) {
  INTERP var = variable_arg(node);
  if (!var) return false;
  Value v;
  if (!evaluate(node->i_argv[1], fr, v)) return false;
  assign_iden(fr, var->i_var2, std::move(v));
  out.clear();
  return true;
}

EvalFn fast_eval_of(INTERP call) {
  if (call->i_type != IBCALL) return nullptr;
  BuiltinFn f = call->i_builtin->ft_eval;
  if (f == bi::__add) return fast_add;
  if (f == bi::__sub) return fast_sub;
  if (f == bi::__lt) return fast_lt;
  if (f == bi::__le) return fast_le;
  if (f == bi::__gt) return fast_gt;
  if (f == bi::__ge) return fast_ge;
  if (f == bi::__eq) return fast_eq;
  if (f == bi::__ne) return fast_ne;
  if (f == bi::__and) return fast_and;
  if (f == bi::__or) return fast_or;
  if (f == bi::__not) return fast_not;
  if (f == bi::__set) return fast_set;
  if (f == bi::__strcmp) return fast_strcmp;
  if (f == bi::__eqstr) return fast_eqstr;
  if (f == bi::__strlen) return fast_strlen;
  if (f == bi::__getel) return fast_getel;
  if (f == bi::__push) return fast_push;
  if (f == bi::__incr) return fast_incr;
  if (f == bi::__decr) return fast_decr;
  return nullptr;
}

CondFn cond_fn_for(INTERP cond) {
  if (cond->i_next) return cond_pair;
  if (cond->i_type == IBCALL) {
    BuiltinFn f = cond->i_builtin->ft_eval;
    if (f == bi::__lt) return compare_cond<Cmp::lt>;
    if (f == bi::__le) return compare_cond<Cmp::le>;
    if (f == bi::__gt) return compare_cond<Cmp::gt>;
    if (f == bi::__ge) return compare_cond<Cmp::ge>;
    if (f == bi::__and) return logic<false>;
    if (f == bi::__or) return logic<true>;
    if (f == bi::__not) return negation;
  }
  return truth_of;
}
