// Builds a write-ahead log from the input's records, damages it (one
// changed byte, a cut), and reads it back whole and in two pieces as an
// open does: the entries read must be the records built, in order, every
// one that lies before the damage, and nothing from beyond it.
//
// Input: generation (8 bytes), cut (2), position (2) and mask (1) of the
// changed byte, the point where the bytes are read in two pieces (2), then
// records as a length byte, an 8-byte key and that many bytes.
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
  std::vector<std::size_t> ends;  // where each entry ends in the log
  std::string log;
  while (p < end) {
    std::size_t len = take<std::uint8_t>(p, end);
    RKEY key;
    std::memset(key.r_rkey, ' ', 8);
    std::size_t klen = static_cast<std::size_t>(end - p) < 8 ? static_cast<std::size_t>(end - p) : 8;
    std::memcpy(key.r_rkey, p, klen);
    p += klen;
    if (static_cast<std::size_t>(end - p) < len) len = static_cast<std::size_t>(end - p);
    std::string rec(reinterpret_cast<const char*>(p), len);
    p += len;
    auto len32 = static_cast<std::uint32_t>(len);
    std::uint64_t check = log_check(gen, key, rec);
    log.append(reinterpret_cast<const char*>(&len32), 4);
    log.append(key.r_rkey, 8);
    log.append(reinterpret_cast<const char*>(&check), 8);
    log += rec;
    built.emplace_back(std::string(key.r_rkey, 8), rec);
    ends.push_back(log.size());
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
