/*
 * Supports the builtins with UTF-8 trimming, argument conversion, record handles and ownership of
 * node trees. The argument helpers return false on failure and otherwise hand back null or nothing
 * for an absent value. own_chain builds the holder lines that is_holder recognizes by their empty
 * tag and visible_parent hides.
 */
#include "interp/builtins_util.h"

#include "gedlib/cache.h"
#include "support/strings.h"

std::string_view cut_text(std::string_view s, std::size_t n) {
  return s.substr(0, utf8_prefix_len(s, n));
}

void fill_text_list(const Value& list, List<std::string>& parts) {
  List<Value>& items = list.as_list().items;
  items.clear();
  for (std::string& p : parts) items.enqueue(Value::text(std::move(p)));
}

bool truth_arg(Call& c, int i, bool* out) {
  Value v;
  if (!c.value(i, v)) return false;
  *out = v.truthy();
  return true;
}

CacheRef indi_ref(NODE indi) { return indi ? CacheRef(indi_to_cacheel(indi)) : CacheRef(); }
CacheRef fam_ref(NODE fam) { return fam ? CacheRef(fam_to_cacheel(fam)) : CacheRef(); }

std::string whole_chars(std::string s) {
  std::size_t lead = s.size();
  // Steps back over at most three continuation bytes to reach the lead byte. For "a" E2 82, lead
  // stops at 2, E2 needs 3 bytes and only 2 are there, so the text is cut to "a".
  for (int i = 0; i < 3 && lead > 0 && (static_cast<unsigned char>(s[lead - 1]) & 0xC0) == 0x80; ++i) --lead;
  if (lead == 0) return s;
  const unsigned char b = static_cast<unsigned char>(s[lead - 1]);
  const std::size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  if (s.size() - (lead - 1) < need) s.resize(lead - 1);
  return s;
}

bool is_holder(NODE n) { return n && n->n_tag.empty(); }

NODE visible_parent(NODE n) { return is_holder(n->n_parent) ? nullptr : n->n_parent; }

Value own_chain(NODE first) {
  if (!first) return Value();
  if (first->n_sibling) {
    NODE holder = create_node("", "", "", nullptr);
    holder->n_child = first;
    // Each sibling must point to the holder before the tree is adopted through it.
    for (NODE n = first; n; n = n->n_sibling) n->n_parent = holder;
    adopt_tree(holder);
  } else {
    adopt_tree(first);
  }
  return Value::run_node(first);
}

bool node_value(Call& c, int i, Value& v) {
  if (!c.value(i, v)) return false;
  if (v.is(Kind::integer) && v.as_int() == 0) v = Value();
  if (v.is_none() || v.is(Kind::node)) return true;
  c.kind_error(i, kind_name(Kind::node), v);
  return false;
}

bool node_arg(Call& c, int i, Value& held, NODE* out) {
  if (!node_value(c, i, held)) return false;
  *out = held.is_none() ? nullptr : held.as_node();
  return true;
}
