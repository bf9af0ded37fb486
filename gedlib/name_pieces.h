// The pieces of a name as the name module and the name index see them;
// used inside gedlib only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The surname as getsurname gives it, as a view into name (or "____").
std::string_view surname_view(std::string_view name);
// The pieces outside slashes, each running to the next white space or "/".
std::vector<std::string_view> given_pieces(std::string_view name);
// The pieces compared by exactmatch: each starts at a letter and runs to
// the next white space or "/"; only its letters are kept, upper-cased.
std::vector<std::string> squeeze(std::string_view name);
// exactmatch on names already squeezed (without the length limit).
bool squeezed_match(const std::vector<std::string>& partial,
                    const std::vector<std::string>& complete);
