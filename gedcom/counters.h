// The counter rows that the import and the export show in the
// standard-output window: "%6d Label" at column 1 of a row, the number
// written again over the first six characters as it grows (the whole row
// once the number has seven digits or more).
#pragma once

#include <string_view>

class RowCounter {
 public:
  RowCounter(int row, std::string_view label) : row_(row), label_(label) {}
  // Count 0 and the whole row.
  void start();
  // One more; the row is written again now and then (every change would
  // cost a screen refresh per record), and always by show.
  void bump();
  void show() const;
  int count() const { return count_; }
  int row() const { return row_; }

 private:
  int row_;
  std::string_view label_;
  int count_ = 0;
};

// The number five counters a pass shows at once; rows are given in the
// order persons, families, events, sources, others.
struct KindCounters {
  RowCounter persons, families, events, sources, others;
  KindCounters(int first_row)
      : persons(first_row, "Persons"),
        families(first_row + 1, "Families"),
        events(first_row + 2, "Events"),
        sources(first_row + 3, "Sources"),
        others(first_row + 4, "Others") {}
  void start();
  void show() const;
  // The counter of a kind code (0 persons, 1 families, 2 sources, 3
  // events, 4 others).
  RowCounter& of_kind(int kind);
  // The counter of a record key's letter (I, F, E, S, X), or null.
  RowCounter* of_letter(char letter);
};
