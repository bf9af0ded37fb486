// Browsing through the display code, without a terminal: a walk of moves
// to a father, mother, spouse, child, sibling or family over a database
// imported from a synthetic GEDCOM file, each move fetching the record it
// goes to from the cache as the browse screens do and building the rows
// its screen shows (the person screen, or the family screen for a move to
// a family). Every 20 moves, and where a person has nowhere to go, the
// walk jumps to a person chosen at random (as a user browses to another
// person), so that it goes all over the database; jumps are not counted
// as moves.
//
// The figures: the median time of a move, and of the first move after a
// jump (into relatives not yet in the caches), next to the median time of
// one retrieve_record of a person's record, with their ratios (a move
// should cost at most 20 fetches). The fetches and the walk are taken in
// turns, five times (a fifth of the walk a turn); each ratio is given as
// the min and the median over the turns. Also the process's resident
// memory with
// the sizes of the person and family caches after a tenth of the walk and
// at its end, which stay level however long the walk is.
//
// The database is loaded by the import (bench/gedcom_db.h) from the
// GEDCOM file of N persons: $KL_BENCH_DATA/gNk.ged when that exists, else
// one written by the project's generator into a scratch directory.
//
//   bench_browse [persons [moves]]     (100000 and 10000 by default)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/best_time.h"
#include "bench/gedcom_db.h"
#include "bench/turns.h"
#include "btree/btree.h"
#include "gedlib/cache.h"
#include "gedlib/nav.h"
#include "gedlib/node.h"
#include "support/strings.h"
#include "ui/display.h"

namespace {

using Clock = BenchClock;

long resident_kib() {
  long pages = 0, resident = 0;
  if (std::FILE* fp = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(fp, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(fp);
  }
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The walk: where it stands (a person, or a family after a move to one).
class Walk {
 public:
  Walk(int persons, unsigned seed) : persons_(persons), rng_(seed) { jump(); }

  // One move; false (after a jump) when there was nowhere to go.
  bool move() {
    if (++since_jump_ > 20) {
      jump();
      return false;
    }
    if (!fam_.empty()) return from_family();
    NODE p = key_to_indi(indi_);
    std::vector<std::string> to;  // person keys, or family keys marked with a leading '+'
    if (NODE f = indi_to_fath(p)) to.push_back(rmvat(f->n_xref));
    if (NODE m = indi_to_moth(p)) to.push_back(rmvat(m->n_xref));
    if (NODE s = indi_to_prev_sib(p)) to.push_back(rmvat(s->n_xref));
    if (NODE s = indi_to_next_sib(p)) to.push_back(rmvat(s->n_xref));
    p = key_to_indi(indi_);
    for (const std::string& fk : link_keys(p, "FAMS")) {
      to.push_back("+" + fk);
      NODE fam = key_to_fam(fk);
      if (NODE line = fam_to_spouse_line(fam, key_to_indi(indi_))) to.push_back(link_key(line));
      for (std::string& ck : link_keys(fam, "CHIL")) to.push_back(std::move(ck));
    }
    if (to.empty()) {
      jump();
      return false;
    }
    const std::string& next = to[pick(to.size())];
    if (next[0] == '+') {
      fam_ = next.substr(1);
      sink_ += long_family_rows(key_to_fam(fam_), 13).size();
    } else {
      indi_ = next;
      sink_ += person_rows(key_to_indi(indi_), 11).size();
    }
    return true;
  }

  std::size_t sink() const { return sink_; }
  // True for the first move after a jump.
  bool fresh() const { return since_jump_ == 1; }

 private:
  // From a family screen on to one of its persons.
  bool from_family() {
    NODE fam = key_to_fam(fam_);
    std::vector<std::string> to = link_keys(fam, "HUSB");
    for (std::string& k : link_keys(fam, "WIFE")) to.push_back(std::move(k));
    for (std::string& k : link_keys(fam, "CHIL")) to.push_back(std::move(k));
    fam_.clear();
    if (to.empty()) {
      jump();
      return false;
    }
    indi_ = to[pick(to.size())];
    sink_ += person_rows(key_to_indi(indi_), 11).size();
    return true;
  }

  void jump() {
    fam_.clear();
    since_jump_ = 0;
    indi_ = strprintf("I%d", 1 + static_cast<int>(pick(static_cast<std::size_t>(persons_))));
    sink_ += person_rows(key_to_indi(indi_), 11).size();
  }

  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

  int persons_;
  std::mt19937 rng_;
  std::string indi_, fam_;
  std::size_t sink_ = 0;
  int since_jump_ = 0;
};

void print_memory(int moves) {
  std::printf("  after %6d moves: %7ld KiB resident; persons cached %d/%d trees, %d/%d keys;"
              " families %d/%d, %d/%d\n",
              moves, resident_kib(), indicache->c_sizedir, indicache->c_maxdir,
              indicache->c_sizeind, indicache->c_maxind, famcache->c_sizedir, famcache->c_maxdir,
              famcache->c_sizeind, famcache->c_maxind);
}

}  // namespace

int main(int argc, char** argv) {
  const int persons = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int moves = argc > 2 ? std::atoi(argv[2]) : 10000;
  GedcomDb gdb;
  auto t0 = Clock::now();
  if (!gdb.build(persons)) return 1;
  const double import_s = seconds_since(t0);

  std::printf("Browsing %d persons (imported in %.1f s), %d moves\n", persons, import_s, moves);
  std::mt19937 rng(7);
  std::size_t bytes = 0;
  Walk walk(persons, 11);
  constexpr int turns = 5;
  const int fetches = 2000;
  std::vector<double> move_us, fresh_us, fetch_us, move_ratio, fresh_ratio;
  int jumps = 0, moved = 0;
  for (int t = 0; t < turns; ++t) {
    // The reference: fetching one person's record from the store.
    std::vector<double> fetch;
    for (int i = 0; i < fetches; ++i) {
      const std::string key = strprintf("I%d", 1 + static_cast<int>(rng() % persons));
      auto f0 = Clock::now();
      bytes += retrieve_record(key).size();
      fetch.push_back(seconds_since(f0));
    }
    // A fifth of the walk.
    std::vector<double> times, fresh;
    const int upto = moves * (t + 1) / turns;
    while (moved < upto) {
      auto m0 = Clock::now();
      const bool ok = walk.move();
      const double s = seconds_since(m0);
      if (!ok) {
        ++jumps;
        continue;
      }
      ++moved;
      times.push_back(s);
      if (walk.fresh()) fresh.push_back(s);
      if (moved == moves / 10) print_memory(moves / 10);
    }
    const double f = median(fetch) * 1e6, m = median(times) * 1e6, r = median(fresh) * 1e6;
    fetch_us.push_back(f);
    move_us.push_back(m);
    fresh_us.push_back(r);
    move_ratio.push_back(m / f);
    fresh_ratio.push_back(r / f);
  }
  print_memory(moves);
  std::printf("  one retrieve_record: %.2f us (median of the turns' medians)\n", spread(fetch_us).median);
  std::printf("  a move: %.1f us; over one record fetch: %s (target at most 20)\n",
              spread(move_us).median, show(spread(move_ratio)).c_str());
  std::printf("  the first move after a jump: %.1f us; over one record fetch: %s\n",
              spread(fresh_us).median, show(spread(fresh_ratio)).c_str());
  std::printf("  %d jumps\n", jumps);

  gdb.close();
  if (walk.sink() + bytes == 42) std::puts("");
  return 0;
}
