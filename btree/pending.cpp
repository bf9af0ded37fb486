// Pending records: stored, kept in memory, seen by getrecord and isrecord,
// and merged into the tree block by block in key order in one commit.
// They come from bulk mode (BulkRecords) and from the write-ahead log (a
// map in key order).
#include <algorithm>
#include <map>

#include "btree/btree_impl.h"
#include "support/fatal.h"

namespace {

// Memory a pending record takes beyond its bytes (map node, string).
constexpr std::size_t PENDINGOVERHEAD = 96;

using PendingRecord = BulkRecords::Record;
using PendingIt = std::vector<PendingRecord>::const_iterator;

// The block for key as the change sees the tree, with the indexes passed
// (master first) and the separator above the block's keys, if any. Indexes
// whose parent link is stale get the right one as part of the change.
FKEY txn_descend(Txn& txn, const RKEY& key, std::vector<FKEY>* path, std::optional<RKEY>* upper,
                 std::optional<RKEY>* lower = nullptr) {
  NodePtr node = txn.node(txn.master());
  BTREE bt = txn.btree();
  if (node->i_parent != 0) BTDAMAGED(bt, fkey2path(node->i_self), "the master has a parent");
  upper->reset();
  if (lower) lower->reset();
  DescentCheck check(bt);
  FKEY from = 0;
  while (node->is_index()) {
    if (node->i_parent != from) txn.change(node->i_self)->i_parent = from;
    path->push_back(node->i_self);
    from = node->i_self;
    int pos;
    child_for(*node, key, &pos);
    if (pos < node->i_nkeys) *upper = node->i_rkeys[pos + 1];
    if (lower && pos > 0) *lower = node->i_rkeys[pos];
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
    while (i < n && old.key(i) < it->key) push_old();
    if (i < n && old.key(i) == it->key) i++;
    out.push_back({it->key, static_cast<std::int32_t>(it->bytes.size()), -1,
                   it->bytes.data() ? it->bytes.data() : ""});
  }
  while (i < n) push_old();
  return out;
}

// Where the entries of one block's range are cut into blocks: the first
// entry of each, and the end. Full blocks are cut into the fewest blocks
// of at most 254 records, of even size (so each holds at least 127);
// where that would put more than BLOCKBYTES of records into a block (the
// large records of the name index), the blocks are cut by bytes instead,
// so that a later merge never has to read and write again a huge block
// for the few records it adds.
constexpr std::int64_t BLOCKBYTES = std::int64_t{1} << 20;

std::vector<std::size_t> block_cuts(const std::vector<BlockEntry>& entries) {
  const std::size_t m = entries.size();
  const std::size_t chunks = std::max<std::size_t>(1, (m + MAXBLOCKRECS - 1) / MAXBLOCKRECS);
  std::int64_t total = 0;
  for (const BlockEntry& e : entries) total += e.len;
  std::vector<std::size_t> cuts;
  if (total <= BLOCKBYTES * static_cast<std::int64_t>(chunks)) {
    for (std::size_t c = 0; c <= chunks; c++) cuts.push_back(c * m / chunks);
    return cuts;
  }
  cuts.push_back(0);
  std::int64_t bytes = 0;
  for (std::size_t i = 0; i < m; i++) {
    const std::size_t count = i - cuts.back();
    if (count > 0 && (count == MAXBLOCKRECS || bytes + entries[i].len > BLOCKBYTES)) {
      cuts.push_back(i);
      bytes = 0;
    }
    bytes += entries[i].len;
  }
  cuts.push_back(m);
  return cuts;
}

// Merges records (in key order, one a key) into the tree as part of txn.
void flush_sorted(Txn& txn, const std::vector<PendingRecord>& records) {
  BTREE bt = txn.btree();
  auto it = records.begin();
  while (it != records.end()) {
    std::vector<FKEY> path;
    std::optional<RKEY> upper;
    FKEY fkey = txn_descend(txn, it->key, &path, &upper);
    auto last = upper ? std::lower_bound(it, records.end(), *upper,
                                         [](const PendingRecord& r, const RKEY& k) { return r.key < k; })
                      : records.end();
    BlockRecords old;
    if (!txn.read_block(fkey, &old)) FATAL();
    std::vector<BlockEntry> entries = merge(old, it, last);

    std::vector<std::size_t> cuts = block_cuts(entries);
    std::vector<std::pair<std::size_t, FKEY>> added;  // first entry, file key
    for (std::size_t c = 0; c + 1 < cuts.size(); c++) {
      std::size_t a = cuts[c], b = cuts[c + 1];
      FKEY self = c == 0 ? fkey : crtblock(bt);
      std::string temp = txn.temp_name();
      int fd = -1;
      txn.add_block(temp, write_block(bt, temp, self, path.back(), entries, a, b, -1, &fd));
      // Its pages go to disk while the next blocks are made, so that the
      // commit's syncs find little left to wait for.
      file_layer().start_writeback(fd);
      if (file_layer().close(fd) != 0) FATAL();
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
}

// Merges every pending record into the tree as part of txn.
void flush_pending(Txn& txn) {
  BTREE bt = txn.btree();
  Pending& logged = bt->b_pending;
  if (!logged.records.empty()) {
    std::vector<PendingRecord> records;
    records.reserve(logged.records.size());
    for (const auto& [key, rec] : logged.records) records.push_back({key, rec});
    flush_sorted(txn, records);
    logged.records.clear();
    logged.bytes = 0;
  }
  if (!bt->b_bulkrecs.empty()) {
    flush_sorted(txn, bt->b_bulkrecs.sorted());
    // Bulk mode goes on filling the same memory.
    bt->b_bulkrecs.clear(bt->b_bulk);
  }
}

}  // namespace

bool has_pending(BTREE bt) {
  return !bt->b_pending.records.empty() || !bt->b_bulkrecs.empty() ||
         bt->b_log.end > LOGHEADERSIZE || bt->b_bulktxn;
}

void merge_pending(BTREE bt) {
  if (!has_pending(bt)) return;
  BusyGuard busy(bt);
  if (bt->b_bulktxn) {
    // What bulk mode wrote before, and the rest, as one change.
    std::unique_ptr<Txn> txn = std::move(bt->b_bulktxn);
    flush_pending(*txn);
    txn->commit();
  } else if (!bt->b_pending.records.empty() || !bt->b_bulkrecs.empty()) {
    Txn txn(bt);
    flush_pending(txn);
    txn.commit();
  }
  // Only now, with every logged record in the tree, may the log go.
  log_clear(bt);
}

void write_bulk(BTREE bt) {
  BusyGuard busy(bt);
  if (!bt->b_bulktxn) bt->b_bulktxn = std::make_unique<Txn>(bt);
  flush_pending(*bt->b_bulktxn);
}

bool bulk_fetch(BTREE bt, const RKEY& key, std::string* rec) {
  if (!bt->b_bulktxn) return false;
  Txn& txn = *bt->b_bulktxn;
  // Lookups tend to come back to one block (the key allocator looks up
  // each key it issues, one after the other).
  auto& last = bt->b_bulklast;
  if (last.at != bt->b_txnchanges || (last.lower && key < *last.lower) ||
      (last.upper && !(key < *last.upper))) {
    std::vector<FKEY> path;
    last.block = txn_descend(txn, key, &path, &last.upper, &last.lower);
    last.at = bt->b_txnchanges;
  }
  NodePtr hdr = txn.node(last.block);
  bool found;
  int i = search_block(*hdr, key, &found);
  if (found && rec) txn.read_bytes(hdr->i_self, hdr->i_offs[i], hdr->i_lens[i], rec);
  return found;
}

void pending_put(BTREE bt, const RKEY& key, std::string_view record) {
  Pending& p = bt->b_pending;
  auto [it, added] = p.records.try_emplace(key);
  if (added) p.bytes += PENDINGOVERHEAD;
  p.bytes -= it->second.size();
  it->second.assign(record.data() ? record.data() : "", record.size());
  p.bytes += it->second.size();
}

std::optional<std::string_view> pending_find(BTREE bt, const RKEY& key) {
  if (auto rec = bt->b_bulkrecs.find(key)) return rec;
  auto& records = bt->b_pending.records;
  if (records.empty()) return std::nullopt;
  auto it = records.find(key);
  if (it == records.end()) return std::nullopt;
  return it->second;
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

void spillbulk(BTREE bt) {
  if (bt->b_bulk && !bt->b_bulkrecs.empty()) write_bulk(bt);
}

bool endbulk(BTREE bt) {
  bool ok = flushbulk(bt);
  bt->b_bulk = false;
  bt->b_bulkrecs.clear();  // and its memory
  return ok;
}

void dropbulk(BTREE bt) {
  if (!bt->b_bulk) return;
  if (bt->b_bulktxn) {
    bt->b_bulktxn->abandon();
    bt->b_bulktxn.reset();
  }
  bt->b_bulkrecs.clear();
  bt->b_bulk = false;
}
