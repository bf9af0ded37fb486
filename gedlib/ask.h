// Asking the user for persons, lists of persons and families. One answer
// line names persons in one of these ways, tried in this order: the name
// of a browse list, a record key or a name (a surname alone after '*'),
// a user reference (REFN). When several persons match, a chooser narrows
// them down.
#pragma once

#include <string>
#include <string_view>

#include "gedlib/indiseq.h"
#include "gedlib/node.h"

// Result codes of the prompts that ask once.
inline constexpr int ASK_NONE = 0;      // nothing was entered
inline constexpr int ASK_NOTFOUND = 1;  // no one matched, or the user chose no one
inline constexpr int ASK_FOUND = 2;     // a person or a list was identified

// Asks ttl with "enter name, key, refn or list:" and gives the persons the
// answer names (the caller owns the sequence). An empty answer: *prc is
// ASK_NONE. An answer that names no one shows "There is no one in the
// database with that name or key." and *prc is ASK_NOTFOUND.
// The prompt's hint says that the answer ? shows how to name persons
// (and asks again). When the answer names no one and has no slashes, it
// is tried once more as newcomer_name gives it, and the message then says
// what was tried.
IndiseqPtr ask_for_indiseq(std::string_view ttl, int* prc);
// An answer without slashes taken as a newcomer means it: a single word
// as a surname ("Wantuch" gives "*/Wantuch/", everyone of that surname),
// several words with the last as the surname ("adalbertus wantuch" gives
// "adalbertus /wantuch/"). "" for an answer with a slash, one beginning
// with '*', or one whose last word does not begin with a letter.
std::string newcomer_name(std::string_view answer);
// One answer narrowed to one person: a single match is taken at once (or,
// with ask1, confirmed by the user), several are chosen from. Null with
// *prc ASK_NONE or ASK_NOTFOUND when there is no person.
NODE ask_for_indi_once(std::string_view ttl, bool ask1, int* prc);
// ask_for_indi_once until a person is found or nothing is entered; after
// an answer that found no one, asks "Do you want to enter another name?"
// when reask is set (else gives up).
NODE ask_for_indi(std::string_view ttl, bool reask, bool ask1);
// The key ("I12") of the person ask_for_indi gives, or "".
std::string ask_for_indi_key(std::string_view ttl, bool reask, bool ask1);
// One answer resolved to persons which the user prunes and accepts; null
// with *prc ASK_NONE or ASK_NOTFOUND when there is no list.
IndiseqPtr ask_for_indi_list_once(std::string_view ttl, int* prc);
// ask_for_indi_list_once, offering another try as ask_for_indi does.
IndiseqPtr ask_for_indi_list(std::string_view ttl, bool reask);
// A family, through one of its spouses or parents (asked with pttl) or,
// when none is given, one of its children (asked with sttl). A spouse in
// several families chooses among them.
NODE ask_for_fam(std::string_view pttl, std::string_view sttl);
// A record of kind letr ('I', 'F', 'S', 'E' or 'X'): asks ttl with "enter
// key or refn: " and gives the record the answer names as a key
// (key_to_record) or, failing that, as a user reference (refn_to_record);
// null for an empty answer and for one that names none.
NODE ask_for_record(std::string_view ttl, int letr);
