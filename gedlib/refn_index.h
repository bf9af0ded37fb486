// The reference index: the user reference values of records (the values of
// their REFN lines, as "smith-12") filed in the session's database, one
// index record for each two-character prefix, so that records can be named
// by reference; and the resolving of symbolic links, references written in
// angle brackets ("1 FAMC <fam-smith-1>"), into record keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gedlib/name_record.h"
#include "gedlib/node.h"

// The reference key: five spaces, 'R' and the first two characters of the
// reference ("     Rsm" for "smith-12"; a zero byte stands for a missing
// character).
RKEY refn2rkey(std::string_view refn);

// Loads the index record of refn's key in place of the one loaded before;
// false when there is none (it is then empty).
bool getrefnrec(std::string_view refn);
// The index record loaded last.
const NameRecord& current_refn_record();

// Files the reference for the record key ("I12", "F3", "E7", "S5", "X9");
// a pair already filed is left alone. Always true. An empty reference is
// not filed.
bool add_refn(std::string_view refn, std::string_view key);
// Removes the entry (key, refn); false when there is none.
bool remove_refn(std::string_view refn, std::string_view key);
// The keys ("I12") of the records filed under exactly this reference (case
// counts), in the order they were filed; with letr not 0, only keys of that
// type letter ('I', 'F', 'E', 'S' or 'X'). Empty for an empty reference.
std::vector<std::string> get_refns(std::string_view refn, int letr);

// True when the record stored under key is the deletion marker ("DELE\n"):
// a deleted record whose references may still be filed.
bool deleted_record(std::string_view key);

// The record of the first key get_refns(refn, letr) finds, through the
// record cache; null when there is none, when letr is 0, or when that
// record was deleted.
NODE refn_to_record(std::string_view refn, int letr);

// True when val is a symbolic link: "<", at least one character, ">".
bool symbolic_link(std::string_view val);
// The type letter of the records a link under tag refers to: 'I' for FATH,
// MOTH, HUSB, WIFE and CHIL; 'F' for FAMC and FAMS; 'S' for SOUR; else 0.
int record_letter(std::string_view tag);
// Replaces every symbolic link in node, its subtree and its following
// siblings by the cross-reference of the record it refers to, when there
// is such a record of the right type; other values stay. Returns node.
NODE resolve_links(NODE node);
