// An index of numbered items by hash, for the large tables of the import
// (labels of the file, index records, filed names): one open-addressing
// array of 8-byte slots, at most half full. A slot holds the high 32 bits
// of an item's hash (which also choose its place, so the array can grow
// without the items being hashed again) and the item's number + 1 (0 marks
// an empty slot). Items whose hash differs are passed over without being
// looked at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class FlatIndex {
 public:
  explicit FlatIndex(std::size_t slots = 1024) : slots_(slots, 0) {}
  void clear(std::size_t slots = 1024) {
    slots_.assign(slots, 0);
    size_ = 0;
  }
  std::size_t size() const { return size_; }

  // The item of hash h for which same(item) holds, or -1.
  template <class Same>
  int find(std::uint64_t h, Same&& same) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = tag_of(h);
    for (std::size_t s = tag & mask;; s = (s + 1) & mask) {
      const std::uint64_t v = slots_[s];
      if (v == 0) return -1;
      if (static_cast<std::uint32_t>(v >> 32) == tag && same(item_in(v))) return item_in(v);
    }
  }

  // Adds item under hash h (the caller knows it is not there).
  void add(std::uint64_t h, int item) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    place(slots_, (static_cast<std::uint64_t>(tag_of(h)) << 32) |
                      (static_cast<std::uint64_t>(item) + 1));
    ++size_;
  }

 private:
  static std::uint32_t tag_of(std::uint64_t h) { return static_cast<std::uint32_t>(h >> 32); }
  static int item_in(std::uint64_t v) { return static_cast<int>(v & 0xffffffffu) - 1; }
  static void place(std::vector<std::uint64_t>& slots, std::uint64_t v) {
    const std::size_t mask = slots.size() - 1;
    std::size_t s = static_cast<std::uint32_t>(v >> 32) & mask;
    while (slots[s]) s = (s + 1) & mask;
    slots[s] = v;
  }
  void grow() {
    std::vector<std::uint64_t> bigger(slots_.size() * 2, 0);
    for (std::uint64_t v : slots_)
      if (v) place(bigger, v);
    slots_.swap(bigger);
  }

  std::vector<std::uint64_t> slots_;  // a power of two of them
  std::size_t size_ = 0;
};

// A quick hash of 8 bytes taken as a number.
inline std::uint64_t hash_word(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}
