// Builtins of the report language: questions to the user and choosers.
//
// They ask through the user port (support/user_port.h) and the person
// prompts and choosers of the library (gedlib/ask.h, gedlib/choose.h), so
// the screens, the batch command and the tests answer them alike. A user
// who gives no answer is no error: the variable keeps its value or gets
// nothing, and a chooser gives nothing (0 for menuchoose).
#include <string>
#include <vector>

#include "gedlib/ask.h"
#include "gedlib/choose.h"
#include "gedlib/relatives.h"
#include "interp/builtins.h"
#include "interp/builtins_util.h"
#include "support/messages.h"
#include "support/user_port.h"

namespace {

// The prompt of getstr: a prompt given once stays for the calls without
// one, for the rest of the session.
std::string& string_prompt() {
  static std::string ttl = rptstr;
  return ttl;
}

// The variable of an asking builtin and its optional prompt, which
// replaces *prompt (the default) when it is given and not empty. False
// when the call has failed.
bool question(Call& c, std::string* prompt) {
  if (!c.variable(0)) return false;
  if (c.nargs() < 2) return true;
  Value p;
  if (!c.text(1, p)) return false;
  if (!p.as_text().empty()) *prompt = p.as_text();
  return true;
}

// Asks for an integer until the answer is one (ask_for_int). Once the
// input has ended (the batch command's standard input), every question
// gets the empty answer, which here is 0, and the program goes on with it.
int ask_report_int(std::string_view prompt) {
  for (;;) {
    std::string a = ask_for_string(prompt, "enter integer:");
    int v;
    if (parse_int_answer(a, &v)) return v;
    if (user_port().input_ended()) return 0;
  }
}

// The set of argument 0, held by held; null for nothing.
bool set_arg(Call& c, Value& held, INDISEQ* out) {
  if (!c.set(0, held)) return false;
  *out = held.is_none() ? nullptr : held.as_set();
  return true;
}

// Lets the user pick one of the persons (or families) of seq, confirming a
// single one.
Value pick(INDISEQ seq, bool fams, bool marr) {
  NODE chosen = format_and_choose_indi(seq, fams, marr, true, ifone, notone);
  return fams ? Value::family(fam_ref(chosen)) : Value::person(indi_ref(chosen));
}

}  // namespace

namespace bi {

// Asking ----------------------------------------------------------------------

// getint(var, prompt), getintmsg(var, prompt)
Value __getint(Call& c) {
  std::string prompt = rptint;
  if (!question(c, &prompt)) return c.fail();
  c.assign(0, Value::integer(ask_report_int(prompt)));
  return Value();
}

// getstr(var, prompt), getstrmsg(var, prompt)
Value __getstr(Call& c) {
  std::string& ttl = string_prompt();
  if (!question(c, &ttl)) return c.fail();
  c.assign(0, Value::text(ask_for_string(ttl, "enter string: ")));
  return Value();
}

// getindi(var, prompt), getindimsg(var, prompt): a person, confirmed when
// one alone matches; the variable is left alone when none is chosen.
Value __getindi(Call& c) {
  std::string prompt = rptind;
  if (!question(c, &prompt)) return c.fail();
  std::string key = ask_for_indi_key(prompt, false, true);
  if (!key.empty()) c.assign(0, Value::person(CacheRef(key_to_indi_cacheel(key))));
  return Value();
}

// getfam(var): a family through a spouse or a child.
Value __getfam(Call& c) {
  if (!c.variable(0)) return c.fail();
  c.assign(0, Value::family(fam_ref(ask_for_fam(rptfsp, rptfch))));
  return Value();
}

// getindiset(var, prompt): a list of persons, or nothing.
Value __getindiset(Call& c) {
  std::string prompt = rptlst;
  if (!question(c, &prompt)) return c.fail();
  c.assign(0, Value::set(ask_for_indi_list(prompt, true)));
  return Value();
}

// Choosing --------------------------------------------------------------------

Value __chooseindi(Call& c) {
  Value held;
  INDISEQ seq;
  if (!set_arg(c, held, &seq)) return c.fail();
  return seq ? pick(seq, false, false) : Value();
}

// choosesubset(set): a copy of the set, from which the user deletes
// persons before accepting the rest; the given set stays as it was.
Value __choosesubset(Call& c) {
  Value held;
  INDISEQ seq;
  if (!set_arg(c, held, &seq)) return c.fail();
  if (!seq || seq->is_size() == 0) return Value();
  IndiseqPtr copy = copy_indiseq(seq);
  format_indiseq(copy.get(), false, false);
  if (!choose_list_from_indiseq(copy->is_size() == 1 ? ifone : notone, copy.get())) return Value();
  return Value::set(std::move(copy));
}

// choosechild(rec): a child of all the families of a person, or of a family.
Value __choosechild(Call& c) {
  Value v;
  if (!c.value(0, v)) return c.fail();
  IndiseqPtr seq;
  if (v.is(Kind::person)) {
    seq = indi_to_children(tree_of(v.as_record()));
  } else if (v.is(Kind::family)) {
    seq = fam_to_children(tree_of(v.as_record()));
  } else if (!v.is_none()) {
    return c.kind_error(0, "a person or a family", v);
  }
  return seq ? pick(seq.get(), false, false) : Value();
}

Value __choosespouse(Call& c) {
  CacheRef indi;
  if (!c.person(0, indi)) return c.fail();
  NODE root = tree_of(indi);
  IndiseqPtr seq = root ? indi_to_spouses(root) : nullptr;
  return seq ? pick(seq.get(), false, true) : Value();
}

Value __choosefam(Call& c) {
  CacheRef indi;
  if (!c.person(0, indi)) return c.fail();
  NODE root = tree_of(indi);
  IndiseqPtr seq = root ? indi_to_families(root, true) : nullptr;
  return seq ? pick(seq.get(), true, true) : Value();
}

// menuchoose(list, title): the number (from 1) of the text the user picks
// out of the list's texts, 0 when the user quits.
Value __menuchoose(Call& c) {
  Value list, title;
  if (!c.list(0, list) || (c.nargs() > 1 && !c.text(1, title))) return c.fail();
  if (list.is_none() || list.as_list().items.empty()) return Value::integer(0);
  std::vector<std::string> items;
  for (const Value& e : list.as_list().items) {
    if (!e.is(Kind::text) && !e.is_none()) return c.fail(menutx, kind_name(e.kind()));
    items.emplace_back(e.as_text());
  }
  std::string ttl = title.as_text().empty() ? std::string(rptmnu) : std::string(title.as_text());
  return Value::integer(choose_from_list(ttl, items) + 1);
}

}  // namespace bi
