// The report library on a large database, run as a user runs it:
// kinloom-batch DATABASE report PROGRAM OUTPUT, against the reference of
// kinloom-batch DATABASE export FILE on the same database, in turns
// (export, report, export, report...). The figures are each report's time
// as a ratio to the export (the surname index and the statistics: at most
// 5 is the aim) and, for the reports of one person's relatives, the time
// itself (under a second is the aim) with its ratio.
//
//   bench_report_library [persons [turns]]     (100000 and 3 by default)
//
// The database: the synthetic GEDCOM file of the benchmarks with, added to
// it, one family of 10,000 descendants of a founder couple, so that the
// whole holds about persons. The relatives' reports are run for the
// founder (register, descendant-chart) and for the last descendant
// (ahnentafel, ancestor-chart), all generations (30). A program that only
// visits every person ("every-person") shows the least that a report over
// every person costs.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/gedcom_db.h"

namespace {

std::string batch_program() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path() / "../app/kinloom-batch").lexically_normal().string();
}

// Seconds that kinloom-batch takes with args and input on its standard
// input, run in dir; exits when it fails.
double batch_seconds(const std::string& dir, const std::vector<std::string>& args, const std::string& input) {
  std::string in = dir + "/answers";
  if (FilePtr fp{std::fopen(in.c_str(), "w")}) std::fputs(input.c_str(), fp.get());
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || !std::freopen(in.c_str(), "r", stdin) ||
        !std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
      _exit(127);
    unsetenv("KLPROGRAMS");
    unsetenv("KLREPORTS");
    std::vector<char*> argv{const_cast<char*>("kinloom-batch")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::string bin = batch_program();
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "kinloom-batch %s failed\n", args.size() > 1 ? args[1].c_str() : "");
    std::exit(1);
  }
  return s;
}

// The family of one founder couple whose descendants number descendants:
// every couple has three children, and every child but those of the last
// generation marries a spouse from outside, until the count is reached.
// The descendants are "D1 /Tenthousand/" onward (D1 and D2 the founders'
// first children), the founders "Adam /Tenthousand/" and "Eve /Founder/".
// Written as GEDCOM records with xrefs of their own (@T1@, @TF1@).
struct Tree {
  std::string gedcom;
  long persons = 0;
  int generations = 0;  // of descendants
  std::string last;     // the name of the last descendant, with the most generations above
};

Tree family_tree(long descendants) {
  struct Person {
    std::string name, sex;
    int year = 0;
    long famc = 0;
    std::vector<long> fams;
  };
  std::vector<Person> people{{"Adam /Tenthousand/", "M", 1700, 0, {1}}, {"Eve /Founder/", "F", 1702, 0, {1}}};
  struct Family {
    long husband, wife;
    std::vector<long> children;
  };
  std::vector<Family> families{{1, 2, {}}};
  Tree t;
  long born = 0;
  for (std::size_t f = 0; f < families.size() && born < descendants; ++f) {
    int year = people[families[f].husband - 1].year + 25;
    for (int c = 0; c < 3 && born < descendants; ++c) {
      ++born;
      std::string sex = c == 1 ? "F" : "M";
      people.push_back({strprintf("D%ld /Tenthousand/", born), sex, year + c, static_cast<long>(f + 1), {}});
      long child = static_cast<long>(people.size());
      families[f].children.push_back(child);
      t.last = strprintf("D%ld /Tenthousand/", born);
      t.generations = (year - 1700) / 25;
      // Married when there is still room for children of their own.
      if (born + static_cast<long>(families.size() - f) * 3 < descendants) {
        people.push_back({strprintf("S%ld /Outsider%ld/", born, born % 50), sex == "M" ? "F" : "M", year, 0, {}});
        long spouse = static_cast<long>(people.size());
        families.push_back(sex == "M" ? Family{child, spouse, {}} : Family{spouse, child, {}});
        people[child - 1].fams.push_back(static_cast<long>(families.size()));
        people[spouse - 1].fams.push_back(static_cast<long>(families.size()));
      }
    }
  }
  for (std::size_t i = 0; i < people.size(); ++i) {
    const Person& p = people[i];
    t.gedcom += strprintf("0 @T%zu@ INDI\n1 NAME %s\n1 SEX %s\n1 BIRT\n2 DATE %d\n", i + 1, p.name.c_str(),
                          p.sex.c_str(), p.year);
    if (p.famc) t.gedcom += strprintf("1 FAMC @TF%ld@\n", p.famc);
    for (long f : p.fams) t.gedcom += strprintf("1 FAMS @TF%ld@\n", f);
  }
  for (std::size_t i = 0; i < families.size(); ++i) {
    t.gedcom += strprintf("0 @TF%zu@ FAM\n1 HUSB @T%ld@\n1 WIFE @T%ld@\n", i + 1, families[i].husband,
                          families[i].wife);
    for (long c : families[i].children) t.gedcom += strprintf("1 CHIL @T%ld@\n", c);
  }
  t.persons = static_cast<long>(people.size());
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const int persons = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int turns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  char tmpl[] = "/tmp/kl_bench_library_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  // The synthetic file, less its trailer, then the family of 10,000
  // descendants: persons in all.
  Tree tree = family_tree(std::min(10000L, persons / 10L));
  const int base = static_cast<int>(std::max(1000L, (persons - tree.persons) / 1000 * 1000));
  std::string synthetic = synthetic_gedcom(dir, base);
  if (synthetic.empty()) return 1;
  std::string text;
  if (FilePtr fp{std::fopen(synthetic.c_str(), "r")}) {
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, fp.get())) > 0;) text.append(buf, n);
  }
  std::size_t trailer = text.rfind("0 TRLR");
  if (trailer != std::string::npos) text.erase(trailer);
  text += tree.gedcom + "0 TRLR\n";
  const std::string ged = dir + "/library.ged";
  if (FilePtr fp{std::fopen(ged.c_str(), "w")}) std::fwrite(text.data(), 1, text.size(), fp.get());
  batch_seconds(dir, {"db", "import", ged}, "");

  struct Report {
    const char* program;
    std::string answers;
    const char* aim;
    double best = 1e30, export_best = 1e30;
  };
  const std::string founder = "Adam /Tenthousand/\n1\n30\n", last = tree.last + "\n1\n30\n";
  // The least a report over every person costs: a loop that only visits
  // each person (Kinloom reads and parses each record as the loop reaches
  // it).
  if (FilePtr fp{std::fopen((dir + "/every-person").c_str(), "w")})
    std::fputs("proc main() { forindi(p, n) { set(x, n) } }\n", fp.get());
  std::vector<Report> reports = {
      {"every-person", "", "(the floor of a report over every person)"},
      {"surname-index", "", "ratio at most 5"},
      {"statistics", "", "ratio at most 5"},
      {"register", founder, "under 1 s"},
      {"descendant-chart", founder, "under 1 s"},
      {"ahnentafel", last, "under 1 s"},
      {"ancestor-chart", last, "under 1 s"},
  };
  for (int t = 0; t < turns; ++t)
    for (Report& r : reports) {
      r.export_best = std::min(r.export_best, batch_seconds(dir, {"db", "export", "export.ged"}, ""));
      r.best = std::min(r.best, batch_seconds(dir, {"db", "report", r.program, "out.txt"}, r.answers));
    }
  std::printf("persons %ld (%d synthetic, %ld in the family of Adam /Tenthousand/, %d generations of"
              " descendants); best of %d turns, each against an export in the same turn\n",
              base + tree.persons, base, tree.persons, tree.generations, turns);
  for (const Report& r : reports)
    std::printf("  %-18s %7.3f s = %5.2fx the export (%.3f s)   aim: %s\n", r.program, r.best,
                r.best / r.export_best, r.export_best, r.aim);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
