// Two editing operations on a database imported from a synthetic GEDCOM
// file, run through the operations themselves (edit/): adding a person as
// a child of a family (add_child, placed last among the children), and
// changing a person's given name in the editor (edit_indi, with the editor
// replaced by a stand-in that writes the new text into the edit file), so
// that the name index loses the old name and files the new one. Persons
// and families are chosen at random; every operation ends with its commit
// and the record store's sync.
//
// The figures, for a database of 10,000 and one of 100,000 persons: the
// median and the mean time of each operation, as a ratio to the median
// time of one retrieve_record of a person's record measured in turns with
// it (reference, operation, reference, ...), so that the machine's noise
// falls on both; the target is at most 30 fetches, not growing with the
// database. Each is measured twice: as it runs (the sync's fsync included)
// and with a file layer whose fsync does nothing, which leaves the work of
// the operation itself (an fsync costs what the disk makes it cost,
// whatever the database).
//
//   bench_edit [operations]     (300 of each by default)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/best_time.h"
#include "bench/gedcom_db.h"
#include "btree/btree.h"
#include "btree/file_layer.h"
#include "edit/add_child.h"
#include "edit/edit_indi.h"
#include "gedlib/cache.h"
#include "gedlib/edit_file.h"
#include "gedlib/node.h"
#include "support/session.h"
#include "support/strings.h"
#include "support/user_port.h"

namespace {

using Clock = BenchClock;

double mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0 : s / static_cast<double>(v.size());
}

// Answers yes, places a child last, and stands in for the editor: each run
// writes the text it was given into the edit file.
struct BenchPort : StdioPort {
  std::string text;
  void show_message(std::string_view) override {}
  void stdout_text(std::string_view) override {}
  void wfield(int, int, std::string_view) override {}
  int ask_for_char(std::string_view, std::string_view, std::string_view) override { return 'y'; }
  int ask_for_char_msg(std::string_view, std::string_view, std::string_view,
                       std::string_view) override {
    return 'y';
  }
  int choose_from_list(std::string_view, const std::vector<std::string>& items) override {
    return static_cast<int>(items.size()) - 1;
  }
  bool run_editor(const std::string&) override {
    // Written over in place, as the edit file is written.
    FilePtr fp = open_edit_file();
    std::fputs(text.c_str(), fp.get());
    return close_edit_file(std::move(fp));
  }
};

// The real file layer without its fsyncs.
struct NoSyncLayer : PosixFileLayer {
  int fsync(int) override { return 0; }
  void start_writeback(int) override {}
};

// The person's text with its first given name replaced by one of the
// round, so that the name moves to another index record.
std::string renamed(NODE indi, int round) {
  static const char* given[] = {"Quentin", "Ursula", "Xavier", "Yolanda", "Zebulon"};
  std::string text = node_to_string(indi);
  const std::size_t at = text.find("\n1 NAME ");
  if (at == std::string::npos) return text;
  const std::size_t from = at + 8, slash = text.find('/', from), end = text.find('\n', from);
  if (slash == std::string::npos || slash > end) return text;
  text.replace(from, slash - from, std::string(given[round % 5]) + " ");
  return text;
}

struct Figures {
  double fetch_us = 0;
  std::vector<double> op_us;
};

// Runs n operations made by op(i), each after one reference fetch.
template <class Op>
Figures in_turns(int n, int persons, std::mt19937& rng, Op op) {
  Figures f;
  std::vector<double> fetches;
  std::size_t sink = 0;
  for (int i = 0; i < n; ++i) {
    const std::string key = strprintf("I%d", 1 + static_cast<int>(rng() % persons));
    auto t0 = Clock::now();
    sink += retrieve_record(key).size();
    fetches.push_back(seconds_since(t0) * 1e6);
    t0 = Clock::now();
    op(i);
    f.op_us.push_back(seconds_since(t0) * 1e6);
  }
  if (sink == 0) std::printf("(no records fetched)\n");
  f.fetch_us = median(fetches);
  return f;
}

void report(const char* what, const Figures& f) {
  const double med = median(f.op_us), avg = mean(f.op_us);
  std::printf("    %-34s median %8.1f us = %6.1fx a fetch; mean %8.1f us = %6.1fx\n", what, med,
              med / f.fetch_us, avg, avg / f.fetch_us);
}

int run(int persons, int n) {
  GedcomDb gdb;
  if (!gdb.build(persons)) return 1;
  const int families = gdb.families();
  std::printf("%d persons, %d families\n", persons, families);
  char edit_tmpl[] = "/tmp/kl_bench_edit_XXXXXX";
  const int fd = mkstemp(edit_tmpl);
  if (fd < 0) return 1;
  ::close(fd);
  editfile = edit_tmpl;
  BenchPort port;
  set_user_port(&port);
  std::mt19937 rng(7);
  NoSyncLayer nosync;
  for (bool sync : {true, false}) {
    set_file_layer(sync ? nullptr : &nosync);
    std::printf("  %s\n", sync ? "as it runs (each operation synced):"
                               : "without the fsyncs (the operation's own work):");
    Figures child = in_turns(n, persons, rng, [&](int) {
      // A person without parents yet as a child of a random family.
      for (;;) {
        NODE indi = key_to_indi(strprintf("I%d", 1 + static_cast<int>(rng() % persons)));
        if (find_tag(indi->n_child, "FAMC")) continue;
        NODE fam = key_to_fam(strprintf("F%d", 1 + static_cast<int>(rng() % families)));
        add_child(key_to_indi(rmvat(indi->n_xref)), fam);
        return;
      }
    });
    report("adding a child:", child);
    Figures name = in_turns(n, persons, rng, [&](int i) {
      NODE indi = key_to_indi(strprintf("I%d", 1 + static_cast<int>(rng() % persons)));
      port.text = renamed(indi, i);
      edit_indi(indi, true);
    });
    report("changing a name in the editor:", name);
    std::printf("    (one retrieve_record: %.2f us, median)\n", name.fetch_us);
  }
  set_file_layer(nullptr);
  set_user_port(nullptr);
  ::unlink(edit_tmpl);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 300;
  for (int persons : {10000, 100000})
    if (int rc = run(persons, n)) return rc;
  return 0;
}
