// The records of bulk mode waiting to be merged: kept in large chunks of
// bytes, with an entry a key, so that loading a million records makes no
// allocation of its own for each and frees them all at once.
#include <algorithm>
#include <cstring>

#include "btree/btree_impl.h"
#include "support/fatal.h"

namespace {

constexpr std::size_t CHUNKSIZE = std::size_t{1} << 20;

std::uint64_t key_hash(const RKEY& key) {
  std::uint64_t x;
  std::memcpy(&x, key.r_rkey, sizeof x);
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  return x ^ (x >> 33);
}

std::uint32_t tag_of(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
std::uint32_t record_of(std::uint64_t slot) { return static_cast<std::uint32_t>(slot) - 1; }

}  // namespace

std::size_t BulkRecords::slot_of(const RKEY& key, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const std::uint32_t tag = tag_of(hash);
  for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
    const std::uint64_t v = slots_[s];
    if (!v || (tag_of(v) == tag && records_[record_of(v)].key == key)) return s;
  }
}

void BulkRecords::index_new() {
  if (indexed_ == records_.size()) return;
  if (records_.size() * 2 > slots_.size()) {
    // Grown, and made again from the first entry.
    std::size_t n = 1024;
    while (n < records_.size() * 2) n *= 2;
    bytes_ += (n - slots_.size()) * sizeof(std::uint64_t);
    slots_.assign(n, 0);
    indexed_ = 0;
  }
  for (; indexed_ < records_.size(); ++indexed_) {
    const std::uint64_t hash = key_hash(records_[indexed_].key);
    slots_[slot_of(records_[indexed_].key, hash)] =
        static_cast<std::uint64_t>(tag_of(hash)) << 32 | (indexed_ + 1);
  }
}

void BulkRecords::put(const RKEY& key, std::string_view record) {
  if (records_.size() >= UINT32_MAX - 1) FATAL();
  while (used_ < chunks_.size() && chunks_[used_].capacity() - chunks_[used_].size() < record.size())
    ++used_;
  if (used_ == chunks_.size()) {
    chunks_.emplace_back();
    chunks_.back().reserve(std::max(CHUNKSIZE, record.size()));
  }
  std::string& chunk = chunks_[used_];
  const char* at = chunk.data() + chunk.size();
  chunk.append(record.data() ? record.data() : "", record.size());
  records_.push_back({key, std::string_view(at, record.size())});
  bytes_ += record.size() + sizeof(Record);
}

std::optional<std::string_view> BulkRecords::find(const RKEY& key) {
  if (records_.empty()) return std::nullopt;
  index_new();
  const std::uint64_t v = slots_[slot_of(key, key_hash(key))];
  if (!v) return std::nullopt;
  return records_[record_of(v)].bytes;
}

std::vector<BulkRecords::Record> BulkRecords::sorted() const {
  // Sorted as numbers that order as the keys do, which is much quicker
  // than comparing the keys' bytes; of the entries of one key, the last.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> order(records_.size());
  for (std::size_t i = 0; i < records_.size(); ++i)
    order[i] = {rkey_order(records_[i].key), static_cast<std::uint32_t>(i)};
  std::sort(order.begin(), order.end());
  std::vector<Record> out;
  out.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    if (i + 1 == order.size() || order[i + 1].first != order[i].first)
      out.push_back(records_[order[i].second]);
  return out;
}

void BulkRecords::clear(bool keep_memory) {
  // Chunks kept are filled again from their start: their pages are
  // already there, which is much quicker than fresh ones.
  if (keep_memory) {
    for (std::string& c : chunks_) c.clear();
  } else {
    chunks_.clear();
  }
  used_ = 0;
  records_.clear();
  records_.shrink_to_fit();
  slots_.clear();
  slots_.shrink_to_fit();
  indexed_ = 0;
  bytes_ = 0;
}
