#include "gedcom/elements.h"

#include <functional>

#include "support/fatal.h"

namespace {

std::uint64_t hash_of(std::string_view s) { return std::hash<std::string_view>{}(s); }

// The largest number a prefix's table is grown to: beyond it, or for a
// number far beyond the elements made so far (a few odd labels must not
// make a table of millions), labels are hashed.
constexpr std::uint32_t MAXNUMBERED = std::uint32_t{1} << 26;
constexpr std::size_t SPARENUMBERS = std::size_t{1} << 16;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A label of one or two letters and a number without leading zeros: its
// prefix (the letters as a 16-bit code) and number. False for any other.
bool split_numbered(std::string_view lab, std::uint16_t* prefix, std::uint32_t* number) {
  std::size_t n = 0;
  while (n < lab.size() && n < 3 && is_letter(lab[n])) ++n;
  if (n == 0 || n > 2 || n == lab.size() || lab[n] == '0' || lab.size() - n > 8) return false;
  std::uint32_t v = 0;
  for (std::size_t i = n; i < lab.size(); ++i) {
    if (lab[i] < '0' || lab[i] > '9') return false;
    v = v * 10 + static_cast<std::uint32_t>(lab[i] - '0');
  }
  *prefix = static_cast<std::uint16_t>(static_cast<unsigned char>(lab[0]) << 8 |
                                       (n == 2 ? static_cast<unsigned char>(lab[1]) : 0));
  *number = v;
  return true;
}

}  // namespace

void ElementTable::clear() {
  chunks_.clear();
  chunks_.shrink_to_fit();
  size_ = 0;
  text_.clear();
  text_.shrink_to_fit();
  numbered_.clear();
  numbered_.shrink_to_fit();
  index_.clear();
  hashed_numbered_ = 0;
}

std::string_view ElementTable::label(int i) const {
  const ELMNT& e = (*this)[i];
  return std::string_view(text_).substr(e.key_off, e.key_len);
}

const std::int32_t* ElementTable::numbered_slot(std::uint16_t prefix, std::uint32_t number) const {
  return const_cast<ElementTable*>(this)->numbered_slot(prefix, number, false);
}

std::int32_t* ElementTable::numbered_slot(std::uint16_t prefix, std::uint32_t number, bool grow) {
  Numbered* table = nullptr;
  for (Numbered& t : numbered_)
    if (t.prefix == prefix) table = &t;
  if (!table) {
    if (!grow) return nullptr;
    numbered_.push_back({prefix, {}});
    table = &numbered_.back();
  }
  std::vector<std::int32_t>& v = table->by_number;
  if (number >= v.size()) {
    if (!grow || number >= MAXNUMBERED ||
        number > 2 * static_cast<std::size_t>(size_) + SPARENUMBERS)
      return nullptr;
    v.resize(std::max<std::size_t>(number + 1, v.size() + v.size() / 2 + 1024), 0);
  }
  return &v[number];
}

int ElementTable::find(std::string_view lab) const {
  std::uint16_t prefix;
  std::uint32_t number;
  if (split_numbered(lab, &prefix, &number)) {
    const std::int32_t* slot = numbered_slot(prefix, number);
    if (slot && *slot) return *slot - 1;
    if (!hashed_numbered_) return -1;
  }
  return index_.find(hash_of(lab), [&](int i) { return label(i) == lab; });
}

int ElementTable::add(std::string_view lab, int type, int line) {
  // Offsets are 32 bits; labels are bounded by the line length, so this
  // allows some forty million of them.
  if (text_.size() + lab.size() > UINT32_MAX || size_ >= INT32_MAX - 1) FATAL();
  if (slot_of(size_) == 0) chunks_.push_back(std::make_unique<ELMNT[]>(std::size_t{1} << CHUNKBITS));
  ELMNT& e = (*this)[size_];
  e.type = static_cast<std::int8_t>(type);
  e.line = line;
  e.key_off = static_cast<std::uint32_t>(text_.size());
  e.key_len = static_cast<std::uint32_t>(lab.size());
  text_.append(lab);
  return size_++;
}

int ElementTable::find_or_add(std::string_view lab, int type, int line, bool* added) {
  if (added) *added = false;
  std::uint16_t prefix;
  std::uint32_t number;
  const bool numbered = split_numbered(lab, &prefix, &number);
  std::int32_t* slot = numbered ? numbered_slot(prefix, number, true) : nullptr;
  if (slot && *slot) return *slot - 1;
  const std::uint64_t h = hash_of(lab);
  if (!numbered || hashed_numbered_) {
    int found = index_.find(h, [&](int i) { return label(i) == lab; });
    if (found >= 0) return found;
  }
  int index = add(lab, type, line);
  if (slot) {
    // add does not move the tables: the slot is still good.
    *slot = index + 1;
  } else {
    index_.add(h, index);
    if (numbered) ++hashed_numbered_;
  }
  if (added) *added = true;
  return index;
}
