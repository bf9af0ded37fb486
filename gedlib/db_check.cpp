#include "gedlib/db_check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

#include "btree/btree.h"
#include "btree/layout.h"
#include "gedlib/cache.h"
#include "gedlib/name.h"
#include "gedlib/name_record.h"
#include "gedlib/record_change.h"
#include "gedlib/refn_index.h"
#include "support/messages.h"
#include "support/strings.h"

namespace {

constexpr std::string_view DELETED = "DELE\n";

// A pointer line of a record: its tag and value, and the key it names.
struct Pointer {
  std::string tag, value, target;
};

struct RecordInfo {
  bool deleted = false;
  IndexedValues values;
  std::vector<Pointer> pointers;
};

// One entry of an index record.
struct IndexEntry {
  bool names;        // of the name index (else the reference index)
  std::string ikey;  // the index record's key as shown
  RKEY irkey;
  std::string key;   // the record key of the entry
  std::string text;
};

// The kinds of index records, by the bytes of their keys.
bool name_index_key(const RKEY& k) {
  return k.r_rkey[0] == ' ' && k.r_rkey[1] == ' ' && k.r_rkey[2] == 'N';
}
bool refn_index_key(const RKEY& k) {
  return std::memcmp(k.r_rkey, "     R", 6) == 0;
}
// A record key: a kind letter and digits.
bool record_key(std::string_view key) {
  if (key.size() < 2 || !std::strchr("IFSEX", key[0])) return false;
  return std::all_of(key.begin() + 1, key.end(), [](char c) { return c >= '0' && c <= '9'; });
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

// Counts of the lines of one person-family pair.
enum LinkSide { FAMC, CHIL, FAMS, SPOUSE };
using LinkCounts = std::array<int, 4>;

class Checker {
 public:
  std::vector<DbProblem> run();

 private:
  void read_record(const std::string& key, std::string_view text);
  void read_index(const RKEY& rkey, std::string_view raw);
  void check_pointers();
  void check_links();
  void check_index();
  template <class Arg, class... Args>
  void problem(const std::string& key, const char* fmt, Arg arg, Args... args) {
    problems_.push_back({key, strprintf(fmt, arg, args...)});
  }
  void problem(const std::string& key, const char* text) { problems_.push_back({key, text}); }

  std::map<std::string, RecordInfo> records_;
  std::vector<IndexEntry> entries_;
  std::map<std::pair<std::string, std::string>, LinkCounts> links_;  // (person, family)
  std::vector<DbProblem> problems_;
};

void Checker::read_record(const std::string& key, std::string_view text) {
  RecordInfo& info = records_[key];
  if (text == DELETED) {
    info.deleted = true;
    return;
  }
  NODE root = text.empty() ? nullptr : string_to_node(std::string(text));
  if (!root) {
    problem(key, chkbad, key.c_str());
    info.deleted = true;  // nothing of it can be relied on
    return;
  }
  const std::string_view want = tag_of_letter(key[0]);
  if (!want.empty() && root->n_tag != want)
    problem(key, chkknd, key.c_str(), std::string(root->n_tag).c_str());
  if (root->n_xref != addat(key)) problem(key, chkslf, key.c_str(), root->n_xref.c_str());
  info.values = indexed_values(root);
  traverse_nodes(root, [&](NODE n) {
    std::string target = value_to_xref(n->n_val);
    if (!target.empty()) info.pointers.push_back({std::string(n->n_tag), n->n_val, target});
    return true;
  });
  const bool person = root->n_tag == "INDI", family = root->n_tag == "FAM";
  for (NODE n = root->n_child; n; n = n->n_sibling) {
    std::string other = value_to_xref(n->n_val);
    if (other.empty()) continue;
    if (person && n->n_tag == "FAMC") links_[{key, other}][FAMC]++;
    if (person && n->n_tag == "FAMS") links_[{key, other}][FAMS]++;
    if (family && n->n_tag == "CHIL") links_[{other, key}][CHIL]++;
    if (family && (n->n_tag == "HUSB" || n->n_tag == "WIFE")) links_[{other, key}][SPOUSE]++;
  }
  free_nodes(root);
}

void Checker::read_index(const RKEY& rkey, std::string_view raw) {
  NameRecord rec;
  rec.decode(std::string(raw));
  const bool names = name_index_key(rkey);
  for (int i = 0; i < rec.count(); ++i)
    entries_.push_back({names, rkey2str(rkey), rkey, rkey2str(rec.key(i)), std::string(rec.text(i))});
}

void Checker::check_pointers() {
  for (const auto& [key, info] : records_)
    for (const Pointer& p : info.pointers) {
      auto it = records_.find(p.target);
      const char letter = static_cast<char>(record_letter(p.tag));
      if (it == records_.end())
        problem(key, chknon, key.c_str(), p.tag.c_str(), p.value.c_str());
      else if (it->second.deleted)
        problem(key, chkdel, key.c_str(), p.tag.c_str(), p.value.c_str());
      else if (letter && p.target[0] != letter)
        problem(key, chkwrk, key.c_str(), p.tag.c_str(), p.value.c_str());
    }
}

void Checker::check_links() {
  for (const auto& [pair, n] : links_) {
    const auto& [person, family] = pair;
    if (n[FAMC] != n[CHIL])
      problem(person, chklnk, person.c_str(), n[FAMC], "FAMC", family.c_str(), family.c_str(),
              n[CHIL], "CHIL", person.c_str());
    if (n[FAMS] != n[SPOUSE])
      problem(person, chklnk, person.c_str(), n[FAMS], "FAMS", family.c_str(), family.c_str(),
              n[SPOUSE], "HUSB or WIFE", person.c_str());
  }
}

void Checker::check_index() {
  // How often each entry stands in its index record; the entries filed
  // under their right index key.
  std::map<std::tuple<bool, std::string, std::string, std::string>, int> seen;
  std::set<std::tuple<bool, std::string, std::string>> filed;
  for (const IndexEntry& e : entries_) {
    const char* index = e.names ? "Name" : "Reference";
    if (++seen[{e.names, e.ikey, e.key, e.text}] == 2)
      problem(e.ikey, chktwc, index, e.ikey.c_str(), e.text.c_str(), e.key.c_str());
    auto it = records_.find(e.key);
    const RecordInfo* info = it == records_.end() || it->second.deleted ? nullptr : &it->second;
    const bool backed =
        info && (e.names ? e.key[0] == 'I' && std::find(info->values.names.begin(),
                                                        info->values.names.end(),
                                                        e.text) != info->values.names.end()
                         : info->values.refn == e.text);
    if (!backed) {
      problem(e.ikey, e.names ? chknix : chkrix, e.ikey.c_str(), e.text.c_str(), e.key.c_str());
    } else if (!same_rkey(e.names ? name2rkey(e.text) : refn2rkey(e.text), e.irkey)) {
      problem(e.ikey, chkwix, index, e.ikey.c_str(), e.text.c_str(), e.key.c_str());
    } else {
      filed.insert({e.names, e.key, e.text});
    }
  }
  for (const auto& [key, info] : records_) {
    if (info.deleted) continue;
    for (const std::string& name : info.values.names)
      if (!name.empty() && !filed.count({true, key, name}))
        problem(key, chknnf, key.c_str(), name.c_str());
    if (!info.values.refn.empty() && !filed.count({false, key, info.values.refn}))
      problem(key, chkrnf, key.c_str(), info.values.refn.c_str());
  }
}

std::vector<DbProblem> Checker::run() {
  const bool whole = traverse(BTR, bmaster(BTR), nullptr, [&](BTREE bt, INDEX block) {
    BlockRecords recs;
    if (!readblock(bt, block->i_self, &recs)) return false;
    for (int i = 0; i < recs.size(); ++i) {
      const RKEY& rkey = recs.key(i);
      if (name_index_key(rkey) || refn_index_key(rkey)) {
        read_index(rkey, recs.record(i));
        continue;
      }
      std::string key = rkey2str(rkey);
      if (record_key(key)) read_record(key, recs.record(i));
    }
    return true;
  });
  if (!whole) problem("", chkwlk);
  check_pointers();
  check_links();
  check_index();
  std::stable_sort(problems_.begin(), problems_.end(),
                   [](const DbProblem& a, const DbProblem& b) { return a.key < b.key; });
  return std::move(problems_);
}

}  // namespace

std::vector<DbProblem> check_database() { return Checker().run(); }
