/*
 * Gathers index entries in memory, one record for each index key, and writes the records out
 * together when asked. A name or reference is turned into an index key, whose record is found by
 * hash or loaded on first use; the entry is then appended unless already there. The free functions
 * at the end send filing to the active batch when one is set.
 */
#include "gedcom/index_batch.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "gedlib/name.h"
#include "gedlib/name_index.h"
#include "gedlib/refn_index.h"

namespace {

// Not owned: it must be reset before the batch it points to is destroyed.
IndexBatch* active = nullptr;

// Memory a filed entry costs beyond its text: its key, its view, its
// string in the record, its hash.
constexpr std::size_t ENTRYOVERHEAD = 80;
constexpr std::size_t RECORDOVERHEAD = 256;

std::uint64_t key_word(const RKEY& k) {
  std::uint64_t w;
  std::memcpy(&w, k.r_rkey, sizeof w);
  return w;
}

// The inner hash keeps the two keys from cancelling out when they are equal.
std::uint64_t entry_hash(const RKEY& ikey, const RKEY& key, std::string_view text) {
  return hash_word(key_word(ikey) ^ hash_word(key_word(key))) ^ std::hash<std::string_view>{}(text);
}

}  // namespace

void IndexBatch::file(const RKEY& ikey, std::string_view key, std::string_view text) {
  const std::uint64_t ih = hash_word(key_word(ikey));
  int r = record_index_.find(ih, [&](int i) { return same_rkey(record_keys_[i], ikey); });
  if (r < 0) {
    r = static_cast<int>(records_.size());
    records_.push_back(std::make_unique<NameRecord>());
    record_keys_.push_back(ikey);
    record_index_.add(ih, r);
    NameRecord& rec = *records_.back();
    rec.load(ikey);
    // Entries already stored are hashed too, or the test below would take them for new.
    for (int i = 0; i < rec.count(); ++i) entry_hashes_.add(entry_hash(ikey, rec.key(i), rec.text(i)), 0);
    // Loaded texts count as 16 bytes each: 3 entries add 256 + 3 * 96 = 544.
    bytes_ += RECORDOVERHEAD + rec.count() * (ENTRYOVERHEAD + 16);
  }
  NameRecord& rec = *records_[static_cast<std::size_t>(r)];
  const RKEY entry = str2rkey(key);
  const std::uint64_t eh = entry_hash(ikey, entry, text);
  // An unseen hash proves the entry new without a search; a seen one may be a collision, so the
  // record decides.
  if (entry_hashes_.find(eh, [](int) { return true; }) >= 0) {
    if (rec.find(entry, text) >= 0) return;
  } else {
    entry_hashes_.add(eh, 0);
  }
  rec.append(entry, text);
  bytes_ += ENTRYOVERHEAD + text.size();
}

void IndexBatch::add_name(std::string_view name, std::string_view key) {
  if (!name.empty()) file(name2rkey(name), key, name);
}

void IndexBatch::add_refn(std::string_view refn, std::string_view key) {
  if (!refn.empty()) file(refn2rkey(refn), key, refn);
}

void IndexBatch::store() const {
  // In key order, as the record store takes them best.
  std::vector<std::size_t> order(records_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return record_keys_[a] < record_keys_[b]; });
  for (std::size_t i : order) records_[i]->store();
}

IndexBatch* active_index_batch() { return active; }
void set_active_index_batch(IndexBatch* batch) { active = batch; }

void file_name(std::string_view name, std::string_view key) {
  if (active)
    active->add_name(name, key);
  else
    add_name(name, key);
}

void file_refn(std::string_view refn, std::string_view key) {
  if (active)
    active->add_refn(refn, key);
  else
    add_refn(refn, key);
}
