// The records are taken as the text they are stored as: Kinloom stores
// every record as its tree writes it (node_to_string), one line for each
// node, so a stored line is the line gen_gedcom writes for that node, and
// the records need not be parsed.
#include "gedlib/gen_gedcom.h"

#include <cstring>
#include <string>
#include <vector>

#include "btree/btree.h"
#include "btree/layout.h"
#include "gedlib/xref.h"
#include "support/fatal.h"
#include "support/flat_index.h"

namespace {

// Items of type T by record key, kept in a vector. Keys of the usual form
// (the kind letter, then a number without leading zeros) are found by
// their number in a table of item numbers, which stays small enough to sit
// in the processor's cache for a whole database; other keys through a
// hashed index.
template <class T>
class KeyItems {
 public:
  // letter: the kind of the keys; expected: about how many there will be.
  KeyItems(char letter, std::size_t expected) : letter_(letter), limit_(8 * expected + 4096) {
    items_.reserve(expected);
  }
  // The number of the item of key, or -1.
  int find(std::string_view key) const {
    const long n = number(key);
    if (n >= 0) return static_cast<std::size_t>(n) < by_number_.size() ? by_number_[static_cast<std::size_t>(n)] : -1;
    return others_.find(hash(key), [&](int i) { return items_[static_cast<std::size_t>(i)].key == key; });
  }
  // Adds an item for a key that is not there yet; its number.
  int add(std::string_view key, T data) {
    items_.push_back({std::string(key), std::move(data)});
    const int i = static_cast<int>(items_.size()) - 1;
    const long n = number(key);
    if (n >= 0) {
      if (static_cast<std::size_t>(n) >= by_number_.size()) by_number_.resize(static_cast<std::size_t>(n) + 1, -1);
      by_number_[static_cast<std::size_t>(n)] = i;
    } else {
      others_.add(hash(key), i);
    }
    return i;
  }
  T& operator[](int i) { return items_[static_cast<std::size_t>(i)].data; }

 private:
  struct Item {
    std::string key;
    T data;
  };
  // The number of a key of the usual form below the table's limit, or -1.
  long number(std::string_view key) const {
    if (key.size() < 2 || key.size() > 10 || key[0] != letter_ || key[1] == '0') return -1;
    long n = 0;
    for (std::size_t i = 1; i < key.size(); ++i) {
      if (key[i] < '0' || key[i] > '9') return -1;
      n = n * 10 + (key[i] - '0');
    }
    return static_cast<std::size_t>(n) < limit_ ? n : -1;
  }
  static std::uint64_t hash(std::string_view key) {
    if (key.size() > 8) return hash_word(std::hash<std::string_view>{}(key));
    std::uint64_t x = 0;
    std::memcpy(&x, key.data(), key.size());
    return hash_word(x ^ (static_cast<std::uint64_t>(key.size()) << 59));
  }
  char letter_;
  std::size_t limit_;
  std::vector<Item> items_;
  std::vector<int> by_number_;
  FlatIndex others_;
};

// One line of record text. Only the lines at levels 0 and 1 have their
// parts taken apart; deeper lines are copied whole.
struct Line {
  std::string_view text;  // the whole line with its newline (when it has one)
  int level = 0;          // 0, 1, or 2 for any deeper line
  std::string_view xref, tag, value;
};

// The lines of a record's text in order.
class Lines {
 public:
  explicit Lines(std::string_view rec) : rest_(rec) {}
  bool next(Line* l) {
    if (rest_.empty()) return false;
    const void* nl = std::memchr(rest_.data(), '\n', rest_.size());
    std::size_t len = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - rest_.data()) + 1 : rest_.size();
    l->text = rest_.substr(0, len);
    rest_.remove_prefix(len);
    std::string_view s = l->text;
    if (s.back() == '\n') s.remove_suffix(1);
    if (s.size() < 2 || s[1] != ' ' || (s[0] != '0' && s[0] != '1')) {
      l->level = 2;
      return true;
    }
    l->level = s[0] - '0';
    s.remove_prefix(2);
    l->xref = {};
    if (!s.empty() && s[0] == '@') {
      std::size_t sp = s.find(' ');
      l->xref = s.substr(0, sp);
      s.remove_prefix(sp == std::string_view::npos ? s.size() : sp + 1);
    }
    std::size_t sp = s.find(' ');
    l->tag = s.substr(0, sp);
    l->value = sp == std::string_view::npos ? std::string_view() : s.substr(sp + 1);
    return true;
  }
  // The text not read yet.
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

// Calls f(at, tag, value) for each level-1 line of text (record lines
// after the level-0 line), at being where the line starts in text. The
// tag and value are taken as Lines takes them, without parsing the other
// lines.
template <class F>
void for_level1(std::string_view text, F f) {
  std::size_t at = 0;
  while (at < text.size()) {
    const void* nl = std::memchr(text.data() + at, '\n', text.size() - at);
    const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) : text.size();
    if (end - at >= 2 && text[at] == '1' && text[at + 1] == ' ') {
      std::string_view s = text.substr(at + 2, end - at - 2);
      if (!s.empty() && s[0] == '@') {
        const std::size_t sp = s.find(' ');
        s.remove_prefix(sp == std::string_view::npos ? s.size() : sp + 1);
      }
      const std::size_t sp = s.find(' ');
      f(at, s.substr(0, sp), sp == std::string_view::npos ? std::string_view() : s.substr(sp + 1));
    }
    at = end + 1;
  }
}

// The record key in a link line's value ("I12" for "@I12@").
std::string_view link_key(std::string_view value) {
  return value.size() < 2 ? std::string_view() : value.substr(1, value.size() - 2);
}

void append_line(std::string& out, const Line& l) {
  out += l.text;
  if (l.text.back() != '\n') out += '\n';
}

// A person of the set: whether it has been written, and (when the blocks
// are walked) whether its record was met before its turn came, with a
// copy of its text then.
struct Person {
  bool written = false, held = false;
  std::string stored;
};
using Persons = KeyItems<Person>;

// What a family gives the set, worked out from its stored text when it is
// first needed: whether its first HUSB and its first WIFE are in the set,
// its children in the set (how many, and the first), and its text without
// the links to persons outside it.
struct Family {
  std::string_view stored;
  bool read = false, husb = false, wife = false, queued = false;
  int children = 0;
  std::string first_child;
  std::string text;
};

void read_family(Family& f, const Persons& persons) {
  f.read = true;
  bool seen_husb = false, seen_wife = false, skipping = false;
  Lines lines(f.stored);
  Line l;
  if (lines.next(&l)) f.text.append("0 ").append(l.xref).append(" FAM\n");
  while (lines.next(&l)) {
    if (l.level <= 1) {
      skipping = false;
      const bool husb = l.tag == "HUSB", wife = l.tag == "WIFE", chil = l.tag == "CHIL";
      if (husb || wife || chil) {
        std::string_view key = link_key(l.value);
        const bool in = persons.find(key) >= 0;
        if (husb && !seen_husb) f.husb = in;
        if (wife && !seen_wife) f.wife = in;
        seen_husb |= husb;
        seen_wife |= wife;
        if (!in) {
          skipping = true;
          continue;
        }
        if (chil && f.children++ == 0) f.first_child = key;
      }
    } else if (skipping) {
      continue;
    }
    append_line(f.text, l);
  }
  f.stored = {};
}

// The kind letter of a record key as stored (its first character after
// the spaces it is padded with).
char key_letter(const RKEY& rkey) {
  for (char c : rkey.r_rkey)
    if (c != ' ') return c;
  return '\0';
}

// Calls f(key, text) for each record of the store whose key is of the
// kind letter, walking the blocks one at a time as the export does and
// reading only those whose keys include one of that kind; a block that
// cannot be read is a fatal stop.
template <class F>
void walk_records(char letter, F f) {
  bool ok = traverse(BTR, bmaster(BTR), nullptr, [&](BTREE btree, INDEX block) {
    bool any = false;
    for (int i = 0; i < block->i_nkeys && !any; ++i) any = key_letter(block->i_rkeys[i]) == letter;
    if (!any) return true;
    BlockRecords recs;
    if (!readblock(btree, block->i_self, &recs)) FATAL();
    for (int i = 0; i < recs.size(); ++i) {
      if (key_letter(recs.key(i)) != letter) continue;
      std::string key = rkey2str(recs.key(i));
      if (!key.empty()) f(key, recs.record(i));
    }
    return true;
  });
  if (!ok) FATAL();
}

// The families the output is made from, as stored: read one at a time by
// key when first needed, or all of them in one walk of the blocks.
class Families {
 public:
  Families(const Persons& persons, bool walk)
      : persons_(persons), walked_(walk), families_('F', walk ? static_cast<std::size_t>(num_fams()) : 0) {
    if (!walk) return;
    walk_records('F', [&](const std::string& key, std::string_view text) {
      Family f;
      f.stored = text;
      read_family(f, persons);
      families_.add(key, std::move(f));
    });
  }
  // The number of the family of key, read when first asked for; a missing
  // record is a fatal stop.
  int family(std::string_view key) {
    int i = families_.find(key);
    if (i < 0) {
      if (walked_) FATAL();
      i = families_.add(key, Family{});
      last_ = retrieve_record(key);
      if (last_.empty()) FATAL();
      families_[i].stored = last_;
    }
    if (!families_[i].read) read_family(families_[i], persons_);
    return i;
  }
  // Family number i (valid until the next call of family).
  Family& operator[](int i) { return families_[i]; }

 private:
  const Persons& persons_;
  bool walked_;
  KeyItems<Family> families_;
  std::string last_;
};

bool another_child(const Family& f, std::string_view self) {
  return f.children > 1 || (f.children == 1 && f.first_child != self);
}

}  // namespace

INDISEQ gen_gedcom(INDISEQ seq, const std::function<void(std::string_view)>& out, GedcomReading reading) {
  if (!seq) return seq;
  Persons persons('I', static_cast<std::size_t>(seq->is_size()));
  std::vector<int> of_element;  // the person of each element of seq
  of_element.reserve(static_cast<std::size_t>(seq->is_size()));
  for (const auto& el : seq->is_data) {
    int p = persons.find(el->s_key);
    of_element.push_back(p >= 0 ? p : persons.add(el->s_key, Person{}));
  }
  const int indis = num_indis();
  const bool walk = reading == GedcomReading::by_walk ||
                    (reading == GedcomReading::automatic && indis > 0 &&
                     static_cast<long>(seq->is_size()) * 8 >= indis);
  Families records(persons, walk);
  std::vector<int> queue;
  auto link = [&](std::string& text, const char* tag, std::string_view fkey, int f) {
    text.append("1 ").append(tag).append(" @").append(fkey).append("@\n");
    if (!records[f].queued) {
      records[f].queued = true;
      queue.push_back(f);
    }
  };

  // The text goes to out in pieces of whole records of about 64 KiB, built
  // in place: out is called a few hundred times for a whole database.
  constexpr std::size_t piece = 1 << 16;
  std::string text, famc;
  text.reserve(2 * piece);
  auto flush = [&](bool full) {
    if (text.size() >= (full ? piece : 1)) {
      out(text);
      text.clear();
    }
  };
  std::vector<std::string> fams;
  // Writes element i of seq, whose person has the stored text rec.
  auto write_person = [&](int i, std::string_view rec) {
    const std::string& key = (*seq)[i].s_key;
    persons[of_element[static_cast<std::size_t>(i)]].written = true;
    famc.clear();
    fams.clear();
    bool male = false, seen_sex = false;
    Lines lines(rec);
    Line l;
    if (lines.next(&l)) text.append("0 ").append(l.xref).append(" INDI\n");
    // The lines up to the first FAMC or FAMS line go out as they are.
    const std::string_view body = lines.rest();
    std::size_t own = std::string_view::npos;
    for_level1(body, [&](std::size_t at, std::string_view tag, std::string_view value) {
      if (tag == "FAMC" || tag == "FAMS") {
        if (own == std::string_view::npos) own = at;
        if (tag == "FAMS")
          fams.emplace_back(link_key(value));
        else if (famc.empty())
          famc = link_key(value);
      } else if (tag == "SEX" && !seen_sex) {
        male = value == "M";
        seen_sex = true;
      }
    });
    const std::string_view own_lines = body.substr(0, own);
    text += own_lines;
    if (!own_lines.empty() && own_lines.back() != '\n') text += '\n';
    if (!famc.empty()) {
      const int f = records.family(famc);
      if (records[f].husb || records[f].wife || another_child(records[f], key)) link(text, "FAMC", famc, f);
    }
    for (const std::string& fkey : fams) {
      const int f = records.family(fkey);
      if ((male ? records[f].wife : records[f].husb) || records[f].children > 0) link(text, "FAMS", fkey, f);
    }
    flush(true);
  };
  // The persons go out in sequence order, each once: a file must not
  // define a record twice. due is the first element not written yet.
  int due = 0;
  const int size = seq->is_size();
  if (walk) {
    // A person whose turn has come is written from the block it is met
    // in; one met before its turn is kept until then. A set in the order
    // of the store's blocks (as forindi gives) is then written as it is
    // walked, without holding the database's text.
    auto write_held = [&] {
      for (; due < size; ++due) {
        Person& person = persons[of_element[static_cast<std::size_t>(due)]];
        if (person.written) continue;
        if (!person.held) break;
        write_person(due, person.stored);
        std::string().swap(person.stored);
      }
    };
    walk_records('I', [&](const std::string& key, std::string_view rec) {
      const int p = persons.find(key);
      if (p < 0 || persons[p].held) return;
      if (due < size && p == of_element[static_cast<std::size_t>(due)]) {
        write_person(due++, rec);
        write_held();
      } else {
        persons[p].held = true;
        persons[p].stored = rec;
      }
    });
    write_held();
    if (due < size) FATAL();  // a person of the set has no record
  } else {
    for (; due < size; ++due)
      if (!persons[of_element[static_cast<std::size_t>(due)]].written) {
        std::string rec = retrieve_record((*seq)[due].s_key);
        if (rec.empty()) FATAL();
        write_person(due, rec);
      }
  }
  for (int f : queue) {
    text += records[f].text;
    flush(true);
  }
  flush(false);
  return seq;
}
