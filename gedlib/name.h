// Names of persons: the pieces of a GEDCOM name value (given names and
// other words, the surname between two slashes, as "John /Smith/ Jr"), the
// Soundex code and the name key under which a name is filed in the name
// index, the matching of a search name against a filed name, the order of
// names for sorting, and the display forms of a name.
//
// White space is tab, line feed, carriage return and space; letters are
// the ASCII letters. Every function accepts text of any length; where a
// 512-character limit changes a result, the function says so.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "btree/btree.h"
#include "support/list.h"

// The surname: from the first letter after the first "/" (white space
// after the slash skipped) up to the next "/" or the end; "____" when the
// name has no "/" or no letter follows it.
std::string getsurname(std::string_view name);
// The upper-cased first letter of the given names (the surname skipped
// wherever it stands), or '$' when there is none.
char getfinitial(std::string_view name);
// The 4-character Soundex code; "Z999" for "____", for an empty text and
// for a text longer than 512 characters.
std::string soundex(std::string_view surname);
// The name key: two spaces, 'N', the first initial and the Soundex code of
// the surname ("  NJS530" for "John /Smith/").
RKEY name2rkey(std::string_view name);

// The pieces outside slashes joined by single spaces ("John Jr").
std::string givens(std::string_view name);
// A copy with the text between the first "/" and the next one upper-cased:
// every letter of the UTF-8 text, except the few whose capital has another
// byte length (the copy is always as long as name).
std::string upsurname(std::string_view name);
// The name without its slashes and without trailing white space.
std::string name_string(std::string_view name);
// "surname, givens"
std::string name_surfirst(std::string_view name);

// The parts of a name: a surname part runs from a "/" up to and including
// the next "/" (or to the end); any other part is a run of characters other
// than white space and "/". "John /Smith/ Jr" has "John", "/Smith/", "Jr".
std::vector<std::string> name_parts(std::string_view name);

// The name shortened, by cutting given names to initials and then dropping
// given names and suffixes, until without its two slashes it fits in len
// characters (bytes); its parts are always re-joined by single spaces. An
// initial is a whole UTF-8 character with its combining marks. Returns the
// shortest form reached when nothing fits.
std::string trim_name(std::string_view name, int len);

struct trantable;  // a character translation table (gedlib/translat.h)

// The display form of a name: translated through tt (null for none; only
// the first 512 characters of the translation are kept), surname upper-cased when caps, given names first
// when reg and "surname, givens" otherwise, at most len bytes, cut at the
// start of a character.
// nullopt for an empty name.
std::optional<std::string> manip_name(std::string_view name, const trantable* tt, bool caps,
                                      bool reg, int len);

// Negative, zero or positive: by surname, then first initial, then the
// given-name pieces in order (case and punctuation kept).
int namecmp(std::string_view name1, std::string_view name2);

// True when the search name partial matches the filed name complete: each
// piece of partial (its letters, upper-cased) abbreviates a piece of
// complete, the pieces taken in order. False when either name is longer
// than 512 characters. A partial without letters matches every name.
bool exactmatch(std::string_view partial, std::string_view complete);
// True when the piece part abbreviates the piece comp: the same first
// letter, the remaining letters of part found in comp in the same order.
bool piecematch(std::string_view part, std::string_view comp);

// Empties list and fills it with the parts of name (a surname part without
// its slashes); *plen gets their number and *psind the 1-based position of
// the (last) surname part, 0 when there is none. False, with the list left
// alone, for an empty name or a null list.
bool name_to_list(std::string_view name, List<std::string>* list, int* plen, int* psind);
