// The builtins the evaluator calls directly: add, sub, the comparisons,
// and, or, not, set, incr, decr, strcmp, eqstr, strlen, getel and push are
// evaluated in place, without the general calling convention, and the
// conditions of the comparisons and of and, or and not give a truth value
// without making a value. These functions are those builtins (the builtin
// files call them too), so there is one definition of what each does.
#pragma once

#include <cstdint>

#include "interp/eval.h"

// The evaluator for a builtin call node, when it has one of its own; null
// otherwise.
EvalFn fast_eval_of(INTERP call);

CondFn cond_fn_for(INTERP cond);

// The builtins themselves, as evaluators of their call node.
bool fast_add(INTERP node, Frame& fr, Value& out);
bool fast_sub(INTERP node, Frame& fr, Value& out);
bool fast_lt(INTERP node, Frame& fr, Value& out);
bool fast_le(INTERP node, Frame& fr, Value& out);
bool fast_gt(INTERP node, Frame& fr, Value& out);
bool fast_ge(INTERP node, Frame& fr, Value& out);
bool fast_eq(INTERP node, Frame& fr, Value& out);
bool fast_ne(INTERP node, Frame& fr, Value& out);
bool fast_and(INTERP node, Frame& fr, Value& out);
bool fast_or(INTERP node, Frame& fr, Value& out);
bool fast_not(INTERP node, Frame& fr, Value& out);
bool fast_set(INTERP node, Frame& fr, Value& out);
bool fast_strcmp(INTERP node, Frame& fr, Value& out);  // and nestr
bool fast_eqstr(INTERP node, Frame& fr, Value& out);
bool fast_strlen(INTERP node, Frame& fr, Value& out);
bool fast_getel(INTERP node, Frame& fr, Value& out);
bool fast_push(INTERP node, Frame& fr, Value& out);  // and enqueue
bool fast_incr(INTERP node, Frame& fr, Value& out);
bool fast_decr(INTERP node, Frame& fr, Value& out);
// False (with the error shown) when element n of list (a list or nothing)
// is past its end and past the bound on lengthening a list (getel, setel).
bool within_reach(INTERP node, const Value& list, std::int32_t n);
