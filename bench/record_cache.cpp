// Record access through the person cache on a scratch database: a hit
// against a lookup in a plain hash map of the same keys (the reference),
// and a miss against fetching the record alone from the store (the
// reference for what a miss must cost: the fetch, plus the parse).
#include <unistd.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "btree/btree.h"
#include "gedlib/cache.h"
#include "bench/best_time.h"
#include "support/strings.h"

namespace {

std::string person(int i) {
  return strprintf(
      "0 @I%d@ INDI\n1 NAME Given%d /Surname%d/\n1 SEX M\n1 BIRT\n2 DATE 1 JAN %d\n"
      "2 PLAC Springfield, Green County\n1 FAMC @F%d@\n1 FAMS @F%d@\n",
      i, i, i % 977, 1700 + i % 300, 1 + i / 4, 1 + i / 2);
}

}  // namespace

int main() {
  const int n = 20000;
  std::string dir = strprintf("/tmp/kl_bench_cache_%d", static_cast<int>(getpid()));
  BTR = openbtree(dir, true, true);
  if (!BTR) {
    std::fprintf(stderr, "cannot create %s\n", dir.c_str());
    return 1;
  }
  beginbulk(BTR);
  std::vector<std::string> keys;
  for (int i = 1; i <= n; ++i) {
    keys.push_back(strprintf("I%d", i));
    store_record(keys.back(), person(i));
  }
  endbulk(BTR);
  init_caches();

  // Hits: 250 persons, all on the direct list.
  std::vector<std::string> hot(keys.begin(), keys.begin() + 250);
  std::unordered_map<std::string, NODE> map;
  for (const auto& k : hot) map[k] = key_to_indi(k);
  const int rounds = 400;
  std::size_t sink = 0;
  double hit = best_seconds(5, [&] {
    for (int r = 0; r < rounds; ++r)
      for (const auto& k : hot) sink += reinterpret_cast<std::size_t>(key_to_indi(k));
  });
  double hit_ref = best_seconds(5, [&] {
    for (int r = 0; r < rounds; ++r)
      for (const auto& k : hot) sink += reinterpret_cast<std::size_t>(map.find(k)->second);
  });
  double lookups = static_cast<double>(rounds) * hot.size();

  // Misses: every person in turn, more than both lists hold.
  double miss = best_seconds(3, [&] {
    for (const auto& k : keys) sink += reinterpret_cast<std::size_t>(key_to_indi(k));
  });
  double miss_ref = best_seconds(3, [&] {
    for (const auto& k : keys) sink += retrieve_record(k).size();
  });

  close_caches();
  closebtree(BTR);
  BTR = nullptr;
  std::string rm = "rm -rf " + dir;
  if (std::system(rm.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
  if (sink == 42) std::puts("");

  std::printf("Person cache, %d persons\n", n);
  std::printf("  hit:  %.1f ns; %.2fx a hash-map lookup (%.1f ns)\n", hit * 1e9 / lookups,
              hit / hit_ref, hit_ref * 1e9 / lookups);
  std::printf("  miss: %.2f us; %.2fx fetching the record alone (%.2f us)\n", miss * 1e6 / n,
              miss / miss_ref, miss_ref * 1e6 / n);
  return 0;
}
