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

}  // namespace

std::size_t BulkRecords::slot_of(const RKEY& key) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t s = key_hash(key) & mask;
  while (slots_[s] && !(records_[slots_[s] - 1].key == key)) s = (s + 1) & mask;
  return s;
}

void BulkRecords::grow() {
  std::vector<std::uint32_t> old;
  old.swap(slots_);
  slots_.assign(std::max<std::size_t>(1024, old.size() * 2), 0);
  for (std::uint32_t v : old)
    if (v) slots_[slot_of(records_[v - 1].key)] = v;
  bytes_ += (slots_.size() - old.size()) * sizeof(std::uint32_t);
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
  const std::size_t s = slot_of(key);
  if (slots_[s]) {
    records_[slots_[s] - 1].bytes = bytes;
    return;
  }
  records_.push_back({key, bytes});
  slots_[s] = static_cast<std::uint32_t>(records_.size());
  bytes_ += sizeof(Record);
}

std::optional<std::string_view> BulkRecords::find(const RKEY& key) const {
  if (records_.empty()) return std::nullopt;
  std::uint32_t v = slots_[slot_of(key)];
  if (!v) return std::nullopt;
  return records_[v - 1].bytes;
}

std::vector<BulkRecords::Record> BulkRecords::sorted() const {
  std::vector<Record> out(records_);
  std::sort(out.begin(), out.end(), [](const Record& a, const Record& b) { return a.key < b.key; });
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
