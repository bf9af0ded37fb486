#include "support/small_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Blocks of every size, held together, each filled with its own byte:
// none overlaps another, whichever list it came from.
void fill_and_check(std::vector<std::pair<unsigned char*, std::size_t>>& held) {
  for (std::size_t size = 1; size <= small_blocks::MAX_SIZE + 40; size += 7) {
    auto* p = static_cast<unsigned char*>(small_blocks::take(size));
    std::memset(p, static_cast<int>(size & 0xff), size);
    held.emplace_back(p, size);
  }
  for (auto& [p, size] : held)
    for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(p[i], size & 0xff) << "size " << size;
}

}  // namespace

TEST(SmallBlocks, BlocksGivenBackAreReusedWithoutOverlap) {
  for (int round = 0; round < 3; ++round) {
    std::vector<std::pair<unsigned char*, std::size_t>> held;
    fill_and_check(held);
    for (auto& [p, size] : held) small_blocks::give(p, size);
  }
}

TEST(SmallBlocks, BlockGivenBackOnAnotherThreadThanItsOwn) {
  std::vector<std::pair<unsigned char*, std::size_t>> held;
  std::thread taker([&] { fill_and_check(held); });
  taker.join();
  // The thread that took them has ended; its lists are gone.
  std::thread giver([&] {
    for (auto& [p, size] : held) small_blocks::give(p, size);
    std::vector<std::pair<unsigned char*, std::size_t>> again;
    fill_and_check(again);
    for (auto& [p, size] : again) small_blocks::give(p, size);
  });
  giver.join();
}
