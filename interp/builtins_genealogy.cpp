// Builtins of the report language: persons, families, records and nodes.
//
// Persons and families come as cache handles, events and other lines as
// nodes. Nodes of the database's records are read only: addnode and
// deletenode change only trees the program made itself (copies from
// savenode, records read by getrecord, new lines from createnode and
// gettoday), so a report can never change a record the cache holds, nor
// what is stored. A program that wants to change a record's lines copies
// them with savenode first.
//
// The following siblings that savenode copies with a line (and the extra
// level-0 lines of a record text) are kept under a hidden holder line, a
// line without a tag: every line of a program's tree then has a parent
// that knows it, so lines can be moved between trees safely. The holder
// is never shown: parent() of the lines below it is nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "btree/btree.h"
#include "gedlib/cache.h"
#include "gedlib/name.h"
#include "gedlib/name_pieces.h"
#include "gedlib/nav.h"
#include "gedlib/node.h"
#include "gedlib/translat.h"
#include "gedlib/valtab.h"
#include "interp/builtins.h"
#include "interp/builtins_util.h"
#include "interp/records.h"
#include "support/messages.h"
#include "support/session.h"
#include "support/strings.h"

namespace {

const trantable* report_table() { return tran_tables[MINRP].get(); }


// A person or a family (for the builtins that take either record).
bool record_arg(Call& c, int i, CacheRef& ref) {
  Value v;
  if (!c.value(i, v)) return false;
  if (v.is(Kind::person) || v.is(Kind::family)) {
    ref = v.as_record();
    return true;
  }
  ref = CacheRef();
  if (v.is_none()) return true;
  c.kind_error(i, "a person or a family", v);
  return false;
}

// A builtin of one person (or family) giving a value made from its tree
// (nothing for no person).
template <Kind K, class F>
Value of_record(Call& c, F f) {
  CacheRef ref;
  if (!(K == Kind::person ? c.person(0, ref) : c.family(0, ref))) return c.fail();
  NODE tree = tree_of(ref);
  return tree ? f(tree, ref) : Value();
}

template <class F>
Value of_person(Call& c, F f) { return of_record<Kind::person>(c, f); }

template <class F>
Value of_family(Call& c, F f) { return of_record<Kind::family>(c, f); }

// The person's first top-level line with tag, as a node of its tree.
Value first_line(Call& c, const char* tag) {
  return of_person(c, [tag](NODE indi, const CacheRef& ref) {
    return Value::tree_node(find_tag(indi->n_child, tag), ref);
  });
}

// A relative found from a person's or a family's tree by nav.
Value person_of_person(Call& c, NODE (*nav)(NODE)) {
  return of_person(c, [nav](NODE indi, const CacheRef&) { return Value::person(indi_ref(nav(indi))); });
}

Value person_of_family(Call& c, NODE (*nav)(NODE)) {
  return of_family(c, [nav](NODE fam, const CacheRef&) { return Value::person(indi_ref(nav(fam))); });
}

// The number of the run of top-level lines with tag that begins at the
// first of them (the children of a family, the families of a spouse).
int run_length(NODE rec, std::string_view tag) {
  NODE line = find_tag(rec->n_child, tag);
  int n = 0;
  for (; line && line->n_tag == tag; line = line->n_sibling) ++n;
  return n;
}

// The value of the person's first NAME line; empty when there is none.
std::string_view name_value(NODE indi) {
  NODE name = find_tag(indi->n_child, "NAME");
  return name ? std::string_view(name->n_val) : std::string_view();
}

// The name builtins that give "ERROR" for a person without a usable name.
template <class F>
Value of_name(Call& c, F f) {
  return of_person(c, [&f](NODE indi, const CacheRef&) {
    std::string_view name = name_value(indi);
    if (name.empty()) return Value::text("ERROR");
    return Value::text(f(name));
  });
}

bool is_male(NODE indi) { return val_to_sex(find_tag(indi->n_child, "SEX")) == 1; }
bool is_female(NODE indi) { return val_to_sex(find_tag(indi->n_child, "SEX")) == 2; }

// The first / next / previous person or family from key number num on,
// going by step: records that are not of the kind (deleted ones) are
// passed over, and the first number without a record ends the search.
Value step_records(Kind kind, long num, int step) {
  const bool person = kind == Kind::person;
  for (; num >= 1 && num <= INT32_MAX; num += step) {
    std::string key(1, person ? 'I' : 'F');
    key += std::to_string(num);
    CacheRef rec;
    Fetched f = fetch_record(person ? indicache : famcache, key, person ? "INDI" : "FAM", &rec);
    if (f == Fetched::absent) return Value();
    if (f == Fetched::found) return person ? Value::person(std::move(rec)) : Value::family(std::move(rec));
  }
  return Value();
}

Value next_record(Call& c, Kind kind, int step) {
  CacheRef ref;
  if (!(kind == Kind::person ? c.person(0, ref) : c.family(0, ref))) return c.fail();
  if (!ref) return Value();
  return step_records(kind, static_cast<long>(key_number(ref.key())) + step, step);
}

// indi(text) and fam(text): the first run of digits in the text, after the
// kind letter.
Value record_by_digits(Call& c, char letter) {
  Value t;
  if (!c.text(0, t)) return c.fail();
  std::string_view s = t.as_text();
  std::size_t b = s.find_first_of("0123456789");
  if (b == std::string_view::npos) return Value();
  std::size_t e = s.find_first_not_of("0123456789", b);
  std::string_view digits = s.substr(b, e == std::string_view::npos ? s.size() - b : e - b);
  // Longer digit runs name no record key.
  if (digits.size() > 9) return Value();
  std::string key(1, letter);
  key += digits;
  return letter == 'I' ? Value::person(fetch_indi(key)) : Value::family(fetch_fam(key));
}

// A line reached from a node value.
Value near_node(Call& c, NODE (*step)(NODE)) {
  Value v;
  if (!node_value(c, 0, v)) return c.fail();
  if (v.is_none()) return Value();
  return Value::node_near(step(v.as_node()), v);
}

// A text of a node value; nothing for an empty one.
Value node_text(Call& c, std::string_view (*part)(NODE)) {
  Value held;
  NODE n;
  if (!node_arg(c, 0, held, &n)) return c.fail();
  if (!n) return Value();
  std::string_view s = part(n);
  return s.empty() ? Value() : Value::text(s);
}

// long and short: the event's date and place.
Value event_text(Call& c, bool shrt) {
  Value held;
  NODE ev;
  if (!event_arg(c, 0, held, &ev)) return c.fail();
  if (!ev) return Value();
  std::optional<std::string> s = event_to_string(ev, report_table(), shrt);
  return s ? Value::text(whole_chars(std::move(*s))) : Value();
}

// Takes node out of its parent's chain of lines (its followers stay there).
void unlink_from_parent(NODE node) {
  NODE parent = node->n_parent;
  if (!parent) return;
  if (parent->n_child == node) {
    parent->n_child = node->n_sibling;
  } else {
    NODE prev = parent->n_child;
    while (prev && prev->n_sibling != node) prev = prev->n_sibling;
    if (prev) prev->n_sibling = node->n_sibling;
  }
  node->n_parent = nullptr;
  node->n_sibling = nullptr;
}

// A node value of the program's own trees; a node of a cached record's
// tree is refused with a message.
bool own_node(Call& c, int i, Value& v) {
  if (!node_value(c, i, v)) return false;
  if (v.is_none() || !v.node_hold()) return true;
  c.fail(nodcch, c.name());
  return false;
}

}  // namespace

namespace bi {

// Records by key and iteration -------------------------------------------------

Value __indi(Call& c) { return record_by_digits(c, 'I'); }

Value __fam(Call& c) { return record_by_digits(c, 'F'); }

// The argument of firstindi and firstfam is not evaluated.
Value __firstindi(Call&) { return step_records(Kind::person, 1, 1); }
Value __firstfam(Call&) { return step_records(Kind::family, 1, 1); }
Value __nextindi(Call& c) { return next_record(c, Kind::person, 1); }
Value __nextfam(Call& c) { return next_record(c, Kind::family, 1); }
Value __previndi(Call& c) { return next_record(c, Kind::person, -1); }
Value __prevfam(Call& c) { return next_record(c, Kind::family, -1); }

// getrecord(key), dereference(key): a new tree of the record stored under
// the key (with or without '@' signs), the program's own.
Value __getrecord(Call& c) {
  Value t;
  if (!c.text(0, t)) return c.fail();
  std::string_view key = t.as_text();
  if (key.size() > 2 && key.front() == '@' && key.back() == '@') key = key.substr(1, key.size() - 2);
  if (key.empty()) return Value();
  switch (key[0]) {
    case 'I': case 'F': case 'S': case 'E': case 'X': break;
    default: return c.fail(notkey, c.name(), std::string(t.as_text()).c_str());
  }
  // Record keys have at most eight characters; the store would take a
  // longer one for its first eight.
  if (key.size() > 8) return Value();
  std::string text = retrieve_record(key);
  if (text.empty()) return Value();
  return own_chain(string_to_node(std::move(text)));
}

Value __reference(Call& c) {
  Value t;
  if (!c.text(0, t)) return c.fail();
  std::string_view s = t.as_text();
  return Value::boolean(s.size() > 2 && s.front() == '@' && s.back() == '@');
}

// key(rec, strip): "I12", or "12" when strip is true.
Value __key(Call& c) {
  CacheRef ref;
  if (!record_arg(c, 0, ref)) return c.fail();
  bool strip = false;
  if (c.nargs() > 1 && !truth_arg(c, 1, &strip)) return c.fail();
  if (!ref) return Value();
  std::string_view key = ref.key();
  return Value::text(strip ? key.substr(1) : key);
}

Value __rot(Call& c) {
  CacheRef ref;
  if (!record_arg(c, 0, ref)) return c.fail();
  return Value::tree_node(tree_of(ref), ref);
}

Value __inode(Call& c) {
  return of_person(c, [](NODE indi, const CacheRef& ref) { return Value::tree_node(indi, ref); });
}

Value __fnode(Call& c) {
  return of_family(c, [](NODE fam, const CacheRef& ref) { return Value::tree_node(fam, ref); });
}

// lock and unlock: every person, family and node value already keeps its
// record and tree valid for as long as the program holds it, so the
// cache's own locks are left alone (a lock a program forgot would keep a
// tree, and block deleting its record, for the rest of the session).
Value __lock(Call& c) {
  CacheRef ref;
  if (!record_arg(c, 0, ref)) return c.fail();
  return Value();
}

Value __unlock(Call& c) { return __lock(c); }

Value __database(Call& c) {
  bool full = false;
  if (c.nargs() > 0 && !truth_arg(c, 0, &full)) return c.fail();
  if (full) return Value::text(readpath);
  std::optional<std::string> last = lastpathname(readpath);
  return last ? Value::text(std::move(*last)) : Value();
}

// Names ---------------------------------------------------------------------

// name(indi, caps): the first name in regular order, the surname in
// capitals unless caps is given and false, at most 68 characters.
Value __name(Call& c) {
  CacheRef ref;
  bool caps = true;
  if (!c.person(0, ref) || (c.nargs() > 1 && !truth_arg(c, 1, &caps))) return c.fail();
  NODE indi = tree_of(ref);
  if (!indi) return Value();
  std::optional<std::string> s = manip_name(name_value(indi), report_table(), caps, true, 68);
  return s ? Value::text(whole_chars(std::move(*s))) : Value();
}

// fullname(indi, caps, regular, len)
Value __fullname(Call& c) {
  CacheRef ref;
  bool caps, reg;
  std::int32_t len;
  if (!c.person(0, ref) || !truth_arg(c, 1, &caps) || !truth_arg(c, 2, &reg) || !c.integer(3, len))
    return c.fail();
  NODE indi = tree_of(ref);
  if (!indi) return Value();
  std::string_view name = name_value(indi);
  if (name.empty()) return c.fail(nameless, c.name());
  std::optional<std::string> s = manip_name(name, report_table(), caps, reg, len);
  return s ? Value::text(whole_chars(std::move(*s))) : Value();
}

Value __surname(Call& c) {
  return of_name(c, [](std::string_view name) { return surname_view(name); });
}

Value __givens(Call& c) {
  return of_name(c, [](std::string_view name) { return givens(name); });
}

Value __soundex(Call& c) {
  return of_name(c, [](std::string_view name) { return soundex(getsurname(name)); });
}

Value __strsoundex(Call& c) {
  Value t;
  if (!c.text(0, t)) return c.fail();
  return t.is_none() ? Value() : Value::text(soundex(t.as_text()));
}

// trimname(indi, len): the name shortened to len characters, without slashes.
Value __trimname(Call& c) {
  CacheRef ref;
  std::int32_t len;
  if (!c.person(0, ref) || !c.integer(1, len)) return c.fail();
  NODE indi = tree_of(ref);
  if (!indi) return Value();
  std::string_view name = name_value(indi);
  if (name.empty()) return c.fail(nameless, c.name());
  return Value::text(name_string(trim_name(name, len)));
}

// extractnames(node, list, count, surnum): the parts of a NAME line (or of
// a record's first NAME line), the number of parts, and the position of
// the surname among them (0 for none).
Value __extractnames(Call& c) {
  Value held, list;
  NODE node;
  if (!node_arg(c, 0, held, &node) || !c.list(1, list) || !c.variable(2) || !c.variable(3)) return c.fail();
  if (!node || list.is_none()) return Value();
  if (node->n_tag != "NAME") node = find_tag(node->n_child, "NAME");
  if (!node || node->n_val.empty()) return Value();
  List<std::string> parts;
  int len = 0, sind = 0;
  name_to_list(node->n_val, &parts, &len, &sind);
  fill_text_list(list, parts);
  c.assign(2, Value::integer(len));
  c.assign(3, Value::integer(sind));
  return Value();
}

Value __titl(Call& c) {
  return of_person(c, [](NODE indi, const CacheRef&) {
    NODE t = find_tag(indi->n_child, "TITL");
    return t && !t->n_val.empty() ? Value::text(t->n_val) : Value();
  });
}

Value __sex(Call& c) {
  return of_person(c, [](NODE indi, const CacheRef&) {
    static const Value texts[] = {Value::text("M"), Value::text("F"), Value::text("U")};
    return texts[val_to_sex(find_tag(indi->n_child, "SEX")) - 1];
  });
}

Value __male(Call& c) {
  return of_person(c, [](NODE indi, const CacheRef&) { return Value::boolean(is_male(indi)); });
}

Value __female(Call& c) {
  return of_person(c, [](NODE indi, const CacheRef&) { return Value::boolean(is_female(indi)); });
}

// pn(indi, n): a pronoun, the woman's for a woman, else the man's.
Value __pn(Call& c) {
  static const char* const mpns[] = {"He", "he", "His", "his", "him"};
  static const char* const fpns[] = {"She", "she", "Her", "her", "her"};
  CacheRef ref;
  std::int32_t n;
  if (!c.person(0, ref) || !c.integer(1, n)) return c.fail();
  NODE indi = tree_of(ref);
  if (!indi || n < 0 || n > 4) return Value();
  return Value::text(is_female(indi) ? fpns[n] : mpns[n]);
}

// Relatives ------------------------------------------------------------------

Value __fath(Call& c) { return person_of_person(c, indi_to_fath); }
Value __moth(Call& c) { return person_of_person(c, indi_to_moth); }
Value __nextsib(Call& c) { return person_of_person(c, indi_to_next_sib); }
Value __prevsib(Call& c) { return person_of_person(c, indi_to_prev_sib); }
Value __husband(Call& c) { return person_of_family(c, fam_to_husb); }
Value __wife(Call& c) { return person_of_family(c, fam_to_wife); }
Value __firstchild(Call& c) { return person_of_family(c, fam_to_first_chil); }
Value __lastchild(Call& c) { return person_of_family(c, fam_to_last_chil); }

Value __parents(Call& c) {
  return of_person(c, [](NODE indi, const CacheRef&) { return Value::family(fam_ref(indi_to_famc(indi))); });
}

// nchildren and nfamilies count the lines the children and families loops
// walk.
Value __nchildren(Call& c) {
  return of_family(c, [](NODE fam, const CacheRef&) { return Value::integer(run_length(fam, "CHIL")); });
}

Value __nfamilies(Call& c) {
  return of_person(c, [](NODE indi, const CacheRef&) { return Value::integer(run_length(indi, "FAMS")); });
}

// nspouses(indi): the families of the person's FAMS lines that have a
// spouse for the person (the wife of a man, else the husband).
Value __nspouses(Call& c) {
  return of_person(c, [](NODE indi, const CacheRef&) {
    const char* tag = is_male(indi) ? "WIFE" : "HUSB";
    int n = 0;
    for (const std::string& key : link_run(indi, "FAMS"))
      if (find_tag(key_to_fam(key)->n_child, tag)) ++n;
    return Value::integer(n);
  });
}

// Events and places ------------------------------------------------------------

Value __birt(Call& c) { return first_line(c, "BIRT"); }
Value __deat(Call& c) { return first_line(c, "DEAT"); }
Value __bapt(Call& c) { return first_line(c, "CHR"); }
Value __buri(Call& c) { return first_line(c, "BURI"); }

}  // namespace bi

bool event_arg(Call& c, int i, Value& held, NODE* out) {
  INTERP a = c.arg(i);
  if (a->i_type == IBCALL && a->i_argv.size() == 1 && a->i_argv[0]->i_type == IIDENT) {
    const auto f = a->i_builtin->ft_eval;
    const char* tag = f == bi::__birt ? "BIRT" : f == bi::__deat ? "DEAT" : f == bi::__bapt ? "CHR"
                    : f == bi::__buri ? "BURI" : nullptr;
    const Value& v = valueof_iden(c.frame(), a->i_argv[0]->i_var2);
    // Anything else (nothing, another kind) takes the usual way, with its
    // usual result or message.
    if (tag && v.is(Kind::person)) {
      NODE tree = tree_of(v.as_record());
      *out = tree ? find_tag(tree->n_child, tag) : nullptr;
      return true;
    }
  }
  return node_arg(c, i, held, out);
}

namespace bi {

Value __marr(Call& c) {
  return of_family(c, [](NODE fam, const CacheRef& ref) {
    return Value::tree_node(find_tag(fam->n_child, "MARR"), ref);
  });
}

Value __long(Call& c) { return event_text(c, false); }
Value __short(Call& c) { return event_text(c, true); }

Value __place(Call& c) {
  Value held;
  NODE ev;
  if (!event_arg(c, 0, held, &ev)) return c.fail();
  if (!ev) return Value();
  std::optional<std::string> s = event_to_plac(ev, false);
  return s ? Value::text(std::move(*s)) : Value();
}

// extractplaces(node, list, count): the comma-separated parts of a PLAC
// line (or of an event's first PLAC line) and their number.
Value __extractplaces(Call& c) {
  Value held, list;
  NODE node;
  if (!node_arg(c, 0, held, &node) || !c.list(1, list) || !c.variable(2)) return c.fail();
  c.assign(2, Value());
  if (!node || list.is_none()) return Value();
  if (node->n_tag != "PLAC") node = find_tag(node->n_child, "PLAC");
  if (!node || node->n_val.empty()) return Value();
  List<std::string> parts;
  int n = 0;
  place_to_list(node->n_val, &parts, &n);
  fill_text_list(list, parts);
  c.assign(2, Value::integer(n));
  return Value();
}

// Nodes ---------------------------------------------------------------------

Value __tag(Call& c) {
  return node_text(c, [](NODE n) { return n->n_tag; });
}

Value __value(Call& c) {
  return node_text(c, [](NODE n) { return std::string_view(n->n_val); });
}

Value __xref(Call& c) {
  return node_text(c, [](NODE n) { return std::string_view(n->n_xref); });
}

Value __child(Call& c) {
  return near_node(c, [](NODE n) { return n->n_child; });
}

Value __parent(Call& c) { return near_node(c, visible_parent); }

Value __sibling(Call& c) {
  return near_node(c, [](NODE n) { return n->n_sibling; });
}

// savenode(node): a copy of the line with its sub-lines and its following
// lines, the program's own.
Value __savenode(Call& c) {
  Value held;
  NODE n;
  if (!node_arg(c, 0, held, &n)) return c.fail();
  return own_chain(copy_nodes(n, true, true));
}

// createnode(tag, value): a new line of the program's own; nothing for an
// empty tag.
Value __createnode(Call& c) {
  Value tag, val;
  if (!c.text(0, tag) || !c.text(1, val)) return c.fail();
  if (tag.as_text().empty()) return Value();
  NODE n = create_node("", tag.as_text(), val.as_text(), nullptr);
  adopt_tree(n);
  return Value::run_node(n);
}

// addnode(node, parent, prev): node (taken out of where it was) becomes a
// line below parent, after prev or else first.
Value __addnode(Call& c) {
  Value node, parent, prev;
  if (!own_node(c, 0, node) || !own_node(c, 1, parent) || !own_node(c, 2, prev)) return c.fail();
  if (node.is_none() || parent.is_none()) return Value();
  NODE n = node.as_node(), p = parent.as_node();
  NODE after = prev.is_none() ? nullptr : prev.as_node();
  for (NODE up = p; up; up = up->n_parent)
    if (up == n) return c.fail(nodcyc);
  if (after && (after->n_parent != p || after == n)) return c.fail(nodprv);
  if (n->n_parent) {
    unlink_from_parent(n);
  } else if (n->n_sibling) {
    // Lines that followed a top-level line go on as a tree of their own.
    adopt_tree(n->n_sibling);
    n->n_sibling = nullptr;
  }
  n->n_parent = p;
  if (after) {
    n->n_sibling = after->n_sibling;
    after->n_sibling = n;
  } else {
    n->n_sibling = p->n_child;
    p->n_child = n;
  }
  return Value();
}

// deletenode(node): the line is taken out of its parent's lines; it stays
// the program's, as a tree of its own.
Value __deletenode(Call& c) {
  Value node;
  if (!own_node(c, 0, node)) return c.fail();
  if (node.is_none()) return Value();
  NODE n = node.as_node();
  if (!visible_parent(n)) return Value();
  unlink_from_parent(n);
  adopt_tree(n);
  return Value();
}

}  // namespace bi
