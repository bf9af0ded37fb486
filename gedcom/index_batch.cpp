#include "gedcom/index_batch.h"

#include <functional>

#include "gedlib/name.h"
#include "gedlib/name_index.h"
#include "gedlib/refn_index.h"

namespace {

IndexBatch* active = nullptr;

// Memory a filed entry costs beyond its text: its key, its view, its
// string in the record, its hash.
constexpr std::size_t ENTRYOVERHEAD = 80;
constexpr std::size_t RECORDOVERHEAD = 256;

}  // namespace

std::uint64_t IndexBatch::entry_hash(const RKEY& ikey, const RKEY& key, std::string_view text) {
  scratch_.assign(ikey.r_rkey, sizeof ikey.r_rkey);
  scratch_.append(key.r_rkey, sizeof key.r_rkey);
  scratch_.append(text);
  std::uint64_t h = std::hash<std::string_view>{}(scratch_);
  return h ? h : 1;
}

bool IndexBatch::note_hash(std::uint64_t h) {
  if ((nhashes_ + 1) * 2 > hashes_.size()) {
    std::vector<std::uint64_t> old = std::move(hashes_);
    hashes_.assign(old.empty() ? 4096 : old.size() * 2, 0);
    nhashes_ = 0;
    for (std::uint64_t v : old)
      if (v) note_hash(v);
  }
  const std::size_t mask = hashes_.size() - 1;
  for (std::size_t s = h & mask;; s = (s + 1) & mask) {
    if (hashes_[s] == h) return false;
    if (hashes_[s] == 0) {
      hashes_[s] = h;
      ++nhashes_;
      return true;
    }
  }
}

void IndexBatch::file(const RKEY& ikey, std::string_view key, std::string_view text) {
  auto& slot = records_[ikey];
  if (!slot) {
    slot = std::make_unique<NameRecord>();
    slot->load(ikey);
    for (int i = 0; i < slot->count(); ++i) note_hash(entry_hash(ikey, slot->key(i), slot->text(i)));
    bytes_ += RECORDOVERHEAD + slot->count() * (ENTRYOVERHEAD + 16);
  }
  NameRecord& rec = *slot;
  const RKEY entry = str2rkey(key);
  // A hash met before is almost always the same entry; the record tells.
  if (!note_hash(entry_hash(ikey, entry, text)) && rec.find(entry, text) >= 0) return;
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
  for (const auto& [ikey, rec] : records_) rec->store();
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
