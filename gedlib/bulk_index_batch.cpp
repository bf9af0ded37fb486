/*
 * Collects index entries in one append-only byte string, moved to a temporary file when it grows
 * large, and merges them into the index records when stored. Each entry carries the number of its
 * index record, a position in records_, which file finds or assigns through record_index_. store
 * sorts the touched records by key and takes them in groups; for each group each_entry reads
 * through all entries, first the file and then memory, and store_record adds the new ones.
 */
#include "gedlib/bulk_index_batch.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "gedlib/name.h"
#include "gedlib/name_index.h"
#include "gedlib/name_record.h"
#include "gedlib/refn_index.h"
#include "support/fatal.h"

namespace {

constexpr std::size_t ENTRYHEAD = 4 + 8 + 4;  // record number, key, text length

std::uint64_t key_word(const RKEY& k) {
  std::uint64_t w;
  std::memcpy(&w, k.r_rkey, sizeof w);
  return w;
}

std::uint64_t entry_hash(const RKEY& key, std::string_view text) {
  return hash_word(key_word(key)) ^ std::hash<std::string_view>{}(text);
}

void put_u32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
std::uint32_t get_u32(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Calls each(record, key, text) on every whole entry at the start of data;
// the bytes taken.
template <class Each>
std::size_t parse_entries(std::string_view data, Each&& each) {
  std::size_t at = 0;
  while (data.size() - at >= ENTRYHEAD) {
    const char* p = data.data() + at;
    const std::uint32_t len = get_u32(p + 12);
    // An entry cut off at the end is left for the caller: with 20 bytes of data and a text length
    // of 5, the entry needs 21, so nothing is taken and 0 is returned.
    if (data.size() - at - ENTRYHEAD < len) break;
    RKEY key;
    std::memcpy(key.r_rkey, p + 4, 8);
    each(get_u32(p), key, std::string_view(p + ENTRYHEAD, len));
    at += ENTRYHEAD + len;
  }
  return at;
}

}  // namespace

void BulkIndexBatch::file(const RKEY& ikey, std::string_view key, std::string_view text) {
  const std::uint64_t ih = hash_word(key_word(ikey));
  int r = record_index_.find(ih, [&](int i) { return same_rkey(records_[i].ikey, ikey); });
  if (r < 0) {
    r = static_cast<int>(records_.size());
    // The position becomes the record number written into the entries, so records_ must not be
    // reordered or shortened while entries or record_index_ refer to it.
    records_.push_back({ikey, 0});
    record_index_.add(ih, r);
  }
  if (text.size() > UINT32_MAX) FATAL();
  const RKEY entry = str2rkey(key);
  put_u32(entries_, static_cast<std::uint32_t>(r));
  entries_.append(entry.r_rkey, 8);
  put_u32(entries_, static_cast<std::uint32_t>(text.size()));
  entries_.append(text);
  records_[static_cast<std::size_t>(r)].bytes += ENTRYHEAD + text.size();
  if (entries_.size() >= spill_bytes_) spill();
}

void BulkIndexBatch::add_name(std::string_view name, std::string_view key) {
  if (!name.empty()) file(name2rkey(name), key, name);
}

void BulkIndexBatch::add_refn(std::string_view refn, std::string_view key) {
  if (!refn.empty()) file(refn2rkey(refn), key, refn);
}

void BulkIndexBatch::spill() {
  if (!spill_) spill_.reset(std::tmpfile());
  // Without a file the entries stay in memory.
  if (!spill_) return;
  // A short write would leave a cut-off entry in the file and lose the rest, so it is fatal.
  if (std::fwrite(entries_.data(), 1, entries_.size(), spill_.get()) != entries_.size()) FATAL();
  entries_.clear();
}

template <class Each>
void BulkIndexBatch::each_entry(Each&& each) {
  if (spill_) {
    if (std::fflush(spill_.get()) != 0 || std::fseek(spill_.get(), 0, SEEK_SET) != 0) FATAL();
    std::string buf;
    std::vector<char> chunk(std::min<std::size_t>(SPILLBYTES, std::max<std::size_t>(spill_bytes_, 4096)));
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), spill_.get())) > 0;) {
      buf.append(chunk.data(), n);
      // A chunk may end inside an entry; its beginning stays in buf and is completed by the next
      // chunk.
      buf.erase(0, parse_entries(buf, each));
    }
    if (std::ferror(spill_.get()) || !buf.empty()) FATAL();
    // Puts the position back at the end, so that a later spill appends after the entries just
    // read.
    if (std::fseek(spill_.get(), 0, SEEK_END) != 0) FATAL();
  }
  if (parse_entries(entries_, each) != entries_.size()) FATAL();
}

void BulkIndexBatch::store_record(const RKEY& ikey, std::string_view entries) {
  NameRecord rec;
  rec.load(ikey);
  // Every entry of the record, to find those filed already.
  FlatIndex seen;
  for (int i = 0; i < rec.count(); ++i) seen.add(entry_hash(rec.key(i), rec.text(i)), i);
  bool changed = false;
  while (!entries.empty()) {
    RKEY key;
    std::memcpy(key.r_rkey, entries.data(), 8);
    const std::uint32_t len = get_u32(entries.data() + 8);
    std::string_view text = entries.substr(12, len);
    entries.remove_prefix(12 + len);
    const std::uint64_t h = entry_hash(key, text);
    // Equal hashes only suggest a match; key and text are compared to be certain.
    if (seen.find(h, [&](int i) { return same_rkey(rec.key(i), key) && rec.text(i) == text; }) >= 0)
      continue;
    rec.append(key, text);
    // Registering the new entry also catches a repeat of it later in the same batch.
    seen.add(h, rec.count() - 1);
    changed = true;
  }
  if (changed) rec.store();
}

void BulkIndexBatch::store() {
  // In key order, as the record store takes them best.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < records_.size(); ++i)
    if (records_[i].bytes) order.push_back(i);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return records_[a].ikey < records_[b].ikey;
  });
  std::vector<int> in_group(records_.size(), -1);
  for (std::size_t at = 0; at < order.size();) {
    // A group of records whose entries are read together (one reading of
    // the file a group).
    std::size_t end = at, total = 0;
    // The first record is taken whatever its size, or one larger than group_bytes_ would never be
    // stored. With a limit of 8 and sizes 5, 2 and 3, the first two form a group of 7 and the
    // third begins the next.
    while (end < order.size() && (end == at || total + records_[order[end]].bytes <= group_bytes_))
      total += records_[order[end++]].bytes;
    std::vector<std::string> group(end - at);
    for (std::size_t i = at; i < end; ++i) {
      in_group[order[i]] = static_cast<int>(i - at);
      group[i - at].reserve(records_[order[i]].bytes);
    }
    each_entry([&](std::uint32_t r, const RKEY& key, std::string_view text) {
      int g = in_group[r];
      if (g < 0) return;
      std::string& out = group[static_cast<std::size_t>(g)];
      out.append(key.r_rkey, 8);
      put_u32(out, static_cast<std::uint32_t>(text.size()));
      out.append(text);
    });
    for (std::size_t i = at; i < end; ++i) {
      store_record(records_[order[i]].ikey, group[i - at]);
      // The swap releases the memory at once, where clear could keep the capacity until the group
      // ends.
      std::string().swap(group[i - at]);
      in_group[order[i]] = -1;
    }
    at = end;
  }
  // Only the byte counts are reset: the records keep their numbers for later filing, and a zero
  // count keeps them out of the next store until they get new entries.
  for (Touched& t : records_) t.bytes = 0;
  entries_.clear();
  spill_.reset();
}
