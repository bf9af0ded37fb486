// Ratios taken in turns: a benchmark runs its reference and what it
// measures one after the other several times, so that whatever else the
// machine does falls on both alike, and gives each ratio as the min and
// the median over the turns.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "support/strings.h"

struct Spread {
  double min, median;
};

inline Spread spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  if (n == 0) return {0, 0};
  return {v.front(), n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2};
}

inline std::string show(const Spread& s) {
  return strprintf("min %.2f, median %.2f", s.min, s.median);
}
