// The name index: every name of every person is filed in the index record
// of its name key (name2rkey: first initial and Soundex code of the
// surname), kept in the session's database. A search reads the one record
// of the search name's key and keeps the entries whose names it matches
// (exactmatch), so abbreviated given names and surnames of the same
// Soundex code are found.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gedlib/name_record.h"

// Loads the index record of name's key in place of the one loaded before;
// false when there is none (it is then empty).
bool getnamerec(std::string_view name);
// The index record loaded last.
const NameRecord& current_name_record();

// Files name for the person key ("I12"); a pair already filed is left
// alone. Always true. An empty name is not filed.
bool add_name(std::string_view name, std::string_view key);
// Removes the entry (key, name); false when there is none.
bool remove_name(std::string_view name, std::string_view key);

// The persons whose names match name, in the order they were filed: the
// result holds the matching names and *pkeys the person keys ("I12"), one
// for each. When name is the key of an existing person ("I12", "i12" or
// "12", blanks before it allowed), that person alone. Empty when none.
std::vector<std::string> get_names(std::string_view name, std::vector<std::string>* pkeys);
// When name is the key of an existing person with a name, a one-element
// result with that name and *pkeys the key; otherwise empty.
std::vector<std::string> id_by_key(std::string_view name, std::vector<std::string>* pkeys);
