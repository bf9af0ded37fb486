#include "gedcom/elements.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include "support/fatal.h"

namespace {

std::uint64_t hash_of(std::string_view s) { return std::hash<std::string_view>{}(s); }

// The largest number a form's table reaches: beyond it labels are kept as
// text.
constexpr std::uint32_t MAXNUMBERED = std::uint32_t{1} << 26;
// The pages of all tables hold at most twice as many slots as there are
// elements, and this many more: a few labels of scattered numbers must
// not make tables of millions; once past it, such labels are kept as text.
constexpr std::size_t SPARESLOTS = std::size_t{1} << 16;
// Forms are numbered in a byte of the element.
constexpr std::size_t MAXFORMS = 255;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A label of one or two letters and a number of at most eight digits: its
// form and number. False for any other. A number written with leading
// zeros has its width in its form, so I12, I012 and I0012 are three forms.
bool split_numbered(std::string_view lab, std::uint16_t* letters, std::uint8_t* width,
                    std::uint32_t* number) {
  std::size_t n = 0;
  while (n < lab.size() && n < 3 && is_letter(lab[n])) ++n;
  const std::size_t digits = lab.size() - n;
  if (n == 0 || n > 2 || digits == 0 || digits > 8) return false;
  std::uint32_t v = 0;
  for (std::size_t i = n; i < lab.size(); ++i) {
    if (lab[i] < '0' || lab[i] > '9') return false;
    v = v * 10 + static_cast<std::uint32_t>(lab[i] - '0');
  }
  *letters = static_cast<std::uint16_t>(static_cast<unsigned char>(lab[0]) << 8 |
                                        (n == 2 ? static_cast<unsigned char>(lab[1]) : 0));
  *width = lab[n] == '0' && digits > 1 ? static_cast<std::uint8_t>(digits) : 0;
  *number = v;
  return true;
}

}  // namespace

void ElementTable::clear() {
  chunks_.clear();
  chunks_.shrink_to_fit();
  size_ = 0;
  numbered_.clear();
  numbered_.shrink_to_fit();
  pages_ = 0;
  text_.clear();
  text_.shrink_to_fit();
  texts_.clear();
  texts_.shrink_to_fit();
  index_.clear();
  texted_numbered_ = 0;
  forget_labels();
}

void ElementTable::forget_labels() {
  numbers_.clear();
  numbers_.shrink_to_fit();
  numbers_for_ = -1;
}

std::string_view ElementTable::text_label(int t) const {
  const std::size_t at = static_cast<std::size_t>(t);
  const std::size_t end = at + 1 < texts_.size() ? texts_[at + 1].offset : text_.size();
  return std::string_view(text_).substr(texts_[at].offset, end - texts_[at].offset);
}

std::string ElementTable::label(int i) const {
  const ELMNT& e = (*this)[i];
  if (!e.form) {
    auto t = std::lower_bound(texts_.begin(), texts_.end(), i,
                              [](const Text& x, int element) { return x.element < element; });
    if (t == texts_.end() || t->element != i) FATAL();
    return std::string(text_label(static_cast<int>(t - texts_.begin())));
  }
  if (numbers_for_ != size_) {
    numbers_.assign(static_cast<std::size_t>(size_), 0);
    for (const Numbered& table : numbered_)
      for (std::size_t p = 0; p < table.pages.size(); ++p)
        if (table.pages[p])
          for (std::size_t s = 0; s < std::size_t{1} << PAGEBITS; ++s)
            if (std::int32_t v = table.pages[p][s])
              numbers_[static_cast<std::size_t>(v - 1)] = static_cast<std::uint32_t>(p << PAGEBITS | s);
    numbers_for_ = size_;
  }
  const Form form = numbered_[e.form - 1u].form;
  std::string lab(1, static_cast<char>(form.letters >> 8));
  if (form.letters & 0xff) lab += static_cast<char>(form.letters & 0xff);
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, numbers_[static_cast<std::size_t>(i)]).ptr;
  const std::size_t len = static_cast<std::size_t>(end - digits);
  if (form.width > len) lab.append(form.width - len, '0');
  lab.append(digits, len);
  return lab;
}

const std::int32_t* ElementTable::numbered_slot(Form form, std::uint32_t number) const {
  return const_cast<ElementTable*>(this)->numbered_slot(form, number, false);
}

std::int32_t* ElementTable::numbered_slot(Form form, std::uint32_t number, bool make, int* table) {
  Numbered* t = nullptr;
  for (Numbered& n : numbered_)
    if (n.form == form) t = &n;
  if (!t) {
    if (!make || numbered_.size() >= MAXFORMS) return nullptr;
    numbered_.push_back({form, {}});
    t = &numbered_.back();
  }
  if (table) *table = static_cast<int>(t - numbered_.data());
  const std::size_t page = number >> PAGEBITS;
  if (page >= t->pages.size() || !t->pages[page]) {
    if (!make || number >= MAXNUMBERED ||
        (pages_ + 1) << PAGEBITS > 2 * static_cast<std::size_t>(size_) + SPARESLOTS)
      return nullptr;
    if (page >= t->pages.size()) t->pages.resize(page + 1);
    t->pages[page] = std::make_unique<std::int32_t[]>(std::size_t{1} << PAGEBITS);
    ++pages_;
  }
  return &t->pages[page][number & ((std::uint32_t{1} << PAGEBITS) - 1)];
}

int ElementTable::find_text(std::string_view lab, std::uint64_t h) const {
  int t = index_.find(h, [&](int x) { return text_label(x) == lab; });
  return t < 0 ? -1 : texts_[static_cast<std::size_t>(t)].element;
}

int ElementTable::find(std::string_view lab) const {
  std::uint16_t letters;
  std::uint8_t width;
  std::uint32_t number;
  if (split_numbered(lab, &letters, &width, &number)) {
    const std::int32_t* slot = numbered_slot({letters, width}, number);
    if (slot && *slot) return *slot - 1;
    if (!texted_numbered_) return -1;
  }
  return find_text(lab, hash_of(lab));
}

int ElementTable::add(int type, int line, int form) {
  if (size_ >= INT32_MAX - 1) FATAL();
  if (slot_of(size_) == 0) chunks_.push_back(std::make_unique<ELMNT[]>(std::size_t{1} << CHUNKBITS));
  ELMNT& e = (*this)[size_];
  e.type = static_cast<std::int8_t>(type);
  e.line = line;
  e.form = static_cast<std::uint8_t>(form);
  return size_++;
}

int ElementTable::find_or_add(std::string_view lab, int type, int line, bool* added) {
  if (added) *added = false;
  std::uint16_t letters;
  std::uint8_t width;
  std::uint32_t number;
  const bool numbered = split_numbered(lab, &letters, &width, &number);
  int table = -1;
  std::int32_t* slot = numbered ? numbered_slot({letters, width}, number, true, &table) : nullptr;
  if (slot && *slot) return *slot - 1;
  const std::uint64_t h = hash_of(lab);
  if (!numbered || texted_numbered_) {
    int found = find_text(lab, h);
    if (found >= 0) return found;
  }
  if (slot) {
    // add does not move the tables: the slot is still good.
    int index = add(type, line, table + 1);
    *slot = index + 1;
    if (added) *added = true;
    return index;
  }
  // Offsets are 32 bits; labels are bounded by the line length, so this
  // allows some forty million of them.
  if (text_.size() + lab.size() > UINT32_MAX) FATAL();
  int index = add(type, line, 0);
  index_.add(h, static_cast<int>(texts_.size()));
  texts_.push_back({index, static_cast<std::uint32_t>(text_.size())});
  text_.append(lab);
  if (numbered) ++texted_numbered_;
  if (added) *added = true;
  return index;
}
