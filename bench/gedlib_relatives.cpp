// Relatives of sets and sorts of sequences: time per element at two
// database sizes, which stays level when an operation runs in linear or
// n log n time.
//
// Databases of 10,000 and 100,000 persons are built from synthetic GEDCOM
// files. In each, ancestor_indiseq runs on the largest generation (by
// descent from persons without a family of birth) and descendent_indiseq
// on the persons without a family of birth, with empty caches, so every
// record is read from the store; namesort_indiseq sorts all persons. The
// figure is the time divided by the number of elements (found or sorted),
// and the ratio is that of the larger database to the smaller.
//
// Then 1,000,000 elements are sorted by key and by name from random,
// sorted and reverse-sorted order; those figures are ratios to the random
// order.
//
//   bench_gedlib_relatives [small large]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/best_time.h"
#include "bench/gedcom_db.h"
#include "gedlib/indiseq.h"
#include "gedlib/relatives.h"

namespace {

struct Figures {
  int persons = 0;
  int ancestors_in = 0, ancestors = 0, descendants_in = 0, descendants = 0;
  double ancestor_us = 0, descendant_us = 0, namesort_us = 0;  // per element
};

IndiseqPtr set_of(const std::vector<const BenchPerson*>& ps) {
  IndiseqPtr seq = create_indiseq();
  for (const BenchPerson* p : ps) append_indiseq(seq.get(), p->key, p->name, {}, true);
  return seq;
}

// Microseconds per element of the best of three runs of op on a cold
// cache; *found gets the number of elements found.
template <class Op>
double per_element(INDISEQ in, Op op, int* found) {
  double best = best_seconds(3, [&] {
    init_caches();
    IndiseqPtr out = op(in);
    *found = out->is_size();
  });
  return best * 1e6 / std::max(*found, 1);
}

bool measure(int n, Figures* f) {
  GedcomDb db;
  if (!db.build(n)) return false;
  f->persons = static_cast<int>(db.persons().size());
  std::map<int, std::vector<const BenchPerson*>> gens;
  for (const auto& p : db.persons()) gens[p.generation].push_back(&p);
  auto largest = gens.begin();
  for (auto it = gens.begin(); it != gens.end(); ++it)
    if (it->first > 0 && (largest->first == 0 || it->second.size() > largest->second.size()))
      largest = it;

  IndiseqPtr young = set_of(largest->second), founders = set_of(gens[0]);
  f->ancestors_in = young->is_size();
  f->descendants_in = founders->is_size();
  f->ancestor_us = per_element(young.get(), ancestor_indiseq, &f->ancestors);
  f->descendant_us = per_element(founders.get(), descendent_indiseq, &f->descendants);

  std::vector<const BenchPerson*> all;
  for (const auto& p : db.persons()) all.push_back(&p);
  IndiseqPtr everyone = set_of(all);
  double sort = 1e30;
  for (int pass = 0; pass < 3; ++pass) {
    IndiseqPtr copy = copy_indiseq(everyone.get());
    sort = std::min(sort, best_seconds(1, [&] { namesort_indiseq(copy.get()); }));
  }
  f->namesort_us = sort * 1e6 / f->persons;
  return true;
}

// Seconds to sort copies of seq with sort, the best of three.
double sort_time(INDISEQ seq, void (*sort)(INDISEQ)) {
  double best = 1e30;
  for (int pass = 0; pass < 3; ++pass) {
    IndiseqPtr copy = copy_indiseq(seq);
    best = std::min(best, best_seconds(1, [&] { sort(copy.get()); }));
  }
  return best;
}

void million_sorts() {
  const int n = 1000000;
  std::mt19937 rng(3);
  std::vector<std::string> surnames(2000), givens(200);
  auto word = [&](int len) {
    std::string w(1, static_cast<char>('A' + rng() % 26));
    for (int i = 1; i < len; ++i) w += static_cast<char>('a' + rng() % 26);
    return w;
  };
  for (auto& s : surnames) s = word(4 + static_cast<int>(rng() % 6));
  for (auto& g : givens) g = word(3 + static_cast<int>(rng() % 5));
  IndiseqPtr random = create_indiseq();
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i + 1;
  std::shuffle(order.begin(), order.end(), rng);
  for (int k : order)
    append_indiseq(random.get(), strprintf("I%d", k),
                   givens[rng() % givens.size()] + " /" + surnames[rng() % surnames.size()] + "/",
                   {}, true);

  std::printf("\n%d elements        random s  sorted/random  reversed/random\n", n);
  using Sort = void (*)(INDISEQ);
  const std::pair<const char*, Sort> sorts[] = {{"keysort_indiseq ", keysort_indiseq},
                                                {"namesort_indiseq", namesort_indiseq}};
  for (auto [label, sort] : sorts) {
    IndiseqPtr sorted = copy_indiseq(random.get());
    sort(sorted.get());
    IndiseqPtr reversed = copy_indiseq(sorted.get());
    std::reverse(reversed->is_data.begin(), reversed->is_data.end());
    sorted->is_flags = 0;
    const double r = sort_time(random.get(), sort);
    const double s = sort_time(sorted.get(), sort);
    const double v = sort_time(reversed.get(), sort);
    std::printf("%s %13.3f %14.2f %16.2f\n", label, r, s / r, v / r);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int small = argc > 2 ? std::atoi(argv[1]) : 10000;
  const int large = argc > 2 ? std::atoi(argv[2]) : 100000;
  Figures a, b;
  if (!measure(small, &a) || !measure(large, &b)) return 1;
  std::printf("relatives and sorts, time per element (us)\n");
  std::printf("%-22s %14s %14s %8s\n", "", strprintf("%d persons", a.persons).c_str(),
              strprintf("%d persons", b.persons).c_str(), "ratio");
  auto row = [](const char* label, double x, double y) {
    std::printf("%-22s %14.3f %14.3f %8.2f\n", label, x, y, y / x);
  };
  row("ancestor_indiseq", a.ancestor_us, b.ancestor_us);
  row("descendent_indiseq", a.descendant_us, b.descendant_us);
  row("namesort_indiseq", a.namesort_us, b.namesort_us);
  std::printf("ancestors of %d / %d persons found %d / %d; descendants of %d / %d found %d / %d\n",
              a.ancestors_in, b.ancestors_in, a.ancestors, b.ancestors, a.descendants_in,
              b.descendants_in, a.descendants, b.descendants);
  million_sorts();
  return 0;
}
