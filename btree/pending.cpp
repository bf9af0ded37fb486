// Pending records: stored, kept in memory in key order, seen by getrecord
// and isrecord, and merged into the tree block by block in one commit.
// They come from bulk mode and from the write-ahead log.
#include <map>

#include "btree/btree_impl.h"
#include "support/fatal.h"

namespace {

// Memory a pending record takes beyond its bytes (map node, string).
constexpr std::size_t PENDINGOVERHEAD = 96;

using PendingIt = std::map<RKEY, std::string>::iterator;

// The block for key as the change sees the tree, with the indexes passed
// (master first) and the separator above the block's keys, if any. Indexes
// whose parent link is stale get the right one as part of the change.
FKEY txn_descend(Txn& txn, const RKEY& key, std::vector<FKEY>* path, std::optional<RKEY>* upper) {
  NodePtr node = txn.node(txn.master());
  BTREE bt = txn.btree();
  if (node->i_parent != 0) BTDAMAGED(bt, fkey2path(node->i_self), "the master has a parent");
  upper->reset();
  DescentCheck check(bt);
  FKEY from = 0;
  while (node->is_index()) {
    if (node->i_parent != from) txn.change(node->i_self)->i_parent = from;
    path->push_back(node->i_self);
    from = node->i_self;
    int pos;
    child_for(*node, key, &pos);
    if (pos < node->i_nkeys) *upper = node->i_rkeys[pos + 1];
    FKEY child = check.down(*node, pos);
    node = txn.node(child);
  }
  check.at_block(*node);
  return node->i_self;
}

// The old block's records and the pending ones of [first, last) in key
// order; a pending record replaces an old one with its key.
std::vector<BlockEntry> merge(const BlockRecords& old, PendingIt first, PendingIt last) {
  std::vector<BlockEntry> out;
  int i = 0, n = old.size();
  auto push_old = [&] {
    out.push_back({old.key(i), old.header.i_lens[i], -1, old.data.data() + old.header.i_offs[i]});
    i++;
  };
  for (auto it = first; it != last; ++it) {
    while (i < n && old.key(i) < it->first) push_old();
    if (i < n && old.key(i) == it->first) i++;
    out.push_back({it->first, static_cast<std::int32_t>(it->second.size()), -1,
                   it->second.data()});
  }
  while (i < n) push_old();
  return out;
}

// Merges every pending record into the tree as one change.
void flush_pending(BTREE bt, Pending& pending) {
  Txn txn(bt);
  auto it = pending.records.begin();
  while (it != pending.records.end()) {
    std::vector<FKEY> path;
    std::optional<RKEY> upper;
    FKEY fkey = txn_descend(txn, it->first, &path, &upper);
    auto last = upper ? pending.records.lower_bound(*upper) : pending.records.end();
    BlockRecords old;
    if (!read_block_file(bt, fkey, &old)) FATAL();
    std::vector<BlockEntry> entries = merge(old, it, last);

    // Full blocks are cut into the fewest blocks of at most 254 records,
    // of even size (so each holds at least 127).
    std::size_t m = entries.size();
    std::size_t chunks = (m + MAXBLOCKRECS - 1) / MAXBLOCKRECS;
    std::vector<std::pair<std::size_t, FKEY>> added;  // first entry, file key
    for (std::size_t c = 0; c < chunks; c++) {
      std::size_t a = c * m / chunks, b = (c + 1) * m / chunks;
      FKEY self = c == 0 ? fkey : crtblock(bt);
      std::string temp = txn.temp_name();
      txn.add_block(temp, write_block(bt, temp, self, path.back(), entries, a, b, -1));
      if (c > 0) added.emplace_back(a, self);
    }
    for (auto& [a, self] : added) {
      std::vector<FKEY> ipath;
      std::optional<RKEY> iupper;
      txn_descend(txn, entries[a].key, &ipath, &iupper);
      addkey(txn, ipath, ipath.size() - 1, entries[a].key, self);
    }
    it = last;
  }
  txn.commit();
  pending.records.clear();
  pending.bytes = 0;
}

}  // namespace

bool has_pending(BTREE bt) { return !bt->b_pending.records.empty() || bt->b_log.end > LOGHEADERSIZE; }

void merge_pending(BTREE bt) {
  if (!has_pending(bt)) return;
  BusyGuard busy(bt);
  if (!bt->b_pending.records.empty()) flush_pending(bt, bt->b_pending);
  // Only now, with every logged record in the tree, may the log go.
  log_clear(bt);
}

void pending_put(BTREE bt, const RKEY& key, std::string_view record) {
  Pending& p = bt->b_pending;
  auto [it, added] = p.records.try_emplace(key);
  if (added) p.bytes += PENDINGOVERHEAD;
  p.bytes -= it->second.size();
  it->second.assign(record.data() ? record.data() : "", record.size());
  p.bytes += it->second.size();
}

const std::string* pending_find(BTREE bt, const RKEY& key) {
  auto& records = bt->b_pending.records;
  if (records.empty()) return nullptr;
  auto it = records.find(key);
  return it == records.end() ? nullptr : &it->second;
}

void beginbulk(BTREE bt, std::size_t budget) {
  if (!bt->b_write) FATAL();
  // The log is merged first: from here on every pending record is a bulk
  // one, which dropbulk may forget.
  if (!bt->b_bulk) merge_pending(bt);
  bt->b_bulk = true;
  bt->b_bulkbudget = budget;
}

bool inbulk(BTREE bt) { return bt->b_bulk; }

bool flushbulk(BTREE bt) {
  if (bt->b_bulk) merge_pending(bt);
  return true;
}

bool endbulk(BTREE bt) {
  bool ok = flushbulk(bt);
  bt->b_bulk = false;
  return ok;
}

void dropbulk(BTREE bt) {
  if (!bt->b_bulk) return;
  bt->b_pending.records.clear();
  bt->b_pending.bytes = 0;
  bt->b_bulk = false;
}
