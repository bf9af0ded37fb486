// A report over a whole database: a program that loops over every person
// (forindi) and writes each one's name and key to a file, against the
// reference of fetching every person's record from the store
// (retrieve_record), in turns, on a database imported from the synthetic
// GEDCOM file of N persons (bench/gedcom_db.h). The figure is the report's
// time per person in record fetches (at most 3 is the aim), with the
// process's resident memory and the person cache's sizes after the run,
// which stay within the cache's bounds however large the database is.
//
//   bench_report_db [persons [turns]]     (100000 and 3 by default)
//
// KL_PROG, when set, is run in place of the program (to compare variants).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bench/gedcom_db.h"
#include "btree/btree.h"
#include "gedlib/cache.h"
#include "interp/interp.h"
#include "interp/output.h"
#include "support/session.h"
#include "support/strings.h"
#include "support/user_port.h"

namespace {

long resident_kib() {
  long pages = 0, resident = 0;
  if (FilePtr fp{std::fopen("/proc/self/statm", "r")})
    if (std::fscanf(fp.get(), "%ld %ld", &pages, &resident) != 2) resident = 0;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

double seconds_of(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Quiet : StdioPort {
  void show_message(std::string_view) override {}
  void stdout_text(std::string_view) override {}
};

}  // namespace

int main(int argc, char** argv) {
  const int persons = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int turns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  GedcomDb db;
  if (!db.build(persons)) return 1;
  char tmpl[] = "/tmp/kl_bench_report_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  const std::string prog = dir + "/names";
  if (FilePtr fp{std::fopen(prog.c_str(), "w")})
    std::fputs(std::getenv("KL_PROG") ? std::getenv("KL_PROG")
                                      : "proc main() { forindi(i, n) { name(i) \" I\" d(n) nl() } }\n",
               fp.get());
  klprograms = dir;
  set_output_default({OutputDefault::Kind::file, dir + "/names.txt", false});
  Quiet quiet;
  set_user_port(&quiet);

  const int n = num_indis();
  double best_fetch = 1e30, best_report = 1e30;
  std::size_t sink = 0;
  long before = resident_kib();
  for (int t = 0; t < turns; ++t) {
    best_fetch = std::min(best_fetch, seconds_of([&] {
      for (int i = 1; i <= n; ++i) sink += retrieve_record(strprintf("I%d", i)).size();
    }));
    init_caches();
    best_report = std::min(best_report, seconds_of([&] {
      if (!interp_program("main", {}, {"names"})) std::fprintf(stderr, "the report failed\n");
    }));
  }
  long after = resident_kib();
  set_user_port(nullptr);
  std::printf("persons %d: a fetch %.2f us, the report %.2f us a person: %.2f fetches (aim: 3 at most)\n",
              n, best_fetch / n * 1e6, best_report / n * 1e6, best_report / best_fetch);
  std::printf("resident %ld KiB before the reports, %ld KiB after; persons cached %d/%d trees, %d/%d keys\n",
              before, after, indicache->c_sizedir, indicache->c_maxdir, indicache->c_sizeind,
              indicache->c_maxind);
  if (sink == 0) std::printf("(no records)\n");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
