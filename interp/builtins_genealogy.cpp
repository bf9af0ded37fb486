// Builtins of the report language: persons, families, records and nodes.
#include <string>

#include "gedlib/name.h"
#include "gedlib/node.h"
#include "gedlib/translat.h"
#include "interp/builtins.h"
#include "interp/records.h"

namespace bi {

// indi(text): the first run of digits in the text names person I<digits>.
Value __indi(Call& c) {
  Value t;
  if (!c.text(0, t)) return c.fail();
  std::string_view s = t.as_text();
  std::size_t b = s.find_first_of("0123456789");
  if (b == std::string_view::npos) return Value();
  std::size_t e = s.find_first_not_of("0123456789", b);
  std::string_view digits = s.substr(b, e == std::string_view::npos ? s.size() - b : e - b);
  // Longer digit runs name no record key.
  if (digits.size() > 9) return Value();
  std::string key("I");
  key += digits;
  return Value::person(fetch_indi(key));
}

// name(indi, caps): the person's first name in regular order, the surname
// in capitals unless caps is given and false, at most 68 characters.
Value __name(Call& c) {
  CacheRef indi;
  if (!c.person(0, indi)) return c.fail();
  bool caps = true;
  if (c.nargs() > 1) {
    Value v;
    if (!c.value(1, v)) return c.fail();
    caps = v.truthy();
  }
  NODE root = indi.node();
  if (!root) return Value();
  NODE name = find_tag(root->n_child, "NAME");
  if (!name || name->n_val.empty()) return Value();
  std::optional<std::string> s = manip_name(name->n_val, tran_tables[MINRP].get(), caps, true, 68);
  return s ? Value::text(std::move(*s)) : Value();
}

KL_NOT_BUILT(__addnode)
KL_NOT_BUILT(__bapt)
KL_NOT_BUILT(__birt)
KL_NOT_BUILT(__buri)
KL_NOT_BUILT(__child)
KL_NOT_BUILT(__createnode)
KL_NOT_BUILT(__database)
KL_NOT_BUILT(__deat)
KL_NOT_BUILT(__deletenode)
KL_NOT_BUILT(__extractnames)
KL_NOT_BUILT(__extractplaces)
KL_NOT_BUILT(__fam)
KL_NOT_BUILT(__fath)
KL_NOT_BUILT(__female)
KL_NOT_BUILT(__firstchild)
KL_NOT_BUILT(__firstfam)
KL_NOT_BUILT(__firstindi)
KL_NOT_BUILT(__fnode)
KL_NOT_BUILT(__fullname)
KL_NOT_BUILT(__getrecord)
KL_NOT_BUILT(__givens)
KL_NOT_BUILT(__husband)
KL_NOT_BUILT(__inode)
KL_NOT_BUILT(__key)
KL_NOT_BUILT(__lastchild)
KL_NOT_BUILT(__lock)
KL_NOT_BUILT(__long)
KL_NOT_BUILT(__male)
KL_NOT_BUILT(__marr)
KL_NOT_BUILT(__moth)
KL_NOT_BUILT(__nchildren)
KL_NOT_BUILT(__nextfam)
KL_NOT_BUILT(__nextindi)
KL_NOT_BUILT(__nextsib)
KL_NOT_BUILT(__nfamilies)
KL_NOT_BUILT(__nspouses)
KL_NOT_BUILT(__parent)
KL_NOT_BUILT(__parents)
KL_NOT_BUILT(__place)
KL_NOT_BUILT(__pn)
KL_NOT_BUILT(__prevfam)
KL_NOT_BUILT(__previndi)
KL_NOT_BUILT(__prevsib)
KL_NOT_BUILT(__reference)
KL_NOT_BUILT(__rot)
KL_NOT_BUILT(__savenode)
KL_NOT_BUILT(__sex)
KL_NOT_BUILT(__short)
KL_NOT_BUILT(__sibling)
KL_NOT_BUILT(__soundex)
KL_NOT_BUILT(__strsoundex)
KL_NOT_BUILT(__surname)
KL_NOT_BUILT(__tag)
KL_NOT_BUILT(__titl)
KL_NOT_BUILT(__trimname)
KL_NOT_BUILT(__unlock)
KL_NOT_BUILT(__value)
KL_NOT_BUILT(__wife)
KL_NOT_BUILT(__xref)

}  // namespace bi
