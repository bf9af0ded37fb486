// How far a long import or export is, for front ends that show it (the
// batch command on a terminal). The screens show the counter rows instead
// and install nothing.
#pragma once

#include <cstdio>

// stage: "Checking", "Loading" or "Saving"; records: records done so far;
// fraction: the part of the work done, 0 to 1, or negative when unknown.
using ProgressFn = void (*)(const char* stage, long records, double fraction);

// Installs fn (null for none).
void set_progress(ProgressFn fn);
// Reports to the installed function, if any.
void report_progress(const char* stage, long records, double fraction);
// The part of fp read so far, given its size in bytes (negative when
// unknown).
double file_fraction(std::FILE* fp, long long size);
