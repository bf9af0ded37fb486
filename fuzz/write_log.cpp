// Builds a write-ahead log from the input's records, single and in groups
// (a grouped write), damages it (one changed byte, a cut), and reads it
// back whole and in two pieces as an open does: the entries read must be
// the records built, in order, every one that lies before the damage, and
// nothing from beyond it; a group comes back whole or not at all.
//
// Input: generation (8 bytes), cut (2), position (2) and mask (1) of the
// changed byte, the point where the bytes are read in two pieces (2), then
// records as a length byte, an 8-byte key and that many bytes; a byte of
// 0xF0 or more before a record makes it and the (byte & 0x0F) records after
// it one group.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "btree/btree_impl.h"

namespace {

template <class T>
T take(const std::uint8_t*& p, const std::uint8_t* end) {
  T v{};
  std::size_t n = static_cast<std::size_t>(end - p) < sizeof v ? static_cast<std::size_t>(end - p) : sizeof v;
  std::memcpy(&v, p, n);
  p += n;
  return v;
}

using Entry = std::pair<std::string, std::string>;  // key, record

std::vector<Entry> scan_all(std::string_view bytes, std::uint64_t gen) {
  std::vector<Entry> out;
  bool end;
  log_scan(bytes, gen, &end, [&](const RKEY& k, std::string_view r) {
    out.emplace_back(std::string(k.r_rkey, 8), std::string(r));
  });
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* p = data;
  const std::uint8_t* end = data + size;
  auto gen = take<std::uint64_t>(p, end);
  auto cut = take<std::uint16_t>(p, end);
  auto flip_at = take<std::uint16_t>(p, end);
  auto mask = take<std::uint8_t>(p, end);
  auto split = take<std::uint16_t>(p, end);

  std::vector<Entry> built;
  std::vector<std::size_t> ends;    // where each entry's unit ends in the log
  std::vector<std::size_t> whole;   // the numbers of entries after each unit
  std::string log;
  auto entry = [&](const RKEY& key, const std::string& rec, std::string& out) {
    auto len32 = static_cast<std::uint32_t>(rec.size());
    std::uint64_t check = log_check(gen, key, rec);
    out.append(reinterpret_cast<const char*>(&len32), 4);
    out.append(key.r_rkey, 8);
    out.append(reinterpret_cast<const char*>(&check), 8);
    out += rec;
  };
  auto record = [&]() {
    std::size_t len = take<std::uint8_t>(p, end);
    RKEY key;
    std::memset(key.r_rkey, ' ', 8);
    std::size_t klen = static_cast<std::size_t>(end - p) < 8 ? static_cast<std::size_t>(end - p) : 8;
    std::memcpy(key.r_rkey, p, klen);
    p += klen;
    // No record is stored under the group entry's key.
    if (std::memcmp(key.r_rkey, LOGGROUPKEY.r_rkey, 8) == 0) key.r_rkey[0] = ' ';
    if (static_cast<std::size_t>(end - p) < len) len = static_cast<std::size_t>(end - p);
    std::string rec(reinterpret_cast<const char*>(p), len);
    p += len;
    return Entry(std::string(key.r_rkey, 8), rec);
  };
  while (p < end) {
    std::size_t count = 1;
    const bool group = *p >= 0xF0;
    if (group) count = (*p++ & 0x0F) + 1u;
    std::string unit;
    std::size_t first = built.size();
    for (std::size_t i = 0; i < count && p < end; i++) {
      built.push_back(record());
      RKEY key;
      std::memcpy(key.r_rkey, built.back().first.data(), 8);
      entry(key, built.back().second, unit);
    }
    if (group) {
      unsigned char head[LOGGROUPRECORD];
      auto n32 = static_cast<std::uint32_t>(built.size() - first);
      auto bytes = static_cast<std::uint64_t>(unit.size());
      std::memcpy(head, &n32, 4);
      std::memcpy(head + 4, &bytes, 8);
      entry(LOGGROUPKEY, std::string(reinterpret_cast<const char*>(head), sizeof head), log);
    }
    log += unit;
    for (std::size_t i = first; i < built.size(); i++) ends.push_back(log.size());
    whole.push_back(built.size());
  }

  std::size_t damage = log.size();
  if (cut < log.size()) {
    log.resize(cut);
    damage = cut;
  }
  if (mask && !log.empty()) {
    std::size_t at = flip_at % log.size();
    log[at] = static_cast<char>(log[at] ^ mask);
    if (at < damage) damage = at;
  }

  std::vector<Entry> got = scan_all(log, gen);
  if (got.size() > built.size()) std::abort();
  if (!got.empty() && std::find(whole.begin(), whole.end(), got.size()) == whole.end())
    std::abort();  // a part of a group
  for (std::size_t i = 0; i < got.size(); i++)
    if (got[i] != built[i]) std::abort();
  for (std::size_t i = 0; i < built.size(); i++)
    if (ends[i] <= damage && i >= got.size()) std::abort();  // a sound entry was dropped

  // In two pieces, as an open reads the file: the first piece, then the
  // rest from where the first scan stopped.
  std::size_t first = log.empty() ? 0 : split % (log.size() + 1);
  std::vector<Entry> again;
  bool stop;
  auto each = [&](const RKEY& k, std::string_view r) {
    again.emplace_back(std::string(k.r_rkey, 8), std::string(r));
  };
  std::size_t taken = log_scan(std::string_view(log).substr(0, first), gen, &stop, each);
  if (taken > first) std::abort();
  if (!stop) log_scan(std::string_view(log).substr(taken), gen, &stop, each);
  if (again != got) std::abort();
  return 0;
}
