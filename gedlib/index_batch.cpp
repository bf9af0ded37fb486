/*
 * Turns each name or reference into an index key, finds or loads the index record for that key,
 * and changes it in memory only. Adding and removing both go through record_of, which also hashes
 * a newly loaded record's entries so that file can tell new pairs without searching. Nothing
 * reaches the record store or a WriteBatch until store or add_to is called, and both pass on just
 * the records marked changed.
 */
#include "gedlib/index_batch.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "gedlib/name.h"
#include "gedlib/name_index.h"
#include "gedlib/refn_index.h"

namespace {

// Memory a filed entry costs beyond its text: its key, its view, its
// string in the record, its hash.
constexpr std::size_t ENTRYOVERHEAD = 80;
constexpr std::size_t RECORDOVERHEAD = 256;

std::uint64_t key_word(const RKEY& k) {
  std::uint64_t w;
  std::memcpy(&w, k.r_rkey, sizeof w);
  return w;
}

// The record key is hashed once before the XOR, so two equal keys do not cancel out and swapping
// them gives another hash.
std::uint64_t entry_hash(const RKEY& ikey, const RKEY& key, std::string_view text) {
  return hash_word(key_word(ikey) ^ hash_word(key_word(key))) ^ std::hash<std::string_view>{}(text);
}

}  // namespace

std::size_t IndexBatch::record_of(const RKEY& ikey) {
  const std::uint64_t ih = hash_word(key_word(ikey));
  int r = record_index_.find(ih, [&](int i) { return same_rkey(record_keys_[i], ikey); });
  if (r >= 0) return static_cast<std::size_t>(r);
  r = static_cast<int>(records_.size());
  records_.push_back(std::make_unique<NameRecord>());
  record_keys_.push_back(ikey);
  changed_.push_back(false);
  record_index_.add(ih, r);
  NameRecord& rec = *records_.back();
  rec.load(ikey);
  for (int i = 0; i < rec.count(); ++i) entry_hashes_.add(entry_hash(ikey, rec.key(i), rec.text(i)), 0);
  // An estimate: a record loaded with 10 entries adds 256 + 10 * 96 = 1216, whatever the length of
  // their texts.
  bytes_ += RECORDOVERHEAD + rec.count() * (ENTRYOVERHEAD + 16);
  return static_cast<std::size_t>(r);
}

void IndexBatch::file(const RKEY& ikey, std::string_view key, std::string_view text) {
  const std::size_t r = record_of(ikey);
  NameRecord& rec = *records_[r];
  const RKEY entry = str2rkey(key);
  const std::uint64_t eh = entry_hash(ikey, entry, text);
  // Any equal hash will do here, since only rec.find settles whether the pair is filed. When it is
  // not, the hash is already listed and only the entry is appended.
  if (entry_hashes_.find(eh, [](int) { return true; }) >= 0) {
    if (rec.find(entry, text) >= 0) return;
  } else {
    entry_hashes_.add(eh, 0);
  }
  rec.append(entry, text);
  changed_[r] = true;
  bytes_ += ENTRYOVERHEAD + text.size();
}

bool IndexBatch::unfile(const RKEY& ikey, std::string_view key, std::string_view text) {
  const std::size_t r = record_of(ikey);
  if (!records_[r]->remove(str2rkey(key), text)) return false;
  changed_[r] = true;
  return true;
}

void IndexBatch::add_name(std::string_view name, std::string_view key) {
  if (!name.empty()) file(name2rkey(name), key, name);
}

void IndexBatch::add_refn(std::string_view refn, std::string_view key) {
  if (!refn.empty()) file(refn2rkey(refn), key, refn);
}

bool IndexBatch::remove_name(std::string_view name, std::string_view key) {
  return !name.empty() && unfile(name2rkey(name), key, name);
}

bool IndexBatch::remove_refn(std::string_view refn, std::string_view key) {
  return !refn.empty() && unfile(refn2rkey(refn), key, refn);
}

void IndexBatch::store() const {
  // In key order, as the record store takes them best.
  std::vector<std::size_t> order;
  // Positions are sorted, not the records, because record_index_ refers to records by position.
  for (std::size_t i = 0; i < records_.size(); ++i)
    if (changed_[i]) order.push_back(i);
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return record_keys_[a] < record_keys_[b]; });
  for (std::size_t i : order) records_[i]->store();
}

void IndexBatch::add_to(WriteBatch& out) const {
  for (std::size_t i = 0; i < records_.size(); ++i)
    if (changed_[i]) out.put(record_keys_[i], records_[i]->encode());
}
