// The records of bulk mode waiting to be merged: kept in large chunks of
// bytes, with an entry a key, so that loading a million records makes no
// allocation of its own for each and frees them all at once.
#include <algorithm>
#include <cstring>

#include "btree/btree_impl.h"
#include "support/fatal.h"

namespace {

constexpr std::size_t CHUNKSIZE = std::size_t{1} << 20;
// A record larger than this has memory of its own.
constexpr std::size_t LARGE = CHUNKSIZE / 4;

std::uint64_t key_hash(const RKEY& key) {
  std::uint64_t x;
  std::memcpy(&x, key.r_rkey, sizeof x);
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  return x ^ (x >> 33);
}

// Numbers of keys noted in bits go up to this.
constexpr std::uint32_t MAXBITNUMBER = std::uint32_t{1} << 24;

std::uint32_t tag_of(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
std::uint32_t record_of(std::uint64_t slot) { return static_cast<std::uint32_t>(slot) - 1; }

}  // namespace

bool BulkRecords::numbered(const RKEY& key, std::size_t* letter, std::uint32_t* number) {
  // Blanks, a capital letter, and a number without leading zeros.
  const char* k = key.r_rkey;
  constexpr int len = sizeof key.r_rkey;
  int at = 0;
  while (at < len && k[at] == ' ') ++at;
  if (at > len - 2 || k[at] < 'A' || k[at] > 'Z' || k[at + 1] == '0') return false;
  std::uint32_t n = 0;
  for (int i = at + 1; i < len; ++i) {
    if (k[i] < '0' || k[i] > '9') return false;
    n = n * 10 + static_cast<std::uint32_t>(k[i] - '0');
  }
  if (n >= MAXBITNUMBER) return false;
  *letter = static_cast<std::size_t>(k[at] - 'A');
  *number = n;
  return true;
}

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
  std::size_t letter;
  std::uint32_t number;
  if (numbered(key, &letter, &number)) {
    std::vector<std::uint64_t>& bits = numbers_[letter];
    if (number / 64 >= bits.size()) bits.resize(std::max<std::size_t>(number / 64 + 1, bits.size() * 2), 0);
    bits[number / 64] |= std::uint64_t{1} << (number % 64);
  }
  if (record.size() > LARGE) {
    // The chunks kept from before and not yet filled again are given back
    // first: what is held stays what is stored, however large the records.
    if (used_ + 1 < chunks_.size()) chunks_.resize(used_ + 1);
    large_.push_back(std::make_unique_for_overwrite<char[]>(record.size()));
    std::memcpy(large_.back().get(), record.data(), record.size());
    records_.push_back({key, std::string_view(large_.back().get(), record.size())});
    bytes_ += record.size() + sizeof(Record);
    return;
  }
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
  std::size_t letter;
  std::uint32_t number;
  if (numbered(key, &letter, &number)) {
    // Every key of that form stored has its bit.
    const std::vector<std::uint64_t>& bits = numbers_[letter];
    if (number / 64 >= bits.size() || !(bits[number / 64] >> (number % 64) & 1)) return std::nullopt;
  }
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
  for (auto& bits : numbers_) {
    if (keep_memory) {
      std::fill(bits.begin(), bits.end(), 0);
    } else {
      bits.clear();
      bits.shrink_to_fit();
    }
  }
  large_.clear();
  large_.shrink_to_fit();
  records_.clear();
  records_.shrink_to_fit();
  slots_.clear();
  slots_.shrink_to_fit();
  indexed_ = 0;
  bytes_ = 0;
}
