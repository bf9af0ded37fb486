// Translation speed: lines of record text through translation tables,
// against the same lines copied through no table (the reference). Each
// table runs in turn with the reference, seven times; each ratio is given
// as the min and the median over the turns.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/turns.h"
#include "gedlib/translat.h"
#include "support/strings.h"

namespace {

std::vector<std::string> sample_lines() {
  const char* lines[] = {
      "1 NAME Jos\xe9 Mar\xed" "a /Garc\xed" "a L\xf3pez/",
      "2 DATE 12 JAN 1874",
      "2 PLAC M\xfc" "nchen, Oberbayern, Bayern, Deutschland",
      "1 NOTE He emigrated with his brothers to the United States in the spring of 1891.",
      "0 @I12345@ INDI",
      "1 FAMS @F6789@",
  };
  std::vector<std::string> v;
  for (int i = 0; i < 20000; ++i) v.emplace_back(lines[i % 6]);
  return v;
}

// Nanoseconds per line, the best of a few passes (one pass is well under a
// millisecond).
double time_lines(const trantable* tt, const std::vector<std::string>& lines) {
  double best = 1e30;
  std::string out;
  std::size_t sink = 0;
  for (int pass = 0; pass < 3; ++pass) {
    auto t0 = std::chrono::steady_clock::now();
    for (const auto& l : lines) {
      translate_string(tt, l, out, 514);
      sink += out.size();
    }
    auto t1 = std::chrono::steady_clock::now();
    double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / lines.size();
    if (ns < best) best = ns;
  }
  if (sink == 0) std::puts("");
  return best;
}

std::unique_ptr<trantable> map_from(const std::string& text) {
  bool err = false;
  auto tt = init_map_from_str(text, MINDS, &err);
  if (err || !tt) std::fprintf(stderr, "bad bench map\n");
  return tt;
}

}  // namespace

int main() {
  auto lines = sample_lines();

  // Latin-1 letters spelled out in ASCII: a few bytes of each line match.
  std::string latin;
  for (int c = 0xc0; c <= 0xff; ++c) latin += strprintf("$%02x\t%c%c\n", c, 'A' + c % 26, 'e');
  auto latin_tt = map_from(latin);

  // Every lower-case letter begins a left side, and many left sides are
  // long: nearly every byte walks the trie.
  std::string dense;
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b = 'a'; b <= 'z'; b += 3) dense += strprintf("%c%cxyz\t%c\n%c\t%c\n", a, b, b, a, a);
  auto dense_tt = map_from(dense);

  constexpr int turns = 7;
  std::vector<double> refs, to_latin, to_dense;
  for (int t = 0; t < turns; ++t) {
    const double ref = time_lines(nullptr, lines);
    to_latin.push_back(time_lines(latin_tt.get(), lines) / ref);
    const double ref2 = time_lines(nullptr, lines);
    to_dense.push_back(time_lines(dense_tt.get(), lines) / ref2);
    refs.push_back(ref);
    refs.push_back(ref2);
  }
  std::printf("translate_string, %zu record lines of about 40 bytes, bound 514, %d turns\n",
              lines.size(), turns);
  std::printf("  Latin-1 table, 64 mappings     / reference: %s\n", show(spread(to_latin)).c_str());
  std::printf("  every letter begins a mapping  / reference: %s\n", show(spread(to_dense)).c_str());
  std::printf("  (reference, no table: %.1f ns per line, median)\n", spread(refs).median);
  return 0;
}
