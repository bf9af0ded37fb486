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
