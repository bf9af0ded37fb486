// Record access through the person cache on a scratch database: a hit
// against a lookup in a plain hash map of the same keys (the reference),
// and a miss against fetching the record alone from the store (the
// reference for what a miss must cost: the fetch, plus the parse). Each
// runs in turn with its reference, five times; each ratio is given as the
// min and the median over the turns.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "btree/btree.h"
#include "gedlib/cache.h"
#include "bench/best_time.h"
#include "bench/turns.h"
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
  auto hits = [&] {
    for (int r = 0; r < rounds; ++r)
      for (const auto& k : hot) sink += reinterpret_cast<std::size_t>(key_to_indi(k));
  };
  auto map_lookups = [&] {
    for (int r = 0; r < rounds; ++r)
      for (const auto& k : hot) sink += reinterpret_cast<std::size_t>(map.find(k)->second);
  };
  // Misses: every person in turn, more than both lists hold.
  auto misses = [&] {
    for (const auto& k : keys) sink += reinterpret_cast<std::size_t>(key_to_indi(k));
  };
  auto fetches = [&] {
    for (const auto& k : keys) sink += retrieve_record(k).size();
  };
  const double lookups = static_cast<double>(rounds) * hot.size();

  constexpr int turns = 5;
  std::vector<double> hit_ref, hit_ratio, miss_ref, miss_ratio, hit_s, miss_s;
  for (int t = 0; t < turns; ++t) {
    // The hot persons back on the direct list before their hits.
    for (const auto& k : hot) key_to_indi(k);
    const double ref = best_seconds(1, map_lookups);
    const double hit = best_seconds(1, hits);
    hit_ref.push_back(ref);
    hit_s.push_back(hit);
    hit_ratio.push_back(hit / ref);
    const double fref = best_seconds(1, fetches);
    const double miss = best_seconds(1, misses);
    miss_ref.push_back(fref);
    miss_s.push_back(miss);
    miss_ratio.push_back(miss / fref);
  }

  close_caches();
  closebtree(BTR);
  BTR = nullptr;
  std::string rm = "rm -rf " + dir;
  if (std::system(rm.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
  if (sink == 42) std::puts("");

  std::printf("Person cache, %d persons, %d turns (times are medians)\n", n, turns);
  std::printf("  hit:  %.1f ns; a hash-map lookup %.1f ns; hit / lookup: %s\n",
              spread(hit_s).median * 1e9 / lookups, spread(hit_ref).median * 1e9 / lookups,
              show(spread(hit_ratio)).c_str());
  std::printf("  miss: %.2f us; fetching the record alone %.2f us; miss / fetch: %s\n",
              spread(miss_s).median * 1e6 / n, spread(miss_ref).median * 1e6 / n,
              show(spread(miss_ratio)).c_str());
  return 0;
}
