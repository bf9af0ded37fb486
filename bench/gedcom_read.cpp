// Reading GEDCOM files: lines through file_to_line and whole records
// through first_fp_to_node/next_fp_to_node, against the same file read
// line by line with fgets into a 514-character buffer (the reference).
// Also the same file with CR-only line ends. Each side runs in turn with
// the reference, five times; each ratio is given as the min and the median
// over the turns.
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gedlib/node.h"
#include "bench/best_time.h"
#include "bench/turns.h"
#include "support/strings.h"

namespace {

// A synthetic file of n persons and n/2 families.
std::string gedcom_text(int n, const char* eol) {
  // Both versions of the file come from the same calls and differ only in the terminator, so with
  // one-byte ends they have the same size. Each person gives 9 lines and each family 5; with the
  // header and trailer, 100,000 persons make 1,150,003 lines.
  std::string t;
  auto line = [&](const std::string& s) {
    t += s;
    t += eol;
  };
  line("0 HEAD");
  line("1 CHAR ASCII");
  for (int i = 1; i <= n; ++i) {
    line(strprintf("0 @I%d@ INDI", i));
    line(strprintf("1 NAME Given%d Middle /Surname%d/", i, i % 977));
    line(i % 2 ? "1 SEX M" : "1 SEX F");
    line("1 BIRT");
    // The day stays within 1 to 28 and the year within 1700 to 1999; person 300 gets 21 JAN 1700.
    line(strprintf("2 DATE %d JAN %d", 1 + i % 28, 1700 + i % 300));
    line("2 PLAC Springfield, Green County, Some State, United States");
    // Persons 1 to 3 point to F1, 4 to 7 to F2, and so on. From two persons up, the number never
    // passes n / 2, so each pointer has its FAM record below.
    line(strprintf("1 FAMC @F%d@", 1 + i / 4));
    line("1 NOTE A note that goes on for a while, as notes in real files do,");
    line("2 CONT and a continuation line after it.");
  }
  for (int f = 1; f <= n / 2; ++f) {
    line(strprintf("0 @F%d@ FAM", f));
    // The husband is the odd number and the wife the even one, matching the SEX lines above:
    // family 3 joins I5 and I6.
    line(strprintf("1 HUSB @I%d@", 2 * f - 1));
    line(strprintf("1 WIFE @I%d@", 2 * f));
    line("1 MARR");
    line(strprintf("2 DATE %d", 1720 + f % 280));
  }
  line("0 TRLR");
  return t;
}

// Counts filled buffers, which equals lines only while each line fits in 513 characters and ends
// in a line feed.
long fgets_lines(const std::string& path) {
  std::FILE* fp = std::fopen(path.c_str(), "r");
  char buf[514];
  long n = 0;
  while (std::fgets(buf, sizeof buf, fp)) ++n;
  std::fclose(fp);
  return n;
}

long reader_lines(const std::string& path) {
  std::FILE* fp = std::fopen(path.c_str(), "r");
  // The reader's state lives outside fp, so it is reset before and after to keep one run from
  // affecting the next.
  reset_file_reader();
  int lev;
  char *xref, *tag, *val;
  const char* msg;
  long n = 0;
  while (file_to_line(fp, nullptr, &lev, &xref, &tag, &val, &msg) >= 0) ++n;
  std::fclose(fp);
  reset_file_reader();
  return n;
}

long records(const std::string& path) {
  std::FILE* fp = std::fopen(path.c_str(), "r");
  const char* msg;
  bool eof;
  long n = 0;
  // Each tree is freed before the next is read, so the trees do not pile up in memory; a null node
  // ends the loop.
  for (NODE r = first_fp_to_node(fp, false, nullptr, &msg, &eof); r;
       r = next_fp_to_node(fp, false, nullptr, &msg, &eof)) {
    ++n;
    free_nodes(r);
  }
  std::fclose(fp);
  return n;
}

void write(const std::string& path, const std::string& text) {
  std::FILE* fp = std::fopen(path.c_str(), "w");
  std::fwrite(text.data(), 1, text.size(), fp);
  std::fclose(fp);
}

}  // namespace

int main() {
  const int persons = 100000;
  std::string dir = strprintf("/tmp/kl_bench_read_%d", static_cast<int>(getpid()));
  std::string lf = dir + "-lf.ged", cr = dir + "-cr.ged";
  std::string text = gedcom_text(persons, "\n");
  write(lf, text);
  write(cr, gedcom_text(persons, "\r"));

  // Each side after the reference, in turns.
  struct Side {
    const char* label;
    std::function<void()> run;
    std::vector<double> ratios;
  };
  long lines = 0, recs = 0;
  std::vector<Side> sides = {
      {"file_to_line, LF ends", [&] { reader_lines(lf); }, {}},
      {"file_to_line, CR ends", [&] { reader_lines(cr); }, {}},
      {"records (trees built, freed), LF ends", [&] { recs = records(lf); }, {}},
      {"records (trees built, freed), CR ends", [&] { records(cr); }, {}},
  };
  constexpr int turns = 5;
  std::vector<double> refs;
  for (int t = 0; t < turns; ++t) {
    for (Side& side : sides) {
      // The reference reads the LF file for the CR sides too. It runs anew before each side, so
      // refs ends with 20 values, 5 turns times 4 sides.
      const double ref = best_seconds(1, [&] { lines = fgets_lines(lf); });
      const double measured = best_seconds(1, side.run);
      refs.push_back(ref);
      side.ratios.push_back(measured / ref);
    }
  }
  std::remove(lf.c_str());
  std::remove(cr.c_str());

  std::printf("GEDCOM reading: %d persons, %ld lines, %ld records, %.1f MB, %d turns\n", persons, lines,
              recs, text.size() / 1e6, turns);
  std::printf("  reference (fgets, 514-byte buffer): %.1f ns/line (median)\n",
              spread(refs).median * 1e9 / lines);
  for (const Side& side : sides)
    std::printf("  %-38s / reference: %s\n", side.label, show(spread(side.ratios)).c_str());
  return 0;
}
