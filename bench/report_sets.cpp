// The report language's set builtins against the library operations they
// stand on, on a database of 100,000 persons: what a report program adds
// to the work (parsing it, the call, its values) as a ratio.
//
// Each figure is the best of three turns, the reference (the library
// operation called directly) and the report program taking turns:
// ancestorset of the person with the most ancestors and descendantset of
// the founder with the most descendants, each a thousand times; union,
// intersect and difference of two 50,000-person sets that share half
// their persons, from shuffled order; a name sort of all persons; and
// gengedcom of all persons written to the report's file against an export
// of the database (and, for what the report's output adds, gen_gedcom
// itself against the export).
//
//   bench_report_sets [persons]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/best_time.h"
#include "bench/gedcom_db.h"
#include "gedcom/export.h"
#include "gedlib/gen_gedcom.h"
#include "gedlib/indiseq.h"
#include "gedlib/relatives.h"
#include "interp/interp.h"
#include "interp/output.h"
#include "interp/value.h"
#include "support/session.h"

namespace {

// Answers every question with the file name it is given and shows nothing.
struct BenchPort : StdioPort {
  std::string file;
  void show_message(std::string_view) override {}
  void stdout_text(std::string_view) override {}
  void wfield(int, int, std::string_view) override {}
  std::string ask_for_string(std::string_view, std::string_view) override { return file; }
};

IndiseqPtr set_of(const std::vector<const BenchPerson*>& ps) {
  IndiseqPtr seq = create_indiseq();
  for (const BenchPerson* p : ps) append_indiseq(seq.get(), p->key, p->name, {}, true);
  return seq;
}

struct Scratch {
  std::string dir;
  Scratch() {
    char tmpl[] = "/tmp/kl_bench_report_XXXXXX";
    if (mkdtemp(tmpl)) dir = tmpl;
  }
  ~Scratch() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

// Runs the program text (procedure main with the given arguments).
bool run_program(const std::string& dir, const std::string& text, std::vector<Value> args) {
  FilePtr fp(std::fopen((dir + "/prog").c_str(), "w"));
  std::fputs(text.c_str(), fp.get());
  fp.reset();
  return interp_program("main", args, {"prog"});
}

struct Row {
  const char* label;
  double reference = 1e30, report = 1e30;
};

// Best of three turns of reference and report, each after prepare.
template <class Prepare, class Ref, class Rep>
Row measure(const char* label, Prepare prepare, Ref ref, Rep rep) {
  Row r{label};
  for (int turn = 0; turn < 3; ++turn) {
    prepare();
    r.reference = std::min(r.reference, best_seconds(1, ref));
    prepare();
    r.report = std::min(r.report, best_seconds(1, rep));
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int persons = argc > 1 ? std::atoi(argv[1]) : 100000;
  GedcomDb db;
  if (!db.build(persons)) return 1;
  Scratch scratch;
  BenchPort port;
  set_user_port(&port);
  klprograms = scratch.dir;
  klreports = scratch.dir;
  const std::string out = scratch.dir + "/out.txt";
  set_output_default({OutputDefault::Kind::file, out});

  std::vector<const BenchPerson*> all;
  std::map<int, std::vector<const BenchPerson*>> gens;
  for (const auto& p : db.persons()) {
    all.push_back(&p);
    gens[p.generation].push_back(&p);
  }
  // The person with the most ancestors among the first hundred of the
  // youngest generation, and the founder with the most descendants among
  // the first hundred founders.
  auto most_relatives = [](const std::vector<const BenchPerson*>& candidates,
                           IndiseqPtr (*op)(INDISEQ), std::size_t* found) {
    const BenchPerson* best = candidates.front();
    *found = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(100, candidates.size()); ++i) {
      IndiseqPtr one = set_of({candidates[i]});
      std::size_t n = static_cast<std::size_t>(op(one.get())->is_size());
      if (n > *found) {
        *found = n;
        best = candidates[i];
      }
    }
    return best;
  };
  std::size_t ancestors = 0, most = 0;
  IndiseqPtr young_set = set_of({most_relatives(gens.rbegin()->second, ancestor_indiseq, &ancestors)});
  IndiseqPtr founder_set = set_of({most_relatives(gens[0], descendent_indiseq, &most)});

  std::mt19937 rng(7);
  const std::size_t half = std::min<std::size_t>(50000, all.size() * 2 / 3);
  std::vector<const BenchPerson*> a(all.begin(), all.begin() + static_cast<long>(half));
  std::vector<const BenchPerson*> b(all.begin() + static_cast<long>(half / 2),
                                    all.begin() + static_cast<long>(half / 2 + half));
  IndiseqPtr one, two, everyone;

  std::vector<Row> rows;
  // A person's relatives are few, so each side makes them a hundred times
  // (from the cache, as a report walking a family would).
  const char* repeat = "proc main(s) { set(i, 0) while (lt(i, 1000)) { set(r, %s(s)) incr(i) } }";
  auto thousand = [](IndiseqPtr (*op)(INDISEQ), INDISEQ in) {
    for (int i = 0; i < 1000; ++i) op(in);
  };
  rows.push_back(measure(
      "ancestorset x1000", [] {}, [&] { thousand(ancestor_indiseq, young_set.get()); },
      [&] { run_program(scratch.dir, strprintf(repeat, "ancestorset"), {Value::set(copy_indiseq(young_set.get()))}); }));
  rows.push_back(measure(
      "descendantset x1000", [] {}, [&] { thousand(descendent_indiseq, founder_set.get()); },
      [&] { run_program(scratch.dir, strprintf(repeat, "descendantset"), {Value::set(copy_indiseq(founder_set.get()))}); }));

  // Fresh shuffled inputs for each turn: the set operations sort them in place.
  auto shuffled = [&] {
    std::shuffle(a.begin(), a.end(), rng);
    std::shuffle(b.begin(), b.end(), rng);
    one = set_of(a);
    two = set_of(b);
  };
  const std::pair<const char*, IndiseqPtr (*)(INDISEQ, INDISEQ)> ops[] = {
      {"union", union_indiseq}, {"intersect", intersect_indiseq}, {"difference", difference_indiseq}};
  for (auto [name, op] : ops) {
    const std::string prog = std::string("proc main(a, b) { set(c, ") + name + "(a, b)) }";
    rows.push_back(measure(
        name, shuffled, [&, op = op] { op(one.get(), two.get()); },
        [&] { run_program(scratch.dir, prog, {Value::set(std::move(one)), Value::set(std::move(two))}); }));
  }

  auto fresh_all = [&] {
    std::shuffle(all.begin(), all.end(), rng);
    everyone = set_of(all);
  };
  rows.push_back(measure(
      "namesort", fresh_all, [&] { namesort_indiseq(everyone.get()); },
      [&] { run_program(scratch.dir, "proc main(s) { namesort(s) }", {Value::set(std::move(everyone))}); }));

  // Persons in key order for the GEDCOM: the export's order of records.
  std::vector<const BenchPerson*> by_key;
  for (const auto& p : db.persons()) by_key.push_back(&p);
  IndiseqPtr keyed = set_of(by_key), copy;
  port.file = scratch.dir + "/export.ged";
  rows.push_back(measure(
      "gengedcom / export", [&] { copy = copy_indiseq(keyed.get()); }, [&] { archive_in_file(); },
      [&] { run_program(scratch.dir, "proc main(s) { gengedcom(s) }", {Value::set(std::move(copy))}); }));
  std::size_t written = 0;
  rows.push_back(measure(
      "gen_gedcom / export", [] {}, [&] { archive_in_file(); },
      [&] { gen_gedcom(keyed.get(), [&](std::string_view t) { written += t.size(); }); }));
  set_user_port(nullptr);

  std::printf("report set builtins against the library, %d persons (%zu ancestors, %zu descendants)\n",
              persons, ancestors, most);
  std::printf("%-20s %12s %12s %8s\n", "", "library s", "report s", "ratio");
  for (const Row& r : rows)
    std::printf("%-20s %12.4f %12.4f %8.2f\n", r.label, r.reference, r.report, r.report / r.reference);
  return 0;
}
