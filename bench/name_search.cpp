// Name searches in a database of 100,000 persons.
//
// Files one name for each of 100,000 persons (surnames drawn so that a few
// are very common and most are rare, as in real family files), then times
// get_names for common and rare search names. The reference is reading
// the same index record straight from the record store (getrecord), the
// least any search must do; the figures are search time / reference time,
// medians over many runs, with the medians themselves for orientation.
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
  std::printf("%-28s %8s %9s %10s %8s\n", "search", "entries", "found", "search us", "ratio");
  std::vector<std::string> common;
  double common_ref = 0;
  for (const Query& q : queries) {
    RKEY key = name2rkey(q.name);
    getnamerec(q.name);
    int entries = current_name_record().count();
    std::vector<std::string> keys;
    std::size_t found = get_names(q.name, &keys).size();
    const int runs = 301;
    double ref = median_us(runs, [&] { (void)getrecord(BTR, key); });
    double search = median_us(runs, [&] { (void)get_names(q.name, &keys); });
    std::printf("%-28s %8d %9zu %10.1f %8.2f\n", q.label, entries, found, search,
                ref > 0 ? search / ref : 0.0);
    if (q.label == queries[0].label) common = get_names(q.name, &keys), common_ref = ref;
  }
  // Search results are shown sorted by name.
  double sort = median_us(101, [&] {
    std::vector<std::string> names = common;
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return namecmp(a, b) < 0; });
  });
  std::printf("%-28s %8s %9zu %10.1f %8.2f\n", "sorting the common result", "", common.size(),
              sort, common_ref > 0 ? sort / common_ref : 0.0);
  std::printf("ratio: time / time to fetch the same index record\n");

  closebtree(BTR);
  BTR = nullptr;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
