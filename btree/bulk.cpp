// Bulk loading: records kept in memory in key order and merged into the
// tree block by block.
#include <map>

#include "btree/btree_impl.h"
#include "support/fatal.h"

namespace {

// Memory a pending record takes beyond its bytes (map node, string).
constexpr std::size_t PENDINGOVERHEAD = 96;

// The block for key as the change sees the tree, with the indexes passed
// (master first) and the separator above the block's keys, if any.
FKEY txn_descend(Txn& txn, const RKEY& key, std::vector<FKEY>* path, std::optional<RKEY>* upper) {
  NodePtr node = txn.node(txn.master());
  upper->reset();
  for (int depth = 0; node->is_index(); depth++) {
    if (depth > MAXDEPTH) FATAL();
    path->push_back(node->i_self);
    int pos;
    FKEY child = child_for(*node, key, &pos);
    if (pos < node->i_nkeys) *upper = node->i_rkeys[pos + 1];
    node = txn.node(child);
  }
  return node->i_self;
}

// The old block's records and the pending ones of [first, last) in key
// order; a pending record replaces an old one with its key.
std::vector<BlockEntry> merge(const BlockRecords& old, std::map<RKEY, std::string>::iterator first,
                              std::map<RKEY, std::string>::iterator last) {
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
void flush_pending(BTREE bt, BulkState& bulk) {
  Txn txn(bt);
  auto it = bulk.pending.begin();
  while (it != bulk.pending.end()) {
    std::vector<FKEY> path;
    std::optional<RKEY> upper;
    FKEY fkey = txn_descend(txn, it->first, &path, &upper);
    auto last = upper ? bulk.pending.lower_bound(*upper) : bulk.pending.end();
    BlockRecords old;
    if (!readblock(bt, fkey, &old)) FATAL();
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
  bulk.pending.clear();
  bulk.bytes = 0;
}

}  // namespace

void beginbulk(BTREE bt, std::size_t budget) {
  if (!bt->b_write) FATAL();
  if (!bt->b_bulk) bt->b_bulk = std::make_unique<BulkState>();
  bt->b_bulk->budget = budget;
}

bool inbulk(BTREE bt) { return bt->b_bulk != nullptr; }

bool flushbulk(BTREE bt) {
  if (!bt->b_bulk || bt->b_bulk->pending.empty()) return true;
  BusyGuard busy(bt);
  flush_pending(bt, *bt->b_bulk);
  return true;
}

bool endbulk(BTREE bt) {
  bool ok = flushbulk(bt);
  bt->b_bulk.reset();
  return ok;
}

bool bulk_add(BTREE bt, const RKEY& key, std::string_view record) {
  BulkState& bulk = *bt->b_bulk;
  auto [it, added] = bulk.pending.try_emplace(key);
  if (added) bulk.bytes += PENDINGOVERHEAD;
  bulk.bytes -= it->second.size();
  it->second.assign(record.data() ? record.data() : "", record.size());
  bulk.bytes += it->second.size();
  if (bulk.bytes > bulk.budget) return flushbulk(bt);
  return true;
}

const std::string* bulk_find(BTREE bt, const RKEY& key) {
  auto it = bt->b_bulk->pending.find(key);
  return it == bt->b_bulk->pending.end() ? nullptr : &it->second;
}

void dropbulk(BTREE bt) { bt->b_bulk.reset(); }
