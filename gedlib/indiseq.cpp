#include "gedlib/indiseq.h"

#include <algorithm>
#include <cstdint>

#include "gedlib/cache.h"
#include "gedlib/name.h"
#include "gedlib/name_pieces.h"
#include "gedlib/nav.h"
#include "gedlib/node.h"
#include "support/strings.h"

namespace {

constexpr int sort_flags = KEYSORT | NAMESORT | VALUESORT;

// A text whose byte order is the order of namecmp: the surname, a zero
// byte, the first initial, then each given-name piece followed by a zero
// byte (names hold no zero bytes, so a piece or surname that is a prefix
// of another sorts first, as namecmp has it).
std::string name_sort_key(std::string_view name) {
  std::string key(surname_view(name));
  key += '\0';
  key += getfinitial(name);
  GivenPieces pieces(name);
  for (std::string_view p = pieces.next(); !p.empty(); p = pieces.next()) {
    key += p;
    key += '\0';
  }
  return key;
}

bool person_key(std::string_view key) { return !key.empty() && key[0] == 'I'; }

// The value of the person's first NAME line ("" when it has none).
std::string current_name(std::string_view key) {
  NODE name = find_tag(key_to_indi(key)->n_child, "NAME");
  return name ? name->n_val : std::string();
}

void set_key_numbers(INDISEQ seq) {
  for (auto& el : seq->is_data) el->s_pri = key_number(el->s_key);
}

// Sorts by less and marks the sequence with flag.
template <class Less>
void sort_by(INDISEQ seq, int flag, Less less) {
  std::stable_sort(seq->is_data.begin(), seq->is_data.end(),
                   [&](const auto& a, const auto& b) { return less(*a, *b); });
  seq->is_flags = (seq->is_flags & ~sort_flags) | flag;
}

// Sorted by key and unique, as every set operation wants its inputs.
void prepare(INDISEQ seq) {
  keysort_indiseq(seq);
  unique_indiseq(seq);
}

// The result element of a set operation: a copy of the key, the name taken
// afresh, the value of the element it came from.
void take(INDISEQ result, const sortel& el) { append_indiseq(result, el.s_key, "", el.s_val, true); }

// One merge pass in key-number order over both sequences, made sorted by
// key and unique first, taking the elements only in one, those only in two
// and those in both (from one) as asked. Null when either is null.
IndiseqPtr merge(INDISEQ one, INDISEQ two, bool only_one, bool only_two, bool both) {
  if (!one || !two) return nullptr;
  prepare(one);
  prepare(two);
  IndiseqPtr result = create_indiseq();
  INDISEQ r = result.get();
  int i = 0, j = 0;
  const int n = one->is_size(), m = two->is_size();
  while (i < n || j < m) {
    if (j == m || (i < n && (*one)[i].s_pri < (*two)[j].s_pri)) {
      if (only_one) take(r, (*one)[i]);
      ++i;
    } else if (i == n || (*two)[j].s_pri < (*one)[i].s_pri) {
      if (only_two) take(r, (*two)[j]);
      ++j;
    } else {
      if (both) take(r, (*one)[i]);
      ++i;
      ++j;
    }
  }
  set_key_numbers(r);
  r->is_flags = KEYSORT | UNIQUED;
  return result;
}

}  // namespace

void IndiseqDeleter::operator()(INDISEQ seq) const { delete seq; }

// ---------------------------------------------------------------------
// Elements

IndiseqPtr create_indiseq() {
  IndiseqPtr seq(new indiseq);
  seq->is_data.reserve(static_cast<std::size_t>(seq->is_max));
  return seq;
}

void remove_indiseq(IndiseqPtr seq, bool /*fval*/) { seq.reset(); }

IndiseqPtr copy_indiseq(INDISEQ seq) {
  if (!seq) return nullptr;
  IndiseqPtr copy = create_indiseq();
  copy->is_max = seq->is_max;
  copy->is_data.reserve(static_cast<std::size_t>(copy->is_max));
  for (const auto& el : seq->is_data) {
    auto c = std::make_unique<sortel>();
    c->s_key = el->s_key;
    c->s_nam = el->s_nam;
    c->s_val = el->s_val;
    copy->is_data.push_back(std::move(c));
  }
  return copy;
}

INDISEQ append_indiseq(INDISEQ seq, std::string key, std::string_view name, SeqValue val,
                       bool sure) {
  if (!seq || key.empty()) return seq;
  const bool person = person_key(key);
  const bool checked = !sure && person && name.empty();
  if (checked && in_indiseq(seq, key)) return seq;
  if (checked)
    seq->is_keys->add(key);  // in_indiseq made the set of keys
  else if (seq->is_keys)
    seq->is_keys->insert(key);
  auto el = std::make_unique<sortel>();
  if (person) el->s_nam = name.empty() ? current_name(key) : std::string(name);
  el->s_key = std::move(key);
  el->s_val = std::move(val);
  if (seq->is_size() >= seq->is_max) {
    seq->is_max *= 3;
    seq->is_data.reserve(static_cast<std::size_t>(seq->is_max));
  }
  seq->is_data.push_back(std::move(el));
  seq->is_flags = 0;
  return seq;
}

void rename_indiseq(INDISEQ seq, std::string_view key) {
  if (!seq || !person_key(key)) return;
  bool found = false;
  std::string name;
  for (auto& el : seq->is_data) {
    if (el->s_key != key) continue;
    if (!found) name = current_name(key);
    found = true;
    el->s_nam = name;
  }
}

bool delete_indiseq(INDISEQ seq, std::string_view key, std::string_view name, int index) {
  if (!seq) return false;
  auto& data = seq->is_data;
  if (!key.empty()) {
    if (!person_key(key)) return false;
    auto it = std::find_if(data.begin(), data.end(), [&](const auto& el) {
      return el->s_key == key && (name.empty() || el->s_nam == name);
    });
    if (it == data.end()) return false;
    data.erase(it);
    seq->is_keys.reset();
    return true;
  }
  if (index < 0 || index >= seq->is_size()) return false;
  data.erase(data.begin() + index);
  seq->is_keys.reset();
  return true;
}

bool in_indiseq(INDISEQ seq, std::string_view key) {
  if (!seq) return false;
  if (!seq->is_keys) {
    seq->is_keys = std::make_unique<KeySet>(seq->is_data.size());
    for (const auto& el : seq->is_data) seq->is_keys->insert(el->s_key);
  }
  return seq->is_keys->contains(key);
}

namespace {

std::uint64_t key_hash(std::string_view key) { return hash_word(std::hash<std::string_view>{}(key)); }

// Slots for about n keys: a power of two, at least twice n.
std::size_t slots_for(std::size_t n) {
  std::size_t slots = 16;
  while (slots < 2 * n + 2) slots *= 2;
  return slots;
}

}  // namespace

KeySet::KeySet(std::size_t expected) : index_(slots_for(expected)) { keys_.reserve(expected); }

bool KeySet::contains(std::string_view key) const {
  return index_.find(key_hash(key), [&](int i) { return keys_[static_cast<std::size_t>(i)] == key; }) >= 0;
}

void KeySet::add(std::string_view key) {
  keys_.emplace_back(key);
  index_.add(key_hash(key), static_cast<int>(keys_.size()) - 1);
}

bool element_indiseq(INDISEQ seq, int index, std::string_view* pkey, std::string_view* pname) {
  *pkey = *pname = std::string_view();
  if (!seq || index < 0 || index >= seq->is_size()) return false;
  const sortel& el = (*seq)[index];
  *pkey = el.s_key;
  *pname = el.s_nam;
  return true;
}

// ---------------------------------------------------------------------
// Sorting and set algebra

void namesort_indiseq(INDISEQ seq) {
  if (!seq || (seq->is_flags & NAMESORT)) return;
  set_key_numbers(seq);
  // Each name's sort key is made once; its first eight bytes are packed in
  // a number, which orders them as the bytes do.
  struct Key {
    std::uint64_t prefix;
    std::string_view text;
    sortel* el;
  };
  std::vector<std::string> texts;
  texts.reserve(seq->is_data.size());
  std::vector<Key> keys;
  keys.reserve(seq->is_data.size());
  for (auto& el : seq->is_data) {
    const std::string& text = texts.emplace_back(name_sort_key(el->s_nam));
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
      prefix = prefix << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    keys.push_back({prefix, text, el.release()});
  }
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (int r = a.text.compare(b.text)) return r < 0;
    return a.el->s_pri < b.el->s_pri;
  });
  for (std::size_t i = 0; i < keys.size(); ++i) seq->is_data[i].reset(keys[i].el);
  seq->is_flags = (seq->is_flags & ~sort_flags) | NAMESORT;
}

void keysort_indiseq(INDISEQ seq) {
  if (!seq || (seq->is_flags & KEYSORT)) return;
  set_key_numbers(seq);
  sort_by(seq, KEYSORT, [](const sortel& a, const sortel& b) { return a.s_pri < b.s_pri; });
}

void valuesort_indiseq(INDISEQ seq) {
  if (!seq || (seq->is_flags & VALUESORT)) return;
  sort_by(seq, VALUESORT, [](const sortel& a, const sortel& b) {
    return a.s_val.as_integer() < b.s_val.as_integer();
  });
}

INDISEQ unique_indiseq(INDISEQ seq) {
  if (!seq || seq->is_data.empty() || (seq->is_flags & UNIQUED)) return seq;
  keysort_indiseq(seq);
  auto& data = seq->is_data;
  auto last = std::unique(data.begin(), data.end(),
                          [](const auto& a, const auto& b) { return a->s_pri == b->s_pri; });
  data.erase(last, data.end());
  seq->is_keys.reset();
  seq->is_flags |= UNIQUED;
  return seq;
}

IndiseqPtr union_indiseq(INDISEQ one, INDISEQ two) { return merge(one, two, true, true, true); }
IndiseqPtr intersect_indiseq(INDISEQ one, INDISEQ two) {
  return merge(one, two, false, false, true);
}
IndiseqPtr difference_indiseq(INDISEQ one, INDISEQ two) {
  return merge(one, two, true, false, false);
}

// ---------------------------------------------------------------------
// Display strings

void format_indiseq(INDISEQ seq, bool famp, bool marr) {
  if (!seq) return;
  for (auto& el : seq->is_data) {
    const long num = el->s_val.as_integer();
    if (famp) {
      NODE fam = key_to_fam(el->s_key);
      NODE spouse = num ? key_to_indi(strprintf("I%ld", num)) : nullptr;
      el->s_prn = indi_to_list_string(spouse, fam, 70);
    } else {
      NODE indi = key_to_indi(el->s_key);
      NODE fam = marr && num ? key_to_fam(strprintf("F%ld", num)) : nullptr;
      el->s_prn = indi_to_list_string(indi, fam, 70);
    }
  }
}
