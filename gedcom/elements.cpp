#include "gedcom/elements.h"

#include <functional>

#include "support/fatal.h"

namespace {
std::size_t hash_of(std::string_view s) { return std::hash<std::string_view>{}(s); }
}  // namespace

void ElementTable::clear() {
  elements_.clear();
  elements_.shrink_to_fit();
  text_.clear();
  text_.shrink_to_fit();
  slots_.assign(1024, 0);
}

std::string_view ElementTable::label(int i) const {
  const ELMNT& e = (*this)[i];
  return std::string_view(text_).substr(e.key_off, e.key_len);
}

// The slot holding label, or the empty slot where it belongs.
std::size_t ElementTable::slot_of(std::string_view lab) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = hash_of(lab) & mask;; s = (s + 1) & mask) {
    std::int32_t v = slots_[s];
    if (v == 0 || label(v - 1) == lab) return s;
  }
}

int ElementTable::find(std::string_view lab) const {
  if (slots_.empty()) return -1;
  std::int32_t v = slots_[slot_of(lab)];
  return v - 1;
}

void ElementTable::grow() {
  std::vector<std::int32_t> old = std::move(slots_);
  slots_.assign(old.size() * 2, 0);
  for (std::int32_t v : old)
    if (v) slots_[slot_of(label(v - 1))] = v;
}

int ElementTable::add(std::string_view lab, int type, int line) {
  if (slots_.empty()) slots_.assign(1024, 0);
  // At most half full, so every probe ends soon.
  if ((elements_.size() + 1) * 2 > slots_.size()) grow();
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
  int index = static_cast<int>(elements_.size()) - 1;
  std::size_t s = slot_of(lab);
  ASSERT(slots_[s] == 0);
  slots_[s] = index + 1;
  return index;
}
