// Name and reference searches as person sequences, in a database built
// from a synthetic GEDCOM file (100,000 persons unless a count is given).
//
// A name search loads the one index record of the name's key, keeps the
// entries that match and fetches each person found through the record
// cache for its current name. The reference is one retrieve_record of a
// person record in the same database. The reference and the searches run
// in turns, five times; times are medians, and each search is also given
// as a ratio to the reference of its turn, as the min and the median over
// the turns.
//
//   bench_gedlib_search [persons]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/gedcom_db.h"
#include "bench/turns.h"
#include "gedlib/indiseq.h"
#include "gedlib/name.h"

namespace {

using Clock = std::chrono::steady_clock;

double micros_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  GedcomDb db;
  auto t0 = Clock::now();
  if (!db.build(n)) return 1;
  std::printf("name searches: %d persons, %d families, loaded in %.1f s\n",
              static_cast<int>(db.persons().size()), db.families(), micros_since(t0) / 1e6);

  std::mt19937 rng(7);
  std::vector<const BenchPerson*> sample;
  for (int i = 0; i < 501; ++i) sample.push_back(&db.persons()[rng() % db.persons().size()]);

  struct Row {
    std::string label;
    std::vector<std::string> names;
    std::vector<double> cold, warm, ratio;  // a median (a ratio) each turn
    std::size_t found = 0;
  };
  auto row = [](std::string label, std::vector<std::string> names = {}) {
    Row r;
    r.label = std::move(label);
    r.names = std::move(names);
    return r;
  };
  Row full = row("full names of 501 persons"), initial = row("initial and surname");
  Row star = row("surname alone (*)"), miss = row("no match");
  for (const BenchPerson* p : sample) {
    full.names.push_back(p->name);
    initial.names.push_back(std::string(1, p->name[0]) + " /" + getsurname(p->name) + "/");
    star.names.push_back("*/" + getsurname(p->name) + "/");
    miss.names.push_back("Qx /" + getsurname(p->name) + "/");
  }
  std::vector<Row> rows = {full, initial, row("common: John /Smith/", {"John /Smith/"}),
                           row("common: J /Smith/", {"J /Smith/"}), miss, star};

  constexpr int turns = 5;
  std::size_t sink = 0;
  std::vector<double> refs, refn_us, refn_ratio;
  for (int t = 0; t < turns; ++t) {
    // The reference: fetching one person record from the store.
    std::vector<double> fetch;
    for (const BenchPerson* p : sample) {
      auto a = Clock::now();
      sink += retrieve_record(p->key).size();
      fetch.push_back(micros_since(a));
    }
    const double ref = median(fetch);
    refs.push_back(ref);
    for (Row& row : rows) {
      std::vector<double> cold, warm;
      const int rounds = row.names.size() == 1 ? 21 : 1;
      for (int round = 0; round < rounds; ++round)
        for (const std::string& name : row.names) {
          // Cold: the caches emptied first, so every person found is read
          // from the store. Warm: the same search again at once.
          init_caches();
          auto a = Clock::now();
          IndiseqPtr seq = name_to_indiseq(name);
          cold.push_back(micros_since(a));
          a = Clock::now();
          IndiseqPtr again = name_to_indiseq(name);
          warm.push_back(micros_since(a));
          if (t == 0 && round == 0 && seq) row.found += static_cast<std::size_t>(seq->is_size());
        }
      row.cold.push_back(median(cold));
      row.warm.push_back(median(warm));
      row.ratio.push_back(row.cold.back() / ref);
    }
    // References: every person with a REFN value is found by it.
    std::vector<double> times;
    for (const BenchPerson* p : sample) {
      const std::string refn = "r" + p->key.substr(1);
      auto a = Clock::now();
      IndiseqPtr seq = refn_to_indiseq(refn);
      times.push_back(micros_since(a));
      sink += seq ? 1 : 0;
    }
    refn_us.push_back(median(times));
    refn_ratio.push_back(refn_us.back() / ref);
  }

  std::printf("%-28s %8s %10s %10s   %s\n", "search", "found", "cold us", "warm us", "cold / fetch");
  for (const Row& row : rows)
    std::printf("%-28s %8.1f %10.1f %10.1f   %s\n", row.label.c_str(),
                static_cast<double>(row.found) / static_cast<double>(row.names.size()),
                spread(row.cold).median, spread(row.warm).median, show(spread(row.ratio)).c_str());
  std::printf("%-28s %8s %10s %10.1f   %s\n", "reference search", "", "", spread(refn_us).median,
              show(spread(refn_ratio)).c_str());
  std::printf("fetch of one person record (retrieve_record): %.1f us, median of %d turns\n",
              spread(refs).median, turns);
  std::printf("found: persons per search, on average; times: medians of the turns' medians\n");
  if (sink == 0) std::puts("");
  return 0;
}
