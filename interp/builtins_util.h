// Small helpers shared by the builtin families: texts cut on character
// boundaries, lists of texts handed to a program, and the person or family
// of an argument with its tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gedlib/node.h"
#include "interp/builtins.h"
#include "support/list.h"

// A builtin that the evaluator also calls directly (interp/fast_ops.h).
inline Value through(Call& c, EvalFn fn) {
  Value out;
  if (!fn(c.node(), c.frame(), out)) return c.fail();
  return out;
}

// The first at most n bytes of s, stepped back so that the cut does not
// fall inside a UTF-8 character.
std::string_view cut_text(std::string_view s, std::size_t n);

// Empties the program's list and fills it with the texts of parts in order.
void fill_text_list(const Value& list, List<std::string>& parts);

// A value taken as a truth of the program (argument i, evaluated): *out is
// true when the value is not nothing or 0. False when the argument failed.
bool truth_arg(Call& c, int i, bool* out);

// A node argument, the integer 0 taken for nothing too (programs write
// addnode(n, p, 0) for "first"): v is then nothing.
bool node_value(Call& c, int i, Value& v);
// The node of argument i (null for nothing), kept valid by held: a tree
// the cache lets go while later arguments are evaluated stays with the
// value. Callers keep held for as long as they use the node.
bool node_arg(Call& c, int i, Value& held, NODE* out);
// node_arg for the one argument of a builtin that reads the node at once
// and evaluates nothing else (date, year, place, ...). An argument written
// birth(p), death(p), baptism(p) or burial(p) of a person variable p is
// the line found in p's tree straight away, without a node value: nothing
// can make the cache let the tree go before the builtin is done with it.
bool event_arg(Call& c, int i, Value& held, NODE* out);

// The tree of a record handle, or null for a null handle. Taken only
// after the last argument is evaluated: evaluating one may make the cache
// let the tree go (the handle keeps the element, and brings the tree back).
inline NODE tree_of(const CacheRef& ref) { return ref ? ref.node() : nullptr; }

// A handle on the person / family whose tree is node (a tree the cache
// holds), or a null handle for null.
CacheRef indi_ref(NODE indi);
CacheRef fam_ref(NODE fam);

// s without a last character that it holds only part of (a text cut by a
// byte bound).
std::string whole_chars(std::string s);

// The program's own trees. The following siblings that savenode copies
// with a line (and the extra level-0 lines of a record text) are kept under
// a hidden holder, a line without a tag, so that every line below the top
// of a program's tree has a parent that knows it and lines can be moved
// between trees safely. The holder is never shown: the program sees the
// lines below it as top-level lines.
bool is_holder(NODE n);
// The parent the program sees (none for a line below a holder).
NODE visible_parent(NODE n);
// The run takes over a chain of lines (a copy, a record read): the first
// line is the value; any lines following it go under a holder.
Value own_chain(NODE first);

// The 32-bit wrap-around of an unsigned result.
inline std::int32_t wrap32(std::uint32_t v) { return static_cast<std::int32_t>(v); }
