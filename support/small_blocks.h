// Small blocks of memory for objects made and freed by the million (the
// texts and record handles of the report language): a freed block is kept
// on a list of blocks of its size and given out again, without the cost
// of the general allocator.
//
// Each thread has its own lists. Every block comes from ::operator new by
// itself and goes back to it when its list is full or the thread ends, so
// a block may be given back on another thread than the one that took it.
// In the sanitizer builds every block goes straight back, so that a use
// after free is still caught.
#pragma once

#include <cstddef>

namespace small_blocks {

// Sizes up to this are kept; larger blocks go to the general allocator.
inline constexpr std::size_t MAX_SIZE = 256;

// A block of at least size bytes (aligned as ::operator new aligns).
void* take(std::size_t size);
// Gives back a block that take(size) gave, with the same size.
void give(void* p, std::size_t size) noexcept;

}  // namespace small_blocks
