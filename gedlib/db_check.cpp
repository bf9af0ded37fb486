#include "gedlib/db_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "btree/btree.h"
#include "btree/layout.h"
#include "gedlib/name.h"
#include "gedlib/name_record.h"
#include "gedlib/node.h"
#include "gedlib/refn_index.h"
#include "support/messages.h"
#include "support/strings.h"

// The check reads every record of a large database once, so it keeps to
// flat structures: records and the keys their lines name are numbered
// (Id), texts are kept in one arena, and the links of persons and
// families are sorted once and counted, never looked up in maps of texts.

namespace {

constexpr std::string_view DELETED = "DELE\n";

// The kinds of record keys, in the order of the file "xrefs" too.
constexpr char letters[] = "IFESX";
constexpr int NKINDS = 5;

// A record key as a number: its kind (1 to 5 for I F E S X), its number
// of digits (1 to 7) and their value; an Id of kind 7 numbers a key of
// another form (met in a pointer), kept by its text. 0 is none.
using Id = std::uint32_t;
constexpr int ODD_KIND = 7;
constexpr int id_kind(Id id) { return static_cast<int>(id >> 27); }
constexpr int id_digits(Id id) { return static_cast<int>((id >> 24) & 7); }
constexpr std::uint32_t id_number(Id id) { return id & 0xFFFFFF; }

bool digit(char c) { return c >= '0' && c <= '9'; }

// The Id of a key of a letter of "IFESX" and one to seven digits; 0 for
// any other text.
Id key_id(std::string_view key) {
  if (key.size() < 2 || key.size() > 8 || !key[0]) return 0;
  const char* kind = std::strchr(letters, key[0]);
  if (!kind) return 0;
  std::uint32_t n = 0;
  for (char c : key.substr(1)) {
    if (!digit(c)) return 0;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return static_cast<Id>(kind - letters + 1) << 27 | static_cast<Id>(key.size() - 1) << 24 | n;
}

// A key without leading zeros, as the key allocator issues it.
bool canonical(Id id) {
  static constexpr std::uint32_t lowest[] = {0, 1, 10, 100, 1000, 10000, 100000, 1000000};
  const int kind = id_kind(id);
  return kind >= 1 && kind <= NKINDS && id_number(id) >= lowest[id_digits(id)] && id_number(id);
}

// The key inside a pointer value ("I12" for "@I12@"), as value_to_xref
// (gedlib/cache.h) finds it; empty when the value is no pointer.
std::string_view pointer_key(std::string_view val) {
  if (val.size() <= 3 || val.front() != '@' || val.back() != '@') return {};
  std::string_view key = val.substr(1, val.size() - 2);
  if (!std::strchr("EFISX", key[0])) return {};
  for (char c : key.substr(1))
    if (!digit(c)) return {};
  return key;
}

inline bool white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One line of record text (without its newline), as string_to_line
// (gedlib/node.h) reads it.
struct Line {
  int lev = 0;
  std::string_view xref, tag;
  const char* val = "";  // the value, vlen characters
  std::size_t vlen = 0;
  std::string_view value() const { return std::string_view(val, vlen); }
};

// The line at p (ended by a newline, or by the zero byte after the text)
// read at once when it has the form Kinloom writes: a level of one or two
// digits, then single blanks before an optional cross-reference "@...@",
// the tag and an optional value, and no white space at its end. Its end
// (the newline or end, the zero byte after the text), or null for a line
// of any other form,
// which is left to string_to_line: the fields read here are always those
// it would give.
const char* quick_line(const char* p, const char* end, Line* out) {
  if (!digit(*p)) return nullptr;
  int lev = *p++ - '0';
  if (digit(*p)) lev = lev * 10 + (*p++ - '0');
  if (*p != ' ') return nullptr;
  ++p;
  out->xref = {};
  if (*p == '@') {
    if (p[1] == '@') return nullptr;
    const char* close = p + 1;
    while (*close && *close != '@' && *close != '\n') ++close;
    if (*close != '@' || close[1] != ' ') return nullptr;
    out->xref = std::string_view(p, static_cast<std::size_t>(close + 1 - p));
    p = close + 2;
  }
  if (!*p || white(*p)) return nullptr;
  const char* tag = p;
  while (*p && !white(*p)) ++p;
  out->lev = lev;
  out->tag = std::string_view(tag, static_cast<std::size_t>(p - tag));
  out->vlen = 0;
  if (p == end || *p == '\n') return p;
  if (*p != ' ' || !p[1] || white(p[1])) return nullptr;
  const char* val = ++p;
  p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
  if (!p) p = end;
  if (white(p[-1])) return nullptr;
  out->val = val;
  out->vlen = static_cast<std::size_t>(p - val);
  return p;
}

// A line as string_to_line reads it, through a copy in buf (the fields
// then point into buf); false when it cannot be read.
bool slow_line(std::string_view s, std::string* buf, Line* out) {
  // An empty line is one string_to_line refuses.
  if (s.empty()) return false;
  buf->assign(s);
  char* p = buf->data();
  char *xref, *tag, *val;
  const char* msg;
  if (!string_to_line(&p, &out->lev, &xref, &tag, &val, &msg)) return false;
  out->xref = xref;
  out->tag = tag;
  out->val = val;
  out->vlen = std::strlen(val);
  return true;
}

// A tag of four characters as one number (0 for any other tag), to tell
// the few tags the check looks at apart at once.
constexpr std::uint32_t tag_code(std::string_view tag) {
  if (tag.size() != 4) return 0;
  return static_cast<std::uint32_t>(static_cast<unsigned char>(tag[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(tag[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(tag[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(tag[3]));
}

// The kinds of index records, by the bytes of their keys.
bool name_index_key(const RKEY& k) {
  return k.r_rkey[0] == ' ' && k.r_rkey[1] == ' ' && k.r_rkey[2] == 'N';
}
bool refn_index_key(const RKEY& k) { return std::memcmp(k.r_rkey, "     R", 6) == 0; }
// A record key: a kind letter and digits.
bool record_key(std::string_view key) {
  if (key.size() < 2 || !std::strchr("IFSEX", key[0])) return false;
  return std::all_of(key.begin() + 1, key.end(), digit);
}

// The root tag a key's letter asks for; "" for any.
std::string_view tag_of_letter(char letter) {
  switch (letter) {
    case 'I': return "INDI";
    case 'F': return "FAM";
    case 'S': return "SOUR";
    case 'E': return "EVEN";
    default: return "";
  }
}

// A text in the checker's arena.
struct Text {
  std::uint32_t off = 0, len = 0;
};

// Texts of records and index entries are matched by a hash of 64 bits
// (two texts of one record with the same hash are not to be met).
std::uint64_t hash_of(std::string_view s) { return std::hash<std::string_view>{}(s); }

// A NAME value of a person, and whether an index entry stands for it.
struct Name {
  Text text;
  std::uint64_t hash;
  bool filed = false;
};

struct Record {
  explicit Record(Id i = 0) : id(i) {}
  Id id;
  bool live = false;  // readable and not deleted
  std::uint32_t names = 0, nnames = 0;  // its NAME values: texts names .. names + nnames - 1
  bool has_refn = false;
  bool refn_filed = false;
  Text refn;  // the value of its first REFN line
  std::uint64_t refn_hash = 0;
  std::uint32_t links = 0, nlinks = 0;  // its own FAMC and FAMS lines in person_links_
};

// A pointer of a record: the record, the key it names, its tag.
struct Pointer {
  std::uint32_t from;  // record index
  Id to;
  std::uint32_t tag;   // in tags_
};

// The four kinds of link lines between a person and a family.
enum LinkSide : std::uint8_t { FAMC, CHIL, FAMS, SPOUSE };

// A link line: the key it names (a family's in a person, a person's in a
// family) and its kind.
struct Link {
  Id other;
  LinkSide side;
};
// A family's link line, by the family's record.
struct FamilyLink {
  Id person;
  std::uint32_t family;  // record index
  LinkSide side;
};

// The lines of one person-family pair on both sides, in the order of the
// families' keys: (family, side).
using PairLines = std::vector<std::pair<Id, LinkSide>>;

// The key allocator's state as its file "xrefs" holds it (gedlib/xref.h):
// per kind (in the file's order I, F, E, S, X) the next new number and
// the numbers taken back. False when the file cannot be read or is cut
// short.
struct XrefKind {
  std::int32_t next = 0;
  std::vector<std::int32_t> free;
};
bool read_xrefs(const std::string& path, std::array<XrefKind, NKINDS>* kinds) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.eof() && in.fail()) return false;
  std::vector<std::int32_t> words(bytes.size() / sizeof(std::int32_t));
  std::memcpy(words.data(), bytes.data(), words.size() * sizeof(std::int32_t));
  std::size_t at = kinds->size();
  if (words.size() < at) return false;
  for (std::size_t k = 0; k < kinds->size(); ++k) {
    const std::int32_t count = words[k];
    if (count < 1 || static_cast<std::size_t>(count) > words.size() - at) return false;
    (*kinds)[k].next = words[at];
    (*kinds)[k].free.assign(words.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                            words.begin() + static_cast<std::ptrdiff_t>(at + count));
    at += static_cast<std::size_t>(count);
  }
  return true;
}

class Checker {
 public:
  std::vector<DbProblem> run(DbCheckCounts* counts);

 private:
  // Keys and records.
  Id odd_id(std::string_view key);
  Id id_of(std::string_view key) {
    const Id id = key_id(key);
    return id ? id : odd_id(key);
  }
  std::string key_of(Id id) const;
  int find(Id id) const;
  int add_record(Id id);
  Text keep(std::string_view s) {
    Text t{static_cast<std::uint32_t>(arena_.size()), static_cast<std::uint32_t>(s.size())};
    arena_.append(s);
    return t;
  }
  std::string_view text(Text t) const { return std::string_view(arena_).substr(t.off, t.len); }
  // The number of a tag in tags_; tags of four characters are found by
  // their code.
  std::uint32_t tag_number(std::uint32_t code, std::string_view tag) {
    if (code) {
      auto [it, added] = tag_codes_.try_emplace(code, 0);
      if (added) it->second = tag_number(0, tag);
      return it->second;
    }
    auto [it, added] = tag_numbers_.try_emplace(std::string(tag), 0);
    if (added) {
      it->second = static_cast<std::uint32_t>(tags_.size());
      tags_.emplace_back(tag);
    }
    return it->second;
  }

  void read_record(const std::string& key, std::string_view text);
  void check_pointers();
  void check_links();
  void check_pair_lines(Id person, PairLines& lines);
  void check_index(const std::deque<NameRecord>& index, const std::vector<RKEY>& keys);
  void check_unfiled();
  void check_xrefs(const std::array<XrefKind, NKINDS>& kinds);
  template <class Arg, class... Args>
  void problem(const std::string& key, const char* fmt, Arg arg, Args... args) {
    problems_.push_back({key, strprintf(fmt, arg, args...), fault_});
  }
  void problem(const std::string& key, const char* text) {
    problems_.push_back({key, text, fault_});
  }

  std::vector<Record> records_;
  // Record indexes by Id: canonical keys by kind and number, others here.
  std::array<std::vector<std::int32_t>, NKINDS> dense_;
  std::unordered_map<Id, std::int32_t> sparse_;
  std::vector<std::string> odd_keys_;
  std::unordered_map<std::string, Id> odd_ids_;

  std::string arena_;
  std::vector<Name> names_;  // NAME values of the records, in record order
  std::vector<Pointer> pointers_;
  std::vector<Link> person_links_;        // persons' FAMC and FAMS lines, in record order
  std::vector<FamilyLink> family_links_;  // families' HUSB, WIFE and CHIL lines
  std::string buf_;       // the record being read
  std::string line_buf_;  // a line of it read by string_to_line
  std::vector<std::string> tags_;  // the tags of pointer lines
  std::unordered_map<std::string, std::uint32_t> tag_numbers_;
  std::unordered_map<std::uint32_t, std::uint32_t> tag_codes_;
  std::vector<DbProblem> problems_;
  DbFault fault_ = DbFault::store;  // of the problems found now
};

Id Checker::odd_id(std::string_view key) {
  auto [it, added] = odd_ids_.try_emplace(std::string(key), 0);
  if (added) {
    it->second = static_cast<Id>(ODD_KIND) << 27 | static_cast<Id>(odd_keys_.size());
    odd_keys_.emplace_back(key);
  }
  return it->second;
}

std::string Checker::key_of(Id id) const {
  if (id_kind(id) == ODD_KIND) return odd_keys_[id_number(id)];
  std::string digits = std::to_string(id_number(id));
  return letters[id_kind(id) - 1] +
         std::string(static_cast<std::size_t>(id_digits(id)) - digits.size(), '0') + digits;
}

int Checker::find(Id id) const {
  if (canonical(id)) {
    const auto& table = dense_[static_cast<std::size_t>(id_kind(id) - 1)];
    return id_number(id) < table.size() ? table[id_number(id)] : -1;
  }
  auto it = sparse_.find(id);
  return it == sparse_.end() ? -1 : it->second;
}

int Checker::add_record(Id id) {
  const int index = static_cast<int>(records_.size());
  records_.emplace_back(id);
  if (canonical(id)) {
    auto& table = dense_[static_cast<std::size_t>(id_kind(id) - 1)];
    if (id_number(id) >= table.size())
      table.resize(std::max<std::size_t>(id_number(id) + 1, table.size() * 2), -1);
    table[id_number(id)] = index;
  } else {
    sparse_[id] = index;
  }
  return index;
}

// Reads a record's lines as string_to_node (gedlib/node.h) reads them,
// without building its tree: a line that cannot be read, or one at a
// level that does not follow, makes the record unreadable. Lines at the
// first line's level after it begin records of their own (siblings of the
// root): their pointers count, their lines are not the record's.
void Checker::read_record(const std::string& key, std::string_view text) {
  const int index = add_record(id_of(key));
  if (text == DELETED) return;
  // The text ends at a zero byte, as a C string does.
  text = text.substr(0, text.find('\0'));
  const std::size_t pointers = pointers_.size(), links = person_links_.size(),
                    family_links = family_links_.size(), names = names_.size();
  auto unreadable = [&] {
    pointers_.resize(pointers);
    person_links_.resize(links);
    family_links_.resize(family_links);
    names_.resize(names);
    problem(key, chkbad, key.c_str());
  };
  Record rec(records_[static_cast<std::size_t>(index)].id);
  rec.names = static_cast<std::uint32_t>(names);
  rec.links = static_cast<std::uint32_t>(links);
  bool person = false, family = false, in_root = true, refn_seen = false, names_other = false;
  int base = 0, cur = 0;
  std::string wrong_kind, wrong_self;
  // A copy ending in a zero byte, which ends the last line.
  buf_.assign(text);
  const char* const begin = buf_.c_str();
  const char* const end = begin + buf_.size();
  for (const char* p = begin; p < end;) {
    const bool root = p == begin;
    Line line;
    const char* eol = quick_line(p, end, &line);
    if (!eol) {
      eol = std::strchr(p, '\n');
      if (!eol) eol = end;
      if (!slow_line(std::string_view(p, static_cast<std::size_t>(eol - p)), &line_buf_, &line))
        return unreadable();
    }
    p = eol + 1;
    if (root) {
      // Said once the whole record has been read.
      const std::string_view want = tag_of_letter(key[0]), x = line.xref;
      if (!want.empty() && want != line.tag) wrong_kind = line.tag;
      if (x.size() != key.size() + 2 || x.front() != '@' || x.back() != '@' ||
          x.substr(1, key.size()) != key)
        wrong_self = std::string(x), names_other = true;
      person = line.tag == "INDI";
      family = line.tag == "FAM";
      base = cur = line.lev;
    } else {
      if (line.lev > cur + 1 || line.lev < base) return unreadable();
      cur = line.lev;
      if (line.lev == base) in_root = false;
    }
    const std::string_view target = pointer_key(line.value());
    const Id to = target.empty() ? 0 : id_of(target);
    const std::uint32_t code = tag_code(line.tag);
    if (to)
      pointers_.push_back({static_cast<std::uint32_t>(index), to, tag_number(code, line.tag)});
    if (!in_root || line.lev != base + 1) continue;
    if (person && code == tag_code("NAME"))
      names_.push_back({keep(line.value()), hash_of(line.value())});
    if (!refn_seen && code == tag_code("REFN")) {
      // Only the first REFN line counts, even when it has no value.
      refn_seen = true;
      rec.has_refn = line.vlen > 0;
      if (rec.has_refn) rec.refn = keep(line.value()), rec.refn_hash = hash_of(line.value());
    }
    if (!to) continue;
    const auto self = static_cast<std::uint32_t>(index);
    if (person && code == tag_code("FAMC")) person_links_.push_back({to, FAMC});
    if (person && code == tag_code("FAMS")) person_links_.push_back({to, FAMS});
    if (family && code == tag_code("CHIL")) family_links_.push_back({to, self, CHIL});
    if (family && (code == tag_code("HUSB") || code == tag_code("WIFE")))
      family_links_.push_back({to, self, SPOUSE});
  }
  if (text.empty()) return unreadable();
  if (!wrong_kind.empty()) problem(key, chkknd, key.c_str(), wrong_kind.c_str());
  if (names_other) problem(key, chkslf, key.c_str(), wrong_self.c_str());
  rec.live = true;
  rec.nnames = static_cast<std::uint32_t>(names_.size() - names);
  rec.nlinks = static_cast<std::uint32_t>(person_links_.size() - links);
  records_[static_cast<std::size_t>(index)] = rec;
}

void Checker::check_pointers() {
  std::vector<char> letter_of;  // by tag number
  for (const std::string& tag : tags_) letter_of.push_back(static_cast<char>(record_letter(tag)));
  for (const Pointer& p : pointers_) {
    const int target = find(p.to);
    const bool live = target >= 0 && records_[static_cast<std::size_t>(target)].live;
    const char letter = letter_of[p.tag];
    // A live target has a key of one of the five kinds.
    if (live && (!letter || letters[id_kind(p.to) - 1] == letter)) continue;
    const std::string from = key_of(records_[p.from].id), value = addat(key_of(p.to));
    problem(from, target < 0 ? chknon : !live ? chkdel : chkwrk, from.c_str(), tags_[p.tag].c_str(),
            value.c_str());
  }
}

// The lines of both sides for one person, (family, side), each family's
// counted: the person's FAMC lines against the family's CHIL lines for
// the person, its FAMS lines against the family's HUSB and WIFE lines.
void Checker::check_pair_lines(Id person, PairLines& lines) {
  std::sort(lines.begin(), lines.end());
  for (std::size_t i = 0; i < lines.size();) {
    const Id fam = lines[i].first;
    std::array<int, 4> n{};
    for (; i < lines.size() && lines[i].first == fam; ++i) ++n[lines[i].second];
    if (n[FAMC] == n[CHIL] && n[FAMS] == n[SPOUSE]) continue;
    const std::string p = key_of(person), f = key_of(fam);
    if (n[FAMC] != n[CHIL])
      problem(p, chklnk, p.c_str(), n[FAMC], "FAMC", f.c_str(), f.c_str(), n[CHIL], "CHIL",
              p.c_str());
    if (n[FAMS] != n[SPOUSE])
      problem(p, chklnk, p.c_str(), n[FAMS], "FAMS", f.c_str(), f.c_str(), n[SPOUSE],
              "HUSB or WIFE", p.c_str());
  }
}

void Checker::check_links() {
  // The families' lines grouped by the record of the person they name
  // (a counting sort); those naming no record apart.
  std::vector<std::uint32_t> start(records_.size() + 1, 0);
  std::vector<FamilyLink> nowhere;
  for (const FamilyLink& l : family_links_) {
    const int r = find(l.person);
    if (r >= 0) ++start[static_cast<std::size_t>(r) + 1];
    else nowhere.push_back(l);
  }
  for (std::size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
  std::vector<std::pair<Id, LinkSide>> by_person(start.back());
  {
    std::vector<std::uint32_t> at(start.begin(), start.end() - 1);
    for (const FamilyLink& l : family_links_)
      if (const int r = find(l.person); r >= 0)
        by_person[at[static_cast<std::size_t>(r)]++] = {records_[l.family].id, l.side};
  }
  PairLines lines;
  for (std::size_t r = 0; r < records_.size(); ++r) {
    const Record& rec = records_[r];
    lines.assign(by_person.begin() + start[r], by_person.begin() + start[r + 1]);
    for (std::uint32_t j = 0; j < rec.nlinks; ++j)
      lines.emplace_back(person_links_[rec.links + j].other, person_links_[rec.links + j].side);
    if (!lines.empty()) check_pair_lines(rec.id, lines);
  }
  std::sort(nowhere.begin(), nowhere.end(),
            [](const FamilyLink& a, const FamilyLink& b) { return a.person < b.person; });
  for (std::size_t i = 0; i < nowhere.size();) {
    const Id person = nowhere[i].person;
    lines.clear();
    for (; i < nowhere.size() && nowhere[i].person == person; ++i)
      lines.emplace_back(records_[nowhere[i].family].id, nowhere[i].side);
    check_pair_lines(person, lines);
  }
}

// Each entry of an index record must be backed by its record, stand under
// the index key of its text, and stand there once. The entries are read
// in index order and then taken in the order of their records (a counting
// sort), so that both are read in turn.
void Checker::check_index(const std::deque<NameRecord>& index, const std::vector<RKEY>& keys) {
  struct Entry {
    std::int32_t owner;  // record index, -1 for none
    std::uint32_t rec, i;
    std::uint64_t hash;
    bool right_key;  // under the index key of its text
  };
  std::vector<Entry> entries;
  std::vector<std::uint32_t> start(records_.size() + 2, 0);
  for (std::uint32_t k = 0; k < index.size(); ++k) {
    const bool names = name_index_key(keys[k]);
    for (int i = 0; i < index[k].count(); ++i) {
      std::string_view key(index[k].key(i).r_rkey, 8);
      key = key.substr(0, key.find('\0'));
      key.remove_prefix(std::min(key.find_first_not_of(' '), key.size()));
      const std::string_view entry = index[k].text(i);
      const int owner = find(id_of(key));
      const bool right = same_rkey(names ? name2rkey(entry) : refn2rkey(entry), keys[k]);
      entries.push_back({owner, k, static_cast<std::uint32_t>(i), hash_of(entry), right});
      ++start[static_cast<std::size_t>(owner + 2)];
    }
  }
  for (std::size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
  std::vector<Entry> by_owner(entries.size());
  for (const Entry& e : entries) by_owner[start[static_cast<std::size_t>(e.owner + 1)]++] = e;

  for (const Entry& e : by_owner) {
    const bool names = name_index_key(keys[e.rec]);
    Record* owner = e.owner >= 0 && records_[static_cast<std::size_t>(e.owner)].live
                        ? &records_[static_cast<std::size_t>(e.owner)]
                        : nullptr;
    // What the entry stands for: the person's first name equal to it, or
    // the record's reference.
    Name* name = nullptr;
    bool refn = false;
    if (owner && names && id_kind(owner->id) == 1) {
      for (std::uint32_t j = 0; j < owner->nnames && !name; ++j)
        if (names_[owner->names + j].hash == e.hash) name = &names_[owner->names + j];
    } else if (owner && !names) {
      refn = owner->has_refn && owner->refn_hash == e.hash;
    }
    const bool backed = name || refn;
    const bool twice = backed && e.right_key && (name ? name->filed : owner->refn_filed);
    if (backed && e.right_key && !twice) {
      if (name) name->filed = true;
      else owner->refn_filed = true;
      continue;
    }
    const NameRecord& rec = index[e.rec];
    const std::string ikey = rkey2str(keys[e.rec]), key = rkey2str(rec.key(static_cast<int>(e.i)));
    const std::string shown(rec.text(static_cast<int>(e.i)));
    const char* index_name = names ? "Name" : "Reference";
    if (!backed) problem(ikey, names ? chknix : chkrix, ikey.c_str(), shown.c_str(), key.c_str());
    else if (!e.right_key)
      problem(ikey, chkwix, index_name, ikey.c_str(), shown.c_str(), key.c_str());
    else problem(ikey, chktwc, index_name, ikey.c_str(), shown.c_str(), key.c_str());
  }
}

void Checker::check_unfiled() {
  for (const Record& rec : records_) {
    if (!rec.live) continue;
    for (std::uint32_t j = 0; j < rec.nnames; ++j) {
      const Name& name = names_[rec.names + j];
      bool earlier = false;
      for (std::uint32_t e = 0; e < j && !earlier; ++e)
        earlier = names_[rec.names + e].hash == name.hash;
      if (name.text.len == 0 || earlier || name.filed) continue;
      const std::string key = key_of(rec.id);
      problem(key, chknnf, key.c_str(), std::string(text(name.text)).c_str());
    }
    if (rec.has_refn && !rec.refn_filed) {
      const std::string key = key_of(rec.id);
      problem(key, chkrnf, key.c_str(), std::string(text(rec.refn)).c_str());
    }
  }
}

void Checker::check_xrefs(const std::array<XrefKind, NKINDS>& kinds) {
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const char letter = letters[k];
    const std::vector<std::int32_t>& table = dense_[k];
    auto live = [&](std::int64_t n) {
      if (n < 1 || static_cast<std::size_t>(n) >= table.size()) return false;
      const std::int32_t r = table[static_cast<std::size_t>(n)];
      return r >= 0 && records_[static_cast<std::size_t>(r)].live;
    };
    const XrefKind& x = kinds[k];
    for (std::size_t n = static_cast<std::size_t>(std::max(x.next, 1)); n < table.size(); ++n)
      if (live(static_cast<std::int64_t>(n))) {
        const std::string key = letter + std::to_string(n);
        problem(key, chkxnx, key.c_str(), letter, x.next);
      }
    std::vector<bool> seen;
    for (std::int32_t n : x.free) {
      const std::string key = letter + std::to_string(n);
      if (n < 1 || n >= x.next) {
        problem("xrefs", chkxbd, letter, n);
        continue;
      }
      if (seen.size() <= static_cast<std::size_t>(n)) seen.resize(static_cast<std::size_t>(n) + 1);
      if (seen[static_cast<std::size_t>(n)]) problem("xrefs", chkxdp, key.c_str());
      else if (live(n)) problem(key, chkxfr, key.c_str());
      seen[static_cast<std::size_t>(n)] = true;
    }
  }
}

std::vector<DbProblem> Checker::run(DbCheckCounts* counts) {
  DbCheckCounts read;
  // A record store whose tree is broken cannot be walked.
  std::string why;
  fault_ = DbFault::store;
  if (!checkbtree(BTR, &why)) {
    problem("", chkstr, why.c_str());
    return std::move(problems_);
  }
  std::array<XrefKind, NKINDS> kinds;
  const bool xrefs = read_xrefs(bbasedir(BTR) + "/xrefs", &kinds);
  if (xrefs) {
    // Room for as many records as were issued (within reason).
    std::size_t n = 0;
    for (const XrefKind& k : kinds) n += static_cast<std::size_t>(std::max(k.next, 1));
    n = std::min<std::size_t>(n, 1 << 22);
    records_.reserve(n);
    names_.reserve(n);
    pointers_.reserve(2 * n);
    person_links_.reserve(n);
    family_links_.reserve(n);
    arena_.reserve(16 * n);
  }
  // The records first, then the index records (their entries are checked
  // against the records).
  std::deque<NameRecord> index;
  std::vector<RKEY> index_keys;
  fault_ = DbFault::record;
  const bool whole = traverse(BTR, bmaster(BTR), nullptr, [&](BTREE bt, INDEX block) {
    BlockRecords recs;
    if (!readblock(bt, block->i_self, &recs)) return false;
    for (int i = 0; i < recs.size(); ++i) {
      const RKEY& rkey = recs.key(i);
      if (name_index_key(rkey) || refn_index_key(rkey)) {
        index.emplace_back().decode(std::string(recs.record(i)));
        index_keys.push_back(rkey);
        ++read.index_records;
        continue;
      }
      std::string key = rkey2str(rkey);
      if (!record_key(key)) continue;
      read_record(key, recs.record(i));
      ++read.records;
    }
    return true;
  });
  fault_ = DbFault::store;
  if (!whole) problem("", chkwlk);
  fault_ = DbFault::pointer;
  check_pointers();
  fault_ = DbFault::link;
  check_links();
  fault_ = DbFault::index;
  check_index(index, index_keys);
  check_unfiled();
  fault_ = DbFault::keys;
  if (xrefs) check_xrefs(kinds);
  else problem("xrefs", chkxrf);
  if (counts) *counts = read;
  std::stable_sort(problems_.begin(), problems_.end(),
                   [](const DbProblem& a, const DbProblem& b) { return a.key < b.key; });
  return std::move(problems_);
}

}  // namespace

std::vector<DbProblem> check_database(DbCheckCounts* counts) { return Checker().run(counts); }
