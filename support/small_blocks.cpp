#include "support/small_blocks.h"

#include <new>

#include "support/pooling.h"

namespace small_blocks {

namespace {

// Sanitizer builds keep nothing (support/pooling.h).
constexpr bool KEEP = KL_POOLED;

constexpr std::size_t GRAIN = 16;
constexpr std::size_t CLASSES = MAX_SIZE / GRAIN;
// The most blocks a list keeps: bounds what a thread holds unused.
constexpr unsigned MOST_KEPT = 2048;

struct FreeBlock {
  FreeBlock* next;
};

struct Lists {
  FreeBlock* head[CLASSES + 1] = {};
  unsigned count[CLASSES + 1] = {};
  // Set when the thread's lists are gone: blocks then go straight back.
  bool closed = false;
  Lists() = default;
  Lists(const Lists&) = delete;
  Lists& operator=(const Lists&) = delete;
  ~Lists() {
    closed = true;
    for (FreeBlock*& h : head)
      while (h) {
        FreeBlock* next = h->next;
        ::operator delete(h);
        h = next;
      }
  }
};

thread_local Lists lists;

// The class of a size: blocks of a class are class * GRAIN bytes.
inline std::size_t class_of(std::size_t size) { return (size + GRAIN - 1) / GRAIN; }

}  // namespace

void* take(std::size_t size) {
  if (!KEEP || size > MAX_SIZE || size == 0) return ::operator new(size);
  const std::size_t k = class_of(size);
  Lists& l = lists;
  // Whole blocks of the class even then: the block may be given back on
  // a thread whose lists keep it for the class.
  if (l.closed) return ::operator new(k * GRAIN);
  if (FreeBlock* b = l.head[k]) {
    l.head[k] = b->next;
    --l.count[k];
    return b;
  }
  return ::operator new(k * GRAIN);
}

void give(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!KEEP || size > MAX_SIZE || size == 0) {
    ::operator delete(p);
    return;
  }
  const std::size_t k = class_of(size);
  Lists& l = lists;
  if (l.closed || l.count[k] >= MOST_KEPT) {
    ::operator delete(p);
    return;
  }
  auto* b = static_cast<FreeBlock*>(p);
  b->next = l.head[k];
  l.head[k] = b;
  ++l.count[k];
}

}  // namespace small_blocks
