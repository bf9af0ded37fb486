#include "gedcom/index_batch.h"

#include "gedlib/name.h"
#include "gedlib/name_index.h"
#include "gedlib/refn_index.h"

namespace {

IndexBatch* active = nullptr;

// Memory a filed entry costs beyond its text: its key, its view, its
// string in the record.
constexpr std::size_t ENTRYOVERHEAD = 64;
constexpr std::size_t RECORDOVERHEAD = 256;

std::string pair_text(const RKEY& key, std::string_view text) {
  std::string s(key.r_rkey, sizeof key.r_rkey);
  s += '\t';
  s.append(text);
  return s;
}

}  // namespace

void IndexBatch::file(const RKEY& ikey, std::string_view key, std::string_view text) {
  auto& slot = records_[ikey];
  if (!slot) {
    slot = std::make_unique<Record>();
    slot->rec.load(ikey);
    const NameRecord& rec = slot->rec;
    for (int i = 0; i < rec.count(); ++i) slot->old.insert(pair_text(rec.key(i), rec.text(i)));
    bytes_ += RECORDOVERHEAD + rec.count() * (ENTRYOVERHEAD + 16);
  }
  Record& r = *slot;
  const RKEY entry = str2rkey(key);
  if (!r.old.empty() && r.old.count(pair_text(entry, text))) return;
  if (!same_rkey(entry, r.last_key) || r.rec.count() == 0) {
    r.last_key = entry;
    r.last_start = r.rec.count();
  } else {
    for (int i = r.last_start; i < r.rec.count(); ++i)
      if (r.rec.text(i) == text) return;
  }
  r.rec.append(entry, text);
  bytes_ += ENTRYOVERHEAD + text.size();
}

void IndexBatch::add_name(std::string_view name, std::string_view key) {
  if (!name.empty()) file(name2rkey(name), key, name);
}

void IndexBatch::add_refn(std::string_view refn, std::string_view key) {
  if (!refn.empty()) file(refn2rkey(refn), key, refn);
}

void IndexBatch::store() const {
  for (const auto& [ikey, r] : records_) r->rec.store();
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
