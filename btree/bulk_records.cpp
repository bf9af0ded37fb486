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

void BulkRecords::grow() {
  std::vector<std::uint64_t> old;
  old.swap(slots_);
  slots_.assign(std::max<std::size_t>(1024, old.size() * 2), 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::uint64_t v : old) {
    if (!v) continue;
    std::size_t s = key_hash(records_[record_of(v)].key) & mask;
    while (slots_[s]) s = (s + 1) & mask;
    slots_[s] = v;
  }
  bytes_ += (slots_.size() - old.size()) * sizeof(std::uint64_t);
}

void BulkRecords::put(const RKEY& key, std::string_view record) {
  if ((records_.size() + 1) * 2 > slots_.size()) grow();
  if (records_.size() >= UINT32_MAX - 1) FATAL();
  if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < record.size()) {
    chunks_.emplace_back();
    chunks_.back().reserve(std::max(CHUNKSIZE, record.size()));
  }
  std::string& chunk = chunks_.back();
  const char* at = chunk.data() + chunk.size();
  chunk.append(record.data() ? record.data() : "", record.size());
  bytes_ += record.size();
  std::string_view bytes(at, record.size());
  const std::uint64_t hash = key_hash(key);
  const std::size_t s = slot_of(key, hash);
  if (slots_[s]) {
    records_[record_of(slots_[s])].bytes = bytes;
    return;
  }
  records_.push_back({key, bytes});
  slots_[s] = static_cast<std::uint64_t>(tag_of(hash)) << 32 | records_.size();
  bytes_ += sizeof(Record);
}

std::optional<std::string_view> BulkRecords::find(const RKEY& key) const {
  if (records_.empty()) return std::nullopt;
  const std::uint64_t v = slots_[slot_of(key, key_hash(key))];
  if (!v) return std::nullopt;
  return records_[record_of(v)].bytes;
}

std::vector<BulkRecords::Record> BulkRecords::sorted() const {
  // Sorted as numbers that order as the keys do, which is much quicker
  // than comparing the keys' bytes.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> order(records_.size());
  for (std::size_t i = 0; i < records_.size(); ++i)
    order[i] = {rkey_order(records_[i].key), static_cast<std::uint32_t>(i)};
  std::sort(order.begin(), order.end());
  std::vector<Record> out;
  out.reserve(order.size());
  for (auto [k, i] : order) out.push_back(records_[i]);
  return out;
}

void BulkRecords::clear() {
  chunks_.clear();
  records_.clear();
  records_.shrink_to_fit();
  slots_.clear();
  slots_.shrink_to_fit();
  bytes_ = 0;
}
