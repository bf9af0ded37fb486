// Timing for the benchmarks: the best of several runs, which on a shared,
// noisy machine is the steadiest figure.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

// Seconds taken by the fastest of passes runs of f.
template <class F>
double best_seconds(int passes, F&& f) {
  double best = 1e30;
  for (int i = 0; i < passes; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (s < best) best = s;
  }
  return best;
}

using BenchClock = std::chrono::steady_clock;

// Seconds since t0.
inline double seconds_since(BenchClock::time_point t0) {
  return std::chrono::duration<double>(BenchClock::now() - t0).count();
}

// The median of v (0 for none).
inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}
