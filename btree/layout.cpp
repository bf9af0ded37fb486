/*
 * Copies index nodes, block headers and the key file between their structs and fixed offsets in
 * raw bytes, doing no file I/O itself. Encoding trusts the node it is given, while decoding checks
 * the type, count and key order, and for blocks the record layout, before it returns true. The
 * type field is read first because it decides which arrays follow the keys.
 */
#include "btree/layout.h"

#include <cstring>

namespace {
// Going through memcpy lets a value sit at any offset, whatever the alignment of the buffer.
template <class T>
void put(unsigned char* out, int off, T v) { std::memcpy(out + off, &v, sizeof v); }
template <class T>
T get(const unsigned char* in, int off) {
  T v;
  std::memcpy(&v, in + off, sizeof v);
  return v;
}
}  // namespace

std::int64_t index_s::data_size() const {
  // Records lie back to back, so the last one's end is the total: offsets 0, 100 and lengths 100,
  // 50 give 150. The sum is widened first so that it cannot overflow 32 bits.
  if (i_nkeys <= 0) return 0;
  return std::int64_t{i_offs[i_nkeys - 1]} + i_lens[i_nkeys - 1];
}

void encode_node(const index_s& node, unsigned char* out) {
  // Clears the gaps no field covers, such as bytes 6 and 7 between type and parent.
  std::memset(out, 0, BTNODESIZE);
  put(out, layout::self, node.i_self);
  put(out, layout::type, node.i_type);
  put(out, layout::parent, node.i_parent);
  put(out, layout::nkeys, node.i_nkeys);
  if (node.is_index()) {
    std::memcpy(out + layout::rkeys, node.i_rkeys, sizeof(RKEY) * NOENTS);
    std::memcpy(out + layout::index_fkeys, node.i_fkeys, sizeof(FKEY) * NOENTS);
  } else {
    std::memcpy(out + layout::rkeys, node.i_rkeys, sizeof(RKEY) * NORECS);
    std::memcpy(out + layout::block_offs, node.i_offs, sizeof(std::int32_t) * NORECS);
    std::memcpy(out + layout::block_lens, node.i_lens, sizeof(std::int32_t) * NORECS);
  }
}

// On false, node is left partly filled and must not be used.
bool decode_node(const unsigned char* in, index_s* node, std::string* why) {
  *node = index_s{};
  node->i_self = get<FKEY>(in, layout::self);
  node->i_type = get<std::int16_t>(in, layout::type);
  node->i_parent = get<FKEY>(in, layout::parent);
  node->i_nkeys = get<std::int16_t>(in, layout::nkeys);
  int n = node->i_nkeys;
  if (node->is_index()) {
    if (n < 0 || n > MAXINDEXKEYS) { *why = "index key count out of range"; return false; }
    std::memcpy(node->i_rkeys, in + layout::rkeys, sizeof(RKEY) * NOENTS);
    std::memcpy(node->i_fkeys, in + layout::index_fkeys, sizeof(FKEY) * NOENTS);
    // Entry 0 has a child but no separator, so the first pair compared is 1 and 2.
    for (int i = 2; i <= n; i++)
      if (!(node->i_rkeys[i - 1] < node->i_rkeys[i])) {
        *why = "index separators not increasing";
        return false;
      }
    return true;
  }
  if (!node->is_block()) { *why = "not an index or block header"; return false; }
  if (n < 0 || n > MAXBLOCKRECS) { *why = "block record count out of range"; return false; }
  // The count was checked above, so these copies stay within the arrays; entries from n on remain
  // zero.
  std::memcpy(node->i_rkeys, in + layout::rkeys, sizeof(RKEY) * n);
  std::memcpy(node->i_offs, in + layout::block_offs, sizeof(std::int32_t) * n);
  std::memcpy(node->i_lens, in + layout::block_lens, sizeof(std::int32_t) * n);
  std::int64_t off = 0;
  for (int i = 0; i < n; i++) {
    // Requiring each offset to equal the running sum rules out gaps and overlaps, which data_size
    // relies on.
    if (node->i_offs[i] != off || node->i_lens[i] < 0) {
      *why = "block records not back to back";
      return false;
    }
    if (i > 0 && !(node->i_rkeys[i - 1] < node->i_rkeys[i])) {
      *why = "block keys not increasing";
      return false;
    }
    off += node->i_lens[i];
  }
  return true;
}

void encode_keyfile(const KEYFILE& kf, unsigned char* out) {
  put(out, 0, kf.k_mkey);
  put(out, 4, kf.k_fkey);
  put(out, 8, kf.k_ostat);
}

KEYFILE decode_keyfile(const unsigned char* in) {
  return KEYFILE{get<FKEY>(in, 0), get<FKEY>(in, 4), get<std::int32_t>(in, 8)};
}
