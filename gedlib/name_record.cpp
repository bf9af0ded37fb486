/*
 * Turns a stored index record into parallel lists of keys and texts, changes those lists in memory
 * and writes them back as a fresh image. Loaded texts are views into the raw bytes and appended
 * ones are views into separately held strings, so decoding replaces all of them together. file and
 * unfile each run the whole cycle of load, change and store. store writes under the key that the
 * last load set, so a load has to come first.
 */
#include "gedlib/name_record.h"

#include <cstdint>
#include <cstring>

namespace {

std::int32_t get_int(const char* p) {
  std::int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void put_int(std::string& out, std::int32_t v) {
  char b[sizeof v];
  std::memcpy(b, &v, sizeof v);
  out.append(b, sizeof v);
}

}  // namespace

bool same_rkey(const RKEY& a, const RKEY& b) { return std::memcmp(a.r_rkey, b.r_rkey, 8) == 0; }

bool NameRecord::load(const RKEY& rkey) {
  rkey_ = rkey;
  decode(getrecord(BTR, rkey));
  // A record emptied by unfile still encodes to its four count bytes, so it loads as true with no
  // entries.
  return raw_.size() >= 4;
}

void NameRecord::decode(std::string raw) {
  raw_ = std::move(raw);
  keys_.clear();
  texts_.clear();
  added_.clear();
  if (raw_.size() < 4) return;
  const std::size_t size = raw_.size();
  std::int32_t stored = get_int(raw_.data());
  std::size_t n = stored > 0 ? static_cast<std::size_t>(stored) : 0;
  // Each entry needs 12 bytes, so a 30-byte record claiming 5 entries is read as (30 - 4) / 12 =
  // 2. This also keeps area_len from wrapping below zero.
  if (n > (size - 4) / 12) n = (size - 4) / 12;
  const char* keys = raw_.data() + 4;
  const char* offs = keys + 8 * n;
  const char* area = offs + 4 * n;
  const std::size_t area_len = size - 4 - 12 * n;
  keys_.resize(n);
  texts_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::memcpy(keys_[i].r_rkey, keys + 8 * i, 8);
    std::int32_t off = get_int(offs + 4 * i);
    // The entry keeps its key, so keys_ and texts_ stay aligned by index.
    if (off < 0 || static_cast<std::size_t>(off) >= area_len) continue;  // text left empty
    const char* t = area + off;
    const std::size_t room = area_len - static_cast<std::size_t>(off);
    const void* nul = std::memchr(t, '\0', room);
    texts_[i] = std::string_view(t, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - t) : room);
  }
}

std::string NameRecord::encode() const {
  const std::size_t n = keys_.size();
  std::size_t len = 4 + 12 * n;
  for (std::string_view t : texts_) len += t.size() + 1;
  std::string out;
  out.reserve(len);
  put_int(out, static_cast<std::int32_t>(n));
  for (const RKEY& k : keys_) out.append(k.r_rkey, 8);
  // Texts "Ann" and "Bo" get offsets 0 and 4, and the record takes 4 + 24 + 7 = 35 bytes.
  std::int32_t off = 0;
  for (std::string_view t : texts_) {
    put_int(out, off);
    off += static_cast<std::int32_t>(t.size() + 1);
  }
  for (std::string_view t : texts_) {
    out.append(t);
    out += '\0';
  }
  return out;
}

void NameRecord::store() const { addrecord(BTR, rkey_, encode()); }

int NameRecord::find(const RKEY& key, std::string_view text) const {
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (same_rkey(keys_[i], key) && texts_[i] == text) return static_cast<int>(i);
  return -1;
}

bool NameRecord::add(const RKEY& key, std::string_view text) {
  if (find(key, text) >= 0) return false;
  append(key, text);
  return true;
}

void NameRecord::append(const RKEY& key, std::string_view text) {
  keys_.push_back(key);
  // A deque leaves its strings in place when it grows at the end, so earlier views stay valid.
  texts_.push_back(added_.emplace_back(text));
}

bool NameRecord::remove(const RKEY& key, std::string_view text) {
  int i = find(key, text);
  if (i < 0) return false;
  keys_.erase(keys_.begin() + i);
  texts_.erase(texts_.begin() + i);
  return true;
}

void NameRecord::file(const RKEY& rkey, std::string_view key, std::string_view text) {
  RKEY entry = str2rkey(key);
  load(rkey);
  if (add(entry, text)) store();
}

bool NameRecord::unfile(const RKEY& rkey, std::string_view key, std::string_view text) {
  RKEY entry = str2rkey(key);
  load(rkey);
  if (!remove(entry, text)) return false;
  store();
  return true;
}
