// Value tables: small user-maintained tables of text values kept in the
// database as text records, one "key SEP value" entry per line. Kinloom
// has two: the place abbreviations (record "VPLAC", separator ':') and the
// user options (record "VUOPT", separator '='). This module also splits a
// delimited value, such as a place name at its commas, into trimmed parts.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "support/list.h"
#include "support/strings.h"
#include "support/table.h"

// Created empty and filled at library start-up; replaced only when the
// user edits them.
extern std::unique_ptr<StringTable> placabbvs;
extern std::unique_ptr<StringTable> useropts;

// Parses value table text into tab. White space before a key is skipped;
// the key runs up to the separator sep, less its trailing white space; the
// value is the rest of the line, untrimmed, in which a backslash takes the
// next character as it is (a backslashed newline continues the value with
// the newline kept). A later entry replaces an earlier one of the same
// key. False at the first entry without a separator (or holding a NUL
// byte); the entries before it stay in tab.
bool init_valtab_from_string(std::string_view str, StringTable* tab, char sep);
// The same from the file fname; a file that cannot be opened, or an empty
// one, leaves tab as it is and gives true. A failing status or read call
// on the opened file is a fatal error.
bool init_valtab_from_file(const std::string& fname, StringTable* tab, char sep);
// The same from the record key of the session's database; false when tab
// is null, there is no such record, or its text has an error.
bool init_valtab_from_rec(std::string_view key, StringTable* tab, char sep);

// Calls f(part) for each part of str cut at every character of dlm, each
// stripped of leading and trailing white space (empty parts too, as empty
// views into str); gives the number of parts. An empty str has one part.
template <class F>
int each_value_part(std::string_view str, std::string_view dlm, F f) {
  int count = 0;
  std::size_t b = 0;
  for (;;) {
    std::size_t e = str.find_first_of(dlm, b);
    std::string_view part = str.substr(b, e == std::string_view::npos ? e : e - b);
    while (!part.empty() && iswhite(static_cast<unsigned char>(part.front()))) part.remove_prefix(1);
    while (!part.empty() && iswhite(static_cast<unsigned char>(part.back()))) part.remove_suffix(1);
    f(part);
    ++count;
    if (e == std::string_view::npos) return count;
    b = e + 1;
  }
}

// Empties list and fills it with the parts of str cut at every character
// of dlm, each stripped of leading and trailing white space (empty parts
// stay, as empty strings); *plen gets the number of parts. False, with the
// list untouched, when str is empty or list is null.
bool value_to_list(std::string_view str, List<std::string>* list, int* plen,
                   std::string_view dlm);
// value_to_list at commas.
bool place_to_list(std::string_view place, List<std::string>* list, int* plen);
// True when chr occurs in str.
bool in_string(int chr, std::string_view str);
