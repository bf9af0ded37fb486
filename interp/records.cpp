#include "interp/records.h"

#include <charconv>
#include <climits>

#include "btree/btree.h"
#include "btree/layout.h"
#include "gedlib/nav.h"
#include "gedlib/xref.h"
#include "support/fatal.h"

Fetched fetch_record(CACHE cache, std::string_view key, std::string_view tag, CacheRef* out) {
  auto it = cache->c_data.find(key);
  if (it != cache->c_data.end() && it->second->c_place != c_elem::Place::held) {
    // Known to the cache: a record of the kind is stored under the key.
    *out = CacheRef(key_to_cacheel(cache, key, tag));
    return Fetched::found;
  }
  std::string text = retrieve_record(key);
  if (text.empty()) return Fetched::absent;
  NodePtr root(string_to_node(std::move(text)));
  if (!root || root->n_tag != tag || !xref_is(root->n_xref, key)) return Fetched::unusable;
  node_to_cache(cache, root.release());
  // A tree given to the cache goes to the front of its direct list.
  CACHEEL cel = cache->c_firstdir;
  ASSERT(cel && cel->c_key == key);
  *out = CacheRef(cel);
  return Fetched::found;
}

CacheRef fetch_indi(std::string_view key) {
  CacheRef ref;
  fetch_record(indicache, key, "INDI", &ref);
  return ref;
}

CacheRef fetch_fam(std::string_view key) {
  CacheRef ref;
  fetch_record(famcache, key, "FAM", &ref);
  return ref;
}

std::vector<std::string> link_run(NODE rec, std::string_view tag) {
  std::vector<std::string> keys;
  NODE line = rec ? rec->n_child : nullptr;
  while (line && line->n_tag != tag) line = line->n_sibling;
  for (; line && line->n_tag == tag; line = line->n_sibling) keys.push_back(link_key(line));
  return keys;
}

// The walk ----------------------------------------------------------------

namespace {

// How many records a walk looks up one by one before it reads blocks.
constexpr int LOOKED_UP = 64;

}  // namespace

// The store's blocks in key order with the range of keys of each, and the
// one being read.
struct KindWalk::Blocks {
  struct Range {
    FKEY fkey;
    RKEY first, last;
  };
  std::vector<Range> ranges;
  std::size_t at = 0;       // the range that may hold the next key
  bool loaded = false;      // records holds block ranges[at]
  BlockRecords records;
  int pos = 0;              // in records: the first key not passed yet
};

KindWalk::KindWalk(CACHE cache, char letter) : cache_(cache), letter_(letter) {}
KindWalk::~KindWalk() = default;

bool KindWalk::next(CacheRef* out, int* num) {
  passed_ = std::move(made_);
  while (num_ < INT_MAX) {
    // The key, made without a string: its letter and number.
    char text[16];
    text[0] = letter_;
    const char* end = std::to_chars(text + 1, text + sizeof text, ++num_).ptr;
    const std::string_view key(text, static_cast<std::size_t>(end - text));
    Fetched f;
    if (key.size() > MAXKEYLEN) {
      f = Fetched::absent;  // no record is stored under a longer key
    } else if (num_ <= LOOKED_UP) {
      f = fetch_record(cache_, key, cache_->c_tag, out);
    } else {
      f = from_blocks(key, out);
    }
    if (f == Fetched::absent) break;
    if (f == Fetched::found) {
      *num = num_;
      return true;
    }
  }
  num_ = INT_MAX;
  return false;
}

Fetched KindWalk::from_blocks(std::string_view key, CacheRef* out) {
  if (!blocks_) {
    blocks_ = std::make_unique<Blocks>();
    auto& ranges = blocks_->ranges;
    bool ok = traverse(BTR, bmaster(BTR), nullptr, [&](BTREE, INDEX block) {
      if (block->i_nkeys > 0)
        ranges.push_back({block->i_self, block->i_rkeys[0], block->i_rkeys[block->i_nkeys - 1]});
      return true;
    });
    if (!ok) FATAL();
  }
  Blocks& b = *blocks_;
  const RKEY rkey = str2rkey(key);
  // Keys grow along the walk: the blocks before are done with.
  while (b.at < b.ranges.size() && b.ranges[b.at].last < rkey) {
    ++b.at;
    b.loaded = false;
  }
  if (b.at == b.ranges.size() || rkey < b.ranges[b.at].first) return Fetched::absent;
  if (!b.loaded) {
    if (!readblock(BTR, b.ranges[b.at].fkey, &b.records)) FATAL();
    b.loaded = true;
    b.pos = 0;
  }
  while (b.pos < b.records.size() && b.records.key(b.pos) < rkey) ++b.pos;
  if (b.pos == b.records.size() || !(b.records.key(b.pos) == rkey)) return Fetched::absent;
  bool made;
  CACHEEL cel = text_to_cacheel(cache_, key, b.records.record(b.pos), &made);
  if (!cel) return Fetched::unusable;
  *out = CacheRef(cel);
  if (made) made_ = *out;
  return Fetched::found;
}
