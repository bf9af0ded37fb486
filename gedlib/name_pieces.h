// The pieces of a name as the name module and the name index see them;
// used inside gedlib only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The surname as getsurname gives it, as a view into name (or "____").
std::string_view surname_view(std::string_view name);
// The pieces outside slashes, each running to the next white space or "/",
// one by one; next() gives "" when there are no more.
class GivenPieces {
 public:
  explicit GivenPieces(std::string_view name) : name_(name) {}
  std::string_view next();

 private:
  std::string_view name_;
  std::size_t pos_ = 0;
  bool inside_ = false;
};

// The pieces exactmatch compares, as they stand in the name: each starts
// at a letter and runs to the next white space or "/"; next() gives ""
// when there are no more.
class MatchPieces {
 public:
  explicit MatchPieces(std::string_view name) : name_(name) {}
  std::string_view next();

 private:
  std::string_view name_;
  std::size_t pos_ = 0;
};

// Those pieces with only their letters, upper-cased.
std::vector<std::string> squeeze(std::string_view name);
// exactmatch of a squeezed search name against a filed name (without the
// length limit).
bool squeezed_match(const std::vector<std::string>& partial, std::string_view complete);
