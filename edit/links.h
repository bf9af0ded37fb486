// The link lines between persons and families, as the editing operations
// change them: both sides of a link are kept in step by the operations,
// which count, add and insert the lines of each side here. Records are
// put in canonical order (gedlib/record_split.h) by every change.
#pragma once

#include <string>
#include <string_view>

#include "gedlib/cache.h"
#include "gedlib/node.h"

// The number of root's level-1 lines with tag whose value is xref.
int link_count(NODE root, std::string_view tag, std::string_view xref);
// Appends a line "1 tag xref" after the lines of tag: a person's FAMC or
// FAMS lines, a family's HUSB, WIFE or CHIL lines.
void append_link(NODE root, std::string_view tag, std::string_view xref);
// Inserts a CHIL line for xref into fam before its child number pos (from
// 0), or after the last child when pos is the number of children.
void insert_child(NODE fam, std::string_view xref, int pos);

// What adding a person to a family finds of a link between them, as a
// child (the person's FAMC line, the family's CHIL line) or as a spouse
// (FAMS; HUSB or WIFE). Records from other programs may hold a link on one
// side only.
enum class Link { none, both, family_side, person_side };
Link existing_link(NODE person, NODE fam, bool as_child);
// A link the family holds without the person: the person's line is added
// with the user's consent (question), in one change, and lnkmnd shown with
// the person's name. The family, or null when the user declined.
NODE mend_person_side(NODE person, NODE fam, bool as_child, const char* question);

// The person's name as the operations' messages show it: through the
// display table, at most 35 characters.
std::string name_of(NODE indi);

// A person or family an operation works on: the tree, locked in its cache
// for as long as the hold lives, so that the lookups made meanwhile (the
// questions, the choosers, the other records of the change) never drop
// it. A tree that is not the cache's is a broken invariant.
struct Held {
  NODE node = nullptr;
  CacheLock lock;
};
Held hold(NODE root);
