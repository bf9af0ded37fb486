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
// and the ratio is that of the larger database to the smaller. The two
// databases are measured in turns, five times, each run in a child
// process of its own; each ratio is given as the min and the median over
// the turns.
//
// Then 1,000,000 elements are sorted by key and by name from random,
// sorted and reverse-sorted order, in turns; those figures are ratios to
// the random order.
//
//   bench_gedlib_relatives [small large]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/best_time.h"
#include "bench/child.h"
#include "bench/gedcom_db.h"
#include "bench/turns.h"
#include "gedlib/indiseq.h"
#include "gedlib/relatives.h"

namespace {

constexpr int TURNS = 5;

// One measurement of one database.
struct Figures {
  int persons = 0;
  int ancestors_in = 0, ancestors = 0, descendants_in = 0, descendants = 0;
  double ancestor_us = 0, descendant_us = 0, namesort_us = 0;  // per element
  long maxrss_kb = 0;
};

IndiseqPtr set_of(const std::vector<const BenchPerson*>& ps) {
  IndiseqPtr seq = create_indiseq();
  for (const BenchPerson* p : ps) append_indiseq(seq.get(), p->key, p->name, {}, true);
  return seq;
}

// Microseconds per element of one run of op on a cold cache; *found gets
// the number of elements found.
template <class Op>
double per_element(INDISEQ in, Op op, int* found) {
  double s = best_seconds(1, [&] {
    init_caches();
    IndiseqPtr out = op(in);
    *found = out->is_size();
  });
  return s * 1e6 / std::max(*found, 1);
}

// Measures the database db (built and closed before), open again.
Figures measure(GedcomDb& db) {
  Figures f;
  if (!db.reopen()) {
    std::fprintf(stderr, "cannot open the database again\n");
    std::exit(2);
  }
  f.persons = static_cast<int>(db.persons().size());
  std::map<int, std::vector<const BenchPerson*>> gens;
  for (const auto& p : db.persons()) gens[p.generation].push_back(&p);
  auto largest = gens.begin();
  for (auto it = gens.begin(); it != gens.end(); ++it)
    if (it->first > 0 && (largest->first == 0 || it->second.size() > largest->second.size()))
      largest = it;

  IndiseqPtr young = set_of(largest->second), founders = set_of(gens[0]);
  f.ancestors_in = young->is_size();
  f.descendants_in = founders->is_size();
  f.ancestor_us = per_element(young.get(), ancestor_indiseq, &f.ancestors);
  f.descendant_us = per_element(founders.get(), descendent_indiseq, &f.descendants);

  std::vector<const BenchPerson*> all;
  for (const auto& p : db.persons()) all.push_back(&p);
  IndiseqPtr everyone = set_of(all);
  IndiseqPtr copy = copy_indiseq(everyone.get());
  f.namesort_us = best_seconds(1, [&] { namesort_indiseq(copy.get()); }) * 1e6 / f.persons;
  db.close();
  return f;
}

// Seconds to sort a copy of seq with sort.
double sort_time(INDISEQ seq, void (*sort)(INDISEQ)) {
  IndiseqPtr copy = copy_indiseq(seq);
  return best_seconds(1, [&] { sort(copy.get()); });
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

  std::printf("\n%d elements, %d turns   random s (median)  sorted/random  reversed/random\n", n,
              TURNS);
  using Sort = void (*)(INDISEQ);
  const std::pair<const char*, Sort> sorts[] = {{"keysort_indiseq ", keysort_indiseq},
                                                {"namesort_indiseq", namesort_indiseq}};
  for (auto [label, sort] : sorts) {
    IndiseqPtr sorted = copy_indiseq(random.get());
    sort(sorted.get());
    IndiseqPtr reversed = copy_indiseq(sorted.get());
    std::reverse(reversed->is_data.begin(), reversed->is_data.end());
    sorted->is_flags = 0;
    std::vector<double> rs, to_sorted, to_reversed;
    for (int t = 0; t < TURNS; ++t) {
      const double r = sort_time(random.get(), sort);
      const double s = sort_time(sorted.get(), sort);
      const double r2 = sort_time(random.get(), sort);
      const double v = sort_time(reversed.get(), sort);
      rs.push_back(r);
      to_sorted.push_back(s / r);
      to_reversed.push_back(v / r2);
    }
    std::printf("%s %22.3f   %s   %s\n", label, spread(rs).median, show(spread(to_sorted)).c_str(),
                show(spread(to_reversed)).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int small = argc > 2 ? std::atoi(argv[1]) : 10000;
  const int large = argc > 2 ? std::atoi(argv[2]) : 100000;
  GedcomDb a, b;
  if (!a.build(small)) return 1;
  a.close();
  if (!b.build(large)) return 1;
  b.close();

  std::vector<Figures> fa, fb;
  for (int t = 0; t < TURNS; ++t) {
    fa.push_back(in_child<Figures>([&] { return measure(a); }));
    fb.push_back(in_child<Figures>([&] { return measure(b); }));
  }
  std::printf("relatives and sorts, time per element (us, medians of %d turns)\n", TURNS);
  std::printf("%-22s %14s %14s   %s\n", "", strprintf("%d persons", fa[0].persons).c_str(),
              strprintf("%d persons", fb[0].persons).c_str(), "larger / smaller");
  auto row = [&](const char* label, double Figures::*us) {
    std::vector<double> x, y, ratio;
    for (int t = 0; t < TURNS; ++t) {
      x.push_back(fa[t].*us);
      y.push_back(fb[t].*us);
      ratio.push_back(fb[t].*us / fa[t].*us);
    }
    std::printf("%-22s %14.3f %14.3f   %s\n", label, spread(x).median, spread(y).median,
                show(spread(ratio)).c_str());
  };
  row("ancestor_indiseq", &Figures::ancestor_us);
  row("descendent_indiseq", &Figures::descendant_us);
  row("namesort_indiseq", &Figures::namesort_us);
  const Figures &x = fa[0], &y = fb[0];
  std::printf("ancestors of %d / %d persons found %d / %d; descendants of %d / %d found %d / %d\n",
              x.ancestors_in, y.ancestors_in, x.ancestors, y.ancestors, x.descendants_in,
              y.descendants_in, x.descendants, y.descendants);
  million_sorts();
  return 0;
}
