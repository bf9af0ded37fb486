#include "gedcom/counters.h"

#include <string>

#include "gedcom/elements.h"
#include "support/strings.h"
#include "support/user_port.h"

namespace {
// Rows are rewritten every this many records while counting.
constexpr int SHOW_EVERY = 256;
}  // namespace

void RowCounter::start() {
  count_ = 0;
  wfield(row_, 1, strprintf("%6d %.*s", 0, static_cast<int>(label_.size()), label_.data()));
}

void RowCounter::bump() {
  if (++count_ % SHOW_EVERY == 0) show();
}

void RowCounter::show() const {
  // A number of seven or more digits pushes its label along, so that a
  // blank stays between them ("1000000 Persons").
  if (count_ > 999999)
    wfield(row_, 1, strprintf("%d %.*s", count_, static_cast<int>(label_.size()), label_.data()));
  else
    wfield(row_, 1, strprintf("%6d", count_));
}

void KindCounters::start() {
  for (RowCounter* c : {&persons, &families, &events, &sources, &others}) c->start();
}

void KindCounters::show() const {
  for (const RowCounter* c : {&persons, &families, &events, &sources, &others}) c->show();
}

RowCounter& KindCounters::of_kind(int kind) {
  switch (kind) {
    case KIND_INDI: return persons;
    case KIND_FAM: return families;
    case KIND_SOUR: return sources;
    case KIND_EVEN: return events;
    default: return others;
  }
}

RowCounter* KindCounters::of_letter(char letter) {
  switch (letter) {
    case 'I': return &persons;
    case 'F': return &families;
    case 'E': return &events;
    case 'S': return &sources;
    case 'X': return &others;
    default: return nullptr;
  }
}
