/*
 * Passes progress on to one replaceable callback and measures how far a file has been read.
 */
#include "gedcom/progress.h"

namespace {
ProgressFn progress_fn = nullptr;
}

void set_progress(ProgressFn fn) { progress_fn = fn; }

void report_progress(const char* stage, long records, double fraction) {
  if (progress_fn) progress_fn(stage, records, fraction);
}

double file_fraction(std::FILE* fp, long long size) {
  if (size <= 0) return -1;
  long pos = std::ftell(fp);
  if (pos < 0) return -1;
  double f = static_cast<double>(pos) / static_cast<double>(size);
  // A file that grew after being measured would exceed 1.
  return f > 1 ? 1 : f;
}
