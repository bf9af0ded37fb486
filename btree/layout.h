// The bytes on disk of Kinloom's database files, and their images in
// memory.
//
// All binary files are raw images in the host's byte order:
//
// "key" (KEYFILE, 12 bytes)
//   0 k_mkey  int32  FKEY of the master index
//   4 k_fkey  int32  FKEY the next new index or block file gets
//   8 k_ostat int32  -1 one writer, 0 not open, n > 0 n readers
//
// index file (exactly 4096 bytes)
//      0 i_self   int32           this file's FKEY
//      4 i_type   int16           1
//      8 i_parent int32           FKEY of the parent index (0 for the master)
//     12 i_nkeys  int16           separator keys n (at most 338 stored)
//     14 i_rkeys  340 x 8 bytes   separators in entries 1..n
//   2736 i_fkeys  340 x int32     children in entries 0..n
// Child i holds the keys k with rkeys[i] <= k < rkeys[i+1].
//
// block file: a 4096-byte header, then the records' bytes back to back
//      0 i_self   int32
//      4 i_type   int16           2
//      8 i_parent int32           FKEY of the index pointing to it
//     12 i_nkeys  int16           records n (at most 254 stored)
//     14 i_rkeys  255 x 8 bytes   record keys, strictly increasing
//   2056 i_offs   255 x int32     offset of record i after the header
//   3076 i_lens   255 x int32     length of record i
// Unused entries and padding are written as zeros.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "btree/btree.h"

inline constexpr int BTNODESIZE = 4096;   // an index file, a block header
inline constexpr int NOENTS = 340;        // entries of an index
inline constexpr int NORECS = 255;        // entries of a block
inline constexpr int MAXINDEXKEYS = 338;  // separators of a stored index
inline constexpr int MAXBLOCKRECS = 254;  // records of a stored block
inline constexpr int BTINDEXTYPE = 1;
inline constexpr int BTBLOCKTYPE = 2;
inline constexpr int KEYFILESIZE = 12;
inline constexpr int MAXFILENUM = 676;    // directory and file numbers are below this

namespace layout {
inline constexpr int self = 0, type = 4, parent = 8, nkeys = 12, rkeys = 14;
inline constexpr int index_fkeys = 2736;
inline constexpr int block_offs = 2056, block_lens = 3076;
}  // namespace layout

// One node in memory: an index or a block header (the cache keeps both).
// i_fkeys is used by indexes only, i_offs and i_lens by blocks only.
struct index_s {
  FKEY i_self = 0;
  std::int16_t i_type = 0;
  FKEY i_parent = 0;
  std::int16_t i_nkeys = 0;
  RKEY i_rkeys[NOENTS] = {};
  FKEY i_fkeys[NOENTS] = {};
  std::int32_t i_offs[NORECS] = {};
  std::int32_t i_lens[NORECS] = {};

  bool is_index() const { return i_type == BTINDEXTYPE; }
  bool is_block() const { return i_type == BTBLOCKTYPE; }
  // A block's record bytes (the file size less the header).
  std::int64_t data_size() const;
  // The size of the node's file: a header, and a block's records.
  std::int64_t file_size() const { return BTNODESIZE + (is_block() ? data_size() : 0); }
};

struct KEYFILE {
  FKEY k_mkey = 0;
  FKEY k_fkey = 0;
  std::int32_t k_ostat = 0;
};

// The 4096 bytes of a node (entries beyond the node's count as held in
// memory; callers keep unused entries zero).
void encode_node(const index_s& node, unsigned char* out);
// Reads a node from its 4096 bytes. False, with the reason, when the bytes
// are not an index or block header: an unknown type, a count out of range,
// or (in a block) records that are not back to back.
bool decode_node(const unsigned char* in, index_s* node, std::string* why);

void encode_keyfile(const KEYFILE& kf, unsigned char* out);
KEYFILE decode_keyfile(const unsigned char* in);

// Keys compare as 8 bytes (as memcmp would: only the sign counts).
inline std::uint64_t rkey_order(const RKEY& k) {
  std::uint64_t w;
  std::memcpy(&w, k.r_rkey, sizeof w);
  if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
  return w;
}
inline int rkeycmp(const RKEY& a, const RKEY& b) {
  const std::uint64_t x = rkey_order(a), y = rkey_order(b);
  return (x > y) - (x < y);
}
inline bool operator<(const RKEY& a, const RKEY& b) { return rkeycmp(a, b) < 0; }
inline bool operator==(const RKEY& a, const RKEY& b) { return rkeycmp(a, b) == 0; }

// The records of one block, as read whole by readblock.
struct BlockRecords {
  index_s header;
  std::string data;  // the records' bytes, back to back
  int size() const { return header.i_nkeys; }
  const RKEY& key(int i) const { return header.i_rkeys[i]; }
  std::string_view record(int i) const {
    return std::string_view(data).substr(static_cast<std::size_t>(header.i_offs[i]),
                                         static_cast<std::size_t>(header.i_lens[i]));
  }
};
