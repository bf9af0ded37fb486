// The link lines between persons and families, as the editing operations
// change them: both sides of a link are kept in step by the operations,
// which count, add and insert the lines of each side here. Records are
// put in canonical order (gedlib/record_split.h) by every change.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "gedlib/cache.h"
#include "gedlib/node.h"
#include "gedlib/record_change.h"

// The number of root's level-1 lines with tag whose value is xref.
int link_count(NODE root, std::string_view tag, std::string_view xref);
// Appends a line "1 tag xref" after the lines of tag: a person's FAMC or
// FAMS lines, a family's HUSB, WIFE or CHIL lines.
void append_link(NODE root, std::string_view tag, std::string_view xref);
// Inserts a CHIL line for xref into fam before its child number pos (from
// 0), or after the last child when pos is the number of children.
void insert_child(NODE fam, std::string_view xref, int pos);

// The keys the link lines with one of tags of the records name, each once,
// in the order of the records, the tags and the lines.
std::vector<std::string> distinct_link_keys(std::initializer_list<NODE> roots,
                                            std::initializer_list<std::string_view> tags);
// The number of a family's HUSB, WIFE and CHIL lines.
int num_fam_xrefs(NODE fam);
// Takes out every line of root with one of tags whose value is xref; the
// number of lines taken out.
int unlink_lines(NODE root, std::initializer_list<std::string_view> tags, std::string_view xref);
// Makes the lines of root with one of tags that name from or to (values
// "@F1@") exactly n lines naming to: lines naming to already keep their
// places first, then lines naming from take the value to in theirs, the
// rest are taken out, and when fewer than n are left, lines "1 add_tag to"
// are appended (append_link). The number of lines appended; *changed is
// set when root changed.
int relink(NODE root, std::initializer_list<std::string_view> tags, std::string_view from,
           std::string_view to, int n, std::string_view add_tag, bool* changed);

// Hands a family whose links changed to the change: stored while a HUSB,
// WIFE or CHIL line is left, removed from the database when none is (a
// family lives as long as it links someone).
void store_family(RecordChange& change, NODE fam);

// The person or family of a key met in a link line, from its cache, or
// null when the key has no record, a deleted one or one of another kind:
// links of damaged or imported databases may lead nowhere, and the
// operations that follow them say so rather than stop.
NODE live_indi(std::string_view key);
NODE live_fam(std::string_view key);

// A person as the operations' messages name it: "Ann SMITH (I3)".
std::string indi_label(NODE indi);
// Adds key to a list of keys for a message ("F1, F3").
void add_to_list(std::string& list, std::string_view key);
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
