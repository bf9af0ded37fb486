// Timing for the benchmarks: the best of several runs, which on a shared,
// noisy machine is the steadiest figure.
#pragma once

#include <chrono>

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
