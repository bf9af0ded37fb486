// The builtin functions of the report language: the table through which
// calls are bound to them (sorted by name, searched by binary search) and
// the calling convention every builtin follows.
//
// Calling convention. A builtin is a plain function Value f(Call& c). It
// gets its call node's arguments unevaluated and evaluates them itself
// through c, normally in order and each at most once (so "and" and "or"
// can stop early). Each evaluating accessor returns false when the
// argument failed or had the wrong kind; the call has then failed (with
// the message already shown), and the builtin returns at once, normally
// with c.fail() or Value(). A builtin that finds a misuse itself reports
// it with c.fail(...) and returns that. Anything else is success: the
// builtin returns its result, Value() (nothing) for builtins meant as
// statements. When the call has failed, the interpreter prints the trace
// of the statements around it.
//
// Kinds. Wherever a text, a number, a list, ... is needed, nothing is
// accepted too (as the empty text, 0, no list: the builtin decides what a
// missing value gives, normally nothing without an error); a value of any
// other kind is an error that names the argument, what was expected and
// what was given. A family where a person is expected (and a person where
// a family is) gives a null handle without an error, as nothing would.
#pragma once

#include <cstdint>
#include <string_view>

#include "interp/eval.h"
#include "interp/value.h"

class Call;
using BuiltinFn = Value (*)(Call& c);

struct Builtin {
  const char* ft_name;
  int ft_nparms_min;
  int ft_nparms_max;
  BuiltinFn ft_eval;
};

// The table, sorted by name in byte order (checked when it is compiled).
extern const Builtin builtins[];
extern const int nobuiltins;
// The row of name, or null.
const Builtin* find_builtin(std::string_view name);
// The builtins Kinloom has beyond that table. A program's own function of
// the same name, defined anywhere in the program, is called in place of
// one of these, so a program that has its own keeps it. The row of name,
// or null.
const Builtin* find_addition(std::string_view name);

class Call {
 public:
  Call(INTERP node, Frame& frame) : node_(node), frame_(frame) {}
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  INTERP node() const { return node_; }
  const char* name() const { return node_->i_name->c_str(); }
  int nargs() const { return static_cast<int>(node_->i_argv.size()); }
  // Argument i (from 0), unevaluated.
  INTERP arg(int i) const { return node_->i_argv[static_cast<std::size_t>(i)]; }
  Frame& frame() const { return frame_; }

  // Evaluates argument i into out: any kind.
  bool value(int i, Value& out) {
    INTERP a = arg(i);
    // Arguments written as variables or constants (the common case) are
    // read without the call through the node's evaluator.
    if (const Value* v = plain_value(frame_, a)) {
      out = *v;
      return true;
    }
    return evaluated(a, out);
  }
  // Evaluates argument i, which must be of kind k or nothing.
  bool of_kind(int i, Kind k, Value& out) {
    const Value* v = plain_value(frame_, arg(i));
    if (v && (v->is(k) || v->is_none())) {
      out = *v;
      return true;
    }
    return of_kind_slow(i, k, out);
  }
  bool integer(int i, std::int32_t& out) {  // nothing gives 0
    INTERP a = arg(i);
    // The common cases without a copy of the value.
    if (a->i_type == IICONS) {
      out = a->i_value.as_int();
      return true;
    }
    if (a->i_type == IIDENT) {
      const Value& v = valueof_iden(frame_, a->i_var2);
      if (v.is(Kind::integer) || v.is_none()) {
        out = v.as_int();
        return true;
      }
    }
    return integer_slow(i, out);
  }
  bool text(int i, Value& out) { return of_kind(i, Kind::text, out); }
  bool node(int i, Value& out) { return of_kind(i, Kind::node, out); }
  bool list(int i, Value& out) { return of_kind(i, Kind::list, out); }
  bool table(int i, Value& out) { return of_kind(i, Kind::table, out); }
  bool set(int i, Value& out) { return of_kind(i, Kind::set, out); }
  // A person (a family or nothing gives a null handle).
  bool person(int i, CacheRef& out) { return record(i, Kind::person, out) || record_slow(i, Kind::person, out); }
  // A family (a person or nothing gives a null handle).
  bool family(int i, CacheRef& out) { return record(i, Kind::family, out) || record_slow(i, Kind::family, out); }

  // Whether argument i is written as a variable (an identifier).
  bool is_variable(int i) const { return arg(i)->i_type == IIDENT; }
  // The same, failing the call with a message when it is not.
  bool variable(int i) { return is_variable(i) || not_variable(i); }
  // Assigns v to the variable argument i (assign_iden): into the global
  // when the name is a global not shadowed by a local, else into the
  // locals. False (the call has failed) when argument i is not a variable.
  bool assign(int i, Value v) {
    INTERP a = arg(i);
    if (a->i_type != IIDENT) return not_variable(i);
    assign_iden(frame_, a->i_var2, std::move(v));
    return true;
  }

  // The call fails: without a message, or with one shown in the
  // standard-output window after the file and line of the call.
  Value fail();
  Value fail(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // The call fails because argument i is got, not expected (a kind name,
  // as kind_name gives it).
  Value kind_error(int i, const char* expected, const Value& got);
  // A builtin that is not built yet: the call fails saying so.
  Value not_built();
  bool failed() const { return failed_; }

 private:
  // Fails the call: argument i is not a variable.
  __attribute__((cold)) bool not_variable(int i);
  // Evaluates a, which is not a variable, into out (failing the call when
  // it failed).
  bool evaluated(INTERP a, Value& out);
  // of_kind for what the inline part leaves: an expression, a variable of
  // another kind.
  bool of_kind_slow(int i, Kind k, Value& out);
  // The record of a variable argument i of kind k, without a copy of the
  // value; false for anything else, left to record_slow.
  bool record(int i, Kind k, CacheRef& out) {
    INTERP a = arg(i);
    if (a->i_type != IIDENT) return false;
    const Value& v = valueof_iden(frame_, a->i_var2);
    if (!v.is(k)) return false;
    out = v.as_record();
    return true;
  }
  bool record_slow(int i, Kind k, CacheRef& out);
  // integer for what the inline part leaves.
  bool integer_slow(int i, std::int32_t& out);

  INTERP node_;
  Frame& frame_;
  bool failed_ = false;
};

// Every builtin. They are in the files of their families:
//   builtins_core.cpp       values, arithmetic, comparison, logic, texts, system
//   builtins_lists.cpp      lists and tables
//   builtins_genealogy.cpp  persons, families, records and nodes
//   builtins_sets.cpp       sets and GEDCOM output of sets
//   builtins_output.cpp     report output: modes, pages, files
//   builtins_dates.cpp      dates and date formats
//   builtins_ask.cpp        questions and choosers
// A builtin not built yet is entered with KL_NOT_BUILT(name) in its file.
#define KL_NOT_BUILT(fn) \
  Value fn(Call& c) { return c.not_built(); }

namespace bi {
// builtins_core.cpp
Value __add(Call& c);
Value __alpha(Call& c);
Value __and(Call& c);
Value __capitalize(Call& c);
Value __card(Call& c);
Value __concat(Call& c);
Value __copyfile(Call& c);
Value __d(Call& c);
Value __decr(Call& c);
Value __div(Call& c);
Value __eq(Call& c);
Value __eqstr(Call& c);
Value __exp(Call& c);
Value __extracttokens(Call& c);
Value __ge(Call& c);
Value __gt(Call& c);
Value __incr(Call& c);
Value __index(Call& c);
Value __le(Call& c);
Value __lower(Call& c);
Value __lt(Call& c);
Value __mod(Call& c);
Value __mul(Call& c);
Value __ne(Call& c);
Value __neg(Call& c);
Value __nl(Call& c);
Value __not(Call& c);
Value __or(Call& c);
Value __ord(Call& c);
Value __print(Call& c);
Value __qt(Call& c);
Value __rjustify(Call& c);
Value __roman(Call& c);
Value __save(Call& c);
Value __set(Call& c);
Value __space(Call& c);
Value __strcmp(Call& c);
Value __strlen(Call& c);
Value __strtoint(Call& c);
Value __sub(Call& c);
Value __substring(Call& c);
Value __system(Call& c);
Value __trim(Call& c);
Value __upper(Call& c);
Value __version(Call& c);
// builtins_lists.cpp
Value __dequeue(Call& c);
Value __empty(Call& c);
Value __getel(Call& c);
Value __insert(Call& c);
Value __length(Call& c);
Value __list(Call& c);
Value __lookup(Call& c);
Value __pop(Call& c);
Value __push(Call& c);
Value __requeue(Call& c);
Value __setel(Call& c);
Value __table(Call& c);
// builtins_genealogy.cpp
Value __addnode(Call& c);
Value __bapt(Call& c);
Value __birt(Call& c);
Value __buri(Call& c);
Value __child(Call& c);
Value __createnode(Call& c);
Value __database(Call& c);
Value __deat(Call& c);
Value __deletenode(Call& c);
Value __getrecord(Call& c);
Value __extractnames(Call& c);
Value __extractplaces(Call& c);
Value __fam(Call& c);
Value __fath(Call& c);
Value __female(Call& c);
Value __firstchild(Call& c);
Value __firstfam(Call& c);
Value __firstindi(Call& c);
Value __fnode(Call& c);
Value __fullname(Call& c);
Value __givens(Call& c);
Value __husband(Call& c);
Value __indi(Call& c);
Value __inode(Call& c);
Value __key(Call& c);
Value __lastchild(Call& c);
Value __lock(Call& c);
Value __long(Call& c);
Value __male(Call& c);
Value __marr(Call& c);
Value __moth(Call& c);
Value __name(Call& c);
Value __nchildren(Call& c);
Value __nextfam(Call& c);
Value __nextindi(Call& c);
Value __nextsib(Call& c);
Value __nfamilies(Call& c);
Value __nspouses(Call& c);
Value __parent(Call& c);
Value __parents(Call& c);
Value __place(Call& c);
Value __pn(Call& c);
Value __prevfam(Call& c);
Value __previndi(Call& c);
Value __prevsib(Call& c);
Value __reference(Call& c);
Value __rot(Call& c);
Value __savenode(Call& c);
Value __sex(Call& c);
Value __short(Call& c);
Value __sibling(Call& c);
Value __soundex(Call& c);
Value __strsoundex(Call& c);
Value __surname(Call& c);
Value __tag(Call& c);
Value __titl(Call& c);
Value __trimname(Call& c);
Value __unlock(Call& c);
Value __value(Call& c);
Value __wife(Call& c);
Value __xref(Call& c);
// builtins_sets.cpp
Value __addtoset(Call& c);
Value __ancestorset(Call& c);
Value __childset(Call& c);
Value __deletefromset(Call& c);
Value __descendentset(Call& c);
Value __difference(Call& c);
Value __gengedcom(Call& c);
Value __genindiset(Call& c);
Value __indiset(Call& c);
Value __intersect(Call& c);
Value __keysort(Call& c);
Value __lengthset(Call& c);
Value __namesort(Call& c);
Value __sort(Call& c);
Value __parentset(Call& c);
Value __siblingset(Call& c);
Value __spouseset(Call& c);
Value __union(Call& c);
Value __uniqueset(Call& c);
Value __valuesort(Call& c);
// builtins_output.cpp
Value __col(Call& c);
Value __linemode(Call& c);
Value __newfile(Call& c);
Value __outfile(Call& c);
Value __pagemode(Call& c);
Value __pageout(Call& c);
Value __pos(Call& c);
Value __row(Call& c);
// builtins_dates.cpp
Value __date(Call& c);
Value __dateformat(Call& c);
Value __dayformat(Call& c);
Value __extractdate(Call& c);
Value __gettoday(Call& c);
Value __monthformat(Call& c);
Value __stddate(Call& c);
Value __year(Call& c);
// builtins_ask.cpp
Value __choosechild(Call& c);
Value __choosefam(Call& c);
Value __chooseindi(Call& c);
Value __choosespouse(Call& c);
Value __choosesubset(Call& c);
Value __getfam(Call& c);
Value __getindi(Call& c);
Value __getindiset(Call& c);
Value __getint(Call& c);
Value __getstr(Call& c);
Value __menuchoose(Call& c);
}  // namespace bi
