#include "gedcom/elements.h"

#include <functional>

#include "support/fatal.h"

namespace {
std::uint64_t hash_of(std::string_view s) { return std::hash<std::string_view>{}(s); }
}  // namespace

void ElementTable::clear() {
  elements_.clear();
  elements_.shrink_to_fit();
  text_.clear();
  text_.shrink_to_fit();
  index_.clear();
}

std::string_view ElementTable::label(int i) const {
  const ELMNT& e = (*this)[i];
  return std::string_view(text_).substr(e.key_off, e.key_len);
}

int ElementTable::find(std::string_view lab) const {
  return index_.find(hash_of(lab), [&](int i) { return label(i) == lab; });
}

int ElementTable::find_or_add(std::string_view lab, int type, int line, bool* added) {
  if (added) *added = false;
  const std::uint64_t h = hash_of(lab);
  int found = index_.find(h, [&](int i) { return label(i) == lab; });
  if (found >= 0) return found;
  // Offsets are 32 bits; labels are bounded by the line length, so this
  // allows some forty million of them.
  if (text_.size() + lab.size() > UINT32_MAX || elements_.size() >= INT32_MAX - 1) FATAL();
  ELMNT e;
  e.type = static_cast<std::int8_t>(type);
  e.line = line;
  e.key_off = static_cast<std::uint32_t>(text_.size());
  e.key_len = static_cast<std::uint32_t>(lab.size());
  text_.append(lab);
  elements_.push_back(e);
  const int index = static_cast<int>(elements_.size()) - 1;
  index_.add(h, index);
  if (added) *added = true;
  return index;
}
