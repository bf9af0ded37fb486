// Physical lines of a GEDCOM file as the line reader takes them: CR, LF,
// CR LF and LF CR each end one line; blank lines count.
#pragma once

#include <cstddef>
#include <string_view>

// Where the line that starts at p in text ends (the position of its line
// end, or text.size()); *next receives the start of the line after it.
inline std::size_t line_end(std::string_view text, std::size_t p, std::size_t* next) {
  std::size_t e = p;
  while (e < text.size() && text[e] != '\n' && text[e] != '\r') ++e;
  std::size_t n = e;
  if (n < text.size()) {
    char term = text[n++];
    if (n < text.size() && (text[n] == '\n' || text[n] == '\r') && text[n] != term) ++n;
  }
  *next = n;
  return e;
}

// Counts lines over a text given one character at a time.
class LineCounter {
 public:
  // The number of the line the next character belongs to, from 1.
  int line() const { return line_; }
  void feed(unsigned c) {
    const bool end = c == '\n' || c == '\r';
    if (pending_ && end && c != pending_) {
      pending_ = 0;
      return;
    }
    pending_ = end ? c : 0;
    if (end) ++line_;
  }

 private:
  int line_ = 1;
  unsigned pending_ = 0;  // the line end just passed, which may pair with the next
};
