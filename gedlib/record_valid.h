// The checks a record typed by the user in the editor must pass before it
// is stored: one record of the right kind; for persons, well-formed names;
// and no change to the lines that tie records together, to the sex of a
// parent, or to a reference value another person already has. On failure
// *pmsg is set to the reason (one of the record messages of
// support/messages.h). The checked trees keep their content; their
// level-1 lines come back in canonical order.
#pragma once

#include <string_view>

#include "gedlib/node.h"

// Checks the person indi1; indi0 is the stored version of the same person
// when an existing person was edited, null for a new person.
[[nodiscard]] bool valid_indi_tree(NODE indi1, const char** pmsg, NODE indi0);
// Checks the family fam; fam0 is its stored version (null for a new one),
// husb0, wife0 and chil0 the HUSB, WIFE and CHIL lines it must keep. Only
// the leading lines of the kept tag are taken from each of these, so
// groups already joined back into a record may be passed.
[[nodiscard]] bool valid_fam_tree(NODE fam, const char** pmsg, NODE fam0, NODE husb0, NODE wife0, NODE chil0);
// Source, event and other records: the root line's tag is checked (SOUR,
// EVEN, anything); node0 is not consulted.
[[nodiscard]] bool valid_sour_tree(NODE node, const char** pmsg, NODE node0);
[[nodiscard]] bool valid_even_tree(NODE node, const char** pmsg, NODE node0);
[[nodiscard]] bool valid_othr_tree(NODE node, const char** pmsg, NODE node0);

// True for a non-empty name with at most two "/" characters.
bool valid_name(std::string_view name);

// True when the chains a and b are alike: both empty, or of the same
// length with every line of a matched by a line of b of the same tag and
// value (in any order; cross-references and sub-lines not compared).
bool iso_list(NODE a, NODE b);
