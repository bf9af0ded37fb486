// Name searches in a database of 100,000 persons.
//
// Files one name for each of 100,000 persons (surnames drawn so that a few
// are very common and most are rare, as in real family files), then times
// get_names for common and rare search names. The reference is reading
// the same index record straight from the record store (getrecord), the
// least any search must do. The reference and the search run in turns,
// five times, each a median over many runs; the figures are search time /
// reference time as the min and the median over the turns, with the
// search's median time for orientation.
//
//   bench_name_search [persons]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/turns.h"
#include "btree/btree.h"
#include "gedlib/name.h"
#include "gedlib/name_index.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string syllables(std::mt19937& rng, int n) {
  static const char* const parts[] = {"ba", "ker", "son", "mil", "ler", "ander", "to", "wri",
                                      "ght", "har", "ris", "cla", "rk", "le", "wis", "ro",
                                      "ber", "ts", "ha", "ll", "mor", "gan", "ed", "wa"};
  std::string s;
  for (int i = 0; i < n; ++i) s += parts[rng() % (sizeof parts / sizeof parts[0])];
  s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

template <class F>
double median_us(int runs, F&& f) {
  std::vector<double> t;
  t.reserve(static_cast<std::size_t>(runs));
  for (int i = 0; i < runs; ++i) {
    auto a = Clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::micro>(Clock::now() - a).count());
  }
  std::nth_element(t.begin(), t.begin() + runs / 2, t.end());
  return t[static_cast<std::size_t>(runs / 2)];
}

}  // namespace

int main(int argc, char** argv) {
  const int persons = argc > 1 ? std::atoi(argv[1]) : 100000;
  char dir[] = "/tmp/kl_bench_names_XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string db = std::string(dir) + "/db";
  BTR = openbtree(db, true, true);
  if (!BTR) {
    std::fprintf(stderr, "cannot create %s\n", db.c_str());
    return 1;
  }

  std::mt19937 rng(12345);
  std::vector<std::string> surnames(3000);
  for (auto& s : surnames) s = syllables(rng, 1 + static_cast<int>(rng() % 3));
  surnames[0] = "Smith";
  surnames[1] = "Jones";
  std::vector<std::string> givens(300);
  for (auto& g : givens) g = syllables(rng, 1 + static_cast<int>(rng() % 2));
  givens[0] = "John";
  givens[1] = "Mary";
  // Zipf-like choice: low indexes far more often.
  auto pick = [&](std::size_t n) {
    double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
    return static_cast<std::size_t>(static_cast<double>(n) * u * u * u) % n;
  };

  auto load_start = Clock::now();
  beginbulk(BTR);
  for (int i = 1; i <= persons; ++i) {
    std::string name = givens[pick(givens.size())] + " /" + surnames[pick(surnames.size())] + "/";
    add_name(name, "I" + std::to_string(i));
  }
  endbulk(BTR);
  double load_s = std::chrono::duration<double>(Clock::now() - load_start).count();

  struct Query {
    const char* label;
    std::string name;
  };
  const Query queries[] = {
      {"common surname, initial", "J /Smith/"},
      {"common surname, full name", "John /Smith/"},
      {"abbreviated pieces", "Jn /Smth/"},
      {"second surname", "M /Jones/"},
      {"rare surname", givens[5] + " /" + surnames[2900] + "/"},
      {"no match", "Q /Smith/"},
  };
  std::printf("name search, %d persons filed in %.1f s\n", persons, load_s);
  constexpr int turns = 5;
  // The ratios of turns of f against fetching the index record of key;
  // *us gets the median time of f.
  auto in_turns = [&](RKEY key, int runs, auto&& f, double* us) {
    std::vector<double> ratios, times;
    for (int t = 0; t < turns; ++t) {
      const double ref = median_us(runs, [&] { (void)getrecord(BTR, key); });
      const double measured = median_us(runs, f);
      times.push_back(measured);
      ratios.push_back(ref > 0 ? measured / ref : 0.0);
    }
    *us = spread(times).median;
    return show(spread(ratios));
  };
  std::printf("%-28s %8s %9s %10s   %s\n", "search", "entries", "found", "search us",
              "search / fetch");
  std::vector<std::string> common;
  RKEY common_key{};
  for (const Query& q : queries) {
    RKEY key = name2rkey(q.name);
    getnamerec(q.name);
    int entries = current_name_record().count();
    std::vector<std::string> keys;
    std::size_t found = get_names(q.name, &keys).size();
    double search = 0;
    const std::string ratio = in_turns(key, 61, [&] { (void)get_names(q.name, &keys); }, &search);
    std::printf("%-28s %8d %9zu %10.1f   %s\n", q.label, entries, found, search, ratio.c_str());
    if (q.label == queries[0].label) common = get_names(q.name, &keys), common_key = key;
  }
  // Search results are shown sorted by name.
  double sort = 0;
  const std::string sort_ratio = in_turns(common_key, 21, [&] {
    std::vector<std::string> names = common;
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return namecmp(a, b) < 0; });
  }, &sort);
  std::printf("%-28s %8s %9zu %10.1f   %s\n", "sorting the common result", "", common.size(),
              sort, sort_ratio.c_str());
  std::printf("ratio: time / time to fetch the same index record, %d turns\n", turns);

  closebtree(BTR);
  BTR = nullptr;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
